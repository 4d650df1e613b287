#pragma once
// FZorvRunMode: what kind of run this process is, read off the command line once: a player's
// game or a self-test, which scenario, and the self-test switches the game itself answers to.
// Game code asks this value and never scans the command line for the self-test option; no game
// code outside the self-test folder looks at a scenario's name either: what a scenario needs of
// the game is a named trait, filled in by the self-test code from its own table of scenarios.
//
// Get() may be called from any thread once the launcher has set the command line.

#include "Engine/Core/CoreTypes.h"

struct FZorvRunMode
{
    /// What a self-test scenario asks of the game beyond being a self-test. All false outside a
    /// self-test and for scenarios the self-test code does not list.
    struct FScenarioTraits
    {
        /// The hotbar starts at the player's own size, not at the wider one self-tests start with.
        bool bPlayerHotbar = false;
        /// The menu pins the HR memo on the shift board as it does for a first-time player.
        bool bFirstLaunchMemo = false;
    };
    /// The traits of a scenario, by its name as given on the command line.
    using FTraitsLookup = FScenarioTraits (*)(FStringView Scenario);

    /// The option "ZorvAutoTest=<scenario>" is on the line (with or without its leading dash, in
    /// any letter case, as FParse::Value reads options): the run plays a self-test.
    bool bSelfTest = false;
    /// The scenario as given, quotes removed; empty outside a self-test (and for "ZorvAutoTest=").
    FString Scenario;
    /// The line holds "ZorvAutoTest=" anywhere, inside another word too, in any letter case. The
    /// readers that must never take a self-test for a player's run (the guard on the player's
    /// files, the crash command, the tutorial, the window focus) go by this wider reading.
    bool bMentionsSelfTest = false;
    /// The switch "-ZorvAutoQuit": the self-test ends the game after its result line.
    bool bAutoQuit = false;
    /// The switch "-ZorvGate": a self-test keeps the office gate of a real day.
    bool bGate = false;
    /// The switch "-ZorvTutorial": a self-test starts the tutorial from its first step.
    bool bTutorial = false;
    /// "-saveddirsuffix=" or "-saved=" anywhere on the line, in any letter case: the run keeps its
    /// files in a saved folder of its own.
    bool bOwnSavedFolder = false;
    /// The scenario's traits (defaults outside a self-test or without a lookup set).
    FScenarioTraits Traits;

    /// The run mode a command line of that form describes (tests, and the process line once).
    static FZorvRunMode FromLine(FStringView Line);
    /// This process's run mode, worked out from FCommandLine on first use and kept.
    static const FZorvRunMode& Get();
    /// Works Get() out again from the command line as it is now (tests that change the line).
    static void ResetForTests();
    /// Sets the lookup FromLine asks for a self-test scenario's traits and returns the one it
    /// replaces. The self-test code sets it from a static initialiser; a mode already worked
    /// out is worked out again.
    static FTraitsLookup SetScenarioTraits(FTraitsLookup Lookup);
};
