#pragma once
// "fieldnotesample": one sample note from whatever the game shows first, sent to the notes
// address the launch gives, as a check that the whole path from F8 to the service works on a
// machine. It runs on the core ticker from engine start, before any site exists, and writes the
// runner's log lines itself. Game thread only.

#include "Engine/Core/CoreTypes.h"

struct FZorvFieldNoteSampleState
{
    /// Platform seconds at the first tick; 0 until then.
    double StartTime = 0;
    double StepMark = 0;
    int32 Step = 0;
    /// Notes waiting in pending/ just before the sample was opened.
    int32 PendingBefore = 0;
};

namespace ZorvAutoTestFieldNoteSample
{
/// The note typed into the form: a line feed goes in as Shift+Enter.
extern const FString SampleText;
/// At engine start: a run of "fieldnotesample" logs its start line and puts Tick on the core
/// ticker (every 0.1 s). Any other run: nothing.
void OnPostEngineInit();
/// One ticker call; false takes it off the ticker (after the result line).
bool Tick(FZorvFieldNoteSampleState& State);
} // namespace ZorvAutoTestFieldNoteSample
