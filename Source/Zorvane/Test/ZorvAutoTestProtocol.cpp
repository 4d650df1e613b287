/*
 * Turns scenario and command-line text into checked names, seconds and file names, and decides
 * when timed moments fire; each function works from its arguments alone.
 */
#include "Zorvane/Test/ZorvAutoTestProtocol.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTest
{
bool IsAcceptableScenarioName(FStringView Name)
{
    return std::all_of(Name.begin(), Name.end(), [](char C)
    {
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
    });
}

FString CleanForLog(FStringView Text) { return Str::StripControlChars(Text); }

float TimeoutSeconds(FStringView Scenario, float HostWaitSeconds)
{
    const float Own = Str::EqualsIgnoreCase(Scenario, "storeshots") ? StoreShotsTimeoutSeconds : DefaultTimeoutSeconds;
    // A host wait of 300 gives 360 instead of the usual 240, while a wait of 60 gives 120 and
    // leaves 240 standing.
    return std::max(HostWaitSeconds + HostWaitMarginSeconds, Own);
}

float ParseSeconds(FStringView CommandLine, const char* Key, float Default)
{
    FString Text;
    if (!FParse::Value(CommandLine, Key, Text))
    {
        return Default;
    }
    const TOptional<float> Seconds = Str::ToFloat(Str::Trim(Text));
    return Seconds && std::isfinite(*Seconds) ? *Seconds : Default;
}

float ParseHostWaitSeconds(FStringView CommandLine) { return ParseSeconds(CommandLine, "ZorvHostWait=", DefaultHostWaitSeconds); }

FString ShotFileName(FStringView Scenario, FStringView Label)
{
    // The explicit lengths are needed because a string view need not end in a null character.
    FString Name = Str::Printf("%.*s_%.*s.png", int(Scenario.size()), Scenario.data(), int(Label.size()), Label.data());
    return FPaths::IsSafeFileName(Name) ? Name : FPaths::MakeSafeFileName(Name);
}

bool CrossesMoment(float StepTime, float DeltaSeconds, float T)
{
    const float Before = StepTime - DeltaSeconds;
    // The half-open range fires once: for T = 1.0, the tick from 0.75 to 1.0 does not, the one
    // from 1.0 to 1.25 does.
    return Before <= T && T < StepTime;
}
} // namespace ZorvAutoTest
