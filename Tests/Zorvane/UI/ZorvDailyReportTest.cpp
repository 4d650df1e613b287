/*
 * Checks the daily report screen in two ways. Its static helpers, which turn widths, times, counts
 * and names into scales, fades and strings, are called directly with chosen inputs. The last test
 * instead draws the whole screen through a test frame and then looks for the outcome in two
 * places: the frame's text log and the focus list of its UI context, where hit boxes are
 * registered.
 */
#include "Zorvane/UI/ZorvDailyReport.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Core/ZorvShiftReport.h"
#include "Zorvane/Core/ZorvShiftSummaryLine.h"
#include "ZorvUITestSupport.h"

#include <gtest/gtest.h>

namespace
{
bool HasHitBox(const FZorvUIContext& Ui, const char* Id)
{
    for (const FZorvFocusEntry& E : Ui.FocusList)
        if (Str::EqualsIgnoreCase(E.Id, Id))
            return true;
    return false;
}
} // namespace

TEST(ZorvDailyReport, LayoutAndFit)
{
    // Below 1860 units the scale is width / 1860, so 1395 gives 0.75. From 1860 up it stays 1, so
    // a wide screen is not magnified.
    EXPECT_FLOAT_EQ(FZorvDailyReport::FitScale(1395.f), 0.75f);
    EXPECT_FLOAT_EQ(FZorvDailyReport::FitScale(1859.f), 1859.f / 1860.f);
    EXPECT_FLOAT_EQ(FZorvDailyReport::FitScale(1860.f), 1.f);
    EXPECT_FLOAT_EQ(FZorvDailyReport::FitScale(2560.f), 1.f);
    EXPECT_FALSE(FZorvDailyReport::IsWideLayout(2059.f));
    EXPECT_TRUE(FZorvDailyReport::IsWideLayout(2060.f));
}

TEST(ZorvDailyReport, InkInFollowsTheDelay)
{
    struct FCase
    {
        double Age, Delay;
        float Alpha, Slide;
    };
    // x = clamp((age - d) / 0.22, 0, 1); alpha 1 - (1 - x)^2; slide (1 - x)^2.
    const FCase Cases[] = {{0.0, 0.15, 0.f, 1.f}, {0.26, 0.15, 0.75f, 0.25f}, {0.37, 0.15, 1.f, 0.f}, {0.35 + 0.12 * 3 + 0.11, 0.35 + 0.12 * 3, 0.75f, 0.25f},
                           {5.0, 2.0, 1.f, 0.f}};
    // Second case traced: (0.26 - 0.15) / 0.22 = 0.5, so the slide is 0.5 squared = 0.25 and the
    // alpha 0.75.
    for (const FCase& C : Cases)
    {
        // No slide can be -1, so a value left at -1 would show that InkIn did not write its
        // output.
        float Slide = -1;
        EXPECT_NEAR(FZorvDailyReport::InkIn(C.Age, C.Delay, &Slide), C.Alpha, 1e-5) << C.Age << " " << C.Delay;
        EXPECT_NEAR(Slide, C.Slide, 1e-5);
    }
}

TEST(ZorvDailyReport, TextsSingularAndPlural)
{
    // With no incidents the site record is left out, so the -1 never reaches the text.
    EXPECT_EQ(FZorvDailyReport::SafetyLine(0, -1), "No incidents this shift.");
    EXPECT_EQ(FZorvDailyReport::SafetyLine(1, 1), "1 incident this shift. Logged. Site record: 1 day.");
    EXPECT_EQ(FZorvDailyReport::SafetyLine(3, 12), "3 incidents this shift. Logged. Site record: 12 days.");
    EXPECT_EQ(FZorvDailyReport::FlipDigits(130), "99");
    EXPECT_EQ(FZorvDailyReport::FlipDigits(-4), "00");
    EXPECT_EQ(FZorvDailyReport::FlipDigits(7), "07");
    // A last shift of 0 gives no base for a percentage, so words take its place.
    EXPECT_EQ(FZorvDailyReport::VersusLastShift(500, 0), "first shift");
    EXPECT_EQ(FZorvDailyReport::VersusLastShift(500, 1000), "-50% vs. last shift");
    EXPECT_EQ(FZorvDailyReport::VersusLastShift(1500, 1000), "+50% vs. last shift");
    EXPECT_EQ(FZorvDailyReport::CrewInitials("  ada  lovelace king"), "AL");
    EXPECT_EQ(FZorvDailyReport::CrewInitials("bo"), "B");
    EXPECT_EQ(FZorvDailyReport::CrewInitials(" \t "), "?");
}

TEST(ZorvDailyReport, PayslipRows)
{
    FZorvShiftReport R;
    R.FootageCents = 123456;
    auto Rows = FZorvDailyReport::PayslipRows(R);
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].Label, "FOOTAGE PAY");
    EXPECT_EQ(Rows[0].Value, "$1,234.56");
    EXPECT_EQ(Rows[1].Label, "HAZARD BONUS");
    EXPECT_EQ(Rows[1].Value, "1 coupon (non-redeemable)");

    R.TargetLitres = 24000;
    R.HopperLitres = 18006;
    R.TargetStreak = 3;
    R.bTargetMet = true;
    R.TargetBonusCents = 5000;
    Rows = FZorvDailyReport::PayslipRows(R);
    ASSERT_EQ(Rows.size(), 4u);
    // 24,000 litres read as 2,000 clods, which is 12 litres a clod; 18,006 / 12 = 1,500.5 is shown
    // as 1,501.
    EXPECT_EQ(Rows[1].Value, "1,501 / 2,000 CLODS");
    EXPECT_EQ(Rows[2].Label, "TARGET BONUS (STREAK 3)");
    EXPECT_EQ(Rows[2].Value, "$50.00");
    R.TargetStreak = 1;
    R.bTargetMet = false;
    Rows = FZorvDailyReport::PayslipRows(R);
    // TargetBonusCents is still 5000 here, yet an unmet target pays "none", and a streak of 1 is
    // not worth a mention in the label.
    EXPECT_EQ(Rows[2].Label, "TARGET BONUS");
    EXPECT_EQ(Rows[2].Value, "none");
}

TEST(ZorvDailyReport, OnlyTheHostGetsTheClockInButton)
{
    FZorvShiftReport Report;
    Report.Day = 4;
    TArray<FZorvShiftSummaryLine> Lines(5);
    for (int32 I = 0; I < 5; ++I)
    {
        Lines[I].Name = "Worker " + Str::FromInt(I);
        Lines[I].EmployeeNumber = I + 1;
        Lines[I].Curve = {0, 10, 20};
    }
    for (const bool bHost : {true, false})
    {
        ZorvUITest::FFrame Frame(1920, 1080);
        FZorvDailyReport Report2;
        FZorvDailyReportView View;
        View.Report = &Report;
        View.Lines = &Lines;
        View.ReportTime = 10;
        View.WorldTime = 13;
        View.bHost = bHost;
        Report2.Draw(Frame.Ui, View);
        EXPECT_EQ(HasHitBox(Frame.Ui, "Shift_Continue"), bHost);
        // The button names the coming day, Report.Day + 1.
        EXPECT_EQ(Frame.Log.FindText("CLOCK IN: DAY 5") != nullptr, bHost);
        EXPECT_NE(Frame.Log.FindText("SITE 7  \xC2\xB7  DAY 4  \xC2\xB7  FORM HX-114 (REV. 9)"), nullptr);
        // Five workers, four cards.
        EXPECT_NE(Frame.Log.FindText("WORKER 3"), nullptr);
        EXPECT_EQ(Frame.Log.FindText("WORKER 4"), nullptr);
        EXPECT_FLOAT_EQ(Frame.Ui.UIScale, 1.f);
    }
}
