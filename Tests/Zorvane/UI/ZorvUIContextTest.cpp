/*
 * Covers the UI context that widgets draw through: how it scales a canvas to design units, narrows
 * and centres the content area, remaps colours for the paper theme, and refuses ids while a modal
 * prefix is set. Other tests reach the layers beneath, such as rounded corners, strokes and the
 * shared rotation state. Results are read at three depths: the draw log for what a widget asked
 * for, canvas vertices for where it landed in pixels, and a rendered image for which pixels a
 * stroke lights. Theme and rotation live outside any one context, so they outlast a single draw
 * call.
 */
#include "Zorvane/UI/ZorvUITestSupport.h"

#include "Engine/Core/StringUtil.h"

#include "Zorvane/UI/ZorvCanvas.h"
#include "Zorvane/UI/ZorvPalette.h"

using ZorvUITest::ExpectColour;
using ZorvUITest::FFrame;

TEST(ZorvUIContext, UIScaleFollowsTheCanvasHeightWithAFloor)
{
    struct FCase
    {
        int32 W, H;
        float Scale;
    };
    for (const FCase& C : {FCase{1920, 1080, 1.0f}, FCase{1280, 720, 0.6667f}, FCase{3840, 2160, 2.0f}, FCase{800, 400, 0.4f},
                           FCase{1280, 360, 0.4f}})
    {
        FFrame F(C.W, C.H);
        EXPECT_NEAR(F.Ui.UIScale, C.Scale, 1e-4f) << C.W << "x" << C.H;
        EXPECT_NEAR(F.Ui.ScreenWidth(), float(C.W) / F.Ui.UIScale, 1e-3f);
    }
    FZorvUIContext Bare;
    // Having no canvas is allowed. The context then assumes a screen 1920 units wide and puts the
    // mouse at -1, off the screen.
    Bare.BeginFrame(nullptr, nullptr);
    EXPECT_EQ(Bare.UIScale, 1.0f) << "no canvas: scale 1";
    EXPECT_EQ(Bare.ContentWidth(), 1920.0f);
    EXPECT_EQ(Bare.ScreenWidth(), 1920.0f);
    EXPECT_EQ(Bare.MouseX, -1);
}

// The area's width is height x aspect, and half of what remains goes to the left: 1440 x 2.4 =
// 3456 and (5120 - 3456) / 2 = 832. When the canvas has no such room, or the aspect is 0, both
// values stay 0 and nothing is pushed.
TEST(ZorvUIContext, ContentAreaIsCentredOnlyWhenTheCanvasIsWiderByMoreThanAPixel)
{
    struct FCase
    {
        int32 W, H;
        float Aspect;
        float Width, Offset;
    };
    const FCase Cases[] = {
        {2560, 1080, 16.0f / 9.0f, 1920, 320},
        {1920, 1080, 16.0f / 9.0f, 0, 0}, // not wider by more than 1 pixel
        {2560, 1080, 2.4f, 0, 0},         // asks for 2592, more than there is
        {3440, 1440, 2.4f, 0, 0},         // asks for 3456
        {5120, 1440, 2.4f, 3456, 832},
        {5120, 1440, 0.0f, 0, 0},         // FULL
    };
    for (const FCase& C : Cases)
    {
        FFrame F(C.W, C.H);
        F.Ui.MouseX = 1000;
        F.Ui.MouseY = 100;
        F.Ui.SetContentAspect(C.Aspect);
        EXPECT_EQ(F.Ui.ContentWidthPx, C.Width) << C.W << "x" << C.H << " aspect " << C.Aspect;
        EXPECT_EQ(F.Ui.ContentOffsetX, C.Offset);
        EXPECT_EQ(F.Ui.bContentPushed, C.Width > 0);
        // The offset is in pixels and the mouse in units, so it is divided by the scale first: 832
        // / 1.3333 = 624 moves the mouse from 1000 to 376.
        EXPECT_NEAR(F.Ui.MouseX, 1000.0 - C.Offset / F.Ui.UIScale, 1e-6) << "the mouse moves into the content area";
        // A ContentWidthPx of 0 means no area is set, and the full canvas width counts.
        EXPECT_NEAR(F.Ui.ContentWidth(), (C.Width > 0 ? C.Width : float(C.W)) / F.Ui.UIScale, 1e-3f);
        // Drawing lands inside the area, and a second call first takes the first one back.
        F.Ui.FillRect(0, 0, 10, 10, ZorvPalette::Cream);
        // Vertices hold final pixels, so a rectangle at x = 0 shows the offset directly.
        EXPECT_FLOAT_EQ(F.Canvas.GetVertices()[0].X, C.Offset);
        F.Ui.SetContentAspect(0);
        // If the second call did not undo the first, the mouse would drift further with every
        // change of aspect.
        EXPECT_NEAR(F.Ui.MouseX, 1000.0, 1e-6);
        EXPECT_FLOAT_EQ(F.Canvas.GetTranslation().X, 0);
    }
}

TEST(ZorvUIContext, EndFrameKeepsTheCanvasAndPopsTheContentArea)
{
    FFrame F(2560, 1080);
    F.Ui.SetContentAspect(16.0f / 9.0f);
    EXPECT_FLOAT_EQ(F.Canvas.GetTranslation().X, 320);
    // The area is a translation on the canvas, so it has to be popped here or it would shift
    // whatever is drawn on that canvas next.
    F.Ui.EndFrame();
    EXPECT_FLOAT_EQ(F.Canvas.GetTranslation().X, 0);
    EXPECT_FALSE(F.Ui.bContentPushed);
    EXPECT_EQ(F.Ui.Canvas, &F.Canvas) << "between frames the context still names the last canvas";
}

// Fills and inks have separate tables because a colour may serve as background in one place and as
// text in another. White stays white as a fill but turns into Ink as text, which would not show on
// paper. Alpha is carried over, except for Night fills, which become Paper at a raised alpha.
TEST(ZorvUIContext, PaperThemeRemapsFillsAndInksByTheirTables)
{
    using namespace ZorvPalette;
    const FLinearColor White(1, 1, 1, 1);
    const FLinearColor PaleCustom(0.8f, 0.7f, 0.6f, 0.5f);
    const FLinearColor DarkGrey(0.1f, 0.1f, 0.1f, 1.0f);
    struct FCase
    {
        const char* Name;
        FLinearColor In;
        FLinearColor Fill;
        FLinearColor Ink;
    };
    const float PaleL = 0.2126f * 0.8f + 0.7152f * 0.7f + 0.0722f * 0.6f;
    // Pale inks without a table entry are darkened to a luminance of 0.18 with their hue kept.
    // Here PaleL is about 0.714, so K is about 0.252 and the red of 0.8 becomes about 0.2. Dark
    // grey, at 0.1, is already below that and stays.
    const float K = 0.18f / PaleL;
    const FCase Cases[] = {
        {"Night", WithAlpha(Night, 0.5f), WithAlpha(Paper, 0.725f), WithAlpha(Night, 0.5f)},
        {"Cream", Cream, Ink, Ink},
        {"Paper", Paper, Paper, Ink},
        {"white", White, White, Ink},
        {"Amber", Amber, Amber, DarkAmber},
        {"Green", Green, DarkGreen, DarkGreen},
        {"Orange", Orange, StampRed, StampRed},
        {"Red", Red, StampRed, StampRed},
        {"Blue", WithAlpha(Blue, 0.3f), WithAlpha(BlueInk, 0.3f), WithAlpha(BlueInk, 0.3f)},
        {"pale custom", PaleCustom, PaleCustom, {0.8f * K, 0.7f * K, 0.6f * K, 0.5f}},
        {"dark grey", DarkGrey, DarkGrey, DarkGrey},
    };
    FZorvUIContext::SetPaperTheme(true);
    for (const FCase& C : Cases)
    {
        ExpectColour(FZorvUIContext::PaperFillColor(C.In), C.Fill, C.Name);
        ExpectColour(FZorvUIContext::PaperInkColor(C.In), C.Ink, C.Name);
    }
    bool bPaper = false;
    // The 0.5 case above shows a factor of 1.45. For 0.8 that would be 1.16, so the cap applies.
    ExpectColour(FZorvUIContext::PaperFillColor(WithAlpha(Night, 0.8f), &bPaper), WithAlpha(Paper, 0.98f), "Night 0.8 caps at 0.98");
    EXPECT_TRUE(bPaper);
    // Matching is within 0.002 per channel, alpha aside.
    const FLinearColor Near(Cream.R - 0.001f, Cream.G + 0.001f, Cream.B - 0.001f, 0.4f);
    // Being 0.003 away in a single channel is enough to miss the table, and a colour that misses
    // it stays as it is when used as a fill.
    const FLinearColor Off(Cream.R - 0.003f, Cream.G, Cream.B, 0.4f);
    ExpectColour(FZorvUIContext::PaperFillColor(Near), WithAlpha(Ink, 0.4f), "0.001 from Cream");
    ExpectColour(FZorvUIContext::PaperFillColor(Off), Off, "0.003 from Cream");
    // With the theme off both functions hand back their input.
    FZorvUIContext::SetPaperTheme(false);
    ExpectColour(FZorvUIContext::PaperFillColor(Cream), Cream, "theme off");
    ExpectColour(FZorvUIContext::PaperInkColor(Amber), Amber, "theme off");
}

TEST(ZorvUIContext, PaperPanelsGetAShadowAndSmallCorners)
{
    FFrame F;
    FZorvUIContext::SetPaperTheme(true);
    F.Ui.FillRoundedRect(100, 100, 200, 100, 12, ZorvPalette::WithAlpha(ZorvPalette::Night, 0.8f));
    const TArray<FZorvDrawRecord> Shapes = F.Of(EZorvDrawKind::RoundedRect);
    // The shadow is absent from the log, which holds the panel alone, so it has to be looked for
    // in the vertices below.
    ASSERT_EQ(Shapes.size(), 1u);
    ExpectColour(Shapes[0].Colour, ZorvPalette::WithAlpha(ZorvPalette::Paper, 0.98f), "paper");
    EXPECT_EQ(Shapes[0].Size, 3.0f) << "radius capped at 3";
    // The shadow is drawn first, moved by (+3, +5): its fan's first outline point is the top
    // left corner's arc start (x + 3, y + 5 + radius).
    const TArray<FCanvasVertex>& V = F.Canvas.GetVertices();
    ASSERT_GT(V.size(), 2u);
    // The capped radius counts here, not the 12 asked for: 100 + 3 = 103 across and 100 + 5 + 3 =
    // 108 down.
    EXPECT_FLOAT_EQ(V[1].X, 103);
    EXPECT_FLOAT_EQ(V[1].Y, 108);
    // The shadow has 0.28 of the panel's own alpha, so it fades along with the panel.
    EXPECT_NEAR(V[1].Color.A, 0.28f * 0.98f, 1e-5f);
}

// The radius is first held to half the shorter side, so 20 on a box 10 high becomes 5. The number
// of points per corner then grows with it: 2 at radius 2, 5 at radius 5, 8 at radius 12. Radius 0
// leaves the four plain corners.
TEST(ZorvUIContext, RoundedCornersUseSegmentsByTheirPixelRadius)
{
    struct FCase
    {
        double W, H, Radius;
        size_t Points;
    };
    for (const FCase& C : {FCase{100, 10, 20, 20}, FCase{100, 100, 2, 8}, FCase{100, 100, 12, 32}, FCase{100, 100, 0, 4}})
    {
        TArray<FVector2D> Points;
        ZorvCanvas::RoundedRectPoints(0, 0, C.W, C.H, C.Radius, Points);
        EXPECT_EQ(Points.size(), C.Points) << "radius " << C.Radius;
    }
    TArray<FVector2D> Points;
    ZorvCanvas::RoundedRectPoints(0, 0, 100, 10, 20, Points);
    EXPECT_NEAR(Points[0].X, 0, 1e-9) << "radius 5: the first arc starts at (0, 5)";
    EXPECT_NEAR(Points[0].Y, 5, 1e-9);
    // Five points make up the first arc, so index 4 is its end, on the top edge at (5, 0).
    EXPECT_NEAR(Points[4].X, 5, 1e-9);
    EXPECT_NEAR(Points[4].Y, 0, 1e-9);
}

TEST(ZorvUIContext, ProgressBarsAndPipsFollowTheirFill)
{
    {
        FFrame F;
        F.Ui.DrawProgressBar(10, 10, 200, 12, 0.01f, ZorvPalette::Amber, 1);
        const TArray<FZorvDrawRecord> R = F.Of(EZorvDrawKind::RoundedRect);
        ASSERT_EQ(R.size(), 3u) << "track, wash and fill";
        // 0.01 x 200 would be a sliver 2 units wide, too narrow for rounded ends of radius 6.
        EXPECT_EQ(R[2].W, 12.0f) << "a small fraction still shows a fill as wide as the bar is high";
        EXPECT_EQ(R[2].Size, 6.0f);
    }
    {
        FFrame F;
        F.Ui.DrawProgressBar(10, 10, 200, 12, 0.0f, ZorvPalette::Amber, 1);
        EXPECT_EQ(F.Of(EZorvDrawKind::RoundedRect).size(), 2u) << "no fill at 0";
    }
    {
        FFrame F;
        // A count of 0 is drawn as one pip, so the row keeps a width of 20.
        EXPECT_EQ(F.Ui.DrawPips(0, 0, 0, 0, 20, 10, 4, ZorvPalette::Blue, 1), 20.0f);
        EXPECT_EQ(F.Of(EZorvDrawKind::RoundedRect).size(), 1u) << "one empty pip";
        EXPECT_EQ(F.Of(EZorvDrawKind::Stroke).size(), 1u);
        // Five pips with four gaps between them: 4 x 4 + 5 x 20 = 116. The fill of 2.5 does not
        // affect the width.
        EXPECT_EQ(F.Ui.DrawPips(0, 0, 5, 2.5f, 20, 10, 4, ZorvPalette::Blue, 1), 4 * 4 + 5 * 20.0f);
    }
}

TEST(ZorvUIContext, RotationTurnsShapesAboutThePivot)
{
    FFrame F;
    F.Ui.SetRotation(90, 100, 100);
    F.Ui.FillRect(100, 100, 50, 10, ZorvPalette::Cream);
    // The draw state is reached through a static getter and not through this context, so a
    // rotation left on would turn later shapes as well.
    F.Ui.ClearRotation();
    // The rectangle became a polygon turned clockwise: its far corner (150, 100) lands at (100, 150).
    bool bFound = false;
    for (const FCanvasVertex& V : F.Canvas.GetVertices())
    {
        // With y pointing down, a clockwise quarter turn takes the offset (50, 0) from the pivot
        // to (0, 50).
        bFound |= std::fabs(V.X - 100) < 1e-3f && std::fabs(V.Y - 150) < 1e-3f;
    }
    EXPECT_TRUE(bFound);
    EXPECT_FALSE(FZorvUIDrawState::Get().bRotationActive);
    F.Ui.SetRotation(0.005f, 0, 0);
    EXPECT_FALSE(FZorvUIDrawState::Get().bRotationActive) << "0.01 degree or less is no rotation";
}

TEST(ZorvUIContext, StrokeStaysInsideItsShapeWithMitredCorners)
{
    // Both shapes share one canvas. The box stays left of x = 190 and the triangle right of it, so
    // the two pixel scans below do not see each other's stroke.
    UCanvas Canvas(320, 180);
    const TArray<FVector2D> Box = {{40, 40}, {140, 40}, {140, 100}, {40, 100}};
    ZorvCanvas::StrokePolygon(Canvas, Box, 6, {1, 0, 0, 1});
    // Wound the other way round, a triangle's stroke lies inside it as well.
    const TArray<FVector2D> Triangle = {{200, 150}, {300, 150}, {250, 40}};
    ZorvCanvas::StrokePolygon(Canvas, Triangle, 5, {1, 0, 0, 1});
    const TOptional<FImage> Frame = ZorvUITest::RenderCanvas(Canvas);
    if (!Frame)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here";
    }
    // Only red is drawn, so the first channel tells how much of a pixel the stroke covers; above
    // 128 counts as lit.
    auto Lit = [&](int32 X, int32 Y) { return Frame->At(X, Y)[0] > 128; };
    for (int32 Y = 0; Y < 180; ++Y)
    {
        for (int32 X = 0; X < 190; ++X)
        {
            const bool bInside = X >= 40 && X < 140 && Y >= 40 && Y < 100;
            if (!bInside)
            {
                // A fatal check ends the test at the first stray pixel instead of reporting
                // thousands.
                ASSERT_FALSE(Lit(X, Y)) << X << "," << Y << " lies outside the box";
            }
        }
    }
    EXPECT_TRUE(Lit(41, 41)) << "the corner is filled (mitred)";
    EXPECT_TRUE(Lit(45, 45));
    EXPECT_TRUE(Lit(138, 98));
    EXPECT_TRUE(Lit(90, 42));
    EXPECT_TRUE(Lit(43, 70));
    // The top band covers y from 40 to 46. Row 47 has its centre at 47.5 and must stay dark.
    EXPECT_FALSE(Lit(90, 47)) << "the full thickness and no more";
    EXPECT_FALSE(Lit(90, 70));
    // Triangle: nothing below its base or beyond its slanted sides.
    for (int32 Y = 30; Y < 180; ++Y)
    {
        for (int32 X = 190; X < 320; ++X)
        {
            // The triangle is 150 - 40 = 110 high, and its sides move in by 50 x T, meeting at x =
            // 250 at the apex.
            const double T = (150.0 - Y) / 110.0; // 0 at the base, 1 at the apex
            const bool bInside = Y < 150 && T >= 0 && X >= 200 + 50 * T && X < 300 - 50 * T;
            if (!bInside && Lit(X, Y))
            {
                // Pixel centres on the edge may be lit by either side; allow the edge itself.
                const double DistLeft = std::fabs((X + 0.5 - (200 + 50 * T)));
                const double DistRight = std::fabs((X + 0.5 - (300 - 50 * T)));
                EXPECT_LT(std::min({DistLeft, DistRight, std::fabs(Y + 0.5 - 150)}), 1.0) << X << "," << Y;
            }
        }
    }
    EXPECT_TRUE(Lit(250, 147)) << "the base is stroked";
}

// The prefix is checked when a hit box is registered, so a refused widget never enters the focus
// list. An accepted id keeps its own spelling.
TEST(ZorvUIContext, ModalPrefixRefusesOtherIdsWithoutRegardToCase)
{
    FFrame F;
    F.Ui.ModalPrefix = "VC_";
    F.Ui.AddHitBox(0, 0, 10, 10, "P_Resume");
    F.Ui.AddHitBox(0, 20, 10, 10, "vc_keep");
    ASSERT_EQ(F.Ui.FocusList.size(), 1u);
    EXPECT_EQ(F.Ui.FocusList[0].Id, "vc_keep");
    // A button drawn under the prefix draws but cannot be clicked or focused.
    F.Ui.DrawButton("RESUME", "P_Resume", 0, 40, 100, 40, false, true);
    EXPECT_EQ(F.Ui.FocusList.size(), 1u);
    EXPECT_FALSE(F.Log.Records.empty());
}

// Player text is turned into an id that cannot begin like a fixed one. Plain joining would make
// "S_Q+" out of the slot "Q+", and a handler testing for "S_Q" would take it for its own.
TEST(ZorvUIContext, ValueIdsNeverMatchAFixedPrefix)
{
    // A site slot a player called "Q+" or "Tester" must not reach the settings' "S_Q" stepper
    // or "S_Tester" button.
    for (const char* Slot : {"Q+", "Tester", "Back", "Sens-", "~x"})
    {
        const FString Id = ZorvUI::MakeValueId("S_", Slot);
        for (const char* Fixed : {"S_Q", "S_Tester", "S_Back", "S_Sens"})
        {
            EXPECT_FALSE(Str::StartsWith(Id, Fixed, ESearchCase::IgnoreCase)) << Id << " vs " << Fixed;
        }
        FString Value;
        // Reading ignores the case of the prefix but returns the slot exactly as it was given,
        // even one that starts with "~".
        ASSERT_TRUE(ZorvUI::ReadValueId(Id, "s_", Value));
        EXPECT_EQ(Value, Slot);
    }
    FString Value;
    // A fixed id is not taken for a value id although its prefix fits, and a value under another
    // prefix is refused too.
    EXPECT_FALSE(ZorvUI::ReadValueId("S_Tester", "S_", Value));
    EXPECT_FALSE(ZorvUI::ReadValueId("D_~x", "S_", Value));
}
