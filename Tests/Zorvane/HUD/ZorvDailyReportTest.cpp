/*
 * Checks the end-of-shift report, from its static helpers up to a rendered picture. The helper
 * tests pass in widths, ages, counts and money and compare the results. The drawing tests fill a
 * FZorvShiftReport, point a FZorvDailyReportView at it, call Draw and read the logged texts and
 * the focus list; one goes on through the offscreen renderer and judges colours by region. The
 * last two cover input, where clocking in needs both the host flag and authority, and the awards,
 * which reach the view only when their day fits.
 */
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/Render/PictureJudge.h"
#include "Zorvane/HUD/ZorvDailyReport.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Image/ImageUtils.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/Core/ZorvShiftReport.h"
#include "Zorvane/Core/ZorvShiftSummaryLine.h"
#include "Engine/Input/InputKey.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/UI/ZorvUITestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
bool HasHitBox(const FZorvUIContext& Ui, const char* Id)
{
    for (const FZorvFocusEntry& E : Ui.FocusList)
        if (Str::EqualsIgnoreCase(E.Id, Id))
            return true;
    return false;
}

/// A report five seconds after it arrived: everything has inked in.
FZorvDailyReportView SettledView(const FZorvShiftReport& Report)
{
    FZorvDailyReportView View;
    View.Report = &Report;
    View.ReportTime = 10;
    View.WorldTime = 15;
    return View;
}
} // namespace

TEST(ZorvDailyReport, LayoutAndFit)
{
    // Below 1860 the scale is width / 1860, so 1395 gives 0.75; at 1860 and above it stays at 1.
    // The pairs 1859/1860 and 2059/2060 pin both limits to the unit.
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
    // The second case is 0.11 s past its delay, half of 0.22, so x = 0.5, alpha = 1 - 0.25 = 0.75
    // and slide = 0.25. The fourth reaches the same midpoint from a delay of 0.71. The first has
    // not reached its delay and is held at alpha 0.
    for (const FCase& C : Cases)
    {
        // -1 lies outside the slide's range of 0 to 1, so an InkIn that left its out parameter
        // unwritten would be caught.
        float Slide = -1;
        EXPECT_NEAR(FZorvDailyReport::InkIn(C.Age, C.Delay, &Slide), C.Alpha, 1e-5) << C.Age << " " << C.Delay;
        EXPECT_NEAR(Slide, C.Slide, 1e-5);
    }
}

TEST(ZorvDailyReport, TextsSingularAndPlural)
{
    EXPECT_EQ(FZorvDailyReport::SafetyLine(0, -1), "No incidents this shift.");
    EXPECT_EQ(FZorvDailyReport::SafetyLine(1, 1), "1 incident this shift. Logged. Site record: 1 day.");
    EXPECT_EQ(FZorvDailyReport::SafetyLine(3, 12), "3 incidents this shift. Logged. Site record: 12 days.");
    EXPECT_EQ(FZorvDailyReport::FlipDigits(130), "99");
    EXPECT_EQ(FZorvDailyReport::FlipDigits(-4), "00");
    EXPECT_EQ(FZorvDailyReport::FlipDigits(7), "07");
    // A previous figure of 0 allows no percentage and gets its own wording; otherwise the change
    // is (now - before) / before, here (500 - 1000) / 1000 = -50%.
    EXPECT_EQ(FZorvDailyReport::VersusLastShift(500, 0), "first shift");
    EXPECT_EQ(FZorvDailyReport::VersusLastShift(500, 1000), "-50% vs. last shift");
    EXPECT_EQ(FZorvDailyReport::VersusLastShift(1500, 1000), "+50% vs. last shift");
    // Initials come from the first two words, with leading and repeated spaces skipped and letters
    // raised to capitals. A third word adds nothing, and a name of blanks alone gives a question
    // mark.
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

    // A target adds two rows after the footage pay. At 12 litres to a clod, 18006 litres are
    // 1500.5 clods, shown rounded up as 1,501, against 24000 / 12 = 2,000.
    R.TargetLitres = 24000;
    R.HopperLitres = 18006;
    R.TargetStreak = 3;
    R.bTargetMet = true;
    R.TargetBonusCents = 5000;
    Rows = FZorvDailyReport::PayslipRows(R);
    ASSERT_EQ(Rows.size(), 4u);
    EXPECT_EQ(Rows[1].Value, "1,501 / 2,000 CLODS");
    EXPECT_EQ(Rows[2].Label, "TARGET BONUS (STREAK 3)");
    EXPECT_EQ(Rows[2].Value, "$50.00");
    R.TargetStreak = 1;
    // TargetBonusCents still holds 5000, so the "none" below shows that the bonus row does not
    // simply print the amount left in the report.
    R.bTargetMet = false;
    Rows = FZorvDailyReport::PayslipRows(R);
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
        // The button names the day that comes next, Day + 1, while the header line shows the
        // finished day 4.
        EXPECT_EQ(Frame.Log.FindText("CLOCK IN: DAY 5") != nullptr, bHost);
        // \xC2\xB7 is the middle dot in UTF-8. The spaces after it also end the hex escape, which
        // would otherwise take in the D and A of DAY as digits.
        EXPECT_NE(Frame.Log.FindText("SITE 7  \xC2\xB7  DAY 4  \xC2\xB7  FORM HX-114 (REV. 9)"), nullptr);
        // Five workers, four cards.
        EXPECT_NE(Frame.Log.FindText("WORKER 3"), nullptr);
        EXPECT_EQ(Frame.Log.FindText("WORKER 4"), nullptr);
        EXPECT_FLOAT_EQ(Frame.Ui.UIScale, 1.f);
    }
}

TEST(ZorvDailyReport, TheNarrowLayoutShowsUpToThreeCatalogNotes)
{
    struct FCase
    {
        TArray<FString> Unlocks;
        int32 NewStamps;                 // notes that show one item each
        const char* More;                // the third note's count, or null
        bool bNothingNew;
    };
    // Up to three unlocks get a note each. With five, two notes name items and the third counts
    // the rest: two stamps, and 5 - 2 = 3 shown as +3.
    const FCase Cases[] = {
        {{}, 0, nullptr, true},
        {{"Pickaxe"}, 1, nullptr, false},
        {{"Pickaxe", "Drill", "Bucket"}, 3, nullptr, false},
        {{"Pickaxe", "Drill", "Bucket", "Scanner", "Lamp"}, 2, "+3", false},
    };
    for (const FCase& C : Cases)
    {
        FZorvShiftReport Report;
        Report.NewUnlocks = C.Unlocks;
        ZorvUITest::FFrame Frame(1920, 1080); // a 1840-wide board: the narrow layout
        FZorvDailyReport Panel;
        Panel.Draw(Frame.Ui, SettledView(Report));
        int32 NewStamps = 0;
        for (const FZorvDrawRecord& R : Frame.Log.TextRecords())
            NewStamps += R.Text == "NEW!";
        EXPECT_EQ(NewStamps, C.NewStamps) << C.Unlocks.size();
        EXPECT_EQ(Frame.Log.FindText("PICKAXE") != nullptr, !C.Unlocks.empty());
        EXPECT_EQ(Frame.Log.FindText("SCANNER"), nullptr) << "the fourth item is counted, not named";
        if (C.More)
        {
            EXPECT_NE(Frame.Log.FindText(C.More), nullptr);
            EXPECT_NE(Frame.Log.FindText("MORE IN THE CATALOG"), nullptr);
        }
        bool bNothingNew = false;
        for (const FZorvDrawRecord& R : Frame.Log.TextRecords())
            bNothingNew |= Str::StartsWith(R.Text, "Nothing new.");
        EXPECT_EQ(bNothingNew, C.bNothingNew);
    }
}

TEST(ZorvDailyReport, ShrunkToFitTheBoardStaysInTheMiddleOfTheScreen)
{
    FZorvShiftReport Report;
    // A content width of 1395 (4:3 at 1080 pixels): three quarters scale, 1440 units high.
    ZorvUITest::FFrame Frame(1395, 1080);
    // The position is away from zero because Draw scales the mouse while it works; a zero would
    // look restored even if it had been left scaled.
    Frame.Ui.MouseX = 300;
    Frame.Ui.MouseY = 600;
    FZorvDailyReport Panel;
    const FZorvDailyReportView View = SettledView(Report);
    Panel.Draw(Frame.Ui, View);
    const FZorvDrawRecord* Title = Frame.Log.FindText("DAILY SITE REPORT");
    ASSERT_NE(Title, nullptr);
    // (1440 - 1080) / 2 above the 1080-high area, then 58 to the board, 46 to the sheet, 50.
    EXPECT_FLOAT_EQ(Title->Y, 180 + 58 + 46 + 50);
    EXPECT_FLOAT_EQ(Frame.Ui.UIScale, 1.f) << "the scale is put back";
    EXPECT_DOUBLE_EQ(Frame.Ui.MouseX, 300) << "and so is the mouse";

    // The full-size sheet over it: centred the same way, its shade and close box over the
    // whole screen.
    ZorvUITest::FFrame Sheet(1395, 1080);
    // The sheet is opened by setting its fields directly. It carries this report's ReportTime and
    // opens at 11, four seconds before the view's world time of 15.
    Panel.Survey.bSurveyFullOpen = true;
    Panel.Survey.SurveyFullReportTime = View.ReportTime;
    Panel.Survey.SurveyFullOpenTime = 11;
    Panel.Draw(Sheet.Ui, View);
    const FZorvDrawRecord* SheetTitle = Sheet.Log.FindText("THE HOLE, CAST IN PLASTER");
    ASSERT_NE(SheetTitle, nullptr);
    EXPECT_FLOAT_EQ(SheetTitle->Y, 180 + 70 + 46);
    const auto Close = std::find_if(Sheet.Ui.FocusList.begin(), Sheet.Ui.FocusList.end(),
                                    [](const FZorvFocusEntry& E) { return E.Id == "SurveyFull_Close"; });
    ASSERT_NE(Close, Sheet.Ui.FocusList.end());
    // Rects are in layout units: 1080 pixels / 0.75 = 1440, so this height means the close box
    // reaches from the top of the screen to the bottom.
    EXPECT_NEAR(Close->Rect.Max.Y - Close->Rect.Min.Y, 1440, 1e-3);
    EXPECT_DOUBLE_EQ(Frame.Ui.MouseX, 300) << "and so is the mouse";
    EXPECT_DOUBLE_EQ(Frame.Ui.MouseY, 600);
}

// A look at the whole report with a dug pit, rendered offscreen at 1920 x 1080 and judged: the
// brown clipboard round the cream paper, the dark title, the green safety card and the yellow
// catalog notes where the layout puts them. With ZORV_REPORT_PNG naming a file (a temporary
// folder) the picture is written there too.
TEST(ZorvDailyReport, APictureOfAReportShowsItsBoardPaperAndCards)
{
    const char* Path = std::getenv("ZORV_REPORT_PNG");
    ZORV_OWN_OFFSCREEN(Renderer, 1920, 1080)

    FZorvDepthSurvey Survey;
    for (int32 X = 0; X < 10; ++X)
        for (int32 Y = 0; Y < 7; ++Y)
        {
            // Ground rising gently across the pit: its cast reaches up to the highest rim.
            const float Ground = 20.f + 6.f * X + 4.f * Y;
            Survey.Cells[{X, Y}] = FZorvSurveySpan{Ground, -120.f - 12.f * X, Ground - 12.5f};
        }
    // The baseline is taken before the deeper cells are cut. Taken afterwards, it would already
    // include the four cells from (3, 2) to (4, 3), and the survey would hold no digging newer
    // than its baseline.
    Survey.MarkBaseline();
    for (int32 X = 3; X < 5; ++X)
        for (int32 Y = 2; Y < 4; ++Y)
            Survey.Cells[{X, Y}].BottomCm = -420.f;
    FZorvShiftReport Report;
    // Saved after the last change to the survey, since the panel is given these bytes and not
    // Survey itself.
    Survey.SaveBlob(Report.Survey.Bytes);
    Report.Day = 3;
    Report.EarningsCents = 184250;
    Report.FootageCents = 64000;
    Report.DaysWithoutIncident = 2;
    Report.IncidentsThisShift = 1;
    Report.TargetLitres = 24000;
    Report.HopperLitres = 26000;
    Report.bTargetMet = true;
    Report.TargetBonusCents = 25000;
    Report.TargetStreak = 2;
    Report.DeepestTodayM = 4.2f;
    Report.DeepestEverM = 4.2f;
    Report.DeepestAtDayStartM = 2.3f;
    Report.ClodsMoved = 1834;
    Report.NewUnlocks = {"Trench Shovel", "Work Light"};
    TArray<FZorvShiftSummaryLine> Lines(3);
    const char* Names[3] = {"Ada Brook", "Ivo Marsh", "Lena Quarry"};
    for (int32 I = 0; I < 3; ++I)
    {
        Lines[I].Name = Names[I];
        Lines[I].Title = "Digger";
        Lines[I].EmployeeNumber = I + 1;
        Lines[I].ValueCents = 40000 + 22000 * I;
        Lines[I].PrevValueCents = I == 0 ? 0 : 50000;
        for (int32 H = 0; H < 13; ++H)
            Lines[I].Curve.push_back(H * (30 + 17 * I));
    }
    UCanvas Canvas(1920, 1080);
    // The draw state is shared through Get(), so it is put back to its defaults; settings left by
    // an earlier test could otherwise show in the picture.
    FZorvUIDrawState::Get() = FZorvUIDrawState();
    FZorvUIContext Ui;
    Ui.BeginFrame(nullptr, &Canvas);
    FZorvDailyReport Panel;
    FZorvDailyReportView View;
    View.Report = &Report;
    View.Lines = &Lines;
    View.SiteName = "Gravel Flats";
    View.ReportTime = 10;
    View.WorldTime = 14;
    View.bHost = true;
    View.Winner = "Lena Quarry";
    View.WinnerNote = "Moved more ground than the excavator.";
    View.RecordDays = 5;
    // The first frame starts the survey pictures on the worker pool; the second shows them.
    Panel.Draw(Ui, View);
    Ui.EndFrame();
    // Waits for the pictures begun by the first Draw. Without it the second Draw could come before
    // they are done, and the result would vary from run to run.
    Panel.Survey.FinishPendingRenders();
    Canvas.Reset(1920, 1080);
    Ui.BeginFrame(nullptr, &Canvas);
    Panel.Draw(Ui, View);
    Ui.EndFrame();
    FRenderScene Scene;
    Scene.bDrawSky = false;
    Scene.bSunEnabled = false;
    Scene.ClearColor = {0.2f, 0.25f, 0.2f, 1};
    Renderer->RenderFrame(Scene, &Canvas);
    TOptional<FImage> Frame = Renderer->ReadLastFrame();
    ASSERT_TRUE(Frame.has_value() && Frame->IsValid());
    if (Path)
    {
        EXPECT_TRUE(FImageUtils::SavePngFile(*Frame, Path));
    }
    // Each region is left, top, right, bottom in pixels, and each colour test holds a low and a
    // high bound for red, green and blue. Share is the part of the region that must match: high
    // for flat areas, only 0.25 for the title, where paper shows between the letters.
    const struct
    {
        const char* What;
        PictureJudge::FRegion Region;
        PictureJudge::FColourTest Colour;
        double Share;
    } Parts[] = {
        {"the clipboard's brown edge", {45, 480, 60, 580}, {95, 150, 60, 105, 30, 75}, 0.9},
        {"the cream paper", {900, 240, 1000, 280}, {210, 245, 200, 235, 175, 215}, 0.9},
        {"the dark title", {119, 165, 778, 218}, {0, 70, 0, 70, 0, 70}, 0.25},
        {"the green safety card", {1420, 385, 1440, 405}, {15, 50, 70, 110, 45, 80}, 0.6},
        {"the yellow catalog note", {540, 885, 565, 905}, {235, 255, 205, 250, 95, 150}, 0.9},
        {"the backing round the board", {0, 300, 20, 700}, {90, 120, 100, 130, 90, 120}, 0.9},
    };
    for (const auto& Part : Parts)
    {
        EXPECT_GE(PictureJudge::Share(*Frame, Part.Region, Part.Colour), Part.Share) << Part.What;
    }
}

TEST(ZorvDailyReport, OnlyTheHostClocksIn)
{
    FZorvTestSite Site;
    FZorvDailyReport Report;
    Site.GS->bShiftReportOpen = true;
    // A client's click or Enter changes nothing.
    EXPECT_TRUE(Report.HandleClick("Shift_Continue", *Site.GS, false, 1));
    // The two paths answer differently: a client's click counts as handled although nothing
    // changes, while Enter is reported as not handled. The return value alone thus does not tell
    // whether the shift was clocked in.
    EXPECT_FALSE(Report.HandleKey(EKeys::Enter, *Site.GS, false, 1));
    EXPECT_TRUE(Site.GS->bShiftReportOpen);
    // A game state without authority refuses even a host flag.
    Site.GS->SetRole(ROLE_SimulatedProxy);
    Report.HandleClick("shift_continue", *Site.GS, true, 1);
    EXPECT_TRUE(Site.GS->bShiftReportOpen);
    Site.GS->SetRole(ROLE_Authority);
    // With the full-size sheet open, Enter closes the sheet and does not clock in.
    EXPECT_TRUE(Report.HandleKey(EKeys::M, *Site.GS, true, 1));
    EXPECT_TRUE(Report.Survey.bSurveyFullOpen);
    // The sheet takes the first Enter, so the report stays open; the second finds no sheet and
    // clocks in, which clears bShiftReportOpen.
    EXPECT_TRUE(Report.HandleKey(EKeys::Enter, *Site.GS, true, 2));
    EXPECT_FALSE(Report.Survey.bSurveyFullOpen);
    EXPECT_TRUE(Site.GS->bShiftReportOpen);
    EXPECT_TRUE(Report.HandleKey(EKeys::Enter, *Site.GS, true, 3));
    EXPECT_FALSE(Site.GS->bShiftReportOpen);
}

// TakeAwards gets two day numbers and acts only when they agree: 4 with 3 changes nothing, 3 with
// 3 takes the awards. An empty list leaves the winner alone even when the days agree, so one View
// can serve all three calls.
TEST(ZorvDailyReport, TheDirectorsAwardsCountOnlyForTheirOwnDay)
{
    const TArray<FZorvAward> Awards = {{"EMPLOYEE OF THE SHIFT", "Dana Reyes", "Moved 40 clods before lunch."},
                                       {"SHOVEL OF THE DAY", "Sam Okafor", ""},
                                       {"MOST PERSISTENT VISITOR", "FRANKIE (NOT AN EMPLOYEE)", ""}};
    FZorvDailyReportView View;
    View.Winner = "Sam Okafor";
    // Awards of an older shift leave the report's own employee of the shift, with no note or titles.
    FZorvDailyReport::TakeAwards(View, 4, Awards, 3);
    EXPECT_EQ(View.Winner, "Sam Okafor");
    EXPECT_TRUE(View.WinnerNote.empty());
    EXPECT_TRUE(View.TitlesByWinner.empty());
    EXPECT_FALSE(View.bFrankieNominated);
    FZorvDailyReport::TakeAwards(View, 4, {}, 4);
    EXPECT_EQ(View.Winner, "Sam Okafor");
    FZorvDailyReport::TakeAwards(View, 3, Awards, 3);
    EXPECT_EQ(View.Winner, "Dana Reyes");
    EXPECT_EQ(View.WinnerNote, "Moved 40 clods before lunch.");
    // The employee of the shift goes to Winner and WinnerNote and stays out of this list. The
    // others keep their order, but each pair holds the winner first and the title second.
    const TArray<std::pair<FString, FString>> Titles = {{"Sam Okafor", "SHOVEL OF THE DAY"},
                                                        {"FRANKIE (NOT AN EMPLOYEE)", "MOST PERSISTENT VISITOR"}};
    EXPECT_EQ(View.TitlesByWinner, Titles);
    EXPECT_TRUE(View.bFrankieNominated);
}
