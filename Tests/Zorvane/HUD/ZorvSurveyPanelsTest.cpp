/*
 * Pins down what the survey panels of the shift report show and how they react to input. An
 * FZorvShiftReport goes through MakeDepthStats into captioned values, while FZorvSurveyPanels
 * takes a report inside a view to handle keys and clicks and to draw. Models render in the
 * background, so a drawing check for text goes draw, FinishPendingRenders, then draw again. The
 * last test leaves the panels out: it saves a survey to a blob, rebuilds the cells from it and
 * renders them to read the height scale.
 */
#include "Zorvane/HUD/ZorvSurveyPanels.h"

#include "Engine/Input/InputKey.h"
#include "Zorvane/Core/ZorvShiftReport.h"
#include "Zorvane/HUD/ZorvDepthMap.h"
#include "Zorvane/HUD/ZorvDepthStats.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/UI/ZorvUITestSupport.h"

#include <gtest/gtest.h>

TEST(ZorvSurveyPanels, DepthStatsReadTheShift)
{
    FZorvShiftReport Report;
    // At one decimal 0.04 m would read 0.0, so the entry gives words in place of a number and sets
    // bWord.
    Report.DeepestTodayM = 0.04f;
    Report.DeepestEverM = 3.f;
    Report.DeepestAtDayStartM = 3.f;
    Report.ClodsMoved = 12345;
    FZorvDepthStats S = ZorvHUD::MakeDepthStats(Report);
    EXPECT_EQ(S.Entries[0].Caption, "DEEPEST TODAY");
    EXPECT_EQ(S.Entries[0].Value, "ABOVE 0 M");
    EXPECT_TRUE(S.Entries[0].bWord);
    EXPECT_EQ(S.Entries[1].Value, "3.0 M");
    EXPECT_EQ(S.Entries[2].Caption, "SINCE YESTERDAY");
    EXPECT_EQ(S.Entries[2].Value, "NO CHANGE");
    EXPECT_TRUE(S.Entries[2].bWord);
    EXPECT_FALSE(S.bDeeper);
    EXPECT_EQ(S.Entries[3].Value, "12,345");

    Report.DeepestTodayM = 4.26f;
    Report.DeepestEverM = 4.26f;
    // The day now ends deeper than it began: 4.26 - 3 = 1.26, shown as +1.3 M, and bDeeper turns
    // true.
    Report.DeepestAtDayStartM = 3.f;
    S = ZorvHUD::MakeDepthStats(Report);
    EXPECT_EQ(S.Entries[0].Value, "4.3 M");
    EXPECT_FALSE(S.Entries[0].bWord);
    EXPECT_EQ(S.Entries[2].Value, "+1.3 M");
    EXPECT_TRUE(S.bDeeper);
    EXPECT_FALSE(S.Entries[2].bWord);

    // A negative record is held at zero and still shown as a number, unlike the first entry, which
    // turns to words near zero.
    Report.DeepestEverM = -2.f;
    EXPECT_EQ(ZorvHUD::MakeDepthStats(Report).Entries[1].Value, "0.0 M");
}

TEST(ZorvSurveyPanels, LabelAndHeightTexts)
{
    EXPECT_EQ(FZorvSurveyPanels::DepthLabelText(6.f), "6 M");
    EXPECT_EQ(FZorvSurveyPanels::DepthLabelText(2.5f), "2.5 M");
    EXPECT_EQ(FZorvSurveyPanels::DepthLabelText(0.004f), "0 M");
    EXPECT_EQ(FZorvSurveyPanels::ScaleTickText(12.5f), "12 M");
    EXPECT_EQ(FZorvSurveyPanels::ScaleTickText(2.5f), "2.5 M");
    // A slight stretch goes unmentioned: 1.1 gives an empty text, 1.2 is named. Below 1 the scale
    // is inverted into a ratio, 1 / 0.05 = 20 and 1 / 0.5 = 2.0.
    EXPECT_EQ(FZorvSurveyPanels::CardHeightsText(1.1f), "");
    EXPECT_EQ(FZorvSurveyPanels::CardHeightsText(1.2f), "HEIGHTS x1.2");
    EXPECT_EQ(FZorvSurveyPanels::CardHeightsText(0.05f), "HEIGHTS 1:20");
    EXPECT_EQ(FZorvSurveyPanels::CardHeightsText(0.5f), "HEIGHTS 1:2.0");
    FZorvDepthMapInfo Info;
    Info.HeightScale = 0.05f;
    Info.HiddenCells = 3;
    Info.HiddenAreaM2 = 0.75f;
    // The 0.75 m² rounds to 1. The space after \xB2 also ends the hex escape; without it the d of
    // "dug" would be read as another hex digit.
    EXPECT_EQ(FZorvSurveyPanels::SheetNoteText(Info), "Heights squeezed 1:20.0 to fit. Not shown: 1 m\xC2\xB2 dug elsewhere on the site.");
}

TEST(ZorvSurveyPanels, KeysOpenAndCloseTheSheetOnlyWithAReportOpen)
{
    FZorvShiftReport Report;
    FZorvSurveyReportView View{&Report, 10.0, true};
    FZorvSurveyPanels P;
    // Enter closes an open sheet but never opens one, so with the sheet shut it is left for others
    // to handle.
    EXPECT_FALSE(P.HandleSurveyKey(EKeys::Enter, View, 11));
    EXPECT_TRUE(P.HandleSurveyKey(EKeys::M, View, 11));
    EXPECT_TRUE(P.bSurveyFullOpen);
    EXPECT_EQ(P.SurveyFullReportTime, 10.0);
    EXPECT_EQ(P.SurveyFullOpenTime, 11.0);
    EXPECT_FALSE(P.HandleSurveyKey(EKeys::A, View, 12));
    for (const FKey* Key : {&EKeys::M, &EKeys::Gamepad_FaceButton_Top, &EKeys::Escape, &EKeys::Gamepad_FaceButton_Right, &EKeys::Enter,
                            &EKeys::SpaceBar, &EKeys::Gamepad_FaceButton_Bottom, &EKeys::Gamepad_Special_Right})
    {
        // Reopened on each pass, because the key before has just closed it and M would otherwise
        // open it again.
        P.bSurveyFullOpen = true;
        EXPECT_TRUE(P.HandleSurveyKey(*Key, View, 12)) << Key->Name;
        EXPECT_FALSE(P.bSurveyFullOpen) << Key->Name;
    }
    EXPECT_TRUE(P.HandleSurveyKey(EKeys::Gamepad_FaceButton_Top, View, 13));
    // The sheet was opened for the report of time 10; a different report time means a new report,
    // so the sheet shuts.
    P.NoteReportTime(20.0);
    EXPECT_FALSE(P.bSurveyFullOpen);

    View.bReportOpen = false;
    EXPECT_FALSE(P.HandleSurveyKey(EKeys::M, View, 14));
    EXPECT_FALSE(P.HandleSurveyClick("shift_survey", View, 14));
    EXPECT_FALSE(P.bSurveyFullOpen);
    // The close button is consumed even with no report open and the sheet already shut, whereas
    // opening needs an open report.
    EXPECT_TRUE(P.HandleSurveyClick("SurveyFull_Close", View, 14));
    EXPECT_FALSE(P.HandleSurveyClick("Shift_Continue", View, 14));
}

TEST(ZorvSurveyPanels, EmptyCardTellsNothingWasDugAndPicksItsTextureByWidth)
{
    FZorvShiftReport Report;
    const FZorvSurveyReportView View{&Report, 5.0, true};
    {
        ZorvUITest::FFrame Frame;
        FZorvSurveyPanels P;
        // The first frame starts the render on the worker pool and shows no model yet.
        P.DrawSurveySection(Frame.Ui, View, 100, 100, 560, 500, 5.0, 1.f, true);
        P.FinishPendingRenders();
        P.DrawSurveySection(Frame.Ui, View, 100, 100, 560, 500, 5.0, 1.f, true);
        EXPECT_NE(Frame.Log.FindText("Nothing dug below the grass yet."), nullptr);
        EXPECT_NE(Frame.Log.FindText("0 TO 1 M BELOW 0 M"), nullptr);
        EXPECT_NE(Frame.Log.FindText("ABOVE 0 M"), nullptr);
        // Image width min((500 - 30 - 112) x 680 / 392, 540) = 540: the card model.
        EXPECT_TRUE(P.ReportSurveyTexture);
        EXPECT_FALSE(P.SurveyFullTexture);
        ASSERT_TRUE(P.ReportSurveyInfo);
        EXPECT_TRUE(P.ReportSurveyInfo->Labels.empty());
    }
    {
        ZorvUITest::FFrame Frame;
        FZorvSurveyPanels P;
        P.DrawSurveySection(Frame.Ui, View, 100, 100, 800, 600, 5.0, 1.f, true);
        P.FinishPendingRenders();
        // No second draw is needed here: FinishPendingRenders itself stores the texture. By the
        // formula above, a height of 600 allows a width of about 794 before any cap, and the full
        // model is chosen.
        EXPECT_TRUE(P.SurveyFullTexture);
        EXPECT_FALSE(P.ReportSurveyTexture);
    }
    {
        ZorvUITest::FFrame Frame;
        FZorvSurveyPanels P;
        P.SurveyFullOpenTime = 1.0;
        P.DrawSurveyFull(Frame.Ui, View, 3.0);
        P.FinishPendingRenders();
        P.DrawSurveyFull(Frame.Ui, View, 3.0);
        EXPECT_NE(Frame.Log.FindText("Nothing dug below the grass yet. The survey team is unimpressed."), nullptr);
        EXPECT_NE(Frame.Log.FindText("THE HOLE, CAST IN PLASTER"), nullptr);
    }
}

// The report's survey blob keeps each cell's ground surface: an open pit's cast reaches up to
// the rim (its highest ground), a gallery under an intact roof only to its own ceiling. A
// single 50 cm cell gives a 4 m square sheet, so the height scale is 0.6 x 8 / (top - bottom).
TEST(ZorvSurveyPanels, PitTopsStandAtTheSavedGroundSurface)
{
    struct FCase
    {
        const char* Name;
        FZorvSurveySpan Span;
        float HeightScale;
    };
    // The first two divisors run from the rim to the bottom: 1.5 + 3 = 4.5 m, then 3 m. The
    // gallery also expects 3 m, the distance from zero down to -300 cm, not the 2 m between its
    // ceiling and floor.
    const FCase Cases[] = {
        {"open pit on ground 1.5 m above zero", {150.f, -300.f, 137.5f}, 4.8f / 4.5f},
        {"open pit on ground at zero", {0.f, -300.f, -12.5f}, 4.8f / 3.f},
        {"gallery 2.5 m under the ground", {150.f, -300.f, -100.f}, 4.8f / 3.f},
    };
    for (const FCase& C : Cases)
    {
        FZorvDepthSurvey Survey;
        Survey.Cells[{0, 0}] = C.Span;
        TArray<uint8> Blob;
        Survey.SaveBlob(Blob);
        TArray<FZorvSurveyCell> Cells;
        // Both start at values other than the expected 50 and 0, so the checks pass only if
        // BuildDrawModel writes them.
        float CellCm = 0, ZeroCm = 1;
        ASSERT_TRUE(FZorvDepthSurvey::BuildDrawModel(Blob, nullptr, Cells, CellCm, ZeroCm)) << C.Name;
        ASSERT_EQ(Cells.size(), 1u);
        EXPECT_EQ(CellCm, 50.f);
        EXPECT_EQ(ZeroCm, 0.f);
        EXPECT_EQ(Cells[0].SurfaceCm, C.Span.SurfaceCm) << C.Name;
        FZorvDepthMapInfo Info;
        ZorvDepthMap::Render(Cells, CellCm, ZeroCm, 64, 48, Info);
        EXPECT_NEAR(Info.HeightScale, C.HeightScale, 1e-5) << C.Name;
        // Depth counts from the zero level, not from the ground, so the pit dug from 1.5 m above
        // zero also reads 3 m.
        EXPECT_FLOAT_EQ(Info.MaxDepthM, 3.f) << C.Name;
    }
}
