/*
 * Checks the 2D canvas at two levels: what it records (vertices, batches, draw ranges) and what
 * those records become as pixels on a rendered frame. Tests of the first kind read the canvas
 * directly and need no renderer. Pixel tests fill a canvas, pass it through DrawCanvas or
 * RenderToTexture, and compare bytes read back. Text tests go through the process-wide FFontCache,
 * so glyph pages made by one test can already exist when the next one runs, and they skip when the
 * default font cannot be had.
 */
#include "RenderTestUtil.h"

#include "Engine/Image/ImageUtils.h"
#include "Engine/Image/PngCodec.h"
#include "Engine/Render/FontAssets.h"
#include "Engine/Render/FontCache.h"

#include <filesystem>

namespace
{
// The bounds leave room for rounding but turn away mixtures: half red over black gives about 128
// and fails the first one. Alpha is not looked at.
bool IsRed(const FImage& Frame, int32 X, int32 Y)
{
    const uint8* P = Frame.At(X, Y);
    return P[0] > 200 && P[1] < 40 && P[2] < 40;
}

// Renders only the canvas over a black frame and reads it back.
FImage DrawCanvas(IRenderer& Renderer, const UCanvas& Canvas)
{
    // The read-back takes whatever frame was rendered last, so the render has to come directly
    // before it.
    Renderer.RenderFrame(RenderTest::DarkScene(), &Canvas);
    return *Renderer.ReadLastFrame();
}

// A picture whose red grows along X and green along Y by the given steps, blue constant.
FImage Ramp(int32 Width, int32 Height, int32 RedStep, int32 GreenStep, uint8 Blue)
{
    FImage Out(Width, Height);
    for (int32 Y = 0; Y < Height; ++Y)
    {
        for (int32 X = 0; X < Width; ++X)
        {
            // The casts wrap past 255, so keep (Width - 1) * RedStep and (Height - 1) * GreenStep
            // within a byte. The 8 x 4 ramp with steps 30 and 60 peaks at 210 and 180; the 16 x 16
            // one with steps 16 and 15 peaks at 240 and 225.
            uint8* P = Out.At(X, Y);
            P[0] = uint8(X * RedStep);
            P[1] = uint8(Y * GreenStep);
            P[2] = Blue;
        }
    }
    return Out;
}

// May be null when the font is not installed, so callers test the result and skip.
TSharedPtr<FFontFace> TestFont()
{
    return FFontAssets::DefaultFont("Regular");
}
} // namespace

TEST(Canvas, TranslationStackMovesLaterItemsOnly)
{
    UCanvas Canvas(100, 100);
    Canvas.DrawRect(0, 0, 1, 1, {1, 1, 1, 1});
    Canvas.PushRelativeTranslation(10, 5);
    Canvas.PushRelativeTranslation(1, 1);
    Canvas.DrawRect(0, 0, 1, 1, {1, 1, 1, 1});
    Canvas.PopTransform();
    Canvas.DrawRect(0, 0, 1, 1, {1, 1, 1, 1});
    Canvas.PopTransform();
    Canvas.PopTransform(); // an extra pop is harmless
    Canvas.DrawRect(0, 0, 1, 1, {1, 1, 1, 1});
    const TArray<FCanvasVertex>& V = Canvas.GetVertices();
    ASSERT_EQ(V.size(), 16u) << "four corners a rectangle";
    EXPECT_EQ(Canvas.GetTriangleCount(), 8);
    // Nested translations add up: 10 + 1 and 5 + 1 put the second rectangle at (11, 6), one pop
    // brings the third back to (10, 5), and the last is at the origin again. Vertex I * 4 is the
    // first corner of rectangle I.
    const float Expected[4][2] = {{0, 0}, {11, 6}, {10, 5}, {0, 0}};
    for (int32 I = 0; I < 4; ++I)
    {
        EXPECT_FLOAT_EQ(V[size_t(I) * 4].X, Expected[I][0]);
        EXPECT_FLOAT_EQ(V[size_t(I) * 4].Y, Expected[I][1]);
    }
    EXPECT_EQ(Canvas.GetBatches().size(), 1u) << "same texture and blend share one batch";
}

TEST(Canvas, RedTileCoversExactlyItsPixels)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    UCanvas Canvas(Renderer->GetWidth(), Renderer->GetHeight());
    Canvas.DrawRect(10, 20, 30, 40, {1, 0, 0, 1});
    const FImage Frame = DrawCanvas(*Renderer, Canvas);
    // The rectangle covers X 10 to 39 and Y 20 to 59, since its far edges at 40 and 60 are
    // exclusive. The red cases take its first and last pixel and one inside; the others sit one
    // pixel beyond the left, right, bottom and top edges.
    struct FCase
    {
        int32 X, Y;
        bool bRed;
    };
    for (const FCase& C : {FCase{10, 20, true}, FCase{39, 59, true}, FCase{25, 40, true}, FCase{9, 20, false},
                           FCase{40, 20, false}, FCase{10, 60, false}, FCase{10, 19, false}})
    {
        EXPECT_EQ(IsRed(Frame, C.X, C.Y), C.bRed) << C.X << "," << C.Y;
    }
}

TEST(Canvas, TranslucentTileBlendsAndRotatedTileTurnsAboutItsPivot)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    UCanvas Canvas(Renderer->GetWidth(), Renderer->GetHeight());
    Canvas.DrawRect(0, 0, 50, 50, {1, 1, 1, 0.5f});
    FCanvasTileItem Bar;
    // Unrotated, the bar spans X 110 to 210 and Y 85 to 95. A quarter turn about its centre makes
    // that X 155 to 165 and Y 40 to 140, so (160, 50) and (160, 130) become red while (120, 90),
    // inside the flat bar, does not.
    Bar.X = 110;
    Bar.Y = 85;
    Bar.W = 100;
    Bar.H = 10;
    Bar.Color = {1, 0, 0, 1};
    Bar.RotationDeg = 90;
    Canvas.DrawTile(Bar);
    const FImage Frame = DrawCanvas(*Renderer, Canvas);
    EXPECT_NEAR(Frame.At(25, 25)[1], 128, 3) << "half white over black";
    EXPECT_TRUE(IsRed(Frame, 160, 50)) << "turned upright about its centre (160, 90)";
    EXPECT_TRUE(IsRed(Frame, 160, 130));
    EXPECT_FALSE(IsRed(Frame, 120, 90));
}

TEST(Canvas, TriangleBatchInterpolatesVertexColours)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    UCanvas Canvas(Renderer->GetWidth(), Renderer->GetHeight());
    FCanvasTriangle T;
    // Colour follows the distance to the corners: at (300, 2) the blue corner weighs about 300 /
    // 320, giving blue near 239, while (5, 5) is almost pure red. The point (300, 170) lies beyond
    // the slanted edge from (320, 0) to (0, 180) and stays black.
    T.V[0] = {0, 0, 0, 0, {1, 0, 0, 1}};
    T.V[1] = {320, 0, 0, 0, {0, 0, 1, 1}};
    T.V[2] = {0, 180, 0, 0, {1, 0, 0, 1}};
    Canvas.DrawTriangles({T}, nullptr);
    const FImage Frame = DrawCanvas(*Renderer, Canvas);
    EXPECT_GT(Frame.At(5, 5)[0], 200);
    EXPECT_GT(Frame.At(300, 2)[2], 200);
    EXPECT_LT(Frame.At(300, 170)[0] + Frame.At(300, 170)[2], 10) << "outside the triangle";
}

TEST(Canvas, TextureLoadedFromPngDrawsItsPixels)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const FImage Source = Ramp(8, 4, 30, 60, 77);
    const TOptional<FImage> Decoded = FPngCodec::Decode(FPngCodec::Encode(Source));
    ASSERT_TRUE(Decoded);
    auto Texture = std::make_shared<FRenderTexture>(*Decoded, false);
    UCanvas Canvas(Renderer->GetWidth(), Renderer->GetHeight());
    FCanvasTileItem Tile;
    // Ten screen pixels per texel both ways, so offset 5 reads the middle of a texel's block. The
    // comparison is exact and so also rules out smoothing: pixel 5 has its centre 0.05 of a texel
    // past the texel's own, which would add 30 x 0.05 = 1.5 to red.
    Tile.W = 80;
    Tile.H = 40;
    Tile.Texture = Texture;
    Tile.BlendMode = ECanvasBlendMode::Opaque;
    Canvas.DrawTile(Tile);
    const FImage Frame = DrawCanvas(*Renderer, Canvas);
    for (int32 Y = 0; Y < 4; ++Y)
    {
        for (int32 X = 0; X < 8; ++X)
        {
            const uint8* Drawn = Frame.At(X * 10 + 5, Y * 10 + 5);
            const uint8* Want = Source.At(X, Y);
            EXPECT_EQ(Drawn[0], Want[0]);
            EXPECT_EQ(Drawn[1], Want[1]);
            EXPECT_EQ(Drawn[2], Want[2]);
        }
    }
    // A transient texture updated from memory shows its new contents next frame.
    Texture->EditImage() = FImage(8, 4, 0, 255, 0, 255);
    Texture->MarkChanged();
    // The canvas is drawn again with nothing added, so the green can come only from the texture it
    // already refers to.
    const FImage Updated = DrawCanvas(*Renderer, Canvas);
    EXPECT_EQ(Updated.At(5, 5)[1], 255);
}

TEST(FontCache, GlyphAtlasHoldsCoverageForText)
{
    TSharedPtr<FFontFace> Face = TestFont();
    if (!Face)
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FFontCache& Cache = FFontCache::Get();
    const FGlyphEntry& H = Cache.GetGlyph(*Face, 24, U'H');
    ASSERT_TRUE(H.bValid);
    ASSERT_TRUE(H.Atlas);
    EXPECT_GT(H.AtlasW, 0);
    EXPECT_GT(H.VerticalOffset, 0);
    int32 Covered = 0;
    for (int32 Y = H.AtlasY; Y < H.AtlasY + H.AtlasH; ++Y)
    {
        for (int32 X = H.AtlasX; X < H.AtlasX + H.AtlasW; ++X)
        {
            // Coverage is kept in the alpha byte; a pixel more than half covered counts as ink.
            Covered += H.Atlas->GetImage().At(X, Y)[3] > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(Covered, H.AtlasH * 2) << "two stems of ink at least";
    // A space is a valid glyph with an empty picture: it has no width in the atlas but still moves
    // the pen on.
    const FGlyphEntry& Space = Cache.GetGlyph(*Face, 24, U' ');
    EXPECT_TRUE(Space.bValid);
    EXPECT_EQ(Space.AtlasW, 0);
    EXPECT_GT(Space.XAdvance, 0);
    const FFontMetrics M = Cache.GetMetrics(*Face, 24);
    // The descender is negative, so subtracting it from the ascender adds the depth below the
    // baseline to the height above it.
    EXPECT_LT(M.Descender, 0);
    EXPECT_FLOAT_EQ(M.MaxHeight, M.Ascender - M.Descender);
    // Spacing is added between characters, not after the last.
    EXPECT_FLOAT_EQ(Cache.MeasureText(*Face, 24, "AV", 3) - Cache.MeasureText(*Face, 24, "AV", 0), 3);
    EXPECT_EQ(Cache.MeasureText(*Face, 24, ""), 0);
}

TEST(FontCache, DecodesUtf8AndReplacesBrokenBytes)
{
    // The literal is split before the b because a hex escape takes in as many hex digits as
    // follow, and b is one.
    const TArray<char32_t> Chars = FFontCache::DecodeUtf8("a\xE2\x80\xA6\xC3\xA9\xFF" "b\xE2\x80");
    // The three-byte and two-byte sequences decode to one character each. The stray FF gives one
    // replacement character, and the cut-off E2 80 at the end gives two, one for each byte.
    const TArray<char32_t> Want = {U'a', U'\u2026', U'\u00E9', 0xFFFD, U'b', 0xFFFD, 0xFFFD};
    EXPECT_EQ(Chars, Want);
}

TEST(Canvas, MeasuredTextWidthMatchesDrawnInk)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    TSharedPtr<FFontFace> Face = TestFont();
    if (!Face)
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FFontCache& Cache = FFontCache::Get();
    const char* Text = "HIMH";  // flat-sided letters: ink runs from the first stem to the last
    const int32 Points = 24;
    UCanvas Canvas(Renderer->GetWidth(), Renderer->GetHeight());
    const float Drawn = Canvas.DrawText(*Face, Points, Text, 20, 40, {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(Drawn, Cache.MeasureText(*Face, Points, Text));
    const FImage Frame = DrawCanvas(*Renderer, Canvas);
    // Starting values that cross, so a frame with no ink fails the ASSERT_GE below instead of
    // giving a meaningless width.
    int32 MinX = 10000, MaxX = -1;
    for (int32 Y = 0; Y < Frame.Height; ++Y)
    {
        for (int32 X = 0; X < Frame.Width; ++X)
        {
            if (Frame.At(X, Y)[0] > 128)
            {
                MinX = std::min(MinX, X);
                MaxX = std::max(MaxX, X);
            }
        }
    }
    ASSERT_GE(MaxX, MinX);
    const FGlyphEntry& First = Cache.GetGlyph(*Face, Points, U'H');
    const FGlyphEntry& Last = Cache.GetGlyph(*Face, Points, U'H');
    // Ink = measured advance less the first glyph's left bearing and the last one's right bearing.
    const float RightBearing = Last.XAdvance - Last.HorizontalOffset - float(Last.AtlasW);
    const float ExpectedInk = Drawn - First.HorizontalOffset - RightBearing;
    // Ink is counted in whole pixels while the bearings and advances may be fractional, hence the
    // tolerance of one pixel.
    EXPECT_NEAR(float(MaxX - MinX + 1), ExpectedInk, 1.0f);
    EXPECT_NEAR(float(MinX), 20 + First.HorizontalOffset, 1.0f);
}

TEST(FontAssets, EightSlotsResolveAndUnknownAssetsDoNot)
{
    const char* Slots[] = {"FF_AlfaSlabOne", "FF_BarlowCondensed_SemiBold", "FF_BarlowCondensed_ExtraBold",
                           "FF_BarlowCondensed_Medium", "FF_Barlow_Medium", "FF_Coustard_Black", "FF_SpecialElite",
                           "FF_PermanentMarker"};
    for (const char* Slot : Slots)
    {
        const FString Asset = FString("/Game/Zorvane/UI/Fonts/") + Slot + "." + Slot;
        const FString File = FFontAssets::ResolveFile(Asset);
        // A slot whose file is not found on this machine is passed over; one that resolves must
        // also load.
        if (!File.empty())
        {
            EXPECT_TRUE(FFontAssets::LoadAsset(Asset)) << File;
        }
    }
    EXPECT_TRUE(FFontAssets::ResolveFile("/Game/Zorvane/UI/Fonts/FF_Nothing.FF_Nothing").empty());
    EXPECT_FALSE(FFontAssets::LoadAsset("/Game/Zorvane/UI/Fonts/FF_Nothing.FF_Nothing"));

    const FString Default = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(Default))
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FFontAssets::MapAsset("/Game/Test/FF_Mapped", Default);
    EXPECT_EQ(FFontAssets::ResolveFile("/Game/Test/FF_Mapped.FF_Mapped"), Default) << "object part is optional";
    // Lookup ignores case, and comparing the pointers shows that both spellings give the same face
    // object, not two loads of one file.
    EXPECT_EQ(FFontAssets::LoadAsset("/game/test/ff_mapped"), FFontAssets::LoadAsset("/Game/Test/FF_Mapped")) << "one shared face";
    EXPECT_TRUE(FFontAssets::DefaultFont("Black"));
    EXPECT_NE(FFontAssets::DefaultFont("Black"), FFontAssets::DefaultFont("Regular"));
}

TEST(Canvas, RenderTargetIsDrawnThenSampledUprightOnTheFrame)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    TSharedPtr<FRenderTexture> Target = FRenderTexture::CreateRenderTarget(64, 32);
    ASSERT_TRUE(Target);
    UCanvas Preview(64, 32);
    Preview.DrawRect(0, 0, 64, 8, {1, 0, 0, 1}); // a red band along the top
    Renderer->RenderToTexture(RenderTest::DarkScene(), &Preview, Target);
    const TOptional<FImage> Pixels = Renderer->ReadTexturePixels(Target);
    ASSERT_TRUE(Pixels);
    // The band fills rows 0 to 7 of 32, so a picture read back upside down would fail both checks.
    EXPECT_TRUE(IsRed(*Pixels, 10, 2));
    EXPECT_FALSE(IsRed(*Pixels, 10, 28));

    UCanvas Canvas(Renderer->GetWidth(), Renderer->GetHeight());
    FCanvasTileItem Tile;
    Tile.X = 100;
    Tile.Y = 50;
    Tile.W = 64;
    Tile.H = 32;
    Tile.Texture = Target;
    Tile.BlendMode = ECanvasBlendMode::Opaque;
    Canvas.DrawTile(Tile);
    const FImage Frame = DrawCanvas(*Renderer, Canvas);
    // The tile starts at row 50, so rows 52 and 78 show the target's rows 2 and 28: the same
    // check, now for sampling.
    EXPECT_TRUE(IsRed(Frame, 110, 52));
    EXPECT_FALSE(IsRed(Frame, 110, 78));
    // The shared white texture gives no pixels back, unlike the render target above.
    EXPECT_FALSE(Renderer->ReadTexturePixels(FRenderTexture::White()).has_value());
}

TEST(Canvas, PanelsAndGlyphsShareOneDrawCallPerAtlasPage)
{
    TSharedPtr<FFontFace> Face = TestFont();
    if (!Face)
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FFontCache::Get().GetGlyph(*Face, 14, U'P'); // an atlas page exists before the first panel
    UCanvas Canvas(640, 360);
    for (int32 I = 0; I < 20; ++I)
    {
        Canvas.DrawRect(float(I) * 10, 0, 8, 8, {0.1f, 0.1f, 0.1f, 0.8f});
        Canvas.DrawText(*Face, 14, "Panel text", float(I) * 10, 20, {1, 1, 1, 1});
        FCanvasTriangle T;
        T.V[0] = {0, 0, 0, 0, {1, 0, 0, 1}};
        T.V[1] = {10, 0, 0, 0, {1, 0, 0, 1}};
        T.V[2] = {0, 10, 0, 0, {1, 0, 0, 1}};
        Canvas.DrawTriangles({T}, nullptr);
    }
    // Sixty items of three kinds, with text between the untextured ones, still make one draw. The
    // panels (64 pixels) and triangles (50 pixels) are small enough to stay with the text around
    // them.
    EXPECT_EQ(Canvas.GetDrawCallCount(), 1) << "untextured items ride on the glyph atlas page";
    float U = 0, V = 0;
    ASSERT_TRUE(FFontCache::Get().GetWhiteTexel(Canvas.GetBatches()[0].Texture.get(), U, V));
    EXPECT_FLOAT_EQ(Canvas.GetVertices()[0].U, U) << "a panel samples the page's white block";
    EXPECT_FALSE(FFontCache::Get().GetWhiteTexel(FRenderTexture::White().get(), U, V));
}

TEST(Canvas, LargeUntexturedRunsAreDrawsOfTheirOwn)
{
    TSharedPtr<FFontFace> Face = TestFont();
    if (!Face)
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FFontCache::Get().GetGlyph(*Face, 14, U'P'); // the panels ride on an atlas page
    UCanvas Canvas(640, 360);
    Canvas.DrawRect(0, 0, 64, 64, {0.1f, 0.1f, 0.1f, 0.5f});    // 4096 px: a draw of its own
    Canvas.DrawText(*Face, 14, "Panel text", 4, 4, {1, 1, 1, 1});
    Canvas.DrawRect(0, 100, 63, 64, {0.1f, 0.1f, 0.1f, 0.5f});  // 4032 px: stays with the text
    Canvas.DrawText(*Face, 14, "More text", 4, 104, {1, 1, 1, 1});
    // The two triangles together cover 640 x 160 pixels, far above the size at which an untextured
    // run is split off.
    FCanvasTriangle Shade[2];
    Shade[0].V[0] = {0, 200, 0, 0, {0, 0, 0, 0}};
    Shade[0].V[1] = {640, 200, 0, 0, {0, 0, 0, 0}};
    Shade[0].V[2] = {640, 360, 0, 0, {0, 0, 0, 0.5f}};
    Shade[1].V[0] = {0, 200, 0, 0, {0, 0, 0, 0}};
    Shade[1].V[1] = {640, 360, 0, 0, {0, 0, 0, 0.5f}};
    Shade[1].V[2] = {0, 360, 0, 0, {0, 0, 0, 0.5f}};
    Canvas.DrawTriangles({Shade[0], Shade[1]}, nullptr);
    ASSERT_EQ(Canvas.GetBatches().size(), 1u) << "one atlas page";
    // Each rectangle and the pair of triangles take 6 indices, so what is left belongs to the two
    // strings. Taking it from the batch keeps the test free of the number of glyphs drawn.
    const uint32 TextIndices = Canvas.GetBatches()[0].NumIndices - 6 - 6 - 6;
    TArray<FCanvasDrawRange> Ranges;
    Canvas.GetDrawRanges(Canvas.GetBatches()[0], Ranges);
    struct FWant
    {
        uint32 FirstIndex, NumIndices;
        bool bUntextured;
    };
    // The large panel takes indices 0 to 5. The next range starts at 6 and holds both strings and
    // the 6 indices of the smaller panel, which ends it at 12 + TextIndices, where the shading
    // begins. The ranges follow each other without gaps, in the order drawn.
    const FWant Want[] = {{0, 6, true}, {6, TextIndices + 6, false}, {12 + TextIndices, 6, true}};
    ASSERT_EQ(Ranges.size(), std::size(Want));
    for (size_t I = 0; I < Ranges.size(); ++I)
    {
        EXPECT_EQ(Ranges[I].FirstIndex, Want[I].FirstIndex) << I;
        EXPECT_EQ(Ranges[I].NumIndices, Want[I].NumIndices) << I;
        EXPECT_EQ(Ranges[I].bUntextured, Want[I].bUntextured) << I;
    }
    EXPECT_EQ(Canvas.GetDrawCallCount(), 3);

    // A batch on the white texture is untextured throughout: one draw, however small.
    UCanvas Plain(640, 360);
    FCanvasTileItem Bar;
    Bar.W = Bar.H = 4;
    Bar.BlendMode = ECanvasBlendMode::Opaque;
    Plain.DrawTile(Bar);
    // Ranges still holds the three entries from above, so a size of 1 also shows that
    // GetDrawRanges replaces the array's contents and does not append.
    Plain.GetDrawRanges(Plain.GetBatches()[0], Ranges);
    ASSERT_EQ(Ranges.size(), 1u);
    EXPECT_TRUE(Ranges[0].bUntextured);
    EXPECT_EQ(Ranges[0].NumIndices, 6u);
}

TEST(Canvas, UntexturedDrawsWriteWhatATexturedDrawOfWhiteWould)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // A varied picture under translucent shading: each untextured item drawn from no texture
    // must land on the same bytes as the same item drawn textured from an all-white picture.
    const FImage Picture = Ramp(16, 16, 16, 15, 90);
    const auto Background = std::make_shared<FRenderTexture>(Picture, false);
    const auto AllWhite = std::make_shared<FRenderTexture>(FImage(4, 4, 255, 255, 255, 255), false);
    const int32 W = Renderer->GetWidth(), H = Renderer->GetHeight();
    // Draws the same scene with the given texture on the shading and panels, and counts the
    // untextured ranges the canvas recorded for it. The background is textured in both runs, so
    // the picture below the shading is the same.
    const auto Draw = [&](const TSharedPtr<FRenderTexture>& Shading, int32& OutUntexturedDraws) {
        UCanvas Canvas(W, H);
        Canvas.DrawTile({0, 0, float(W), float(H), 0, 0, 1, 1, {1, 1, 1, 1}, Background, ECanvasBlendMode::Opaque});
        FCanvasTriangle Shade[2];
        const float X1 = float(W), Y1 = float(H);
        Shade[0].V[0] = {0, 0, 0, 0, {0.9f, 0.2f, 0.1f, 0.05f}};
        Shade[0].V[1] = {X1, 0, 1, 0, {0.1f, 0.7f, 0.3f, 0.8f}};
        Shade[0].V[2] = {X1, Y1, 1, 1, {0.0f, 0.0f, 0.0f, 0.55f}};
        Shade[1].V[0] = {0, 0, 0, 0, {0.9f, 0.2f, 0.1f, 0.05f}};
        Shade[1].V[1] = {X1, Y1, 1, 1, {0.0f, 0.0f, 0.0f, 0.55f}};
        Shade[1].V[2] = {0, Y1, 0, 1, {0.3f, 0.3f, 1.0f, 0.3f}};
        Canvas.DrawTriangles({Shade[0], Shade[1]}, Shading);
        const FCanvasTileItem Panel{20, 10, 120, 90, 0, 0, 1, 1, {0.6f, 0.5f, 0.2f, 0.45f}, Shading};
        Canvas.DrawTile(Panel);
        FCanvasTileItem Glow = Panel;
        // Shifted to overlap the first panel between X 60 and 140, so additive blending is
        // compared over already blended pixels as well as beside them.
        Glow.X = 60;
        Glow.BlendMode = ECanvasBlendMode::Additive;
        Canvas.DrawTile(Glow);
        OutUntexturedDraws = 0;
        TArray<FCanvasDrawRange> Ranges;
        for (const FCanvasBatch& Batch : Canvas.GetBatches())
        {
            Canvas.GetDrawRanges(Batch, Ranges);
            for (const FCanvasDrawRange& Range : Ranges)
            {
                OutUntexturedDraws += Range.bUntextured ? 1 : 0;
            }
        }
        return DrawCanvas(*Renderer, Canvas);
    };
    int32 Untextured = 0, FromWhite = 0;
    const FImage Plain = Draw(nullptr, Untextured);
    const FImage Textured = Draw(AllWhite, FromWhite);
    EXPECT_GE(Untextured, 2) << "the shading and the panels drawn from no texture";
    // An ordinary texture that happens to be all white is still drawn as textured, so the two runs
    // do take different paths.
    EXPECT_EQ(FromWhite, 0);
    ASSERT_EQ(Plain.Pixels.size(), Textured.Pixels.size());
    size_t Differing = 0;
    // Compares the whole pixel buffer byte by byte, with no tolerance.
    for (size_t I = 0; I < Plain.Pixels.size(); ++I)
    {
        Differing += Plain.Pixels[I] != Textured.Pixels[I] ? 1 : 0;
    }
    EXPECT_EQ(Differing, 0u);
    // Blue is a constant 90 in the background, so another value here proves the shading was drawn;
    // without this, two frames both lacking it would match and pass.
    EXPECT_NE(Plain.At(30, 20)[2], 90) << "the shading shows";
}
