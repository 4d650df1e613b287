/*
 * Runs the menu's self-test against a bare world with a menu controller, ticking it by hand.
 * Results go to global pass and fail counters, so the fixture remembers them, the tests compare
 * against the remembered values, and TearDown restores them.
 */
#include "Zorvane/Test/ZorvMenuAutoTest.h"

#include "Engine/World/World.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"

#include <gtest/gtest.h>

namespace
{
class ZorvMenuAutoTestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(nullptr, FName("MenuAutoTestTest"));
        World->BeginPlay();
        Menu = World->SpawnActor<AZorvMenuController>();
        ASSERT_NE(Menu, nullptr);
        Passes = GZorvMenuTestPasses;
        Fails = GZorvMenuTestFails;
    }
    void TearDown() override
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        GZorvMenuTestPasses = Passes;
        GZorvMenuTestFails = Fails;
        // The stage is global too, and a value left at 1 would keep later front-end runs from
        // doing anything.
        GZorvMenuTestStage = 0;
    }
    UWorld* World = nullptr;
    AZorvMenuController* Menu = nullptr;
    int32 Passes = 0;
    int32 Fails = 0;
};
} // namespace

TEST_F(ZorvMenuAutoTestTest, AFrontEndRunThatNeverEndsFailsOnceAfterTwoHundredSeconds)
{
    Menu->SelfTestName = "nosuch";
    FZorvMenuAutoTest Run(*Menu);
    // 399 ticks of half a second, exact in binary, stop one tick short of 200 s.
    for (int32 I = 0; I < 399; ++I)
    {
        Run.Tick(0.5f);
    }
    // 199.5 s: still waiting.
    EXPECT_EQ(GZorvMenuTestFails, Fails);
    EXPECT_LT(Run.Step, ZorvAutoTest::FinishedStep);
    Run.Tick(0.5f); // 200 s is not yet above the limit
    EXPECT_EQ(GZorvMenuTestFails, Fails);
    Run.Tick(0.5f);
    EXPECT_EQ(GZorvMenuTestFails, Fails + 1);
    EXPECT_EQ(Run.Step, ZorvAutoTest::FinishedStep);
    // Ten more seconds show that the failure is counted once and not on every tick after the
    // limit.
    for (int32 I = 0; I < 20; ++I)
    {
        Run.Tick(0.5f);
    }
    EXPECT_EQ(GZorvMenuTestFails, Fails + 1);
}

TEST_F(ZorvMenuAutoTestTest, TheEmployeeFileRunWaitsForTheMenuSceneAndActsOnlyOnItsFirstVisit)
{
    // A world without the menu's scene: the script waits in its first step.
    Menu->SelfTestName = "CharEdit";
    Menu->TitleClock = 5.f;
    FZorvMenuAutoTest Run(*Menu);
    for (int32 I = 0; I < 20; ++I)
    {
        Run.Tick(0.1f);
    }
    EXPECT_EQ(Run.Step, 0);
    // The stage clock runs on while the step stays at 0. The tolerance is there because 0.1 s is
    // not exact in binary.
    EXPECT_NEAR(Run.StageTime, 2.f, 1e-4);
    // Back from the site the stage is no longer 0: nothing runs at all.
    GZorvMenuTestStage = 1;
    // Starting from step 1 rules out the first step's wait for the scene as the reason that
    // nothing happens in the next 30 s.
    Run.Step = 1;
    Run.StepTime = 0.f;
    const EZorvMenuPage Page = Menu->Page;
    for (int32 I = 0; I < 300; ++I)
    {
        Run.Tick(0.1f);
    }
    EXPECT_EQ(Menu->Page, Page);
    EXPECT_EQ(GZorvMenuTestPasses + GZorvMenuTestFails, Passes + Fails);
}
