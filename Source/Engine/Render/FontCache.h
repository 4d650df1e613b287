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
    /// Side of the white block at the top left of every atlas page, in pixels.
    static constexpr int32 WhiteBlockSize = 4;

public:
    /// The process-wide cache.
    static FFontCache& Get();

    /// Atlas side in pixels; a new atlas page opens when one fills.
    static constexpr int32 AtlasSize = 1024;

    /// The glyphs of one face at one point size. Layout code that draws many glyphs looks the
    /// size up once (FindSize) and then asks it per character, skipping the size lookup.
    struct FSizeCache;

    FFontMetrics GetMetrics(const FFontFace& Face, int32 PointSize);
    /// The size table of a face at a point size (clamped to 1..512), made on first use. The
    /// reference stays valid until Clear.
    FSizeCache& FindSize(const FFontFace& Face, int32 PointSize);
    const FFontMetrics& GetMetrics(const FSizeCache& Size) const;
    /// The glyph of a code point in a size table, rasterised on first use.
    const FGlyphEntry& GetGlyph(FSizeCache& Size, char32_t Character);
    /// Kerning between two glyphs of one size table, in pixels.
    float GetKerning(FSizeCache& Size, const FGlyphEntry& Left, const FGlyphEntry& Right);
    /// The glyph of a Unicode code point, rasterised on first use.
    const FGlyphEntry& GetGlyph(const FFontFace& Face, int32 PointSize, char32_t Character);
    /// Kerning between two characters in pixels (usually negative or 0).
    float GetKerning(const FFontFace& Face, int32 PointSize, char32_t Left, char32_t Right);

    /// Width of one line in pixels: advances, kerning and LetterSpacingPx after each character
    /// except the last.
    float MeasureText(const FFontFace& Face, int32 PointSize, FStringView Text, float LetterSpacingPx = 0);

    /// Atlas pages made so far (for tests and debugging views).
    const TArray<TSharedPtr<FRenderTexture>>& GetAtlases() const { return Atlases; }
    /// Every atlas page keeps a small opaque white block, and holds white colour everywhere
    /// with coverage in alpha, so untextured shapes can be drawn from the same page as the
    /// glyphs (one texture and one blend state for a whole interface). True when Texture is
    /// one of the pages (or the text-run page, built the same way); OutU/OutV then name the
    /// centre of its white block.
    bool GetWhiteTexel(const FRenderTexture* Texture, float& OutU, float& OutV) const;
    /// An empty page Size pixels square: white, no coverage, the white block opaque.
    static FImage MakeCoveragePage(int32 Size);
    /// True when Texture is one of the glyph atlas pages.
    bool IsAtlasPage(const FRenderTexture* Texture) const;
    /// The page glyphs were last put on; null before the first glyph.
    const TSharedPtr<FRenderTexture>& GetNewestAtlas() const;
    /// Drops every glyph and atlas (faces stay open), and the text runs drawn from them.
    void Clear();
    /// Takes Page (an empty coverage page AtlasSize square, MakeCoveragePage's) as the first
    /// atlas page, which the first glyph would otherwise make: a start makes it beside the
    /// map's load. False, and Page unused, once there is a page or for a page of another size.
    bool AdoptFirstAtlas(const TSharedPtr<FRenderTexture>& Page);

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
    FSizeCache& SizeFor(const FFontFace& Face, int32 PointSize);
    FGlyphEntry& Rasterise(FSizeCache& Size, char32_t Character);
    bool Reserve(int32 W, int32 H, int32& OutX, int32& OutY, TSharedPtr<FRenderTexture>& OutAtlas);
    /// Puts glyphs on Page from now on, its first shelf right of the white block.
    void StartAtlas(TSharedPtr<FRenderTexture> Page);

    TMap<FSizeKey, TUniquePtr<FSizeCache>, FSizeKeyHash> Sizes;
    TArray<TSharedPtr<FRenderTexture>> Atlases;
    int32 PenX = 0, PenY = 0, RowHeight = 0;
};

struct FFontCache::FSizeCache
{
    const FFontFace* Face = nullptr;
    int32 PointSize = 0;
    FFontMetrics Metrics;
    /// Glyphs by code point; node-based, so entries never move.
    TMap<char32_t, FGlyphEntry> Glyphs;
    /// The printable ASCII glyphs once looked up, for the common case without a hash lookup.
    const FGlyphEntry* Ascii[128] = {};
};
