/*
 * Checks the menu HUD's widgets, its animated title and the easing and theme-colour helpers by
 * drawing them and reading back what was drawn. The fixture builds a fresh world, HUD and 1920 x
 * 1080 canvas for each test and brackets the test in one UI frame. A test sets mouse, focus or
 * animation time, calls a draw method, then looks at the draw log for text and rectangles, or at
 * the canvas batches for textured tiles. Log and canvas both accumulate, so a test that draws
 * several times clears what it is about to count. The two plain ZorvMenuUI tests need no HUD and
 * call the helper functions directly.
 */
#include "Zorvane/UI/ZorvUITestSupport.h"

#include "Engine/World/World.h"
#include "Engine/Render/Canvas.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvMenuUI.h"
#include "Zorvane/UI/ZorvPalette.h"

namespace
{
// gtest constructs a new instance for each test, so canvas, log and HUD start anew each time. The
// UI draw state is reached through a static Get() and outlives the instance, which is why it is
// reset by hand at both ends.
class ZorvMenuHUDTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FZorvUIDrawState::Get() = FZorvUIDrawState();
        World = UWorld::CreateWorld(nullptr, FName("MenuHUDTest"));
        World->BeginPlay();
        Hud = World->SpawnActor<AZorvMenuHUD>();
        ASSERT_NE(Hud, nullptr);
        // The HUD draws into the fixture's own canvas, a plain member. TearDown sets this pointer
        // back to null before the member is destroyed.
        Hud->Canvas = &Canvas;
        // The lettered wordmark unless a test hands the HUD a logo.
        Hud->bLogoTried = true;
        Hud->LogoTex = nullptr;
        // Opens the UI frame that the whole test body runs in. Several draw calls in one test
        // therefore add to the same focus list, until TearDown calls EndFrame.
        Hud->UIContext.BeginFrame(Hud, &Canvas);
    }
    void TearDown() override
    {
        // The frame is closed while the HUD still has its canvas; the canvas pointer goes next,
        // and the world the HUD was spawned in is ended last.
        Hud->UIContext.EndFrame();
        Hud->Canvas = nullptr;
        World->EndWorld(EEndPlayReason::Quit, true);
        FZorvUIDrawState::Get() = FZorvUIDrawState();
    }

    UCanvas Canvas{1920, 1080};
    UWorld* World = nullptr;
    AZorvMenuHUD* Hud = nullptr;
    FZorvDrawLog Log;
    // Must stay below Log: members are constructed in order of declaration and destroyed in
    // reverse, so the scope gets a log that exists and is gone before the log is.
    FZorvDrawLog::FScope Scope{Log};
};
} // namespace

TEST_F(ZorvMenuHUDTest, DisabledManilaButtonNeitherHighlightsNorRegisters)
{
    // The point (150, 130) lies inside the button's 100..300 by 100..160, so being disabled is the
    // one thing that can keep the button cold.
    Hud->UIContext.MouseX = 150;
    Hud->UIContext.MouseY = 130;
    EXPECT_FALSE(Hud->DrawManilaButton("DELETE", "D_Site", 100, 100, 200, 60, 0.8f, false));
    EXPECT_TRUE(Hud->UIContext.FocusList.empty());
    EXPECT_TRUE(Hud->GetHitBoxes().GetBoxes().empty());
    const FZorvDrawRecord* Label = Log.FindText("DELETE");
    ASSERT_NE(Label, nullptr);
    // The two alphas multiply: 0.45 * 0.8 = 0.36.
    EXPECT_NEAR(Label->Colour.A, 0.45f * 0.8f, 1e-5f) << "45 % of the page alpha";
    EXPECT_EQ(Label->Font, EZorvUIFont::CondensedExtraBold);
    EXPECT_NEAR(Label->Size, 24, 1e-5f);
    for (const FZorvDrawRecord& R : Log.Records)
    {
        EXPECT_NE(R.Kind, EZorvDrawKind::Polygon) << "no highlighter stroke";
    }
    // Enabled and under the mouse: lifted, highlighted, registered in pixels.
    Log.Records.clear();
    // Same place and same mouse as before, with page alpha 1 and enabled. The log was emptied
    // first so that FindText cannot return a record of the disabled button.
    EXPECT_TRUE(Hud->DrawManilaButton("SITES", "M_Sites", 100, 100, 200, 60, 1, true));
    ASSERT_EQ(Hud->GetHitBoxes().GetBoxes().size(), 1u);
    EXPECT_EQ(Hud->GetHitBoxes().GetBoxes()[0].Name, "M_Sites");
    // The label hangs from the middle of the button: top 100, lifted by 2, plus half the height of
    // 60, less 0.64 of the text size 24, which gives 112.64.
    EXPECT_EQ(Log.FindText("SITES")->Y, 100 - 2 + 30 - 0.64f * 24);
}

TEST_F(ZorvMenuHUDTest, FocusOnAnotherWidgetMakesAHoveredTickBoxCold)
{
    Hud->UIContext.MouseX = 20;
    Hud->UIContext.MouseY = 10;
    EXPECT_TRUE(Hud->DrawCheckbox("RELAXED", "", "N_Relaxed", 10, 0, true, 1, 300)) << "mouse over it";
    // The mouse has not moved off the box. Once focus is visible, the focused id decides which
    // widget is hot and the hover no longer counts.
    Hud->UIContext.bFocusVisible = true;
    Hud->UIContext.FocusedId = "N_Name";
    EXPECT_FALSE(Hud->DrawCheckbox("RELAXED", "", "N_Relaxed", 10, 0, true, 1, 300));
    Hud->UIContext.FocusedId = "n_relaxed";
    EXPECT_TRUE(Hud->DrawCheckbox("RELAXED", "", "N_Relaxed", 10, 0, true, 1, 300)) << "focus on it, without regard to case";
    // Three draws in one frame leave three entries although the id is the same: the list does not
    // merge duplicates, and the cold draw in the middle registers too.
    EXPECT_EQ(Hud->UIContext.FocusList.size(), 3u) << "a tick box always registers";
    // The registered area is larger than the box's origin suggests: drawn at x 10, it starts 6
    // pixels further left, and from y 0 it reaches down to 30.
    EXPECT_EQ(Hud->UIContext.FocusList[0].Rect.Min.X, 4);
    EXPECT_EQ(Hud->UIContext.FocusList[0].Rect.Max.Y, 30);
}

TEST_F(ZorvMenuHUDTest, FormFieldShowsThePlaceholderOnlyWhenIdle)
{
    Hud->DrawFormField("SITE NAME", "", "as on the permit", false, "N_Name", 100, 100, 400, 1);
    const FZorvDrawRecord* Placeholder = Log.FindText("as on the permit");
    ASSERT_NE(Placeholder, nullptr);
    EXPECT_NEAR(Placeholder->Colour.A, 0.4f, 1e-5f);
    // The text starts 10 pixels in from the field's left edge at 100. Its y of 127 falls within
    // the registered input area, which runs from 120 to 168, below the label.
    EXPECT_EQ(Placeholder->X, 110);
    EXPECT_EQ(Placeholder->Y, 127);
    EXPECT_EQ(Placeholder->Font, EZorvUIFont::Typewriter);
    EXPECT_EQ(Placeholder->Size, 30);
    const FZorvDrawRecord* Label = Log.FindText("SITE NAME");
    ASSERT_NE(Label, nullptr);
    EXPECT_NEAR(Label->Colour.A, 0.7f, 1e-5f);
    ASSERT_EQ(Hud->UIContext.FocusList.size(), 1u);
    EXPECT_EQ(Hud->UIContext.FocusList[0].Rect.Min.Y, 120);
    EXPECT_EQ(Hud->UIContext.FocusList[0].Rect.Max.Y, 168);
    // Editing an empty field shows only the blinking caret, never the placeholder.
    Log.Records.clear();
    Hud->DrawFormField("SITE NAME", "", "as on the permit", true, "N_Name", 100, 100, 400, 1);
    EXPECT_EQ(Log.FindText("as on the permit"), nullptr);
    // The caret blinks, so it may or may not be in the log at this moment. The loop accepts both
    // and rejects any other text.
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        EXPECT_TRUE(R.Text == "SITE NAME" || R.Text == "_") << R.Text;
    }
}

TEST_F(ZorvMenuHUDTest, FormHeaderLaysOutItsLinesAndReturnsTheYBelow)
{
    // The result is where the caller goes on drawing: 96 pixels below the y of 50 passed in, and
    // so clear of the second rule at 131.
    EXPECT_EQ(Hud->DrawFormHeader("NEW SITE", "ZD-7", 100, 50, 600, 1), 146);
    const FZorvDrawRecord* Code = Log.FindText("ZD-7");
    ASSERT_NE(Code, nullptr);
    // The code sits at the right end of the header, x 100 plus width 600, and is anchored there by
    // its alignment value.
    EXPECT_EQ(Code->X, 700);
    EXPECT_EQ(Code->Alignment, 2);
    const FZorvDrawRecord* Title = Log.FindText("NEW SITE");
    ASSERT_NE(Title, nullptr);
    EXPECT_EQ(Title->Y, 70);
    EXPECT_EQ(Title->Size, 42);
    EXPECT_EQ(Title->Spacing, 30);
    // Collects the rectangles in drawing order, so index 0 is the upper rule, 2 pixels high at
    // 126, and index 1 the fainter one at 131.
    const TArray<FZorvDrawRecord> Rules = [&] {
        TArray<FZorvDrawRecord> Out;
        for (const FZorvDrawRecord& R : Log.Records)
        {
            if (R.Kind == EZorvDrawKind::Rect)
            {
                Out.push_back(R);
            }
        }
        return Out;
    }();
    ASSERT_EQ(Rules.size(), 2u);
    EXPECT_EQ(Rules[0].Y, 126);
    EXPECT_EQ(Rules[0].H, 2);
    EXPECT_EQ(Rules[1].Y, 131);
    EXPECT_NEAR(Rules[1].Colour.A, 0.5f, 1e-5f);
}

TEST_F(ZorvMenuHUDTest, HoverFadesOverAFifthOfASecond)
{
    // The fade moves by frame time and is remembered per id between calls. A frame of 0.09 s moves
    // it by 0.5, so a full fade takes 0.18 s: 0 to 0.5, to 1, and back to 0.5 when the hover ends.
    Hud->FrameSeconds = 0.09f;
    EXPECT_NEAR(Hud->HoverFade("M_New", true), 0.5f, 1e-4f);
    EXPECT_NEAR(Hud->HoverFade("m_new", true), 1.0f, 1e-4f) << "clamped, and the id ignores case";
    EXPECT_NEAR(Hud->HoverFade("M_New", false), 0.5f, 1e-4f);
}

TEST(ZorvMenuUI, EasingCurves)
{
    EXPECT_EQ(ZorvMenuUI::EaseOutBezier(0), 0.0f);
    EXPECT_EQ(ZorvMenuUI::EaseOutBezier(1), 1.0f);
    EXPECT_GT(ZorvMenuUI::EaseOutBezier(0.25f), 0.5f) << "past half well before x = 0.5";
    // Steps through the curve in twentieths and requires that it never falls, so an eased movement
    // cannot run backwards.
    float Last = 0;
    for (int32 I = 1; I <= 20; ++I)
    {
        const float V = ZorvMenuUI::EaseOutBezier(float(I) / 20);
        EXPECT_GE(V, Last);
        Last = V;
    }
    // Input outside 0..1 is held to the ends. Inside, the curve is 4x^3 up to the middle and its
    // mirror image after: 4 * 0.25^3 = 0.0625 at a quarter, 1 - 0.0625 = 0.9375 at three quarters.
    EXPECT_EQ(ZorvMenuUI::EaseInOutCubic(-1), 0.0f);
    EXPECT_NEAR(ZorvMenuUI::EaseInOutCubic(0.25f), 0.0625f, 1e-6f);
    EXPECT_NEAR(ZorvMenuUI::EaseInOutCubic(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ZorvMenuUI::EaseInOutCubic(0.75f), 0.9375f, 1e-6f);
    EXPECT_EQ(ZorvMenuUI::EaseInOutCubic(2), 1.0f);
}

TEST(ZorvMenuUI, ThemeColoursInkTextAndPaperFills)
{
    using namespace ZorvPalette;
    // Light text turns to ink and keeps its own alpha. The mapping depends on the use: Night stays
    // as text but becomes Paper as a fill, while Amber darkens as text but stays as a fill.
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeColor(WithAlpha(Cream, 0.5f)), WithAlpha(Ink, 0.5f), "Cream");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeColor(FLinearColor::White), Ink, "white");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeColor(Amber), DarkAmber, "Amber");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeColor(Night), Night, "Night text stays");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeFillColor(Night), Paper, "Night fill");
    ZorvUITest::ExpectColour(ZorvMenuUI::ThemeFillColor(Amber), Amber, "Amber fill stays");
}

TEST_F(ZorvMenuHUDTest, TheLetteredWordmarksCompanyLineComesAtFourSeconds)
{
    // The two escaped bytes are the UTF-8 form of the middle dot. FindText is given the whole
    // line, so the double spaces around the dot matter too.
    const FString Company = "REDIVARU ZARORARUZA DO.  \xC2\xB7  SITE 7";
    Hud->DrawTitleWordmark(3.9f, 0);
    EXPECT_EQ(Log.FindText(Company), nullptr);
    Log.Records.clear();
    Hud->DrawTitleWordmark(4.4f, 0);
    const FZorvDrawRecord* Line = Log.FindText(Company);
    ASSERT_NE(Line, nullptr);
    EXPECT_NEAR(Line->Colour.A, 0.5f * ZorvPalette::Cream.A, 1e-3f) << "half faded in 0.4 s after";
    // The size follows the screen height: 0.022857144 * 1080 is about 24.69 pixels.
    EXPECT_NEAR(Line->Size, 0.022857144f * 1080, 1e-2f);
    EXPECT_EQ(Line->Spacing, 300);
}

namespace
{
// The tiles drawn from one texture, as (top left, bottom right) corner pairs in drawing order.
TArray<std::pair<FCanvasVertex, FCanvasVertex>> TilesOf(const UCanvas& Canvas, const TSharedPtr<FRenderTexture>& Texture)
{
    TArray<std::pair<FCanvasVertex, FCanvasVertex>> Out;
    for (const FCanvasBatch& B : Canvas.GetBatches())
    {
        if (B.Texture != Texture)
        {
            continue;
        }
        // Each quad takes six indices, and its first index names the top left vertex. The opposite
        // corner is two vertices on, which relies on a quad's four vertices being stored together
        // in order.
        for (uint32 I = B.FirstIndex; I < B.FirstIndex + B.NumIndices; I += 6)
        {
            const uint32 First = Canvas.GetIndices()[I];
            Out.emplace_back(Canvas.GetVertices()[First], Canvas.GetVertices()[First + 2]);
        }
    }
    return Out;
}

// The corners of every glyph tile in drawing order: the quads that span a range of their
// texture (a filled rectangle reads one white texel at all four corners).
TArray<FCanvasVertex> GlyphVertices(const UCanvas& Canvas)
{
    TArray<FCanvasVertex> Out;
    for (const FCanvasBatch& B : Canvas.GetBatches())
    {
        for (uint32 I = B.FirstIndex; I < B.FirstIndex + B.NumIndices; I += 6)
        {
            const uint32 First = Canvas.GetIndices()[I];
            const FCanvasVertex* Quad = &Canvas.GetVertices()[First];
            // Looks at texture coordinates, not at which texture is bound. A logo tile would pass
            // as a glyph too, so the tests that count glyphs leave the HUD without a logo.
            if (Quad[0].U != Quad[2].U || Quad[0].V != Quad[2].V)
            {
                Out.insert(Out.end(), Quad, Quad + 4);
            }
        }
    }
    return Out;
}

// The rectangle drawn at alpha Alpha (within 1e-4), or null.
const FZorvDrawRecord* RectOfAlpha(const FZorvDrawLog& Log, float Alpha)
{
    for (const FZorvDrawRecord& R : Log.Records)
    {
        if (R.Kind == EZorvDrawKind::Rect && std::fabs(R.Colour.A - Alpha) < 1e-4f)
        {
            return &R;
        }
    }
    return nullptr;
}
} // namespace

TEST_F(ZorvMenuHUDTest, RisingLettersShowOnlyWhatIsAboveTheBar)
{
    if (!ZorvFonts::MakeFontInfo(EZorvUIFont::AlfaSlab, 40).IsValid())
    {
        GTEST_SKIP() << "no font installed";
    }
    // Needs a name to last until the test ends; an unnamed temporary would be destroyed at the end
    // of this statement.
    const ZorvUITest::FGlyphByGlyph Glyphs; // one tile a glyph, cut exactly where it is cut
    // At 0.75 s of logo time the Z is a quarter into its rise, the later letters still under the bar.
    Hud->DrawTitleWordmark(0.75f, 0);
    const FZorvDrawRecord* Bar = RectOfAlpha(Log, 0.95f);
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->H, 2) << "two pixels of a 1080-line screen";
    int32 Below = 0, OnTheBar = 0;
    for (const FCanvasVertex& V : GlyphVertices(Canvas))
    {
        Below += V.Y > Bar->Y + 1e-3f ? 1 : 0;
        OnTheBar += std::fabs(V.Y - Bar->Y) <= 1e-3f ? 1 : 0;
    }
    EXPECT_EQ(Below, 0) << "no letter shows below the bar's top edge";
    // A tile cut at the bar has its two lower corners on it. Four shadows and the letter make five
    // tiles, hence at least ten corners.
    EXPECT_GE(OnTheBar, 2 * 5) << "the rising Z cut at the bar, four shadows and the letter";
    const size_t Rising = GlyphVertices(Canvas).size();

    // Risen: every letter stands on the bar, nothing of the word below it.
    Canvas.Reset(1920, 1080);
    Log.Records.clear();
    // At 3.5 s the letters are up and the company line, which comes at 4 s, is not drawn yet. Its
    // glyphs would otherwise be counted with the word's.
    Hud->DrawTitleWordmark(3.5f, 0);
    Bar = RectOfAlpha(Log, 0.95f);
    ASSERT_NE(Bar, nullptr);
    Below = 0;
    for (const FCanvasVertex& V : GlyphVertices(Canvas))
    {
        Below += V.Y > Bar->Y + 1e-3f ? 1 : 0;
    }
    EXPECT_EQ(Below, 0);
    // Four corners a tile: 35 + 3 + 12 = 50 tiles, so 200 corners.
    EXPECT_EQ(GlyphVertices(Canvas).size(), 4 * (5 * 7 + 3 + 4 * 3u))
        << "seven letters five times, the first three once more and the last three in four bands";
    EXPECT_LT(Rising, GlyphVertices(Canvas).size()) << "the letters still under the bar were not drawn";
}

TEST_F(ZorvMenuHUDTest, TheWordmarksTailTakesOnTheStrataAndGritFallsFromTheBar)
{
    if (!ZorvFonts::MakeFontInfo(EZorvUIFont::AlfaSlab, 40).IsValid())
    {
        GTEST_SKIP() << "no font installed";
    }
    const ZorvUITest::FGlyphByGlyph Glyphs;
    // The glyph tiles of a frame by colour: the strata come in from 1.52 s over 0.45 s.
    // The canvas keeps its colours encoded for the screen.
    const auto Encoded = [](float L) { return L <= 0.0031308f ? 12.92f * L : 1.055f * std::pow(L, 1.f / 2.4f) - 0.055f; };
    const auto TilesOfColour = [this, &Encoded](const FLinearColor& C) {
        int32 N = 0;
        const TArray<FCanvasVertex> Corners = GlyphVertices(Canvas);
        // Steps a tile at a time and takes the colour of its first corner for the whole tile.
        for (size_t I = 0; I < Corners.size(); I += 4)
        {
            const FRenderColor& V = Corners[I].Color;
            N += std::fabs(V.R - Encoded(C.R)) < 2e-3f && std::fabs(V.G - Encoded(C.G)) < 2e-3f && std::fabs(V.B - Encoded(C.B)) < 2e-3f &&
                         std::fabs(V.A - C.A) < 2e-3f
                     ? 1
                     : 0;
        }
        return N;
    };
    const FLinearColor Earth[4] = {{0.1022f, 0.0545f, 0.0319f, 1}, {0.3916f, 0.1274f, 0.0612f, 1}, {0.5841f, 0.3916f, 0.1845f, 1},
                                   {0.0762f, 0.0802f, 0.0976f, 1}};
    struct FCase
    {
        float A;
        float StrataAlpha; // 0: no strata drawn
        int32 Grit;        // earth squares below the bar
    };
    // The third time is halfway through the strata's fade: (1.745 - 1.52) / 0.45 = 0.5. Grit has
    // not begun at 0.6 s and is over by 2.4 s.
    const FCase Cases[] = {{0.6f, 0, 0}, {1.0f, 0, 6}, {1.745f, 0.5f, 6}, {2.4f, 1, 0}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.A);
        Canvas.Reset(1920, 1080);
        Log.Records.clear();
        Hud->DrawTitleWordmark(C.A, 0);
        for (int32 Band = 0; Band < 4; ++Band)
        {
            FLinearColor Colour = Earth[Band];
            Colour.A = C.StrataAlpha;
            // With an alpha of 0 no tile may match at all: the strata are left out, not drawn
            // transparent.
            EXPECT_EQ(TilesOfColour(Colour), C.StrataAlpha > 0 ? 3 : 0) << "band " << Band << ": one cut of each of A, N and E";
        }
        const FZorvDrawRecord* Bar = RectOfAlpha(Log, 0.95f);
        ASSERT_NE(Bar, nullptr);
        int32 Grit = 0;
        for (const FZorvDrawRecord& R : Log.Records)
        {
            // Grit is told apart by shape and place, as a square that starts below the bar's top
            // edge. The bar itself fails both conditions.
            Grit += R.Kind == EZorvDrawKind::Rect && R.Y > Bar->Y && R.W == R.H ? 1 : 0;
        }
        EXPECT_EQ(Grit, C.Grit);
    }
    // Docked, no grit falls.
    Canvas.Reset(1920, 1080);
    Log.Records.clear();
    // The same moment that shed six pieces above, so the second argument alone accounts for there
    // being none.
    Hud->DrawTitleWordmark(1.0f, 0.5f);
    const FZorvDrawRecord* Bar = RectOfAlpha(Log, 0.95f);
    ASSERT_NE(Bar, nullptr);
    for (const FZorvDrawRecord& R : Log.Records)
    {
        EXPECT_FALSE(R.Kind == EZorvDrawKind::Rect && R.Y > Bar->Y && R.W == R.H);
    }
}

TEST_F(ZorvMenuHUDTest, LogoSlicesRiseOutOfTheRevealLineCutAtIt)
{
    Hud->LogoTex = FRenderTexture::CreateTransient(64, 32);
    Hud->bLogoTried = true;
    // 1920 x 1080, centred: logo 768 wide and 440.957 high from x 576, top 189.922, the reveal
    // line 0.93 of the height down at 600.011.
    const float Top = 189.92172f, M = 440.95657f, Line = 600.01129f;
    const float SliceX[4] = {576, 879.65216f, 1059.1304f, 1344};
    struct FCase
    {
        float A;
        float LineWidth, LineAlpha; // the reveal line: 0 alpha when it is not drawn
        int32 Slices;
        bool bRisen;
        int32 Motes;
    };
    const FCase Cases[] = {
        {0.4f, 725.76f, 0.9f, 0, false, 0},   // the line grows; no slice has left the line yet
        {0.7f, 827.82f, 0.9f, 3, false, 10},  // all three on their way up, cut at the line; dust thrown up
        {1.73f, 829.44f, 0.45f, 3, true, 10}, // in place; the line half faded
        {2.1f, 829.44f, 0, 3, true, 10},      // the line gone, the last of the dust
        {2.2f, 829.44f, 0, 3, true, 0},       // the dust settled
    };
    for (const FCase& C : Cases)
    {
        Canvas.Reset(1920, 1080);
        Log.Records.clear();
        Hud->DrawTitleWordmark(C.A, 0);
        const FZorvDrawRecord* Reveal = nullptr;
        int32 Motes = 0;
        for (const FZorvDrawRecord& R : Log.Records)
        {
            Reveal = R.Kind == EZorvDrawKind::Rect && std::fabs(R.Y - Line) < 1e-3f && R.H == 2 ? &R : Reveal;
            // A mote is a square of 3.456 to 6.912 (0.0032 to 0.0064 of the height).
            Motes += R.Kind == EZorvDrawKind::Rect && R.W == R.H && R.W > 3.4f && R.W < 7 ? 1 : 0;
        }
        EXPECT_EQ(Motes, C.Motes) << C.A;
        if (C.LineAlpha > 0)
        {
            ASSERT_NE(Reveal, nullptr) << C.A;
            // The line starts 0.04 of the logo's width to its left, at 545.28, and this end stays
            // put while the width grows to 1.08 * 768 = 829.44.
            EXPECT_NEAR(Reveal->X, 576 - 0.04f * 768, 1e-3f) << C.A;
            EXPECT_NEAR(Reveal->W, C.LineWidth, 1e-2f) << C.A;
            EXPECT_NEAR(Reveal->Colour.A, C.LineAlpha, 1e-4f) << C.A;
        }
        else
        {
            EXPECT_EQ(Reveal, nullptr) << C.A;
        }
        const auto Tiles = TilesOf(Canvas, Hud->LogoTex);
        // Stops the test on a wrong count, which also keeps the SliceX[I + 1] below within its
        // four entries.
        ASSERT_EQ(Tiles.size(), size_t(C.Slices)) << C.A;
        for (size_t I = 0; I < Tiles.size(); ++I)
        {
            const auto& [TL, BR] = Tiles[I];
            EXPECT_NEAR(TL.X, SliceX[I], 1e-3f) << C.A << " slice " << I;
            EXPECT_NEAR(BR.X, SliceX[I + 1], 1e-3f) << C.A << " slice " << I;
            EXPECT_NEAR(TL.V, 0.055f, 1e-6f) << C.A << " slice " << I << ": its top shows from the start";
            if (C.bRisen)
            {
                EXPECT_NEAR(TL.Y, Top, 1e-3f) << C.A << " slice " << I;
                // A risen slice is no longer cut: its bottom at about 630.88 lies below the reveal
                // line at 600.01.
                EXPECT_NEAR(BR.Y, Top + M, 1e-3f) << C.A << " slice " << I;
                EXPECT_NEAR(BR.V, 0.922f, 1e-6f) << C.A << " slice " << I;
                continue;
            }
            EXPECT_GT(TL.Y, Top + 1) << C.A << " slice " << I << " still rising";
            EXPECT_NEAR(BR.Y, Line, 1e-3f) << C.A << " slice " << I << " cut at the line";
            // The visible share of the height picks the same share of the texture's v range, 0.055
            // to 0.922. With a top at 400, 200.01 of 440.96 pixels show, so v ends at about 0.448.
            // Without this the picture would be squashed as it rises.
            EXPECT_NEAR(BR.V, 0.055f + (Line - TL.Y) / M * 0.867f, 1e-5f) << C.A << " slice " << I << ": v cut in proportion";
            if (I > 0)
            {
                EXPECT_GT(TL.Y, Tiles[I - 1].first.Y) << C.A << ": each slice a little behind the one to its left";
            }
        }
    }
}

TEST_F(ZorvMenuHUDTest, TheLogosCompanyLineComesAtThreePointTwoSecondsUnderIt)
{
    const FString Company = "REDIVARU ZARORARUZA DO.  \xC2\xB7  SITE 7";
    Hud->LogoTex = FRenderTexture::CreateTransient(64, 32);
    Hud->bLogoTried = true;
    Hud->DrawTitleWordmark(3.1f, 0);
    EXPECT_EQ(Log.FindText(Company), nullptr);
    // With a logo the line starts at 3.2 s, not 4 s, and is again half faded in 0.4 s later. Its
    // top is 12.96 pixels under the logo, at about 643.84.
    Hud->DrawTitleWordmark(3.6f, 0);
    const FZorvDrawRecord* Line = Log.FindText(Company);
    ASSERT_NE(Line, nullptr);
    EXPECT_NEAR(Line->Colour.A, 0.5f, 1e-3f);
    EXPECT_NEAR(Line->Y, 189.92172f + 440.95657f + 0.012f * 1080, 1e-2f) << "just below the logo";
}
