#pragma once
// UZorvFieldNotes and FZorvTester: where playtesters sign in and file notes (F8). The screens
// that ask for them call through here. The note forms and their uploads are not part of this
// build: there is no field-notes subsystem (Get answers none), so nothing opens, and nobody is
// signed in. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/Object.h"

/// The playtester on this machine: who files the notes.
struct FZorvTester
{
    FString Id;
    FString Name;
    bool bAskedLaunch = false;
    bool bAskedF8 = false;

    /// The process-wide record; with no field notes it stays empty (not signed in).
    static const FZorvTester& Get();
    /// Whether the record has a name that is not blank.
    static bool HasName();
};

class UZorvFieldNotes : public UObject
{
    ZCLASS(UZorvFieldNotes, UObject, Zorvane)
public:
    /// The field-notes subsystem of WorldContext's game instance; none in this build.
    static UZorvFieldNotes* Get(const UObject* WorldContext);

    /// Opens the playtester sign-in form; Reason 0 first launch, 1 first F8, 2 settings.
    void OpenSignIn(int32 Reason);
    /// Opens the note form unless one is open.
    void OpenNoteForm();
};
