#include "Engine/Automation/AutomationTestFramework.h"

#include <gtest/gtest.h>

// The terrain's built-in checks, which the game also runs headless, are the one home of the
// rake, compactor and groundwork determinism scenarios; the unit tests run them here rather
// than repeating them.

class ZorvTerrainAutomation : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ZorvTerrainAutomation, BuiltInCheckPasses)
{
    FAutomationTestBase* Test = FAutomationTestFramework::Get().FindTest(GetParam());
    ASSERT_NE(Test, nullptr) << GetParam();
    const FAutomationTestResult Result = FAutomationTestFramework::Get().RunTest(*Test);
    for (const FAutomationEvent& Event : Result.Events)
    {
        EXPECT_NE(Event.Type, FAutomationEvent::EType::Error) << Event.Message;
    }
    EXPECT_TRUE(Result.bSuccess) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Groundwork, ZorvTerrainAutomation,
                         ::testing::Values("Zorvane.Terrain.Groundwork.SmoothRakesFlat",
                                           "Zorvane.Terrain.Groundwork.FlattenMakesLevelPad",
                                           "Zorvane.Terrain.Groundwork.Deterministic"));
