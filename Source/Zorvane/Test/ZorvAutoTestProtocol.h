#pragma once
// The plain rules of the self-test result protocol: which scenario names are accepted, how
// outside text is cleaned before it reaches an "AUTOTEST" line, how long a run may take and
// when a timed step action fires. Pure functions; any thread.

#include "Engine/Core/CoreTypes.h"

namespace ZorvAutoTest
{
/// The run time-out without a longer host wait, seconds of unpaused play.
constexpr float DefaultTimeoutSeconds = 240.0f;
/// The screenshot tour's own time-out, seconds.
constexpr float StoreShotsTimeoutSeconds = 900.0f;
/// What the host wait adds before the run times out, seconds.
constexpr float HostWaitMarginSeconds = 60.0f;
/// The host wait when "ZorvHostWait=" is absent, seconds.
constexpr float DefaultHostWaitSeconds = 60.0f;
/// Seconds between the result line and the quit under "ZorvAutoQuit".
constexpr float AutoQuitDelaySeconds = 2.0f;
/// A step value at or above this means the run is over.
constexpr int32 FinishedStep = 1000;

/// True when Name holds only ASCII letters, digits, '_' and '-' (the empty name too: it is a
/// name no scenario has, so the run ends by its time-out). Scenario names become part of
/// screenshot and expectation file names, so nothing else is let through.
bool IsAcceptableScenarioName(FStringView Name);

/// Outside text (scenario, site and peer names) made safe for one log line: line breaks and
/// every other control character are removed, so no text can start a forged "AUTOTEST" line.
FString CleanForLog(FStringView Text);

/// The run's time-out in seconds: the larger of the host wait + 60 s and the scenario's own
/// limit (900 s for "storeshots", any letter case; else 240 s).
float TimeoutSeconds(FStringView Scenario, float HostWaitSeconds);

/// The number of seconds after Key (e.g. "ZorvHostWait=") in CommandLine; Default when absent or
/// not a finite number.
float ParseSeconds(FStringView CommandLine, const char* Key, float Default);

/// The value of "ZorvHostWait=" in CommandLine, DefaultHostWaitSeconds when absent or not a
/// finite number.
float ParseHostWaitSeconds(FStringView CommandLine);

/// A screenshot's file name: "<scenario>_<label>.png" with the scenario as typed. A label
/// that is not a plain file name part has its unsafe characters replaced by '_'.
FString ShotFileName(FStringView Scenario, FStringView Label);

/// Whether a timed moment T of a step falls on the current tick: the step time before this
/// tick (StepTime - DeltaSeconds) is at or below T and the step time now is above it. Worked
/// in single precision, as the step machine keeps its times.
bool CrossesMoment(float StepTime, float DeltaSeconds, float T);
} // namespace ZorvAutoTest
