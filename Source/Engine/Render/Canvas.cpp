/*
 * Turns 2D draw calls into one vertex list, one index list and a list of batches over them. An
 * item first goes through BatchFor, which continues the last batch or opens a new one, and then
 * appends its corners, its indices and one untextured flag a triangle. That order matters, since a
 * batch is only a stretch of the index list. Colours are encoded and translations applied while
 * recording, so the stored vertices are final. GetDrawRanges later splits a batch into draws, and
 * Reset empties the lists for the next frame.
 */
#include "Engine/Render/Canvas.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Render/FontCache.h"

#include <algorithm>
#include <cmath>

namespace
{
// The sRGB curve: a straight line near black, a power curve above it. Input is clamped first, so
// light above 1 shows as plain white. For example 0.002 gives about 0.026 and 0.5 gives about
// 0.735.
float LinearToSrgb(float L)
{
    L = std::clamp(L, 0.0f, 1.0f);
    return L <= 0.0031308f ? L * 12.92f : 1.055f * std::pow(L, 1.0f / 2.4f) - 0.055f;
}

// Alpha is a blend weight, not a light level, so it is clamped but not put through the curve.
FRenderColor EncodeColor(const FRenderColor& C)
{
    return {LinearToSrgb(C.R), LinearToSrgb(C.G), LinearToSrgb(C.B), std::clamp(C.A, 0.0f, 1.0f)};
}

// The page an untextured item starts a batch on: the text-run page, which most text is drawn
// from, or the newest glyph page while runs are off.
const TSharedPtr<FRenderTexture>& SharedPage()
{
    FTextRunCache& Runs = FTextRunCache::Get();
    return Runs.IsEnabled() ? Runs.GetOrMakePage() : FFontCache::Get().GetNewestAtlas();
}
} // namespace

// The last encoded colour is kept on purpose: it depends on the colour alone, so it still holds in
// the next frame.
void UCanvas::Reset(int32 SizeX, int32 SizeY)
{
    ClipX = float(std::max(SizeX, 0));
    ClipY = float(std::max(SizeY, 0));
    Batches.clear();
    Vertices.clear();
    Indices.clear();
    Untextured.clear();
    TranslationStack.clear();
    RunPin.Release();
    CoveredTopRows = 0;
    CoveredBottomRows = 0;
}

// Call it after Reset, because the rows are clamped to ClipY. On a canvas 1080 high a TopPx of
// 100.7 counts as 100 rows, and a value that is not finite counts as none.
void UCanvas::CoverRows(float TopPx, float BottomPx)
{
    // A row is covered whole when the bar reaches past its far edge.
    const auto Rows = [this](float Px) { return std::isfinite(Px) ? int32(std::clamp(std::floor(Px), 0.0f, ClipY)) : 0; };
    CoveredTopRows = std::max(CoveredTopRows, Rows(TopPx));
    CoveredBottomRows = std::max(CoveredBottomRows, Rows(BottomPx));
}

FRenderVec2 UCanvas::GetTranslation() const
{
    return TranslationStack.empty() ? FRenderVec2{} : TranslationStack.back();
}

// The stack holds finished sums, so a pop needs no subtraction: pushing (3, -2) on top of (10, 5)
// stores (13, 3).
void UCanvas::PushRelativeTranslation(float DX, float DY)
{
    const FRenderVec2 T = GetTranslation();
    TranslationStack.push_back({T.X + DX, T.Y + DY});
}

void UCanvas::PushAbsoluteTranslation(float X, float Y)
{
    TranslationStack.push_back({X, Y});
}

void UCanvas::PopTransform()
{
    if (!TranslationStack.empty())
    {
        TranslationStack.pop_back();
    }
}

// Remembers one colour only, so a run of items in the same colour pays for the power function
// once.
FRenderColor UCanvas::Encode(const FRenderColor& Linear)
{
    if (Linear.R != LastLinear.R || Linear.G != LastLinear.G || Linear.B != LastLinear.B || Linear.A != LastLinear.A)
    {
        LastLinear = Linear;
        LastEncoded = EncodeColor(Linear);
    }
    return LastEncoded;
}

// Call this before appending an item's indices: a new batch starts at the current end of the index
// list. The returned reference lasts only until the next batch is added.
FCanvasBatch& UCanvas::BatchFor(const TSharedPtr<FRenderTexture>& Texture, ECanvasBlendMode BlendMode, bool& bOutWhiteTexel,
                                float& OutU, float& OutV, bool& bOutUntextured)
{
    bOutWhiteTexel = false;
    const FFontCache& Fonts = FFontCache::Get();
    const TSharedPtr<FRenderTexture>* Tex = &Texture;
    // GetWhiteTexel doubles as the test for an atlas page. It may write OutU and OutV here, but
    // bOutWhiteTexel stays false, so callers keep their own texture coordinates.
    if (Texture && BlendMode == ECanvasBlendMode::AlphaOnly && Fonts.GetWhiteTexel(Texture.get(), OutU, OutV))
    {
        // Atlas pages are white with coverage in alpha: the plain translucent blend draws
        // their glyphs exactly as the alpha-only one does.
        BlendMode = ECanvasBlendMode::Translucent;
    }
    else if (!Texture && BlendMode == ECanvasBlendMode::Translucent)
    {
        const TSharedPtr<FRenderTexture>& Last = Batches.empty() ? FRenderTexture::White() : Batches.back().Texture;
        if (!Batches.empty() && Batches.back().BlendMode == ECanvasBlendMode::Translucent && Fonts.GetWhiteTexel(Last.get(), OutU, OutV))
        {
            // Tex now points into Batches. That batch matches in both texture and blend mode
            // below, so nothing is pushed that could move it.
            Tex = &Batches.back().Texture;
            bOutWhiteTexel = true;
        }
        else if ((Batches.empty() || Last != FRenderTexture::White() || Batches.back().BlendMode != BlendMode) &&
                 Fonts.GetWhiteTexel(SharedPage().get(), OutU, OutV))
        {
            // Reached unless the last batch is a translucent one on the white texture, which the
            // item can simply continue.
            Tex = &SharedPage();
            bOutWhiteTexel = true;
        }
    }
    const TSharedPtr<FRenderTexture>& Chosen = *Tex ? *Tex : FRenderTexture::White();
    bOutUntextured = bOutWhiteTexel || Chosen == FRenderTexture::White();
    // Only the last batch is compared, because joining an earlier one would change the drawing
    // order: textures A, B, A make three batches.
    if (Batches.empty() || Batches.back().Texture != Chosen || Batches.back().BlendMode != BlendMode)
    {
        FCanvasBatch Batch;
        Batch.Texture = Chosen;
        Batch.BlendMode = BlendMode;
        Batch.FirstIndex = uint32(Indices.size());
        Batches.push_back(std::move(Batch));
    }
    return Batches.back();
}

// Relies on a BatchFor call just before it, since the indices are counted to the last batch.
void UCanvas::AddEncodedTriangle(const FCanvasVertex& A, const FCanvasVertex& B, const FCanvasVertex& C, bool bUntextured)
{
    const FRenderVec2 T = TranslationStack.empty() ? FRenderVec2{} : TranslationStack.back();
    const uint32 First = uint32(Vertices.size());
    for (const FCanvasVertex* V : {&A, &B, &C})
    {
        FCanvasVertex& Out = Vertices.emplace_back(*V);
        Out.X += T.X;
        Out.Y += T.Y;
    }
    Indices.insert(Indices.end(), {First, First + 1, First + 2});
    Untextured.push_back(bUntextured ? 1 : 0);
    Batches.back().NumIndices += 3;
}

void UCanvas::DrawTile(const FCanvasTileItem& Tile)
{
    // Tested before BatchFor so that a tile without area cannot open an empty batch or break up a
    // run. Negative sizes are let through.
    if (Tile.W == 0 || Tile.H == 0)
    {
        return;
    }
    bool bWhite = false, bPlain = false;
    float WU = 0, WV = 0;
    BatchFor(Tile.Texture, Tile.BlendMode, bWhite, WU, WV, bPlain);
    const FRenderColor Color = Encode(Tile.Color);
    FCanvasVertex Corner[4];
    const float Xs[4] = {Tile.X, Tile.X + Tile.W, Tile.X + Tile.W, Tile.X};
    const float Ys[4] = {Tile.Y, Tile.Y, Tile.Y + Tile.H, Tile.Y + Tile.H};
    const float Us[4] = {Tile.U0, Tile.U1, Tile.U1, Tile.U0};
    const float Vs[4] = {Tile.V0, Tile.V0, Tile.V1, Tile.V1};
    const bool bTurned = std::fabs(Tile.RotationDeg) > 1e-4f;
    float Cos = 1, Sin = 0;
    if (bTurned)
    {
        const float Rad = Tile.RotationDeg * UE_PI / 180.0f;
        Cos = std::cos(Rad);
        Sin = std::sin(Rad);
    }
    // The pivot is found before the translation is added: X 100, W 40 and PivotX 0.5 put it at
    // 120.
    const float PX = Tile.X + Tile.PivotX * Tile.W, PY = Tile.Y + Tile.PivotY * Tile.H;
    for (int32 I = 0; I < 4; ++I)
    {
        float X = Xs[I], Y = Ys[I];
        if (bTurned)
        {
            // y points down, so a positive angle turns the tile clockwise on screen.
            const float DX = X - PX, DY = Y - PY;
            // At 90 degrees a corner 20 left of and 10 above the pivot lands 10 right of and 20
            // above it.
            X = PX + DX * Cos - DY * Sin;
            Y = PY + DX * Sin + DY * Cos;
        }
        // On a white texel the four corners share one coordinate, so the tile shows its colour
        // alone.
        Corner[I] = {X, Y, bWhite ? WU : Us[I], bWhite ? WV : Vs[I], Color};
    }
    // Four corners and six indices: a third fewer vertices for the GPU than two loose triangles.
    const FRenderVec2 T = TranslationStack.empty() ? FRenderVec2{} : TranslationStack.back();
    const uint32 First = uint32(Vertices.size());
    for (FCanvasVertex& V : Corner)
    {
        V.X += T.X;
        V.Y += T.Y;
        Vertices.push_back(V);
    }
    Indices.insert(Indices.end(), {First, First + 1, First + 2, First, First + 2, First + 3});
    // One flag for each of the two triangles; GetDrawRanges finds them by index position divided
    // by three.
    Untextured.insert(Untextured.end(), 2, bPlain ? 1 : 0);
    Batches.back().NumIndices += 6;
}

void UCanvas::DrawRect(float X, float Y, float W, float H, const FRenderColor& Color)
{
    FCanvasTileItem Tile;
    Tile.X = X;
    Tile.Y = Y;
    Tile.W = W;
    Tile.H = H;
    Tile.Color = Color;
    DrawTile(Tile);
}

void UCanvas::DrawTriangles(const TArray<FCanvasTriangle>& Triangles, const TSharedPtr<FRenderTexture>& Texture,
                            ECanvasBlendMode BlendMode)
{
    // Leaves before BatchFor, so an empty list opens no batch.
    if (Triangles.empty())
    {
        return;
    }
    bool bWhite = false, bPlain = false;
    float WU = 0, WV = 0;
    BatchFor(Texture, BlendMode, bWhite, WU, WV, bPlain);
    Vertices.reserve(Vertices.size() + Triangles.size() * 3);
    for (const FCanvasTriangle& T : Triangles)
    {
        FCanvasVertex V[3] = {T.V[0], T.V[1], T.V[2]};
        for (FCanvasVertex& Vertex : V)
        {
            Vertex.Color = Encode(Vertex.Color);
            if (bWhite)
            {
                Vertex.U = WU;
                Vertex.V = WV;
            }
        }
        AddEncodedTriangle(V[0], V[1], V[2], bPlain);
    }
}

void UCanvas::DrawGlyphs(const FCanvasGlyph* Glyphs, int32 Count, const FRenderColor& Color)
{
    FTextRunCache& Runs = FTextRunCache::Get();
    if (Runs.IsEnabled() && Count > 0)
    {
        // Taken before the lookup, so the runs found or added are already held; Reset lets go of
        // them.
        RunPin.Hold();
    }
    const FRenderVec2 T = GetTranslation();
    int32 CornerX = 0, CornerY = 0, TileCount = 0;
    const FTextRunTile* Tiles = nullptr;
    // When this returns false, the loop at the end draws the line glyph by glyph instead.
    if (Runs.FindOrAdd(Glyphs, Count, T.X, T.Y, CornerX, CornerY, Tiles, TileCount))
    {
        bool bWhite = false, bPlain = false;
        float WU = 0, WV = 0;
        BatchFor(Runs.GetPage(), ECanvasBlendMode::AlphaOnly, bWhite, WU, WV, bPlain);
        const FRenderColor Encoded = Encode(Color);
        const float Inv = 1.0f / float(Runs.GetPageSize());
        for (int32 I = 0; I < TileCount; ++I)
        {
            // Whole pixels already moved by the translation: the tile's texels land one to one.
            const FTextRunTile& R = Tiles[I];
            const float X0 = float(CornerX + R.OffsetX), Y0 = float(CornerY + R.OffsetY);
            const float X1 = X0 + float(R.W), Y1 = Y0 + float(R.H);
            const float U0 = float(R.PageX) * Inv, V0 = float(R.PageY) * Inv;
            const float U1 = float(R.PageX + R.W) * Inv, V1 = float(R.PageY + R.H) * Inv;
            const uint32 First = uint32(Vertices.size());
            // Written straight to the list because DrawTile would add the translation a second
            // time.
            Vertices.push_back({X0, Y0, U0, V0, Encoded});
            Vertices.push_back({X1, Y0, U1, V0, Encoded});
            Vertices.push_back({X1, Y1, U1, V1, Encoded});
            Vertices.push_back({X0, Y1, U0, V1, Encoded});
            Indices.insert(Indices.end(), {First, First + 1, First + 2, First, First + 2, First + 3});
            Untextured.insert(Untextured.end(), 2, bPlain ? 1 : 0);
            Batches.back().NumIndices += 6;
        }
        return;
    }
    FCanvasTileItem Tile;
    Tile.Color = Color;
    Tile.BlendMode = ECanvasBlendMode::AlphaOnly;
    for (int32 I = 0; I < Count; ++I)
    {
        const FCanvasGlyph& G = Glyphs[I];
        Tile.X = G.X;
        Tile.Y = G.Y;
        Tile.W = G.W;
        Tile.H = G.H;
        Tile.U0 = G.U0;
        Tile.V0 = G.V0;
        Tile.U1 = G.U1;
        Tile.V1 = G.V1;
        // The texture is set for each glyph, so a line whose glyphs lie on several pages can split
        // into several batches.
        Tile.Texture = G.Atlas;
        DrawTile(Tile);
    }
}

int32 UCanvas::GetDrawCallCount() const
{
    int32 Draws = 0;
    TArray<FCanvasDrawRange> Ranges;
    for (const FCanvasBatch& Batch : Batches)
    {
        GetDrawRanges(Batch, Ranges);
        Draws += int32(Ranges.size());
    }
    return Draws;
}

void UCanvas::GetDrawRanges(const FCanvasBatch& Batch, TArray<FCanvasDrawRange>& Out) const
{
    Out.clear();
    const uint32 FirstTriangle = Batch.FirstIndex / 3, EndTriangle = FirstTriangle + Batch.NumIndices / 3;
    // A batch with no textured triangle skips the size test, as there is no textured draw for its
    // small runs to join.
    const bool bAllUntextured =
        std::all_of(Untextured.begin() + FirstTriangle, Untextured.begin() + EndTriangle, [](uint8 Flag) { return Flag != 0; });
    // Merging neighbours of the same kind is what folds small runs in: textured, small untextured,
    // textured comes out as one textured draw.
    const auto Add = [&Out](uint32 First, uint32 End, bool bUntextured) {
        if (!Out.empty() && Out.back().bUntextured == bUntextured)
        {
            Out.back().NumIndices += (End - First) * 3;
        }
        else
        {
            Out.push_back({First * 3, (End - First) * 3, bUntextured});
        }
    };
    for (uint32 Start = FirstTriangle; Start < EndTriangle;)
    {
        const bool bRun = Untextured[Start] != 0;
        uint32 End = Start;
        float Pixels = 0.0f;
        for (; End < EndTriangle && (Untextured[End] != 0) == bRun; ++End)
        {
            if (bRun)
            {
                const FCanvasVertex& A = Vertices[Indices[End * 3]];
                const FCanvasVertex& B = Vertices[Indices[End * 3 + 1]];
                const FCanvasVertex& C = Vertices[Indices[End * 3 + 2]];
                // Half the cross product of two edges is the triangle's area. Nothing is clipped,
                // so parts outside the canvas count too. A 100 by 80 tile adds 4000 twice and
                // passes the 4096 limit.
                Pixels += 0.5f * std::fabs((B.X - A.X) * (C.Y - A.Y) - (C.X - A.X) * (B.Y - A.Y));
            }
        }
        Add(Start, End, bRun && (bAllUntextured || Pixels >= MinUntexturedDrawPixels));
        Start = End;
    }
}

float UCanvas::DrawText(const FFontFace& Face, int32 PointSize, FStringView Text, float X, float Y,
                        const FRenderColor& Color, float LetterSpacingPx)
{
    FFontCache& Cache = FFontCache::Get();
    FFontCache::FSizeCache& Size = Cache.FindSize(Face, PointSize);
    const FFontMetrics& Metrics = Cache.GetMetrics(Size);
    const TArray<char32_t> Chars = FFontCache::DecodeUtf8(Text);
    float Pen = 0;
    const FGlyphEntry* Previous = nullptr;
    static TArray<FCanvasGlyph> Line; // game thread only; reused between calls
    Line.clear();
    for (size_t I = 0; I < Chars.size(); ++I)
    {
        const FGlyphEntry& Glyph = Cache.GetGlyph(Size, Chars[I]);
        if (Previous)
        {
            Pen += Cache.GetKerning(Size, *Previous, Glyph);
        }
        if (Glyph.Atlas && Glyph.AtlasW > 0 && Glyph.AtlasH > 0)
        {
            const float AtlasW = float(Glyph.Atlas->GetWidth()), AtlasH = float(Glyph.Atlas->GetHeight());
            FCanvasGlyph& Out = Line.emplace_back();
            // Only the drawn position is rounded; Pen keeps its fraction, so rounding errors do
            // not add up along the line. X 10, Pen 7.3 and offset 1 give 18.
            Out.X = std::floor(X + Pen + Glyph.HorizontalOffset + 0.5f);
            Out.Y = std::floor(Y + Metrics.Ascender - Glyph.VerticalOffset + 0.5f);
            Out.W = float(Glyph.AtlasW) * Glyph.BitmapScale;
            Out.H = float(Glyph.AtlasH) * Glyph.BitmapScale;
            Out.U0 = float(Glyph.AtlasX) / AtlasW;
            Out.V0 = float(Glyph.AtlasY) / AtlasH;
            Out.U1 = float(Glyph.AtlasX + Glyph.AtlasW) / AtlasW;
            Out.V1 = float(Glyph.AtlasY + Glyph.AtlasH) / AtlasH;
            Out.Atlas = Glyph.Atlas;
        }
        Pen += Glyph.XAdvance + LetterSpacingPx;
        // An invalid glyph still advances the pen but takes no part in kerning with the next one.
        Previous = Glyph.bValid ? &Glyph : nullptr;
    }
    DrawGlyphs(Line, Color);
    Line.clear();
    // Takes back the spacing added after the last glyph: three advances of 10 with spacing 2 leave
    // Pen at 36 and return 34, without kerning.
    return Chars.empty() ? 0.0f : std::max(0.0f, Pen - LetterSpacingPx);
}
