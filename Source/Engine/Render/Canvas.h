#pragma once
// The canvas: a 2D drawing list in pixels over the frame (origin top left, y down), recorded
// on the game thread while the HUD draws and replayed by the renderer after the scene. Items:
// untextured or textured tiles, alpha-only glyph tiles (coverage atlases), per-vertex-coloured
// triangle batches; tiles can turn about a pivot; a stack of translations moves what follows.
// Colours are linear (FLinearColor's meaning); blending happens on the sRGB-encoded frame.
//
// Batching: items are drawn in recording order, and consecutive items that share a texture and
// a blend state share one draw call. Untextured translucent items and alpha-only glyphs are
// drawn from the glyph atlas page in use (its white block and its coverage), so a whole
// interface of panels and text is usually one draw call per atlas page. Lines drawn with
// DrawGlyphs come from the text-run page (FTextRunCache), built the same way, so panels and
// cached lines share one draw call too.

#include "Engine/Render/RenderMath.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/TextRunCache.h"

class FFontFace;

enum class ECanvasBlendMode : uint8
{
    Opaque,      ///< replaces what is below
    Translucent, ///< blended by texture alpha x colour alpha
    AlphaOnly,   ///< the texture's red channel is coverage; the colour gives red, green, blue, alpha
    Additive,    ///< added, scaled by alpha
};

struct FCanvasVertex
{
    float X = 0, Y = 0; ///< pixels
    float U = 0, V = 0;
    FRenderColor Color{1, 1, 1, 1};
};

struct FCanvasTriangle
{
    FCanvasVertex V[3];
};

/// One tile: a rectangle with texture coordinates, optionally turned about a pivot.
struct FCanvasTileItem
{
    float X = 0, Y = 0, W = 0, H = 0;       ///< pixels
    float U0 = 0, V0 = 0, U1 = 1, V1 = 1;   ///< texture corners (top left, bottom right)
    FRenderColor Color{1, 1, 1, 1};
    TSharedPtr<FRenderTexture> Texture;     ///< null: the white texture
    ECanvasBlendMode BlendMode = ECanvasBlendMode::Translucent;
    float RotationDeg = 0;                  ///< clockwise on screen, about the pivot
    float PivotX = 0.5f, PivotY = 0.5f;     ///< fraction of the tile's size
};

/// A run of triangles sharing one texture and blend mode, drawn in recording order: indices
/// FirstIndex .. FirstIndex + NumIndices - 1 of the canvas's index list, three a triangle.
struct FCanvasBatch
{
    TSharedPtr<FRenderTexture> Texture;
    ECanvasBlendMode BlendMode = ECanvasBlendMode::Translucent;
    uint32 FirstIndex = 0;
    uint32 NumIndices = 0;
};

/// One draw of a batch's triangles: a stretch of its indices, and whether every triangle in it
/// is untextured (its colour alone, read from no texture).
struct FCanvasDrawRange
{
    uint32 FirstIndex = 0;
    uint32 NumIndices = 0;
    bool bUntextured = false;
};

/// The frame's canvas, handed to AHUD::DrawHUD through AHUD::Canvas. A plain engine class
/// (not a garbage-collected object): the engine owns it and it is valid only while the HUD
/// draws.
class UCanvas
{
public:
    UCanvas() = default;
    UCanvas(int32 SizeX, int32 SizeY) { Reset(SizeX, SizeY); }

    /// Canvas size in pixels (the frame's); HUD code lays out against these.
    float ClipX = 0;
    float ClipY = 0;

    /// Empties the drawing list and the transform stack for a new frame of the given size.
    void Reset(int32 SizeX, int32 SizeY);
    /// Notes that the frame's top TopPx and bottom BottomPx pixels are painted over with opaque
    /// bars (a letterbox): the scene behind them never shows. Only the rows a bar covers whole
    /// count; a second call keeps the larger of each. Reset forgets them.
    void CoverRows(float TopPx, float BottomPx);
    /// The rows at the top and at the bottom that opaque bars cover whole this frame.
    int32 GetCoveredTopRows() const { return CoveredTopRows; }
    int32 GetCoveredBottomRows() const { return CoveredBottomRows; }

    void DrawTile(const FCanvasTileItem& Tile);
    void DrawItem(const FCanvasTileItem& Tile) { DrawTile(Tile); }
    /// Untextured translucent rectangle.
    void DrawRect(float X, float Y, float W, float H, const FRenderColor& Color);
    /// Triangles with per-vertex colour and texture coordinates, in one batch.
    void DrawTriangles(const TArray<FCanvasTriangle>& Triangles, const TSharedPtr<FRenderTexture>& Texture,
                       ECanvasBlendMode BlendMode = ECanvasBlendMode::Translucent);

    /// Moves everything drawn after it by (DX, DY) pixels relative to the current translation.
    void PushRelativeTranslation(float DX, float DY);
    /// Sets an absolute translation for what follows.
    void PushAbsoluteTranslation(float X, float Y);
    /// Restores the translation before the last push; extra pops are ignored.
    void PopTransform();
    FRenderVec2 GetTranslation() const;

    /// A line of glyph tiles in one colour, drawn exactly as one alpha-only tile a glyph would
    /// be; a line seen before comes from the text-run page as a tile or a few instead.
    void DrawGlyphs(const FCanvasGlyph* Glyphs, int32 Count, const FRenderColor& Color);
    void DrawGlyphs(const TArray<FCanvasGlyph>& Glyphs, const FRenderColor& Color) { DrawGlyphs(Glyphs.data(), int32(Glyphs.size()), Color); }

    /// Plain text in a font at a point size; the pen starts at the line box's top left.
    /// Returns the advance width in pixels. Layout-aware callers use FFontCache directly.
    float DrawText(const FFontFace& Face, int32 PointSize, FStringView Text, float X, float Y,
                   const FRenderColor& Color, float LetterSpacingPx = 0);

    const TArray<FCanvasBatch>& GetBatches() const { return Batches; }
    /// Draw calls replaying this canvas costs: one per batch, or a few where a batch holds large
    /// untextured runs (GetDrawRanges).
    int32 GetDrawCallCount() const;
    /// Vertices of all batches, colours already sRGB-encoded: four a tile (its corners from the
    /// top left, clockwise), three a triangle of a batch. Indices name them, three a triangle.
    const TArray<FCanvasVertex>& GetVertices() const { return Vertices; }
    const TArray<uint32>& GetIndices() const { return Indices; }
    int32 GetTriangleCount() const { return int32(Indices.size() / 3); }
    /// Whether each triangle, in index order, is untextured: drawn from a page's white block or
    /// the white texture, so its colour alone gives its pixels.
    const TArray<uint8>& GetUntexturedTriangles() const { return Untextured; }
    /// An untextured run covering fewer pixels than this stays in the textured draw around it:
    /// a draw of its own would cost more than the texture reads it saves.
    static constexpr float MinUntexturedDrawPixels = 4096.0f;
    /// The draws that replay Batch, its triangles in order: each run of untextured triangles
    /// covering at least MinUntexturedDrawPixels is a draw of its own, which need not read the
    /// texture (half of a translucent pixel's cost on a software rasteriser); smaller runs stay
    /// in the draws around them. A batch untextured throughout is one untextured draw.
    void GetDrawRanges(const FCanvasBatch& Batch, TArray<FCanvasDrawRange>& Out) const;
    bool IsEmpty() const { return Indices.empty(); }

private:
    /// Appends three vertices whose colours are already encoded.
    void AddEncodedTriangle(const FCanvasVertex& A, const FCanvasVertex& B, const FCanvasVertex& C, bool bUntextured);
    /// Opens or continues the batch for an item. When the item is untextured and rides on an
    /// atlas page, bOutWhiteTexel is set and OutU/OutV name the page's white texel.
    /// bOutUntextured tells whether the item's pixels are its colour alone: on a white texel
    /// or on the white texture.
    FCanvasBatch& BatchFor(const TSharedPtr<FRenderTexture>& Texture, ECanvasBlendMode BlendMode, bool& bOutWhiteTexel,
                           float& OutU, float& OutV, bool& bOutUntextured);
    FRenderColor Encode(const FRenderColor& Linear);

    TArray<FCanvasBatch> Batches;
    TArray<FCanvasVertex> Vertices;
    TArray<uint32> Indices;
    TArray<uint8> Untextured;
    int32 CoveredTopRows = 0;
    int32 CoveredBottomRows = 0;
    TArray<FRenderVec2> TranslationStack;
    // Consecutive items mostly share a colour; the last encoding is kept.
    FRenderColor LastLinear{-1, -1, -1, -1};
    FRenderColor LastEncoded;
    // Keeps the text runs this drawing list uses on their page.
    FTextRunPin RunPin;
};
