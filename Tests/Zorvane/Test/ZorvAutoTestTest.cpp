/*
 * Drives the scenario runner by hand in a small site world and reads back its public fields and
 * the log lines it wrote. The fixture prepares a local controller with a worker, and Start swaps
 * in a command line, resets the run mode and asks for a runner. The tests then call the runner's
 * Tick themselves with a chosen frame time, so its clock moves by exact amounts while the world's
 * timers stand still. The command line and run mode are shared by the whole process, so TearDown
 * has to put them back for the next test.
 */
#include "Zorvane/Test/ZorvAutoTest.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"

namespace
{
// A site world whose local player drives a worker, and a command line of the test's choosing.
class FZorvAutoTestRun : public FZorvSaveFolderTest
{
protected:
    // The base fixture comes first, and the old command line is kept before a test can replace it.
    // The controller is made local because a runner is refused to a remote one, and it possesses
    // the worker because without a pawn the scenarios do not run.
    void SetUp() override
    {
        FZorvSaveFolderTest::SetUp();
        PreviousLine = FCommandLine::Get();
        Controller = Site.World->SpawnActor<AZorvPlayerController>();
        Controller->SetIsLocalPlayerController(true);
        Character = Site.World->SpawnActor<AZorvCharacter>();
        Controller->Possess(Character);
    }
    // The line is restored before the run mode is reset, the same order as in Start, so that
    // nothing worked out from the test's line is carried on.
    void TearDown() override
    {
        FCommandLine::Set(PreviousLine);
        FZorvRunMode::ResetForTests();
        FZorvSaveFolderTest::TearDown();
    }

    // Returns null when no runner is started, which some tests expect, so callers that go on to
    // use the result assert it first. A second call in one test does not remove an earlier runner.
    AZorvAutoTest* Start(const char* Line)
    {
        FCommandLine::Set(Line);
        FZorvRunMode::ResetForTests();
        return AZorvAutoTest::StartFromCommandLine(Controller);
    }
    // Ticks the runner alone and not the world. A pending world timer, such as the one for the
    // quit, therefore does not fire however many ticks are asked for.
    static void TickFor(AZorvAutoTest* Runner, int32 Ticks, float Delta)
    {
        for (int32 I = 0; I < Ticks; ++I)
        {
            Runner->Tick(Delta);
        }
    }
    int32 RunnersInWorld() const
    {
        int32 Count = 0;
        for (TActorIterator<AZorvAutoTest> It(Site.World); It; ++It)
        {
            ++Count;
        }
        return Count;
    }

    // Declared ahead of Site, so it is built before the site world and destroyed after it.
    FZorvLogLines Log;
    FZorvTestSite Site;
    AZorvPlayerController* Controller = nullptr;
    AZorvCharacter* Character = nullptr;
    FString PreviousLine;
};
} // namespace

TEST_F(FZorvAutoTestRun, AnUnknownScenarioFailsByTheTimeOutWithOneCheck)
{
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=nosuch -ZorvAutoQuit");
    ASSERT_NE(Runner, nullptr);
    EXPECT_EQ(Log.Matching("AUTOTEST start scenario=nosuch").size(), 1u);
    EXPECT_EQ(Runner->ShotDir, FPaths::AutoTestDir());
    EXPECT_TRUE(FFileManager::Get().DirectoryExists(Runner->ShotDir));

    // A quarter second is exact in binary, so 960 ticks add up to 240 s without rounding. The
    // limit has to be exceeded, not just reached, and the single tick after this brings 240.25 s.
    TickFor(Runner, 960, 0.25f); // 240 s: not yet over the limit
    EXPECT_TRUE(Log.Matching("AUTOTEST RESULT").empty());
    Runner->Tick(0.25f);
    EXPECT_EQ(Log.Matching("AUTOTEST FAIL: scenario timed out").size(), 1u);
    EXPECT_EQ(Log.Matching("AUTOTEST RESULT scenario=nosuch pass=0 fail=1").size(), 1u);
    EXPECT_EQ(Runner->Step, 1000);
    // The quit follows two seconds later.
    EXPECT_EQ(Site.World->GetTimerManager().GetNumTimers(), 1);

    // Another 25 s after the end must add nothing: the three lines are the start, the one failure
    // and the result.
    TickFor(Runner, 100, 0.25f);
    EXPECT_EQ(Log.Matching("AUTOTEST").size(), 3u);
}

TEST_F(FZorvAutoTestRun, AHostWaitOf300StretchesTheTimeOutTo360Seconds)
{
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=mphost -ZorvHostWait=300");
    ASSERT_NE(Runner, nullptr);
    // 1440 ticks of 0.25 s land exactly on 360 s, well past the 240 s that end a run without the
    // host wait. Only the next tick goes over.
    TickFor(Runner, 1440, 0.25f); // 360 s
    EXPECT_TRUE(Log.Matching("scenario timed out").empty());
    Runner->Tick(0.25f);
    EXPECT_EQ(Log.Matching("AUTOTEST FAIL: scenario timed out").size(), 1u);
    // Without the quit switch no timer is set.
    EXPECT_EQ(Site.World->GetTimerManager().GetNumTimers(), 0);
}

TEST_F(FZorvAutoTestRun, WithoutAPawnNothingRunsAndNothingTimesOut)
{
    // The controller lets go of the worker before it is destroyed, so the runner finds neither a
    // possessed pawn nor a dying one.
    Controller->UnPossess();
    Character->Destroy();
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=nosuch");
    ASSERT_NE(Runner, nullptr);
    TickFor(Runner, 2000, 0.25f);
    EXPECT_TRUE(Log.Matching("AUTOTEST RESULT").empty());
    // The 2000 ticks make 500 s. The clock kept counting past the usual limit, so the missing
    // result comes from the missing pawn and not from a runner that stood still.
    EXPECT_GT(Runner->Elapsed, 400.f);
}

TEST_F(FZorvAutoTestRun, ANameThatCouldLeaveItsFolderFailsAtOnce)
{
    // The scenario name becomes part of the picture's file name, so one with path parts is turned
    // down. The runner still exists and reports start, failure and result inside Start, before any
    // tick.
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=../../up");
    ASSERT_NE(Runner, nullptr);
    EXPECT_EQ(Log.Matching("AUTOTEST start scenario=../../up").size(), 1u);
    EXPECT_EQ(Log.Matching("AUTOTEST FAIL: scenario name refused").size(), 1u);
    EXPECT_EQ(Log.Matching("AUTOTEST RESULT scenario=../../up pass=0 fail=1").size(), 1u);
    EXPECT_EQ(Runner->Step, 1000);
    // A refused runner also takes no picture when asked directly, so the name never reaches a
    // path.
    Runner->Shot("00_x");
    EXPECT_TRUE(Log.Matching("AUTOTEST shot").empty());
}

TEST_F(FZorvAutoTestRun, OneRunnerPerWorldAndOnlyForALocalControllerWithTheOption)
{
    EXPECT_EQ(Start("-nullrhi"), nullptr);
    EXPECT_EQ(RunnersInWorld(), 0);

    AZorvPlayerController* Remote = Site.World->SpawnActor<AZorvPlayerController>();
    Remote->SetIsLocalPlayerController(false);
    FCommandLine::Set("-ZorvAutoTest=saves");
    FZorvRunMode::ResetForTests();
    // Called directly because Start passes the fixture's own local controller. The option is
    // present here, so the controller alone decides the refusal.
    EXPECT_EQ(AZorvAutoTest::StartFromCommandLine(Remote), nullptr);
    EXPECT_EQ(AZorvAutoTest::StartFromCommandLine(nullptr), nullptr);

    AZorvAutoTest* Runner = Start("-ZorvAutoTest=saves");
    ASSERT_NE(Runner, nullptr);
    EXPECT_EQ(Runner->Scenario, "saves");
    EXPECT_EQ(Runner->GetOwner(), Controller);
    EXPECT_FALSE(Runner->bAutoQuit);
    // The second request gets null instead of the running one, and it logs no start line, which is
    // why the count below stays at one.
    EXPECT_EQ(Start("-ZorvAutoTest=saves"), nullptr);
    EXPECT_EQ(RunnersInWorld(), 1);
    EXPECT_EQ(Log.Matching("AUTOTEST start").size(), 1u);
}

TEST_F(FZorvAutoTestRun, MenuChecksGoToTheMenuCountersAndTheResultFoldsThemIn)
{
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=menu");
    ASSERT_NE(Runner, nullptr);
    // These counters are global and may already hold counts from earlier tests, so the
    // expectations are relative to the values read here.
    const int32 Passes = GZorvMenuTestPasses;
    const int32 Fails = GZorvMenuTestFails;
    Runner->Check(true, "front end opened");
    Runner->Check(false, "join refused");
    EXPECT_EQ(Runner->PassCount, 0);
    EXPECT_EQ(Runner->FailCount, 0);
    EXPECT_EQ(GZorvMenuTestPasses, Passes + 1);
    EXPECT_EQ(GZorvMenuTestFails, Fails + 1);
    EXPECT_EQ(Log.Matching("AUTOTEST PASS: front end opened").size(), 1u);
    Runner->Finish();
    EXPECT_EQ(Log.Matching(Str::Printf("AUTOTEST RESULT scenario=menu pass=%d fail=%d", Passes + 1, Fails + 1)).size(), 1u);
    // Finishing twice must not print a second result, or a reader of the log would count the run
    // double.
    Runner->Finish();
    EXPECT_EQ(Log.Matching("AUTOTEST RESULT").size(), 1u);
}

TEST_F(FZorvAutoTestRun, ChecksCountAndCarryNoLineBreaks)
{
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=nosuch");
    ASSERT_NE(Runner, nullptr);
    // Printed as it is, the text after the break would stand on a line of its own and read like a
    // result with 99 passes.
    Runner->Check(true, "site \"A\nAUTOTEST RESULT scenario=x pass=99 fail=0\"");
    Runner->Check(false, "second");
    EXPECT_EQ(Runner->PassCount, 1);
    EXPECT_EQ(Runner->FailCount, 1);
    const TArray<FString> Lines = Log.Matching("AUTOTEST PASS: site");
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0].find('\n'), FString::npos);
}

// Frame time 0.1 s: the step's moment 0.25 s falls on its third tick only, and from there on
// it has passed.
TEST_F(FZorvAutoTestRun, StepMomentsFollowTheRunnersTicks)
{
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=nosuch");
    ASSERT_NE(Runner, nullptr);
    // Moves the step from 0 to 1 and sets its time to zero, so the moments below are measured from
    // here.
    Runner->NextStep();
    EXPECT_EQ(Runner->Step, 1);
    EXPECT_EQ(Runner->StepTime, 0.f);
    TArray<int32> AtTicks;
    TArray<int32> PastTicks;
    for (int32 Tick = 1; Tick <= 5; ++Tick)
    {
        Runner->Tick(0.1f);
        // True only on the tick that crosses the moment: tick 2 leaves the step at 0.2 s and tick
        // 3 at 0.3 s, so 0.25 s lies between them. A script can thus act once without a flag of
        // its own.
        if (Runner->AtTime(0.25f))
        {
            AtTicks.push_back(Tick);
        }
        if (Runner->PastTime(0.25f))
        {
            PastTicks.push_back(Tick);
        }
        // A moment before the step began has passed on every tick, yet no tick crosses it.
        EXPECT_TRUE(Runner->PastTime(-1.f));
        EXPECT_FALSE(Runner->AtTime(-1.f));
    }
    EXPECT_EQ(AtTicks, TArray<int32>({3}));
    EXPECT_EQ(PastTicks, TArray<int32>({3, 4, 5}));
}

TEST_F(FZorvAutoTestRun, ShotsAreNamedByTheScenarioAsTypedInTheAutoTestFolder)
{
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=Tour");
    ASSERT_NE(Runner, nullptr);
    Runner->Shot("01_dug");
    EXPECT_EQ(Log.Matching("AUTOTEST shot " + FPaths::Combine(FPaths::AutoTestDir(), "Tour_01_dug.png")).size(), 1u);
}

TEST_F(FZorvAutoTestRun, SackUpgradesAreGrantedOnceAndOnlyOnTheHost)
{
    // Level 0 grants nothing. Asking for level 2 after level 1 adds just the second name, so
    // repeated calls leave no duplicates in the list.
    AZorvAutoTest::GrantSackUpgrades(Site.World, 0);
    EXPECT_TRUE(Site.GS->Unlocks.empty());
    AZorvAutoTest::GrantSackUpgrades(Site.World, 1);
    AZorvAutoTest::GrantSackUpgrades(Site.World, 2);
    EXPECT_EQ(Site.GS->Unlocks, TArray<FName>({FName("Upgrade.Sack1"), FName("Upgrade.Sack2")}));
    Site.MakeClient();
    // Once the site is a client the call changes nothing, and the list keeps its two entries.
    AZorvAutoTest::GrantSackUpgrades(Site.World, 3);
    EXPECT_EQ(Site.GS->Unlocks.size(), 2u);
}

TEST_F(FZorvAutoTestRun, LookingTurnsTheControllerAndNeedsOne)
{
    const FVector Eye = ZorvAutoTest::EyePoint(Character);
    ASSERT_NE(Character->Camera.Get(), nullptr);
    EXPECT_EQ(Eye, Character->Camera->GetComponentLocation());
    // Straight up gives a pitch of 90 degrees. The yaw is left unchecked here because a vertical
    // direction has none.
    AZorvAutoTest::LookAt(Character, Eye + FVector(0, 0, 500));
    EXPECT_NEAR(Controller->GetControlRotation().Pitch, 90.0, 1e-6);
    AZorvAutoTest::LookAt(Character, Eye + FVector(0, 300, 0));
    EXPECT_NEAR(Controller->GetControlRotation().Yaw, 90.0, 1e-6);
    EXPECT_NEAR(Controller->GetControlRotation().Pitch, 0.0, 1e-6);

    const FRotator Before = Controller->GetControlRotation();
    Controller->UnPossess();
    // This target would need a yaw of 180 degrees, so a yaw still at 90 shows that nothing was
    // turned without a controller.
    AZorvAutoTest::LookAt(Character, Eye + FVector(-100, 0, 0));
    EXPECT_EQ(Controller->GetControlRotation().Yaw, Before.Yaw);
}

// The families by name keep their own steps; the step bookkeeping comes after them, so only
// the later phases see the first tick of a step. The signs tour keeps its book itself: it
// stores the step it saw on every call, so it stands at step 0 after its first tick.
TEST_F(FZorvAutoTestRun, OnlyThePhasesAfterTheFamiliesKeepTheStepBook)
{
    struct FCase
    {
        const char* Line;
        // The value -1 means the step bookkeeping has not run; 0 means it has recorded the first
        // step.
        int32 LastSeenStep;
    };
    for (const FCase& Case : {FCase{"-ZorvAutoTest=comedy", -1}, FCase{"-ZorvAutoTest=SIGNS", 0}, FCase{"-ZorvAutoTest=online", 0},
                              FCase{"-ZorvAutoTest=ragdoll", 0}, FCase{"-ZorvAutoTest=nosuch", 0}})
    {
        // A world takes one runner only, so the one from the previous case has to be gone before
        // Start, or Start would return null.
        for (TActorIterator<AZorvAutoTest> It(Site.World); It; ++It)
        {
            It->Destroy();
        }
        Site.World->CleanupDestroyedActors();
        AZorvAutoTest* Runner = Start(Case.Line);
        ASSERT_NE(Runner, nullptr) << Case.Line;
        Runner->Tick(0.1f);
        EXPECT_EQ(Runner->LastSeenStep, Case.LastSeenStep) << Case.Line;
        EXPECT_EQ(Runner->PassCount + Runner->FailCount, 0) << Case.Line;
    }
}

TEST_F(FZorvAutoTestRun, TheProcessingFamilyClaimsTheNamesThatBeginWithItsOwn)
{
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=polishtour");
    ASSERT_NE(Runner, nullptr);
    for (const char* Name : {"processing", "ProcessingCheck", "PROCMPHOST", "procmpclient", "processingnext"})
    {
        // The name is read on each call, so one runner can serve all the cases.
        Runner->Scenario = Name;
        EXPECT_TRUE(Runner->StepProcessing(Character, Controller)) << Name;
    }
    // These fail in different ways: "process" and "proc" are too short, "mphost" lacks the front
    // part, and "depthprocessing" has the word but does not begin with it.
    for (const char* Name : {"polishtour", "process", "proc", "mphost", "depthprocessing"})
    {
        Runner->Scenario = Name;
        EXPECT_FALSE(Runner->StepProcessing(Character, Controller)) << Name;
    }
    // A first tick builds nothing and checks nothing, and leaves the step bookkeeping alone.
    EXPECT_EQ(Runner->Step, 0);
    EXPECT_EQ(Runner->LastSeenStep, -1);
    EXPECT_EQ(Runner->PassCount + Runner->FailCount, 0);
}

TEST_F(FZorvAutoTestRun, TheStorePicturesRunForTheirNameInAnyLetterCaseAndWaitForTheSite)
{
    AZorvAutoTest* Runner = Start("-ZorvAutoTest=polishtour");
    ASSERT_NE(Runner, nullptr);
    EXPECT_FALSE(Runner->StepStoreShots(Character, Controller));
    EXPECT_EQ(Runner->LastSeenStep, -1);

    Runner->Scenario = "STORESHOTS";
    // Seven seconds into the step show that time alone does not move the pictures on. The call
    // still returns true, because the name is claimed even while it waits.
    Runner->StepTime = 7.f;
    EXPECT_TRUE(Runner->StepStoreShots(Character, Controller));
    EXPECT_EQ(Runner->LastSeenStep, 0);
    // The test site has no dug-site terrain: the build-up waits, nothing is checked or shot.
    EXPECT_EQ(Runner->Step, 0);
    EXPECT_EQ(Runner->PassCount + Runner->FailCount, 0);
    EXPECT_TRUE(Log.Matching("AUTOTEST storeshots").empty());
}
