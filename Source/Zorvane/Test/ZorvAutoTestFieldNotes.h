#pragma once
// The field-note self-tests' probes: a filed note judged by what lands on disk (its JSON, its log
// and its photo) the way the notes service will see it, the privacy check for personal data in
// any text, small file and JSON readers, and the key and text input the tests give the note form
// through the same catcher a player's keyboard reaches. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Input/InputKey.h"

#include <nlohmann/json.hpp>

class AZorvAutoTest;
class UZorvFieldNotes;
class UWorld;
class FInputDeviceState;

namespace ZorvAutoTestFieldNotes
{
/// "Ünïcödé — test · ✓ 🦫": accents, a dash, a middle dot, a check mark and a character outside
/// the basic plane, which the note's JSON, the form and the log must all carry.
extern const FString UnicodeText;
/// The gzip sizes of the last excerpt and full logs CheckNoteFiles read (0 when unread).
extern int32 LastExcerptGzBytes;
extern int32 LastFullGzBytes;

/// Twelve checks on the freshly filed note Id in the pending folder, each label beginning with
/// Label: its JSON, the context, the tester, the log beside it and the photo beside it. The crew
/// it names is ExpectedCrew, or (at -1) the crew on the site now.
void CheckNoteFiles(AZorvAutoTest& Runner, UWorld* World, const FString& Id, const FString& Label, const FString& ExpectedText,
                    const FString& ExpectedKind, int32 ExpectedSeverity, const FString& ExpectedRole, int32 ExpectedPhotoWidth,
                    int32 ExpectedCrew = -1);
/// The kinds of personal data in Text, "a personal name", "a profile path", "an IP address" in
/// that order joined by ", "; empty when the text is clean.
FString FindPersonalData(FStringView Text);
/// The file at Path as one JSON object; null when it cannot be read or is no object.
nlohmann::ordered_json LoadJson(const FString& Path);
/// The value at a dotted path as text: strings as they are, numbers in decimal, booleans as
/// "true"/"false", arrays as "[count]"; empty for anything else or a missing field.
FString JsonText(const nlohmann::ordered_json& Object, FStringView DottedPath);
bool IsPending(const FString& Id);
bool IsSent(const FString& Id);
/// "*.json" files in Folder (the pending folder by default).
int32 CountJsonFiles(const FString& Folder);
int32 CountPending();

/// One press and release of Key with left Shift and left Control held as asked, handed to the
/// field notes' catcher at once (its effect shows on the same tick); a press the catcher does
/// not take goes on to the game as a one-tick press.
void PressKey(UZorvFieldNotes& Notes, FInputDeviceState& Device, const FKey& Key, bool bShift = false, bool bControl = false);
/// Types Text one character at a time; a line feed is Shift+Enter (a new line in the note).
void TypeText(UZorvFieldNotes& Notes, FInputDeviceState& Device, FStringView Text);
/// The note form is shown, drawn at least twice, and its photo is in (or, with none being
/// encoded, StepTime is past 4 s).
bool IsFormReady(const UZorvFieldNotes& Notes, float StepTime);
} // namespace ZorvAutoTestFieldNotes
