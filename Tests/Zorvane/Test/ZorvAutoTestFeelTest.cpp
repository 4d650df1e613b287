#include "Zorvane/Test/ZorvAutoTestFeel.h"

#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Test/ZorvAutoTest.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestFeel, MedianIsTheUpperMiddleAndZeroWhenEmpty)
{
    EXPECT_FLOAT_EQ(ZorvAutoTestFeel::Median({}), 0.f);
    EXPECT_FLOAT_EQ(ZorvAutoTestFeel::Median({5.f, 1.f, 3.f}), 3.f);
    // Four values: index 2 of the sorted copy.
    EXPECT_FLOAT_EQ(ZorvAutoTestFeel::Median({4.f, 1.f, 2.f, 3.f}), 3.f);
}

TEST(ZorvAutoTestFeel, ShotSeriesSkipsMissedIndexesAndNeverRepeats)
{
    struct FCase
    {
        float StepTime;
        int32 Next;
        int32 Expected;
    };
    // A series from 0.5 s to 3.0 s every 0.15 s.
    const FCase Cases[] = {
        {0.49f, 0, -1}, // not yet
        {0.5f, 0, 0},
        {0.6f, 1, -1},  // index 0 was shot already
        {1.0f, 1, 3},   // a slow tick jumps to the index now due
        {3.0f, 4, 16},
        {3.0009f, 17, -1},
        {3.01f, 0, -1}, // past the end
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ZorvAutoTestFeel::ShotSeriesIndex(Case.StepTime, 0.5f, 3.0f, 0.15f, Case.Next), Case.Expected) << Case.StepTime;
    }
}

TEST(ZorvAutoTestFeel, ShotSeriesKeepsEveryStrideThShotOrAllWhenAsked)
{
    struct FCase
    {
        int32 Index;
        int32 Stride;
        bool bEveryShot;
        bool bExpected;
    };
    const FCase Cases[] = {
        {0, 5, false, true},  // the first of a series is always kept
        {5, 5, false, true},  {4, 5, false, false}, {6, 5, false, false},
        {3, 3, false, true},  {7, 3, false, false},
        {7, 1, false, true},  // stride 1: every shot
        {7, 0, false, true},  // no stride given: every shot
        {4, 5, true, true},   // the whole flip-book on request
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ZorvAutoTestFeel::ShotSeriesKeeps(Case.Index, Case.Stride, Case.bEveryShot), Case.bExpected)
            << Case.Index << " stride " << Case.Stride;
    }
}

TEST(ZorvAutoTestFeel, DentExtentCountsSamplesDeeperThanFourCentimetres)
{
    TArray<float> Baseline(58, 100.f);
    TArray<float> Now = Baseline;
    Now[10] = 96.f;  // exactly 4 cm: depth only
    Now[14] = 79.f;  // 21 cm along
    Now[15] = 90.f;
    Now[40] = 95.f;  // 5 cm across
    const FZorvDentMeasure M = ZorvAutoTestFeel::MeasureDent(Baseline, Now);
    EXPECT_FLOAT_EQ(M.DepthCm, 21.f);
    EXPECT_EQ(M.AlongCm, 10);
    EXPECT_EQ(M.AcrossCm, 5);
    EXPECT_EQ(M.LargerExtentCm(), 10);
}

TEST(ZorvAutoTestFeel, TipTurnsIgnoreWobblesWithinFourDegrees)
{
    // One tip and back: a single turn.
    FZorvTipAnalysis A = ZorvAutoTestFeel::AnalyseTip({2.f, 30.f, 70.f, 72.f, 40.f, 5.f});
    EXPECT_EQ(A.Turns, 1);
    EXPECT_FLOAT_EQ(A.LargestDeg, 72.f);
    // Up, down by more than 4, up again: two turns.
    A = ZorvAutoTestFeel::AnalyseTip({0.f, 40.f, 30.f, 70.f});
    EXPECT_EQ(A.Turns, 2);
    // Wobbles of up to 4 degrees are no turn.
    A = ZorvAutoTestFeel::AnalyseTip({0.f, 40.f, 37.f, 40.f, 70.f, 10.f});
    EXPECT_EQ(A.Turns, 1);
    EXPECT_EQ(ZorvAutoTestFeel::AnalyseTip({}).Turns, 0);
}

TEST(ZorvAutoTestFeel, SwingRateSpansTheSwingsFromTheFourthOn)
{
    EXPECT_FLOAT_EQ(ZorvAutoTestFeel::SecondsPerSwing(10, 2.f, 5.f), 0.5f);
    EXPECT_FLOAT_EQ(ZorvAutoTestFeel::SecondsPerSwing(4, 2.f, 5.f), 0.f);
    EXPECT_FLOAT_EQ(ZorvAutoTestFeel::SecondsPerSwing(0, -1.f, -1.f), 0.f);
}

TEST(ZorvAutoTestFeel, BucketClodsAreTwelveLitresEach)
{
    EXPECT_EQ(ZorvAutoTestFeel::ClodsShown(0.f), 0);
    EXPECT_EQ(ZorvAutoTestFeel::ClodsShown(0.01f), 0);
    EXPECT_EQ(ZorvAutoTestFeel::ClodsShown(0.5f), 1);
    EXPECT_EQ(ZorvAutoTestFeel::ClodsShown(17.9f), 1);
    EXPECT_EQ(ZorvAutoTestFeel::ClodsShown(18.f), 2);
    EXPECT_EQ(ZorvAutoTestFeel::ClodsShown(120.f), 10);
}

TEST(ZorvAutoTestFeel, ScreenBoxCoversTheCrosshairOnlyAcrossTheCentre)
{
    FZorvScreenBox Box;
    EXPECT_FALSE(Box.bValid);
    Box.Add(0.6, 0.55);
    Box.Add(0.9, 1.1);
    EXPECT_TRUE(Box.bValid);
    EXPECT_FALSE(Box.CoversCrosshair());
    EXPECT_DOUBLE_EQ(Box.CentreX(), 0.75);
    Box.Add(0.4, 0.3);
    EXPECT_TRUE(Box.CoversCrosshair());
}

TEST(ZorvAutoTestFeel, TheStepFunctionTakesOnlyItsOwnNames)
{
    FZorvTestSite Site;
    AZorvAutoTest& Runner = *Site.World->SpawnActor<AZorvAutoTest>();
    Runner.Step = 3;
    Runner.StepTime = 1.5f;
    Runner.LastSeenStep = 2;
    Runner.Scenario = "depth";
    EXPECT_FALSE(Runner.StepFeel(nullptr, nullptr));
    EXPECT_EQ(Runner.Step, 3);
    EXPECT_FLOAT_EQ(Runner.StepTime, 1.5f);
    EXPECT_EQ(Runner.LastSeenStep, 2);
    for (const char* Name : {"pt1feel", "PT1Feel", "pt1POSE"})
    {
        Runner.Scenario = Name;
        EXPECT_TRUE(Runner.StepFeel(nullptr, nullptr)) << Name;
    }
    // Without a worker to drive it only notes the step: nothing else changes.
    EXPECT_EQ(Runner.Step, 3);
    EXPECT_FLOAT_EQ(Runner.StepTime, 1.5f);
    EXPECT_EQ(Runner.LastSeenStep, 3);
}
