/*
 * Turns a command line into one run-mode value and keeps the process's own in a function-local
 * static built on first use. A self-test's traits come through a lookup pointer that may be set
 * before or after that first use. Setting it later works the kept value out again in place, so
 * references handed out by Get() still point at it.
 */
#include "Zorvane/Data/ZorvRunMode.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"

#include <atomic>

namespace
{
// Both start zeroed before any static initialiser runs, so the self-test code may set the
// lookup from its own initialiser whichever runs first.
std::atomic<FZorvRunMode::FTraitsLookup> GTraitsLookup{nullptr};
std::atomic<bool> GWorkedOut{false};

FZorvRunMode& Current()
{
    static FZorvRunMode Mode = [] {
        // Raised before FromLine reads the lookup: a lookup set in between is either seen there or
        // finds the flag up and has the mode worked out again.
        GWorkedOut.store(true);
        return FZorvRunMode::FromLine(FCommandLine::Get());
    }();
    return Mode;
}
} // namespace

FZorvRunMode FZorvRunMode::FromLine(FStringView Line)
{
    FZorvRunMode Mode;
    Mode.bSelfTest = FParse::Value(Line, "ZorvAutoTest=", Mode.Scenario);
    Mode.bMentionsSelfTest = Str::Contains(Line, "ZorvAutoTest=", ESearchCase::IgnoreCase);
    Mode.bAutoQuit = FParse::Param(Line, "ZorvAutoQuit");
    Mode.bGate = FParse::Param(Line, "ZorvGate");
    Mode.bTutorial = FParse::Param(Line, "ZorvTutorial");
    Mode.bOwnSavedFolder =
        Str::Contains(Line, "-saveddirsuffix=", ESearchCase::IgnoreCase) || Str::Contains(Line, "-saved=", ESearchCase::IgnoreCase);
    if (Mode.bSelfTest)
    {
        if (const FTraitsLookup Lookup = GTraitsLookup.load())
        {
            Mode.Traits = Lookup(Mode.Scenario);
        }
    }
    return Mode;
}

const FZorvRunMode& FZorvRunMode::Get() { return Current(); }

void FZorvRunMode::ResetForTests() { Current() = FromLine(FCommandLine::Get()); }

FZorvRunMode::FTraitsLookup FZorvRunMode::SetScenarioTraits(FTraitsLookup Lookup)
{
    const FTraitsLookup Previous = GTraitsLookup.exchange(Lookup);
    if (GWorkedOut.load())
    {
        ResetForTests();
    }
    return Previous;
}
