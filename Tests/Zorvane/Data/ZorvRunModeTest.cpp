/*
 * Checks how a command line becomes a run mode. FromLine works on the text it is handed, so the
 * table tests need no reset, while Get answers for the process and holds on to its result until
 * ResetForTests. The traits lookup and the command line are shared by the whole process, so the
 * tests that replace them put the earlier values back at the end.
 */
#include "Zorvane/Data/ZorvRunMode.h"

#include "Engine/Core/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
// Traits that name what they were asked about, so a test can tell the lookup ran and on what.
FZorvRunMode::FScenarioTraits ProbeTraits(FStringView Scenario)
{
    FZorvRunMode::FScenarioTraits Traits;
    // Only "wide" sets this flag while the next is set on any call, so "narrow" gives false and
    // true: the lookup ran, but on another name.
    Traits.bPlayerHotbar = Scenario == "wide";
    Traits.bFirstLaunchMemo = true;
    return Traits;
}
} // namespace

TEST(ZorvRunMode, ReadsTheSelfTestAndItsSwitchesOffALine)
{
    struct FCase
    {
        const char* Line;
        // True even when the value is empty, so an empty Scenario alone does not mean an ordinary
        // run.
        bool bSelfTest;
        // The first option wins when it is repeated ("dig" before "core"), letter case is kept and
        // surrounding quotes are dropped.
        const char* Scenario;
        // The wider reading: true wherever the option's name with its equals sign turns up, even
        // inside a longer word or after a question mark.
        bool bMentions;
        bool bAutoQuit;
        bool bGate;
        bool bTutorial;
        // Set by -saved= and -SavedDirSuffix=, but not by the similar -savedir=.
        bool bOwnFolder;
    };
    const FCase Cases[] = {
        {"", false, "", false, false, false, false, false},
        {"L_Site?listen?new?seed=42 -nullrhi", false, "", false, false, false, false, false},
        {"-ZorvAutoTest=core", true, "core", true, false, false, false, false},
        {"ZorvAutoTest=core", true, "core", true, false, false, false, false},
        {"L_Menu -zorvautotest=CharEdit -zorvautoquit", true, "CharEdit", true, true, false, false, false},
        {"-ZorvAutoTest=gate -ZorvGate -ZorvTutorial -saved=/tmp/run/Saved", true, "gate", true, false, true, true, true},
        {"-ZorvAutoTest=\"two words\"", true, "two words", true, false, false, false, false},
        {"-ZorvAutoTest=", true, "", true, false, false, false, false},
        {"-ZorvAutoTest=dig -ZorvAutoTest=core", true, "dig", true, false, false, false, false},
        // Not the option, though the wider reading still sees it.
        {"-ZorvAutoTest", false, "", false, false, false, false, false},
        {"-NotZorvAutoTest=x", false, "", true, false, false, false, false},
        {"--ZorvAutoTest=x", false, "", true, false, false, false, false},
        {"L_Site?ZorvAutoTest=x", false, "", true, false, false, false, false},
        // Switches are read whatever the run; only a whole "-Name" word is a switch.
        {"-ZorvGate -ZorvAutoQuit -ZorvTutorial", false, "", false, true, true, true, false},
        {"-ZorvGate=1 ZorvAutoQuit -ZorvTutorials", false, "", false, false, false, false, false},
        {"-ZorvAutoTest=video -SavedDirSuffix=T1", true, "video", true, false, false, false, true},
        {"-ZorvAutoTest=video -savedir=/tmp/x", true, "video", true, false, false, false, false},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvRunMode Mode = FZorvRunMode::FromLine(Case.Line);
        EXPECT_EQ(Mode.bSelfTest, Case.bSelfTest) << Case.Line;
        EXPECT_EQ(Mode.Scenario, Case.Scenario) << Case.Line;
        EXPECT_EQ(Mode.bMentionsSelfTest, Case.bMentions) << Case.Line;
        EXPECT_EQ(Mode.bAutoQuit, Case.bAutoQuit) << Case.Line;
        EXPECT_EQ(Mode.bGate, Case.bGate) << Case.Line;
        EXPECT_EQ(Mode.bTutorial, Case.bTutorial) << Case.Line;
        EXPECT_EQ(Mode.bOwnSavedFolder, Case.bOwnFolder) << Case.Line;
    }
}

TEST(ZorvRunMode, AsksTheSetLookupForTheTraitsOfASelfTestOnly)
{
    const FZorvRunMode::FTraitsLookup Previous = FZorvRunMode::SetScenarioTraits(&ProbeTraits);
    struct FCase
    {
        const char* Line;
        bool bPlayerHotbar;
        bool bFirstLaunchMemo;
    };
    // The empty scenario still reaches the lookup because it is a self test;
    // "-NotZorvAutoTest=wide" only mentions one, so both flags keep their false defaults.
    for (const FCase& Case : {FCase{"-ZorvAutoTest=wide", true, true}, FCase{"-ZorvAutoTest=narrow", false, true},
                              FCase{"-ZorvAutoTest=", false, true}, FCase{"-NotZorvAutoTest=wide", false, false},
                              FCase{"-nullrhi", false, false}})
    {
        const FZorvRunMode Mode = FZorvRunMode::FromLine(Case.Line);
        EXPECT_EQ(Mode.Traits.bPlayerHotbar, Case.bPlayerHotbar) << Case.Line;
        EXPECT_EQ(Mode.Traits.bFirstLaunchMemo, Case.bFirstLaunchMemo) << Case.Line;
    }
    // The setter returns the lookup it replaces, and null clears it.
    EXPECT_EQ(FZorvRunMode::SetScenarioTraits(nullptr), &ProbeTraits);
    // With no lookup set, a self test must still parse and leave its traits at their defaults.
    EXPECT_FALSE(FZorvRunMode::FromLine("-ZorvAutoTest=wide").Traits.bFirstLaunchMemo);
    FZorvRunMode::SetScenarioTraits(Previous);
}

// The process's mode is worked out once; a test that changes the line asks for it again.
TEST(ZorvRunMode, GetKeepsItsAnswerUntilReset)
{
    const FString Saved = FCommandLine::Get();
    FCommandLine::Set("-nullrhi -ZorvAutoTest=dig");
    // An answer may already be held from earlier in the process, so it is dropped before the first
    // Get.
    FZorvRunMode::ResetForTests();
    EXPECT_TRUE(FZorvRunMode::Get().bSelfTest);
    // The line no longer names a self test, yet Get must go on reporting "dig".
    FCommandLine::Set("-nullrhi");
    EXPECT_TRUE(FZorvRunMode::Get().bSelfTest);
    EXPECT_EQ(FZorvRunMode::Get().Scenario, "dig");
    FZorvRunMode::ResetForTests();
    EXPECT_FALSE(FZorvRunMode::Get().bSelfTest);
    // The line is restored before the reset, so the next answer is worked out from the original
    // text and not from the test's.
    FCommandLine::Set(Saved);
    FZorvRunMode::ResetForTests();
}
