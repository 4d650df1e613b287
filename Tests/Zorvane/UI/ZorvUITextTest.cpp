/*
 * Follows text from font lookup to finished pixels: glyph layout and tile drawing come first, then
 * the context's measuring, aligning, fitting and wrapping, and last a byte comparison of cached
 * lines with glyph-by-glyph drawing. Context tests begin a frame on a canvas, then read what was
 * laid out from the return value or the draw log and what was drawn from the canvas's vertices.
 * Font slots, glyph atlas, cached text runs and paper theme are process-wide, so a test that
 * changes one has to put it back. Tests that need real glyphs skip where no face can be loaded.
 */
#include "Zorvane/UI/ZorvUITestSupport.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Render/FontCache.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvPalette.h"

using ZorvUITest::FFrame;

namespace
{
// Asks the Barlow slot for a face and takes the answer for the whole machine. Tests that count
// glyphs or expect a width above zero skip on false.
bool HaveFonts()
{
    return ZorvFonts::MakeFontInfo(EZorvUIFont::Barlow, 20).IsValid();
}

// The UTF-8 bytes of U+2026: three bytes but one character, so expected strings are built by
// appending it.
const char* const Ellipsis = "\xE2\x80\xA6";
} // namespace

TEST(ZorvFonts, SlotsAboveSevenAreSlotSevenAndLoadOnce)
{
    // Compares addresses, not contents: a slot number past the last must give the very same entry,
    // not an equal copy of it.
    EXPECT_EQ(&ZorvFonts::GetFont(9), &ZorvFonts::GetFont(7));
    EXPECT_EQ(&ZorvFonts::GetFont(255), &ZorvFonts::GetFont(7));
    const FZorvFontSlot& Slot = ZorvFonts::GetFont(2);
    EXPECT_TRUE(Slot.bTried);
    EXPECT_EQ(Slot.AssetPath, "/Game/Zorvane/UI/Fonts/FF_BarlowCondensed_ExtraBold.FF_BarlowCondensed_ExtraBold");
    EXPECT_EQ(Slot.FallbackTypeface, "Black");
    // Holding the pointer keeps the first face alive, so a face loaded again could not turn up at
    // the same address and pass for it.
    const TSharedPtr<FFontFace> Before = Slot.Font;
    EXPECT_EQ(ZorvFonts::GetFont(2).Font, Before) << "a second request returns the same entry";
}

// Points are three quarters of the pixel size, rounded to the nearest whole and never below 1: 30
// px is 22.5 and gives 23, 1.9 px is 1.425 and gives 1, and 0.5 px is 0.375, which would round to
// 0 but is raised to 1.
TEST(ZorvFonts, PointSizesAreWholePointsOfThePixelSize)
{
    struct FCase
    {
        float Px;
        int32 Points;
    };
    for (const FCase& C : {FCase{20, 15}, FCase{30, 23}, FCase{14.6667f, 11}, FCase{0.5f, 1}, FCase{1.9f, 1}})
    {
        EXPECT_EQ(ZorvFonts::MakeFontInfo(EZorvUIFont::Typewriter, C.Px).Points, C.Points) << C.Px;
    }
}

TEST(ZorvFonts, EverySlotDrawsTheTextsSpecialCharacters)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    // Middle dot, ellipsis, em dash, cent, squared, cubed and curly quotes: every slot shows
    // each of them, from its own face or from the fallback face glyph by glyph.
    const char* const Specials[] = {"\xC2\xB7", "\xE2\x80\xA6", "\xE2\x80\x94", "\xC2\xA2", "\xC2\xB2", "\xC2\xB3", "\xE2\x80\x9C", "\xE2\x80\x9D"};
    for (int32 Slot = 0; Slot < ZorvUIFontCount; ++Slot)
    {
        const FZorvFontInfo Font = ZorvFonts::MakeFontInfo(EZorvUIFont(Slot), 32);
        for (const char* Special : Specials)
        {
            FZorvGlyphRun Run;
            EXPECT_TRUE(ZorvFonts::LayoutGlyphs(Font, Special, 0, Run)) << "slot " << Slot << " " << Special;
            // The specials are two or three bytes long, so a count of one shows that the layout
            // decodes UTF-8 and does not make a glyph of each byte.
            EXPECT_EQ(Run.Glyphs.size(), 1u);
            EXPECT_GT(Run.Width, 0);
        }
    }
    // A character the slot's face lacks comes from the fallback face.
    const FZorvFontInfo Font = ZorvFonts::MakeFontInfo(EZorvUIFont::Marker, 32);
    // The fallback face is optional on a machine. Without one, an arrow missing from the slot's
    // face has nowhere to come from, so the check is left out.
    if (Font.Fallback)
    {
        FZorvGlyphRun Run;
        EXPECT_TRUE(ZorvFonts::LayoutGlyphs(Font, "\xE2\x86\x92", 0, Run)) << "an arrow from DejaVu";
    }
}

TEST(ZorvFonts, BracketKeyNamesMarksUpKnownKeys)
{
    struct FCase
    {
        const char* In;
        const char* Out;
    };
    // Three or more spaces part the hints and come out as two; with just two spaces, "Q Drop"
    // stays part of the first hint. A key is matched by its exact case, with or without a colon,
    // so "e:" is left alone. A text that already holds a bracketed key is returned as it is, its
    // three spaces included.
    const FCase Cases[] = {
        {"E: Use   Q Drop", "[E] Use  [Q] Drop"},
        {"E: Use   Q Drop   Hold to aim", "[E] Use  [Q] Drop  Hold to aim"},
        {"[E] Use   Q Drop", "[E] Use   Q Drop"},
        {"Shift", "[Shift]"},
        {"Jump   Space: Jump", "Jump  [Space] Jump"},
        {"e: use   Q Drop", "e: use  [Q] Drop"},
        {"E: Use  Q Drop", "[E] Use  Q Drop"},
        {"   LMB Dig      RMB Fill   ", "[LMB] Dig  [RMB] Fill"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvFonts::BracketKeyNames(C.In), C.Out) << C.In;
    }
}

TEST(ZorvFonts, ShadowedTextDrawsNothingWhenInvisible)
{
    const ZorvUITest::FGlyphByGlyph Glyphs; // counts one tile a glyph
    UCanvas Canvas(320, 180);
    const FZorvFontInfo Font = ZorvFonts::MakeFontInfo(EZorvUIFont::Barlow, 20);
    // An alpha of 0.002 counts as invisible: the width returned is 0 and the canvas stays empty.
    // This holds with or without a font, so it is checked ahead of the font test.
    EXPECT_EQ(ZorvFonts::DrawShadowedText(&Canvas, "Hello", Font, 10, 10, {1, 1, 1, 0.002f}, 0, 0.5f, 2), 0);
    EXPECT_TRUE(Canvas.IsEmpty());
    if (HaveFonts())
    {
        EXPECT_GT(ZorvFonts::DrawShadowedText(&Canvas, "Hello", Font, 10, 10, {1, 1, 1, 1}, 0, 0.5f, 2), 0);
        // Two passes of five glyphs at two triangles a tile make 20. With the run cache on, a line
        // could be fewer tiles and the count would say nothing about the passes.
        EXPECT_EQ(Canvas.GetTriangleCount(), 2 * 5 * 2) << "shadow pass and text pass";
    }
}

TEST(ZorvFonts, AGlyphTileIsCutToTheBandWithItsTextureRangeCutToMatch)
{
    const ZorvUITest::FGlyphByGlyph Glyphs; // one tile a glyph, its corners as drawn
    FZorvGlyphRun Run;
    // The glyph is built by hand, so the test needs no font. The reference into the run's array
    // stays good because nothing is appended after it, and the loop below changes the height
    // through it.
    FZorvGlyph& G = Run.Glyphs.emplace_back();
    G.X = 10;
    G.Y = 20;
    G.Width = 8;
    G.Height = 40;
    G.U0 = 0.1f;
    G.U1 = 0.3f;
    G.V0 = 0.2f;
    G.V1 = 0.6f;
    G.Atlas = FRenderTexture::CreateTransient(16, 16);
    // A cut tile loses the same share of its v range as of its height. Cut to 230..250, the glyph
    // at 220..260 loses a quarter at each end, so v 0.2..0.6 becomes 0.3..0.5. A band that merely
    // touches the glyph's edge, such as a bottom of 220, leaves nothing to draw.
    struct FCase
    {
        const char* Name;
        float Height, Scale, Offset, ClipTop, ClipBottom;
        bool bDrawn;
        float X, Y, W, H, V0, V1; // the tile drawn, pixels and v range
    };
    // Origin (100, 200): unscaled, the glyph spans y 220..260.
    const FCase Cases[] = {
        {"no band", 40, 1, 0, -1e6f, 1e6f, true, 110, 220, 8, 40, 0.2f, 0.6f},
        {"cut below", 40, 1, 0, -1e6f, 240, true, 110, 220, 8, 20, 0.2f, 0.4f},
        {"cut above and below", 40, 1, 0, 230, 250, true, 110, 230, 8, 20, 0.3f, 0.5f},
        {"cut above", 40, 1, 0, 250, 1e6f, true, 110, 250, 8, 10, 0.5f, 0.6f},
        {"wholly below the band", 40, 1, 0, -1e6f, 220, false, 0, 0, 0, 0, 0, 0},
        {"wholly above the band", 40, 1, 0, 260, 1e6f, false, 0, 0, 0, 0, 0, 0},
        {"no height", 0, 1, 0, -1e6f, 1e6f, false, 0, 0, 0, 0, 0, 0},
        // Offset and scale: t = (5 + 20) x 2 + 200 = 250, g = 80.
        {"scaled and offset, cut below", 40, 2, 5, -1e6f, 290, true, 120, 250, 16, 40, 0.2f, 0.4f},
    };
    for (const FCase& C : Cases)
    {
        UCanvas Canvas(640, 480);
        // Set anew for each case, since the run is shared between them and the "no height" case
        // leaves a zero behind.
        G.Height = C.Height;
        ZorvFonts::FZorvGlyphDrawOptions Options;
        Options.GlyphScale = C.Scale;
        Options.ClipTop = C.ClipTop;
        Options.ClipBottom = C.ClipBottom;
        const float Offset = C.Offset;
        // The callback is given an index and may move glyphs separately; here it returns one
        // offset for any index. The offset is added before scaling, so 5 at scale 2 moves the tile
        // by 10 pixels.
        Options.VerticalOffset = [Offset](int32) { return Offset; };
        ZorvFonts::DrawGlyphRun(&Canvas, Run, {100, 200}, {1, 1, 1, 1}, Options);
        if (!C.bDrawn)
        {
            EXPECT_TRUE(Canvas.IsEmpty()) << C.Name;
            // An empty canvas has no vertices, so the corner checks below must not be reached.
            continue;
        }
        ASSERT_EQ(Canvas.GetVertices().size(), 4u) << C.Name;
        // Vertices 0 and 2 are opposite corners of the tile, enough to give its position, its size
        // and both texture ranges.
        const FCanvasVertex& TopLeft = Canvas.GetVertices()[0];
        const FCanvasVertex& BottomRight = Canvas.GetVertices()[2];
        EXPECT_NEAR(TopLeft.X, C.X, 1e-4f) << C.Name;
        EXPECT_NEAR(TopLeft.Y, C.Y, 1e-4f) << C.Name;
        EXPECT_NEAR(BottomRight.X - TopLeft.X, C.W, 1e-4f) << C.Name;
        EXPECT_NEAR(BottomRight.Y - TopLeft.Y, C.H, 1e-4f) << C.Name;
        EXPECT_NEAR(TopLeft.U, 0.1f, 1e-6f) << C.Name << ": u is never cut";
        EXPECT_NEAR(BottomRight.U, 0.3f, 1e-6f) << C.Name;
        EXPECT_NEAR(TopLeft.V, C.V0, 1e-6f) << C.Name;
        EXPECT_NEAR(BottomRight.V, C.V1, 1e-6f) << C.Name;
    }
}

TEST(ZorvUIText, MeasureEqualsDrawForEveryFontAndScale)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    const char* const Texts[] = {"CRUSHER 2 JAMMED", "Spoil \xC2\xB7 49\xC2\xA2 \xE2\x80\x94 \xE2\x80\x9Cok\xE2\x80\x9D", "AVAWAY To",
                                 "x"};
    for (int32 Height : {720, 1080, 2160})
    {
        // Widths come out as 1280, 1920 and 3840, so the three frames share one shape and differ
        // in scale.
        FFrame F(Height * 16 / 9, Height);
        for (int32 Slot = 0; Slot < ZorvUIFontCount; ++Slot)
        {
            for (const char* Text : Texts)
            {
                for (int32 Spacing : {0, 60, 160})
                {
                    const float Measured = F.Ui.MeasureText(Text, 24, EZorvUIFont(Slot), Spacing);
                    const float Drawn = F.Ui.DrawText(Text, 100, 100, 24, ZorvPalette::Cream, EZorvUIFont(Slot), Spacing, 0, 0.5f);
                    // Compared exactly, without a tolerance: callers place things by the measured
                    // width, and a measure that summed or rounded differently from the drawing
                    // would drift from it at some scale.
                    EXPECT_EQ(Measured, Drawn) << Text << " slot " << Slot << " at " << Height;
                    EXPECT_GT(Drawn, 0);
                }
            }
        }
    }
}

TEST(ZorvUIText, DrawTextRecordsItsLayoutAndAligns)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    FFrame F;
    // Alignment 2 is right aligned: x is the right edge of the text, not its start.
    const float W = F.Ui.DrawText("SHIFT BOARD", 1000, 200, 30, ZorvPalette::Amber, EZorvUIFont::CondensedExtraBold, 80, 2, 0);
    const FZorvDrawRecord* R = F.Log.FindText("SHIFT BOARD");
    ASSERT_NE(R, nullptr);
    // The record keeps the position as it was passed, before alignment moves the text left, so a
    // search by caller coordinates still finds it.
    EXPECT_EQ(R->X, 1000);
    EXPECT_EQ(R->Y, 200);
    EXPECT_EQ(R->Size, 30);
    EXPECT_EQ(R->Font, EZorvUIFont::CondensedExtraBold);
    EXPECT_EQ(R->Spacing, 80);
    EXPECT_EQ(R->Alignment, 2);
    EXPECT_EQ(R->W, W);
    ZorvUITest::ExpectColour(R->Colour, ZorvPalette::Amber, "colour");
    // Right aligned at 1000: no glyph passes 1000, and the text starts its width to the left.
    float MinX = 1e9f, MaxX = -1e9f;
    for (const FCanvasVertex& V : F.Canvas.GetVertices())
    {
        MinX = std::min(MinX, V.X);
        MaxX = std::max(MaxX, V.X);
    }
    EXPECT_LE(MaxX, 1000.5f);
    // At 1080 high one unit is one pixel, so W can be compared with vertices directly. The start
    // is rounded to a whole pixel, hence the floor.
    EXPECT_GE(MinX, std::floor(1000 - W + 0.5f) - 0.5f);
    // The upper limit leaves 6 pixels for the blank margin inside the first glyph; text starting
    // further right than that would not be aligned by its full width.
    EXPECT_LT(MinX, 1000 - W + 6);
}

TEST(ZorvUIText, PaperThemeDropsTheShadowAndSpacesDrawNothing)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    // Also keeps the ratios below exact, as plain, shadowed and paper text are compared by
    // triangles alone.
    const ZorvUITest::FGlyphByGlyph Glyphs; // counts one tile a glyph
    size_t Plain = 0, Shadowed = 0, Paper = 0;
    {
        FFrame F;
        F.Ui.DrawText("Dig", 10, 10, 24, ZorvPalette::Cream, EZorvUIFont::Barlow, 0, 0, 0);
        Plain = size_t(F.Canvas.GetTriangleCount());
    }
    {
        FFrame F;
        F.Ui.DrawText("Dig", 10, 10, 24, ZorvPalette::Cream, EZorvUIFont::Barlow, 0, 0, 0.8f);
        Shadowed = size_t(F.Canvas.GetTriangleCount());
    }
    {
        FFrame F;
        // Set after the frame is made, because FFrame's constructor resets the draw state and
        // would come too late if it ran second.
        FZorvUIContext::SetPaperTheme(true);
        F.Ui.DrawText("Dig", 10, 10, 24, ZorvPalette::Cream, EZorvUIFont::Barlow, 0, 0, 0.8f);
        Paper = size_t(F.Canvas.GetTriangleCount());
        ZorvUITest::ExpectColour(F.Log.FindText("Dig")->Colour, ZorvPalette::Ink, "Cream inks as Ink on paper");
    }
    // Three letters at two triangles each give 6; the shadowed line is then 24, and on paper it is
    // 6 again although a shadow of 0.8 was asked for.
    EXPECT_EQ(Plain, 3u * 2u);
    EXPECT_EQ(Shadowed, 4 * Plain) << "three shadow passes and the text";
    EXPECT_EQ(Paper, Plain);
    FFrame F;
    const float W = F.Ui.DrawText("   ", 10, 10, 24, ZorvPalette::Cream, EZorvUIFont::Barlow, 100, 0, 0);
    EXPECT_TRUE(F.Canvas.IsEmpty());
    const FZorvFontInfo Font = ZorvFonts::MakeFontInfo(EZorvUIFont::Barlow, 24);
    const FGlyphEntry& Space = FFontCache::Get().GetGlyph(*Font.Face, Font.Points, U' ');
    // Letter spacing goes between glyphs and not after the last: three spaces have two gaps. No
    // scaling is needed, as the frame is at scale 1.
    EXPECT_NEAR(W, 3 * Space.XAdvance + 2 * ZorvFonts::SpacingPixels(Font, 100), 1e-3f) << "the spaces' advance less one spacing";
}

TEST(ZorvUIText, FitTextShortensByATwelfthAndEndsInAnEllipsis)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    FFrame F;
    const EZorvUIFont Font = EZorvUIFont::CondensedSemiBold;
    const FString Text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"; // 30 characters
    // The unchanged text has no ellipsis, so a caller can tell a shortened text by comparing it
    // with the original.
    EXPECT_EQ(F.Ui.FitText(Text, 20, Font, 10000), Text) << "a text that fits is unchanged";
    // Candidates keep 28, 26, 24, 22, 21, ... characters: 25 is never one, so a width that
    // holds 25 characters and the ellipsis gets 24.
    const float Width25 = F.Ui.MeasureText(Text.substr(0, 25) + Ellipsis, 20, Font);
    // Each step drops a twelfth of the characters left, rounded down but at least one: 30 loses 2,
    // as do 28, 26 and 24, and 22 loses 1 to reach 21. The result is the first candidate that
    // fits, not the longest that could.
    EXPECT_EQ(F.Ui.FitText(Text, 20, Font, Width25), Text.substr(0, 24) + Ellipsis);
    const float Width21 = F.Ui.MeasureText(Text.substr(0, 21) + Ellipsis, 20, Font);
    EXPECT_EQ(F.Ui.FitText(Text, 20, Font, Width21), Text.substr(0, 21) + Ellipsis);
    // No space is left before the ellipsis.
    const float Tight = F.Ui.MeasureText(FString("AAAA") + Ellipsis, 20, Font);
    // Nine characters go down one at a time, and the five kept are "AAAA " with its space; the
    // space is trimmed before the ellipsis is joined on.
    EXPECT_EQ(F.Ui.FitText("AAAA BBBB", 20, Font, Tight), FString("AAAA") + Ellipsis);
    EXPECT_EQ(F.Ui.FitText(Text, 20, Font, 1), Ellipsis) << "a text that never fits ends as the ellipsis alone";
    // Multi-byte characters are removed whole.
    const FString Fitted = F.Ui.FitText("\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7", 20, Font,
                                        F.Ui.MeasureText("\xC2\xB7\xC2\xB7\xC2\xB7\xE2\x80\xA6", 20, Font));
    // Eight two-byte dots are cut to three. Cutting by bytes could split a dot and leave an
    // invalid sequence.
    EXPECT_EQ(Fitted, FString("\xC2\xB7\xC2\xB7\xC2\xB7") + Ellipsis);
}

TEST(ZorvUIText, WrapTextBreaksParagraphsAndWordsAndLimitsLines)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    FFrame F;
    const EZorvUIFont Font = EZorvUIFont::Barlow;
    // A blank line in the text is kept as an empty string, so paragraph gaps survive, while an
    // empty text gives no lines at all.
    EXPECT_EQ(F.Ui.WrapText("a\n\nb", 20, Font, 500), (TArray<FString>{"a", "", "b"}));
    EXPECT_TRUE(F.Ui.WrapText("", 20, Font, 500).empty());
    // The width is the wider of the two expected lines, so both fit whatever the font's widths
    // are, and a third word does not.
    const float Two = std::max(F.Ui.MeasureText("alpha beta", 20, Font), F.Ui.MeasureText("gamma delta", 20, Font));
    EXPECT_EQ(F.Ui.WrapText("  alpha   beta gamma delta", 20, Font, Two), (TArray<FString>{"alpha beta", "gamma delta"}));
    // A word wider than the limit is neither cut nor dropped: it takes a line of its own and runs
    // over.
    EXPECT_EQ(F.Ui.WrapText("unbreakablewordthatiswide x", 20, Font, 30), (TArray<FString>{"unbreakablewordthatiswide", "x"}));
    const TArray<FString> Limited = F.Ui.WrapText("one\ntwo\nthree\nfour\nfive", 20, Font, 500, 2);
    ASSERT_EQ(Limited.size(), 2u);
    EXPECT_EQ(Limited[0], "one");
    // The last line allowed takes a space and the ellipsis to show that more text followed.
    EXPECT_EQ(Limited[1], FString("two ") + Ellipsis);
}

TEST(ZorvUIText, WrapCacheIsInvalidatedOnRescaleAndNeverServesAnotherText)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    UCanvas Big(1920, 1080), Small(1280, 720);
    FZorvUIContext Ui;
    Ui.BeginFrame(nullptr, &Big);
    const FString Text = "Hard hats stay on in the cage and on the belt";
    const TArray<FString> AtOne = Ui.WrapText(Text, 20, EZorvUIFont::Barlow, 200);
    EXPECT_EQ(Ui.WrapCache.size(), 1u);
    EXPECT_EQ(Ui.WrapText(Text, 20, EZorvUIFont::Barlow, 200), AtOne) << "served from the cache";
    EXPECT_EQ(Ui.WrapCache.size(), 1u);
    Ui.EndFrame();
    Ui.BeginFrame(nullptr, &Small);
    Ui.WrapText(Text, 20, EZorvUIFont::Barlow, 200);
    // The first entry is still there: the scale is part of the key, so the smaller canvas adds an
    // entry and does not replace the one made at scale 1.
    EXPECT_EQ(Ui.WrapCache.size(), 2u) << "a new UI scale wraps again";
    Ui.EndFrame();

    // An entry stored under another text's key (a 32-bit collision) is never taken for it.
    Ui.BeginFrame(nullptr, &Big);
    const FString Other = "Spoil goes in the hopper";
    // Has to build the key just as WrapText does: the text's hash, size times scale in tenths (20
    // x 1.0 x 10 = 200), the width, and line limit plus 1000 times the font. If the two differ,
    // the planted entry sits under a key nobody asks for and the size check below fails.
    const uint32 Key = HashCombine(HashCombine(FCrc::Strihash_DEPRECATED(Other), uint32(std::lround(20 * 1.0 * 10))),
                                   HashCombine(200u, uint32(0 + 1000 * int32(EZorvUIFont::Barlow))));
    // Planted with the same size, width and font as the request, so it is the stored text that
    // tells the two apart.
    Ui.WrapCache[Key].push_back({"Some other text", 200, 200, 0, 0, uint8(EZorvUIFont::Barlow), {"WRONG LINES"}});
    const TArray<FString> Lines = Ui.WrapText(Other, 20, EZorvUIFont::Barlow, 200);
    ASSERT_FALSE(Lines.empty());
    EXPECT_NE(Lines[0], "WRONG LINES");
    EXPECT_EQ(Ui.WrapCache[Key].size(), 2u) << "both texts keep their own entry under the key";
    // Asked again, the lookup must walk past the planted entry to the right one under the same
    // key.
    EXPECT_EQ(Ui.WrapText(Other, 20, EZorvUIFont::Barlow, 200), Lines);
    Ui.EndFrame();
}

TEST(ZorvUIText, GlyphCoverageLandsInsideTheLineBox)
{
    if (!HaveFonts())
    {
        GTEST_SKIP() << "no font installed";
    }
    UCanvas Canvas(320, 180);
    FZorvUIContext Ui;
    Ui.BeginFrame(nullptr, &Canvas);
    // At scale 0.4, size 100 is 40 pixels; "HI" from (50, 50) virtual = (20, 20) pixels.
    const float W = Ui.DrawText("HI", 50, 50, 100, {1, 1, 1, 1}, EZorvUIFont::Barlow, 0, 0, 0);
    Ui.EndFrame();
    const TOptional<FImage> Frame = ZorvUITest::RenderCanvas(Canvas);
    if (!Frame)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here";
    }
    // The bounds start outside the 320 x 180 picture, so the first lit pixel replaces all four.
    int32 MinX = 1000, MaxX = -1, MinY = 1000, MaxY = -1, Lit = 0;
    for (int32 Y = 0; Y < Frame->Height; ++Y)
    {
        for (int32 X = 0; X < Frame->Width; ++X)
        {
            // White text on black: the red channel alone gives the coverage, and over 128 keeps
            // pixels at least about half covered, leaving out faint edges.
            if (Frame->At(X, Y)[0] > 128)
            {
                ++Lit;
                MinX = std::min(MinX, X);
                MaxX = std::max(MaxX, X);
                MinY = std::min(MinY, Y);
                MaxY = std::max(MaxY, Y);
            }
        }
    }
    ASSERT_GT(Lit, 100) << "the letters have ink";
    // Laid out apart from the context at the real 40 pixels, so the run's metrics are in the
    // picture's own pixels.
    const FZorvFontInfo Font = ZorvFonts::MakeFontInfo(EZorvUIFont::Barlow, 40);
    FZorvGlyphRun Run;
    ZorvFonts::LayoutGlyphs(Font, "HI", 0, Run);
    EXPECT_GE(MinX, 20);
    // The returned width is in virtual units and needs the 0.4 to become pixels.
    EXPECT_LE(MaxX, 20 + int32(std::ceil(W * 0.4f)));
    EXPECT_GE(MinY, 20 + int32(Run.Top) - 1) << "ink starts at the tallest glyph's top";
    EXPECT_LE(MaxY, 20 + int32(std::ceil(Run.Ascent)) + 1) << "capitals sit on the baseline";
    // Both bounds are lit rows, so the height is their difference plus one.
    EXPECT_NEAR(MaxY - MinY + 1, Run.Glyphs[0].Height, 1.5f) << "an H is as tall as its bitmap";
}

// The limit is looked at when a frame begins, not when an entry is added, so the 601st text is
// still cached during its own frame. No font is needed, since texts are cached either way.
TEST(ZorvUIText, WrapCacheEmptiesAtFrameStartOnceOverSixHundredTexts)
{
    UCanvas Canvas(1920, 1080);
    FZorvUIContext Ui;
    Ui.BeginFrame(nullptr, &Canvas);
    for (int32 I = 0; I < 600; ++I)
    {
        Ui.WrapText(Str::Printf("line %d", I), 20, EZorvUIFont::Barlow, 500);
    }
    Ui.EndFrame();
    Ui.BeginFrame(nullptr, &Canvas);
    EXPECT_EQ(Ui.WrapCache.size(), 600u) << "600 is kept";
    Ui.WrapText("one more", 20, EZorvUIFont::Barlow, 500);
    Ui.EndFrame();
    Ui.BeginFrame(nullptr, &Canvas);
    EXPECT_TRUE(Ui.WrapCache.empty());
    Ui.EndFrame();
}

TEST(ZorvUIText, CachedLinesLookExactlyLikeTheirGlyphs)
{
    if (!HaveFonts() || !ZorvUITest::Offscreen())
    {
        GTEST_SKIP() << "no font or no offscreen rendering";
    }
    // Every font slot with shadows, letter spacing, the three alignments and the paper theme,
    // at the sizes and colours the HUD uses: a frame drawn from cached lines must be the frame
    // drawn glyph by glyph, byte for byte.
    // The glyph atlas and the run page are the process's: lines earlier tests left may fill the
    // page (a line is then drawn glyph by glyph until it is seen a second time), and where their
    // glyphs landed on the atlas moves this test's glyphs, whose sampling can then differ by a
    // level. Start from an empty atlas and page, so the frames are the same whatever ran before.
    FFontCache::Get().Clear();
    // Draws the same picture each time it is called, so differences between frames come from how
    // the lines were drawn. At scale 0.4 the 800 x 450 fill covers the whole 320 x 180 canvas and
    // gives the translucent text something other than black to blend with.
    auto Draw = [](FFrame& F) {
        F.Ui.FillRect(0, 0, 800, 450, ZorvPalette::WithAlpha(ZorvPalette::Night, 0.6f));
        for (int32 Slot = 0; Slot < ZorvUIFontCount; ++Slot)
        {
            const float Size = 30.0f + 7.0f * float(Slot);
            const uint8 Align = uint8(Slot % 3);
            const FLinearColor Colour = Slot % 2 ? ZorvPalette::Cream : ZorvPalette::WithAlpha(ZorvPalette::StampRed, 0.7f);
            F.Ui.DrawText("CRUSHER 2 JAMMED \xC2\xB7 $1,234.56", 40 + 300.0f * Align, 20 + 52.0f * float(Slot), Size, Colour, EZorvUIFont(Slot),
                          Slot * 40, Align, Slot % 2 ? 0.8f : 0);
        }
        FZorvUIContext::SetPaperTheme(true);
        F.Ui.DrawText("Shore up the north wall", 1200, 430, 44, ZorvPalette::Ink, EZorvUIFont::Typewriter, 25, 2, 0);
        // Switched off again so that the next call starts from the same theme as this one.
        FZorvUIContext::SetPaperTheme(false);
    };
    TOptional<FImage> ByGlyph;
    int32 GlyphTriangles = 0;
    {
        // Lives to the end of this block, which turns the run cache back on before the cached
        // frames are drawn.
        const ZorvUITest::FGlyphByGlyph Glyphs;
        FFrame F(320, 180);
        Draw(F);
        ByGlyph = ZorvUITest::RenderCanvas(F.Canvas);
        GlyphTriangles = F.Canvas.GetTriangleCount();
    }
    ASSERT_TRUE(ByGlyph);
    // The first pass makes the lines and the second finds them made; both have to match the
    // glyph-by-glyph picture.
    for (int32 Frame = 0; Frame < 2; ++Frame)
    {
        FFrame F(320, 180);
        Draw(F);
        const TOptional<FImage> Cached = ZorvUITest::RenderCanvas(F.Canvas);
        ASSERT_TRUE(Cached);
        EXPECT_TRUE(Cached->Pixels == ByGlyph->Pixels) << "frame " << Frame;
        EXPECT_LE(F.Canvas.GetDrawCallCount(), 2);
        EXPECT_LT(F.Canvas.GetTriangleCount(), GlyphTriangles / 4) << "lines, not glyphs";
    }
}
