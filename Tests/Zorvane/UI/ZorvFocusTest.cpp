/*
 * Drives keyboard focus and the widgets that take part in it. Widgets register hit boxes by id
 * during a frame, MoveFocus picks one of them by direction, and DrawFocusRing draws the ring or
 * gives focus up once the mouse has moved far enough. The neighbour search is also tested alone,
 * on plain boxes. The later tests read the recorded draw calls to pin down the geometry, fonts and
 * colours of buttons, tags and pause entries, and the hit boxes that these leave behind.
 */
#include "Zorvane/UI/ZorvUITestSupport.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/UI/ZorvHUDWidgets.h"
#include "Zorvane/UI/ZorvPalette.h"

using ZorvUITest::FFrame;

namespace
{
FBox2D Box(double X0, double Y0, double X1, double Y1)
{
    return FBox2D(FVector2D(X0, Y0), FVector2D(X1, Y1));
}
} // namespace

// The lowest score wins. A score is the gap along the direction of travel, plus the gap across it,
// plus 0.3 times the distance between the centres across it. The result is an index into the
// array, or -1 when no box qualifies.
TEST(ZorvFocus, NeighbourScoresPreferTheNearestBoxAhead)
{
    // Downward from (0,0)-(100,40): the box up and to the right scores 20 + 100 + 0.3 x 200 =
    // 180, the one straight below 260.
    const TArray<FBox2D> Boxes = {Box(0, 0, 100, 40), Box(0, 300, 100, 340), Box(200, 60, 300, 100)};
    // For box 2 the gap down is 60 - 40 = 20, the gap sideways 200 - 100 = 100, and the centres
    // are 250 - 50 = 200 apart. Box 1 has only its gap down, 300 - 40 = 260.
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Boxes, 0, 0, 1), 2);
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Boxes, 0, 0, -1), -1) << "nothing above";
    // A row of three buttons: from the middle right goes to 500, left to 100; from 500 right stays.
    const TArray<FBox2D> Row = {Box(100, 0, 180, 40), Box(300, 0, 380, 40), Box(500, 0, 580, 40)};
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Row, 1, 1, 0), 2);
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Row, 1, -1, 0), 0);
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Row, 2, 1, 0), -1);
    // Exactly one unit ahead does not qualify; when both are given only dx counts.
    const TArray<FBox2D> Close = {Box(0, 0, 10, 10), Box(1, 50, 11, 60)};
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Close, 0, 1, 0), -1);
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Close, 0, 0, 1), 1);
    // Box 1 would qualify downward, but with dx set dy is ignored, and box 1 is just one unit to
    // the right.
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Close, 0, 1, 1), -1);
    // Equal scores: the earlier box wins; an overlap counts at most 20 units.
    TArray<FBox2D> Tie = {Box(0, 0, 100, 40), Box(120, 0, 220, 40), Box(120, 0, 220, 40)};
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Tie, 0, 1, 0), 1);
    Tie.push_back(Box(50, 0, 250, 40));
    // The new box starts at 50, inside the first one, which ends at 100. Its gap of -50 is held at
    // -20, so a deep overlap cannot outweigh everything else.
    EXPECT_EQ(FZorvUIContext::FindFocusNeighbor(Tie, 0, 1, 0), 3) << "overlapping by 50 scores -20, ahead of 20";
}

TEST(ZorvFocus, FirstRegistrationOfAnIdWinsAndTheFirstKeyOnlyShowsFocus)
{
    FFrame F;
    F.Ui.AddHitBox(100, 0, 80, 40, "B_Left");
    F.Ui.AddHitBox(300, 0, 80, 40, "B_Mid");
    F.Ui.AddHitBox(500, 0, 80, 40, "B_Right");
    F.Ui.AddHitBox(320, 400, 80, 40, "b_mid"); // the same id again, elsewhere
    F.Ui.MoveFocus(1, 0);
    EXPECT_TRUE(F.Ui.bFocusVisible);
    EXPECT_EQ(F.Ui.FocusedId, "B_Left") << "the first key press shows focus without moving";
    F.Ui.MoveFocus(1, 0);
    EXPECT_EQ(F.Ui.FocusedId, "B_Mid");
    // The box at (320, 400) lies below B_Mid and would be the natural target, but ids are compared
    // without regard to case, so "b_mid" adds no second place.
    F.Ui.MoveFocus(0, 1);
    EXPECT_EQ(F.Ui.FocusedId, "B_Mid") << "the second registration at (320, 400) is not a place to go";
    F.Ui.MoveFocus(1, 0);
    F.Ui.MoveFocus(1, 0);
    EXPECT_EQ(F.Ui.FocusedId, "B_Right") << "no wrap-around";
    // A filter that admits nothing leaves the focus where it is.
    F.Ui.MoveFocus(-1, 0, [](const FZorvFocusEntry&) { return false; });
    EXPECT_EQ(F.Ui.FocusedId, "B_Right");
    // The modal prefix filter of the in-game HUD.
    F.Ui.MoveFocus(-1, 0, [](const FZorvFocusEntry& E) { return Str::StartsWith(E.Id, "B_M", ESearchCase::IgnoreCase); });
    EXPECT_EQ(F.Ui.FocusedId, "B_Mid") << "the focused widget is filtered out: focus restarts on the first candidate";
    EXPECT_TRUE(F.Ui.bFocusVisible);
}

TEST(ZorvFocus, MouseTravelOfMoreThanThreeUnitsHandsBackToHover)
{
    for (const auto& [Travel, bKept] : {std::pair<double, bool>{2.0, true}, std::pair<double, bool>{4.0, false}})
    {
        FFrame F;
        F.Ui.MouseX = 100;
        F.Ui.MouseY = 100;
        F.Ui.AddHitBox(0, 0, 50, 50, "P_Resume");
        // The mouse has to be placed before this call, since travel is measured from where it
        // stood when the key was pressed.
        F.Ui.MoveFocus(0, 1);
        ASSERT_TRUE(F.Ui.bFocusVisible);
        // The rectangle at (500, 500) is far from the mouse at (100, 100), so only the focused id
        // can make this true.
        EXPECT_TRUE(F.Ui.IsHovered("p_resume", 500, 500, 1, 1)) << "focus counts as hover, whatever the mouse";
        F.Ui.MouseX += Travel;
        // The check for mouse travel happens while the ring is drawn, so focus and its id survive
        // until this call.
        F.Ui.DrawFocusRing();
        EXPECT_EQ(F.Ui.bFocusVisible, bKept) << Travel;
        EXPECT_EQ(F.Ui.FocusedId.empty(), !bKept);
        EXPECT_EQ(!F.Of(EZorvDrawKind::Stroke).empty(), bKept) << "the ring is drawn only while focus stays";
    }
}

TEST(ZorvFocus, FocusRingKeepsItsColoursOnPaper)
{
    FFrame F;
    F.Ui.AddHitBox(100, 100, 200, 50, "VC_Keep");
    F.Ui.MoveFocus(0, 1);
    // The theme is static and so shared by every context. The ring has to step out of it while
    // drawing, or its amber would be remapped, and then put it back.
    FZorvUIContext::SetPaperTheme(true);
    F.Ui.DrawFocusRing();
    EXPECT_TRUE(FZorvUIContext::IsPaperTheme()) << "restored afterwards";
    const TArray<FZorvDrawRecord> Rings = F.Of(EZorvDrawKind::Stroke);
    ASSERT_EQ(Rings.size(), 2u);
    // The outer ring stands 8 units off the box at the sides and 7 above and below: 100 - 8 = 92,
    // 200 + 16 = 216, 50 + 14 = 64.
    EXPECT_EQ(Rings[0].X, 92);
    EXPECT_EQ(Rings[0].Y, 93);
    EXPECT_EQ(Rings[0].W, 216);
    EXPECT_EQ(Rings[0].H, 64);
    ZorvUITest::ExpectColour(Rings[0].Colour, ZorvPalette::WithAlpha(ZorvPalette::Amber, 0.95f), "outer ring");
    ZorvUITest::ExpectColour(Rings[1].Colour, ZorvPalette::WithAlpha(ZorvPalette::BlueInk, 0.9f), "inner ring");
}

TEST(ZorvFocus, ButtonsDrawTheirStateAndRegisterOnlyWhenEnabled)
{
    FFrame F;
    F.Ui.MouseX = 50;
    F.Ui.MouseY = 20;
    // The mouse at (50, 20) is inside the button, and that is what the return value reports.
    EXPECT_TRUE(F.Ui.DrawButton("OK", "B_Ok", 0, 0, 100, 40, false, true));
    const FZorvDrawRecord* Label = F.Log.FindText("OK");
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->Font, EZorvUIFont::CondensedExtraBold) << "hovered draws like primary";
    ZorvUITest::ExpectColour(Label->Colour, ZorvPalette::Night, "label");
    EXPECT_NEAR(Label->Size, 40 * 0.48f, 1e-4f);
    // Text is placed by its top edge, 0.64 of its size above the button's middle: 20 - 0.64 x 19.2
    // = 7.712.
    EXPECT_NEAR(Label->Y, 20 - 0.64f * 19.2f, 1e-4f);
    EXPECT_EQ(Label->X, 50);
    EXPECT_EQ(Label->Spacing, 80);
    F.Log.Records.clear();
    EXPECT_FALSE(F.Ui.DrawButton("NO", "B_No", 0, 100, 100, 60, false, false));
    EXPECT_EQ(F.Ui.FocusList.size(), 1u) << "a disabled button registers nothing";
    const FZorvDrawRecord* Disabled = F.Log.FindText("NO");
    ASSERT_NE(Disabled, nullptr);
    EXPECT_EQ(Disabled->Font, EZorvUIFont::CondensedSemiBold);
    EXPECT_NEAR(Disabled->Colour.A, 0.35f, 1e-5f);
    // 0.48 x 60 would be 28.8, which is over the limit.
    EXPECT_NEAR(Disabled->Size, 24, 1e-5f) << "automatic size tops out at 24";
}

TEST(ZorvFocus, TagsPadForTheirDotAndAlign)
{
    FFrame F;
    const float T = F.Ui.MeasureText("SIDE JOB", 16, EZorvUIFont::CondensedSemiBold, 30);
    const float W = F.Ui.DrawTag("SIDE JOB", 500, 100, 16, ZorvPalette::Cream, 2, 1, EZorvUIFont::CondensedSemiBold, ZorvPalette::Amber);
    // Left padding of 1.5 sizes leaves room for the dot, and 0.85 follows the text: 24 + T + 13.6
    // at size 16.
    EXPECT_NEAR(W, 1.5f * 16 + T + 0.85f * 16, 1e-3f);
    const FZorvDrawRecord* Text = F.Log.FindText("SIDE JOB");
    ASSERT_NE(Text, nullptr);
    // With right alignment 500 is the tag's right edge, so the returned width is needed to find
    // where the text starts.
    EXPECT_NEAR(Text->X, 500 - W + 1.5f * 16, 1e-3f) << "right aligned";
    EXPECT_NEAR(Text->Y, 100 + 0.975f * 16 - 0.64f * 16, 1e-3f);
    const TArray<FZorvDrawRecord> Shapes = F.Of(EZorvDrawKind::RoundedRect);
    ASSERT_EQ(Shapes.size(), 2u) << "backing and dot";
    EXPECT_NEAR(Shapes[0].Size, 0.975f * 16, 1e-4f) << "a pill off paper";
    EXPECT_NEAR(Shapes[1].W, 0.42f * 16, 1e-4f);
}

TEST(ZorvFocus, PauseButtonHitBoxCoversLabelAndSubLabel)
{
    FFrame F;
    ZorvHUD::DrawPauseButton(F.Ui, "RESUME", "P_Resume", 100, 200, 40, "back to the dig");
    ASSERT_EQ(F.Ui.FocusList.size(), 1u);
    const FBox2D& R = F.Ui.FocusList[0].Rect;
    const float T = F.Ui.MeasureText("RESUME", 40, EZorvUIFont::CondensedSemiBold, 60);
    const float U = F.Ui.MeasureText("back to the dig", 18, EZorvUIFont::CondensedMedium, 80);
    // The box reaches 12 units beyond the text on both sides, so it starts at 100 - 12 and is 24
    // wider than the longer of the two labels.
    EXPECT_NEAR(R.Min.X, 88, 1e-4);
    EXPECT_NEAR(R.Max.X - R.Min.X, std::max(T, U) + 24, 1e-3);
    EXPECT_NEAR(R.Max.Y - R.Min.Y, 1.72 * 40, 1e-3);
}
