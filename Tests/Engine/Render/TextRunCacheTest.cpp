#include "RenderTestUtil.h"

#include "Engine/Render/Canvas.h"
#include "Engine/Render/FontAssets.h"
#include "Engine/Render/FontCache.h"
#include "Engine/Render/TextRunCache.h"

#include <cmath>

namespace
{
// One line laid out the way the interface kit lays text out: pen positions keep their
// fraction (letter spacing in fractions of a pixel), rows are whole.
TArray<FCanvasGlyph> LayOut(const FFontFace& Face, int32 Points, FStringView Text, float X, float Y, float Spacing)
{
    FFontCache& Cache = FFontCache::Get();
    FFontCache::FSizeCache& Size = Cache.FindSize(Face, Points);
    const float Ascender = Cache.GetMetrics(Size).Ascender;
    TArray<FCanvasGlyph> Out;
    float Pen = 0;
    const FGlyphEntry* Previous = nullptr;
    for (char32_t C : FFontCache::DecodeUtf8(Text))
    {
        const FGlyphEntry& G = Cache.GetGlyph(Size, C);
        if (Previous)
        {
            Pen += Cache.GetKerning(Size, *Previous, G);
        }
        if (G.Atlas && G.AtlasW > 0)
        {
            const float AW = float(G.Atlas->GetWidth()), AH = float(G.Atlas->GetHeight());
            Out.push_back({X + Pen + G.HorizontalOffset, Y + std::floor(Ascender) - G.VerticalOffset, float(G.AtlasW), float(G.AtlasH),
                           float(G.AtlasX) / AW, float(G.AtlasY) / AH, float(G.AtlasX + G.AtlasW) / AW, float(G.AtlasY + G.AtlasH) / AH,
                           G.Atlas});
        }
        Pen += G.XAdvance + Spacing;
        Previous = G.bValid ? &G : nullptr;
    }
    return Out;
}

struct FLineCase
{
    int32 Points;
    float Spacing;
    FRenderColor Colour;
    const char* Text;
};

// Lines at several sizes, spacings (tight enough that neighbours' ink shares pixels) and
// colours, over panels, moved by a translation (fractions of a pixel across and down).
void DrawLines(UCanvas& Canvas, const FFontFace& Face, const FRenderVec2& Shift, int32& OutGlyphs)
{
    static const FLineCase Cases[] = {
        {9, 0.0f, {1, 1, 1, 1}, "CRUSHER 2 JAMMED - clear the chute"},
        {14, 0.37f, {1.0f, 0.5f, 0.1f, 0.6f}, "Shore up the north wall, $45,000.00"},
        {17, 0.68f, {0.05f, 0.05f, 0.1f, 0.9f}, "[E] Pick up   [R] Rotate"},
        {22, -2.3f, {0.2f, 0.9f, 0.4f, 1.0f}, "WAVE AVATAR fjord wavy"},
        {40, 1.21f, {0.9f, 0.9f, 0.8f, 0.75f}, "DAILY REPORT"},
        {12, -1.1f, {1, 1, 1, 0.5f}, "rn rm Tj ff fi ll"},
    };
    Canvas.DrawRect(0, 0, 320, 180, {0.02f, 0.02f, 0.03f, 1});
    Canvas.DrawRect(20, 30, 200, 80, {0.8f, 0.75f, 0.6f, 0.7f});
    Canvas.PushRelativeTranslation(Shift.X, Shift.Y);
    OutGlyphs = 0;
    float Y = 2;
    for (const FLineCase& C : Cases)
    {
        const TArray<FCanvasGlyph> Line = LayOut(Face, C.Points, C.Text, 3.0f + 0.125f * float(C.Points), Y, C.Spacing);
        Canvas.DrawGlyphs(Line, C.Colour);
        OutGlyphs += int32(Line.size());
        Y += float(C.Points) * 1.3f + 2;
        Y = std::floor(Y);
    }
    Canvas.PopTransform();
}

FImage Render(IRenderer& Renderer, const UCanvas& Canvas)
{
    Renderer.RenderFrame(RenderTest::DarkScene(), &Canvas);
    return *Renderer.ReadLastFrame();
}

int32 CountDifferent(const FImage& A, const FImage& B)
{
    int32 N = 0;
    for (size_t I = 0; I < A.Pixels.size(); ++I)
    {
        N += A.Pixels[I] != B.Pixels[I] ? 1 : 0;
    }
    return N;
}
} // namespace

TEST(TextRunCache, CachedLinesDrawTheSamePixelsAsTheirGlyphs)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    TSharedPtr<FFontFace> Face = FFontAssets::DefaultFont("Regular");
    if (!Face)
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FTextRunCache& Runs = FTextRunCache::Get();
    const int32 W = Renderer->GetWidth(), H = Renderer->GetHeight();
    // Whole rows, a row's fraction (shadows drop by such), half a row (pixel centres on edges).
    const FRenderVec2 Shifts[] = {{0.3f, 1}, {0.55f, 0.27f}, {0, 0.5f}, {0.5f, 0.8125f}};
    for (const FRenderVec2& Shift : Shifts)
    {
        SCOPED_TRACE(testing::Message() << "shift " << Shift.X << ", " << Shift.Y);
        Runs.Clear();
        UCanvas Canvas(W, H);
        int32 Glyphs = 0;

        Runs.SetEnabled(false);
        DrawLines(Canvas, *Face, Shift, Glyphs);
        const int32 GlyphTriangles = Canvas.GetTriangleCount();
        const FImage ByGlyph = Render(*Renderer, Canvas);
        Runs.SetEnabled(true);

        // The first frame puts the lines on the page, the next ones find them there.
        for (int32 Frame = 0; Frame < 3; ++Frame)
        {
            Canvas.Reset(W, H);
            DrawLines(Canvas, *Face, Shift, Glyphs);
            const FImage Cached = Render(*Renderer, Canvas);
            EXPECT_EQ(CountDifferent(ByGlyph, Cached), 0) << "frame " << Frame;
        }
        EXPECT_GT(Glyphs, 100);
        EXPECT_EQ(Runs.GetRunCount(), 6);
        // Two panels and six lines, the tight ones in a few tiles: far fewer quads than glyphs.
        EXPECT_LT(Canvas.GetTriangleCount(), GlyphTriangles / 4);
        EXPECT_EQ(Canvas.GetBatches().size(), 1u) << "panels ride on the run page's white block";
        EXPECT_EQ(Canvas.GetDrawCallCount(), 2) << "the two large panels are one draw that reads no texture, the lines another";
    }

    // A colour is not part of a line: the same line in another colour is a hit, and still exact.
    UCanvas Canvas(W, H);
    Runs.SetEnabled(false);
    const TArray<FCanvasGlyph> Line = LayOut(*Face, 14, "Shore up the north wall, $45,000.00", 4.75f, 15, 0.37f);
    Canvas.PushRelativeTranslation(0.5f, 0.8125f); // where the second line above was drawn last
    Canvas.DrawGlyphs(Line, {0.3f, 0.6f, 1.0f, 0.8f});
    const FImage Blue = Render(*Renderer, Canvas);
    Runs.SetEnabled(true);
    Canvas.Reset(W, H);
    Canvas.PushRelativeTranslation(0.5f, 0.8125f);
    Canvas.DrawGlyphs(Line, {0.3f, 0.6f, 1.0f, 0.8f});
    EXPECT_EQ(Runs.GetRunCount(), 6);
    EXPECT_LT(Canvas.GetTriangleCount(), 2 * int32(Line.size()));
    EXPECT_EQ(CountDifferent(Blue, Render(*Renderer, Canvas)), 0);
}

TEST(TextRunCache, ScaledGlyphsAreDrawnOneByOne)
{
    TSharedPtr<FFontFace> Face = FFontAssets::DefaultFont("Regular");
    if (!Face)
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FTextRunCache Runs(256);
    int32 CX = 0, CY = 0, N = 0;
    const FTextRunTile* Tiles = nullptr;
    TArray<FCanvasGlyph> Line = LayOut(*Face, 12, "Tons", 10.5f, 20, 0);
    ASSERT_TRUE(Runs.FindOrAdd(Line.data(), int32(Line.size()), 0, 0.5f, CX, CY, Tiles, N));
    EXPECT_EQ(CX, int32(std::floor(Line[0].X)));
    ASSERT_TRUE(Runs.FindOrAdd(Line.data(), int32(Line.size()), 0, 0, CX, CY, Tiles, N)) << "another phase, another run";
    EXPECT_GE(N, 1);
    for (FCanvasGlyph& G : Line)
    {
        G.W *= 1.5f; // a scaled glyph samples between texels
    }
    EXPECT_FALSE(Runs.FindOrAdd(Line.data(), int32(Line.size()), 0, 0, CX, CY, Tiles, N));
    EXPECT_FALSE(Runs.FindOrAdd(Line.data(), int32(Line.size()), 0, 0, CX, CY, Tiles, N));
    EXPECT_EQ(Runs.GetRunCount(), 2);
    Runs.Clear();
    EXPECT_EQ(Runs.GetRunCount(), 0);
    EXPECT_FALSE(Runs.GetPage());
}

TEST(TextRunCache, FullPageDropsLeastRecentlyUsedShelvesButNeverPinnedOnes)
{
    TSharedPtr<FFontFace> Face = FFontAssets::DefaultFont("Regular");
    if (!Face)
    {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FTextRunCache Runs(96);
    int32 CX = 0, CY = 0, N = 0;
    const FTextRunTile* Tiles = nullptr;
    auto Use = [&](int32 I) {
        const TArray<FCanvasGlyph> Line = LayOut(*Face, 14, "Line " + std::to_string(1000 + I), 0, 0, 0);
        return Runs.FindOrAdd(Line.data(), int32(Line.size()), 0, 0, CX, CY, Tiles, N) ||
               Runs.FindOrAdd(Line.data(), int32(Line.size()), 0, 0, CX, CY, Tiles, N);
    };
    // Each line is about 60 x 16 pixels: a 96-pixel page holds one a shelf, a few shelves.
    int32 Placed = 0;
    for (int32 I = 0; I < 6; ++I)
    {
        Runs.TakePin();
        Placed += Use(I) ? 1 : 0;
    }
    // Every epoch above still holds its pin: nothing may go, so later lines are refused.
    const int32 Before = Runs.GetRunCount();
    EXPECT_EQ(Placed, Before);
    EXPECT_GE(Before, 3);
    EXPECT_LT(Before, 6);
    EXPECT_FALSE(Use(50));
    EXPECT_EQ(Runs.GetEvictionCount(), 0);

    // With the pins gone, the oldest shelf makes room; a line used since stays.
    FTextRunCache Fresh(96);
    auto UseIn = [&](FTextRunCache& Cache, int32 I) {
        const TArray<FCanvasGlyph> Line = LayOut(*Face, 14, "Line " + std::to_string(1000 + I), 0, 0, 0);
        Cache.FindOrAdd(Line.data(), int32(Line.size()), 0, 0, CX, CY, Tiles, N);
        return Cache.FindOrAdd(Line.data(), int32(Line.size()), 0, 0, CX, CY, Tiles, N);
    };
    for (int32 I = 0; I < Before; ++I)
    {
        const uint64 Pin = Fresh.TakePin();
        ASSERT_TRUE(UseIn(Fresh, I));
        Fresh.ReleasePin(Pin);
    }
    Fresh.ReleasePin(Fresh.TakePin());
    ASSERT_TRUE(UseIn(Fresh, 0)); // line 0 is now the most recently used
    const int32 PageX = Tiles[0].PageX, PageY = Tiles[0].PageY;
    Fresh.ReleasePin(Fresh.TakePin());
    EXPECT_TRUE(UseIn(Fresh, 60));
    EXPECT_GE(Fresh.GetEvictionCount(), 1);
    Fresh.ReleasePin(Fresh.TakePin());
    ASSERT_TRUE(UseIn(Fresh, 0));
    EXPECT_EQ(Tiles[0].PageX, PageX) << "line 0 kept its place";
    EXPECT_EQ(Tiles[0].PageY, PageY);
}

TEST(RenderTexture, ChangedRectanglesAddUpUntilTheWholePictureChanges)
{
    FRenderTexture Texture(FImage(64, 32, 0, 0, 0, 0));
    const uint64 Start = Texture.GetRevision();
    int32 X = 0, Y = 0, W = 0, H = 0;
    EXPECT_TRUE(Texture.GetChangedRect(Start, X, Y, W, H));
    EXPECT_EQ(W, 0) << "nothing changed";
    Texture.MarkChanged(10, 4, 5, 6);
    Texture.MarkChanged(30, 20, 40, 40); // clipped to 34 x 12
    ASSERT_TRUE(Texture.GetChangedRect(Start, X, Y, W, H));
    EXPECT_EQ(X, 10);
    EXPECT_EQ(Y, 4);
    EXPECT_EQ(W, 54);
    EXPECT_EQ(H, 28);
    const uint64 Middle = Texture.GetRevision();
    Texture.MarkChanged(1, 2, 3, 4);
    ASSERT_TRUE(Texture.GetChangedRect(Middle, X, Y, W, H));
    EXPECT_EQ(X, 1);
    EXPECT_EQ(W, 3);
    Texture.MarkChanged(0, 0, 0, 5); // empty: no new revision
    EXPECT_EQ(Texture.GetRevision(), Middle + 1);
    Texture.MarkChanged();
    EXPECT_FALSE(Texture.GetChangedRect(Middle, X, Y, W, H)) << "a whole-picture change goes up whole";
    EXPECT_FALSE(Texture.GetChangedRect(Texture.GetRevision() + 1, X, Y, W, H));
}

// A first frame puts two hundred glyphs on a fresh page: the changes past the log's length
// merge into its oldest, so what changed since any revision is still told (a rectangle holding
// at least every change after it), and the page goes up as the part the glyphs fill.
TEST(RenderTexture, ManyChangedRectanglesMergeIntoTheOldestInsteadOfSendingTheWholePicture)
{
    FRenderTexture Texture(FImage(1024, 1024, 0, 0, 0, 0));
    const uint64 Start = Texture.GetRevision();
    uint64 AfterHundred = 0;
    for (int32 Glyph = 0; Glyph < 200; ++Glyph)
    {
        // Shelves of 20 glyphs, 12 x 16 pixels each, from the top.
        Texture.MarkChanged(8 + 13 * (Glyph % 20), 17 * (Glyph / 20), 12, 16);
        AfterHundred = Glyph == 99 ? Texture.GetRevision() : AfterHundred;
    }
    EXPECT_EQ(Texture.GetRevision(), Start + 200);
    int32 X = 0, Y = 0, W = 0, H = 0;
    ASSERT_TRUE(Texture.GetChangedRect(Start, X, Y, W, H)) << "told, not the whole picture";
    EXPECT_EQ(X, 8);
    EXPECT_EQ(Y, 0);
    EXPECT_EQ(W, 13 * 19 + 12);
    EXPECT_EQ(H, 17 * 9 + 16);
    // The last sixty-three changes are kept apart: since the hundredth, shelves 5 to 9 at most.
    ASSERT_TRUE(Texture.GetChangedRect(AfterHundred, X, Y, W, H));
    EXPECT_EQ(Y + H, 17 * 9 + 16) << "down to the last shelf";
    EXPECT_LE(Y, 17 * 5) << "and from the sixth shelf up, at least";
    ASSERT_TRUE(Texture.GetChangedRect(Texture.GetRevision() - 1, X, Y, W, H));
    EXPECT_EQ(X, 8 + 13 * 19);
    EXPECT_EQ(Y, 17 * 9);
    EXPECT_EQ(W, 12);
    EXPECT_EQ(H, 16);
}
