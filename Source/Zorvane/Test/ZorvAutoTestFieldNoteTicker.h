#pragma once
// The field-note self-tests that run where no site and so no self-test runner exists: on the main
// menu ("fieldnotemenu") and at the launch after a crash ("crashsend"). A start-up hook puts a
// function on the engine's core ticker; it keeps its own state and writes the runner's log lines
// (checks, shots, the result) itself, so the outside script judges it like any other scenario.
// Game thread only.

#include "Engine/Core/CoreTypes.h"

class AHUD;
class APlayerController;
class FGameViewport;
class UWorld;
class UZorvFieldNotes;

/// One process-wide record shared by "crashsend" and "fieldnotemenu": one of them runs a process.
struct FZorvFieldNoteTestState
{
    FString Scenario;
    /// 0 at the start; ResultStep reports the result, ExitStep waits to exit.
    int32 Step = 0;
    /// Platform seconds at the first tick; negative until then.
    double StartTime = -1;
    /// Platform seconds at which the current step began (at ExitStep: when the result was logged).
    double StepMark = 0;
    int32 PassCount = 0;
    int32 FailCount = 0;
    FString NoteId;
    TArray<FString> CrashFolders;
};

namespace ZorvAutoTestFieldNotes
{
constexpr int32 ResultStep = 90;
constexpr int32 ExitStep = 91;
/// The whole run's limit: a scenario still short of its result this long after its first tick fails.
constexpr double StallSeconds = 220;

FZorvFieldNoteTestState& GetTestState();
/// "fieldnotemenu", "crashsend" and "fieldnotesample" (any letter case): the scenarios no runner
/// or menu script takes, because a ticker of their own runs them.
bool IsTickerScenario(FStringView Name);
/// At engine start: a run of "fieldnotemenu" or "crashsend" logs its start line and puts Tick on
/// the core ticker (every 0.05 s). Any other run: nothing.
void OnPostEngineInit();
/// One ticker call; false takes it off the ticker (only after the result line).
bool Tick(FZorvFieldNoteTestState& State);
void Check(FZorvFieldNoteTestState& State, bool bOk, const FString& Label);
/// A picture of the game viewport with its interface, to <Saved>/AutoTest/<Scenario>_<Name>.png.
void Shot(const FZorvFieldNoteTestState& State, const FString& Name);
bool StepCrashSend(FZorvFieldNoteTestState& State, double Now, UWorld* World, UZorvFieldNotes& Notes, APlayerController& Controller,
                   FGameViewport& Viewport);
bool StepFieldNoteMenu(FZorvFieldNoteTestState& State, double Now, UWorld* World, UZorvFieldNotes& Notes, APlayerController& Controller,
                       FGameViewport& Viewport);
/// A crash folder as a crash on this platform leaves it: the crash context and the log (no
/// minidump is written here).
bool IsCompleteCrashFolder(const FString& Folder);
} // namespace ZorvAutoTestFieldNotes
