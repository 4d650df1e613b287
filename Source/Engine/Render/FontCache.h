#pragma once
// Glyph rasterisation and text metrics for FFontFace at whole point sizes.

#include "Engine/Render/FontFace.h"

/// One glyph as text layout sees it, in pixels at its point size.
struct FGlyphEntry
{
    bool bValid = false;            ///< the face has a glyph for the character
    uint32 GlyphIndex = 0;
    float XAdvance = 0;             ///< pen advance
    float HorizontalOffset = 0;     ///< left edge of the bitmap relative to the pen
    float VerticalOffset = 0;       ///< top of the bitmap above the baseline
    int32 AtlasX = 0, AtlasY = 0;   ///< bitmap rectangle in the atlas (pixels)
    int32 AtlasW = 0, AtlasH = 0;   ///< zero for blank glyphs (space)
    float BitmapScale = 1.0f;       ///< bitmap pixels to canvas pixels
    TSharedPtr<FRenderTexture> Atlas; ///< coverage in every channel; null for blank glyphs
};

struct FFontMetrics
{
    float Ascender = 0;   ///< pixels above the baseline
    float Descender = 0;  ///< pixels below the baseline, negative
    float MaxHeight = 0;  ///< Ascender - Descender: the line box
};

class FFontCache
{
public:
    /// The process-wide cache.
    static FFontCache& Get();

    /// Atlas side in pixels; a new atlas page opens when one fills.
    static constexpr int32 AtlasSize = 1024;

    FFontMetrics GetMetrics(const FFontFace& Face, int32 PointSize);
    /// The glyph of a Unicode code point, rasterised on first use.
    const FGlyphEntry& GetGlyph(const FFontFace& Face, int32 PointSize, char32_t Character);
    /// Kerning between two characters in pixels (usually negative or 0).
    float GetKerning(const FFontFace& Face, int32 PointSize, char32_t Left, char32_t Right);

    /// Width of one line in pixels: advances, kerning and LetterSpacingPx after each character
    /// except the last.
    float MeasureText(const FFontFace& Face, int32 PointSize, FStringView Text, float LetterSpacingPx = 0);

    /// Atlas pages made so far (for tests and debugging views).
    const TArray<TSharedPtr<FRenderTexture>>& GetAtlases() const { return Atlases; }
    /// Drops every glyph and atlas (faces stay open).
    void Clear();

    /// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
    static TArray<char32_t> DecodeUtf8(FStringView Text);

private:
    struct FSizeKey
    {
        const FFontFaceImpl* Face;
        int32 PointSize;
        bool operator==(const FSizeKey& O) const { return Face == O.Face && PointSize == O.PointSize; }
    };
    struct FSizeKeyHash
    {
        size_t operator()(const FSizeKey& K) const { return std::hash<const void*>()(K.Face) ^ (size_t(K.PointSize) * 0x9E3779B97F4A7C15ull); }
    };
    struct FSizeCache
    {
        FFontMetrics Metrics;
        TMap<char32_t, FGlyphEntry> Glyphs;
    };

    FSizeCache& SizeFor(const FFontFace& Face, int32 PointSize);
    bool Reserve(int32 W, int32 H, int32& OutX, int32& OutY, TSharedPtr<FRenderTexture>& OutAtlas);

    TMap<FSizeKey, FSizeCache, FSizeKeyHash> Sizes;
    TArray<TSharedPtr<FRenderTexture>> Atlases;
    int32 PenX = 0, PenY = 0, RowHeight = 0;
};
