/*
 * Exercises a survey that sorts ground columns into square cells, keeping the lowest bottom and
 * highest top noted in each, beside a baseline of bottoms frozen when it is marked. One small
 * survey is built for saving and loading, for damaged blobs and for merging cells into coarser
 * ones.
 */
#include "Zorvane/World/ZorvDepthSurvey.h"

#include <gtest/gtest.h>

namespace
{
FZorvDepthSurvey MakeSurvey()
{
    // Cells start 50 cm wide, so x = 60 lands in cell 1 and (-40, -90) in cell (-1, -2): negative
    // positions round down, not towards zero.
    FZorvDepthSurvey Survey;
    Survey.NoteColumn(10, 10, 0.f, -200.f);
    Survey.NoteColumn(60, 10, 0.f, -350.f);
    Survey.NoteColumn(-40, -90, -20.f, -80.f);
    Survey.MarkBaseline();
    // Noted after the baseline is marked: cell (0, 0) deepens to -500 while its baseline stays at
    // -200.
    Survey.NoteColumn(10, 10, 10.f, -500.f);
    return Survey;
}
} // namespace

TEST(ZorvDepthSurvey, ABlobRoundTripsCellsAndBaseline)
{
    const FZorvDepthSurvey Survey = MakeSurvey();
    ASSERT_EQ(Survey.NumCells(), 3);
    EXPECT_EQ(Survey.Cells.at({0, 0}).BottomZ, -500.f);
    EXPECT_EQ(Survey.Cells.at({0, 0}).TopZ, 10.f);
    EXPECT_EQ(Survey.Baseline.at({0, 0}), -200.f);

    TArray<uint8> Blob;
    Survey.SaveBlob(Blob);
    ASSERT_GE(Blob.size(), 8u);
    EXPECT_EQ(FString(Blob.begin(), Blob.begin() + 4), "ZVS1");
    FZorvDepthSurvey Loaded;
    ASSERT_TRUE(Loaded.LoadBlob(Blob));
    EXPECT_EQ(Loaded.NumCells(), 3);
    EXPECT_EQ(Loaded.Cells.at({-1, -2}).BottomZ, -80.f);
    EXPECT_EQ(Loaded.Baseline.at({1, 0}), -350.f);
}

TEST(ZorvDepthSurvey, BrokenBlobsLeaveTheSurveyAsItWas)
{
    TArray<uint8> Good;
    MakeSurvey().SaveBlob(Good);
    TArray<uint8> Truncated(Good.begin(), Good.end() - 3);
    TArray<uint8> Foreign = Good;
    Foreign[0] = 'X';
    TArray<uint8> Future = Good;
    Future[4] = 9;
    TArray<uint8> HugeCount = Good;
    HugeCount[12] = 0xff;
    HugeCount[13] = 0xff;
    HugeCount[14] = 0xff;
    const TArray<uint8> Cases[] = {{}, Truncated, Foreign, Future, HugeCount};
    for (const TArray<uint8>& Blob : Cases)
    {
        FZorvDepthSurvey Survey;
        // A cell noted beforehand shows that a refused load does not clear the survey.
        Survey.NoteColumn(0, 0, 0.f, -1.f);
        EXPECT_FALSE(Survey.LoadBlob(Blob)) << Blob.size();
        EXPECT_EQ(Survey.NumCells(), 1);
    }
}

TEST(ZorvDepthSurvey, CoarseningMergesBlocksAndKeepsTheExtremes)
{
    FZorvDepthSurvey Survey = MakeSurvey();
    Survey.Coarsen(0);
    EXPECT_EQ(Survey.NumCells(), 3);
    Survey.Coarsen(2);
    // (0, 0) and (1, 0) merge into (0, 0), whose baseline takes the deeper of -200 and -350.
    EXPECT_EQ(Survey.NumCells(), 2);
    EXPECT_EQ(Survey.CellSizeCm, 100.f);
    EXPECT_EQ(Survey.Cells.at({0, 0}).BottomZ, -500.f);
    EXPECT_EQ(Survey.Baseline.at({0, 0}), -350.f);
    // Cells on both sides of the origin: as coarse as it gets, and the call returns.
    Survey.Coarsen(1);
    EXPECT_EQ(Survey.NumCells(), 2);
    EXPECT_EQ(Survey.Cells.at({0, 0}).TopZ, 10.f);
}
