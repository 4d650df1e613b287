/*
 * Checks which scenarios get the player's hotbar or the first-launch memo, first by asking the
 * table directly and then through the run mode that reads a command line.
 */
#include "Zorvane/Test/ZorvScenarioTraits.h"

#include <gtest/gtest.h>

TEST(ZorvScenarioTraits, TheScenarioTableDecidesByNameInAnyCase)
{
    struct FCase
    {
        const char* Scenario;
        bool bPlayerHotbar;
        bool bFirstLaunchMemo;
    };
    // The whole name has to match: "cor" and "charedit2" get neither trait, though one is the
    // start of a listed name and the other begins with one. An empty name gets neither as well.
    for (const FCase& Case : {FCase{"core", true, false}, FCase{"TOUR", true, false}, FCase{"ui", true, false},
                              FCase{"Polish", true, false}, FCase{"charedit", false, true}, FCase{"CharEdit", false, true},
                              FCase{"dig", false, false}, FCase{"newsite", false, false}, FCase{"charedit2", false, false},
                              FCase{"cor", false, false}, FCase{"", false, false}})
    {
        const FZorvRunMode::FScenarioTraits Traits = ZorvScenarioTraits::For(Case.Scenario);
        EXPECT_EQ(Traits.bPlayerHotbar, Case.bPlayerHotbar) << Case.Scenario;
        EXPECT_EQ(Traits.bFirstLaunchMemo, Case.bFirstLaunchMemo) << Case.Scenario;
    }
}

// The table is handed to the run mode before main, so every line read sees it.
TEST(ZorvScenarioTraits, TheRunModeAsksTheTableFromTheStart)
{
    // No test step registers the table first, so this would fail if the run mode had to be told
    // about it later.
    EXPECT_TRUE(FZorvRunMode::FromLine("-ZorvAutoTest=UI").Traits.bPlayerHotbar);
    EXPECT_TRUE(FZorvRunMode::FromLine("-ZorvAutoTest=charedit").Traits.bFirstLaunchMemo);
    EXPECT_FALSE(FZorvRunMode::FromLine("-ZorvAutoTest=dig").Traits.bPlayerHotbar);
}
