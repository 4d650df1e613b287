#include "Zorvane/Test/ZorvAutoTestSetup.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestSetup, ShiftCurveRisesToItsFinalValueOnItsDay)
{
    struct FCase
    {
        int32 Final;
        float Power;
        int32 Days;
        TArray<int32> Curve;
    };
    const FCase Cases[] = {
        // 21.5 on day 6 rounds up to 22.
        {43, 1.f, 12, {0, 4, 7, 11, 14, 18, 22, 25, 29, 32, 36, 39, 43}},
        // Reached on day 4 and kept there.
        {10, 1.f, 4, {0, 3, 5, 8, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        // A square curve: 100 x (i / 10)^2.
        {100, 2.f, 10, {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 100, 100}},
        // No days: min(i, 0) / 1 keeps every value at 0.
        {7, 1.f, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ZorvAutoTest::MakeShiftCurve(Case.Final, Case.Power, Case.Days), Case.Curve) << Case.Final << " " << Case.Days;
    }
}

TEST(ZorvAutoTestSetup, DayNightShotNamesKeepTheSinglePrecisionMinutes)
{
    const float Hours[] = {7.0f, 10.0f, 13.0f, 16.5f, 18.6f, 19.3f, 22.0f, 29.8f};
    const char* Names[] = {"01_0700", "02_1000", "03_1300", "04_1630", "05_1836", "06_1917", "07_2200", "08_0547"};
    for (int32 I = 0; I < 8; ++I)
    {
        EXPECT_EQ(ZorvAutoTest::DayNightShotName(I + 1, Hours[I]), Names[I]);
    }
}

TEST(ZorvAutoTestSetup, ToolsTableHoldsFifteenToolsWithTheTwoBucketsFilled)
{
    const TArray<FZorvToolRow>& Rows = ZorvAutoTest::ToolsTable();
    ASSERT_EQ(Rows.size(), 15u);
    EXPECT_STREQ(Rows[0].ToolId, "Shovel");
    EXPECT_STREQ(Rows[10].ExpectedMesh, "SM_ScaffoldHammer");
    for (int32 I = 0; I < 15; ++I)
    {
        EXPECT_EQ(Rows[I].bFilled, I == 4 || I == 5) << Rows[I].ToolId;
    }
}
