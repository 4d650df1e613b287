/*
 * Rasterises glyphs with FreeType on demand and packs their coverage into shared atlas pages. A
 * request finds the table for a face and size, then the glyph in it, and only a miss reaches
 * Rasterise, which reserves atlas space and writes the pixels. One FreeType face serves several
 * sizes, so the point size is set again before glyphs are loaded or kerning is read. Clear
 * destroys the tables, so size and glyph references taken earlier must not be used after it.
 */
#include "Engine/Render/FontCache.h"

#include "Engine/Core/StartTimes.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Private/FreeTypeFace.h"
#include "Engine/Render/TextRunCache.h"

#include <algorithm>

FFontCache& FFontCache::Get()
{
    static FFontCache Cache;
    return Cache;
}

TArray<char32_t> FFontCache::DecodeUtf8(FStringView Text)
{
    TArray<char32_t> Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size();)
    {
        char32_t Code = 0xFFFD;
        const size_t Len = Str::DecodeUtf8At(Text, I, Code);
        Out.push_back(Code);
        // A zero length still moves on one byte, so the loop cannot stall.
        I += Len > 0 ? Len : 1;
    }
    return Out;
}

FFontCache::FSizeCache& FFontCache::SizeFor(const FFontFace& Face, int32 PointSize)
{
    // Clamped before the key is built, so sizes 0 and 1 share one table.
    PointSize = std::clamp(PointSize, 1, 512);
    FFontFaceImpl& Impl = Face.GetImpl();
    const FSizeKey Key{&Impl, PointSize};
    auto It = Sizes.find(Key);
    if (It != Sizes.end())
    {
        // The caller's face is the one alive now; glyphs rasterised later come from it.
        It->second->Face = &Face;
        return *It->second;
    }
    TUniquePtr<FSizeCache>& Slot = Sizes[Key];
    // Held by pointer so the table keeps its address when the map grows; callers hold references
    // to it.
    Slot = std::make_unique<FSizeCache>();
    FSizeCache& Cache = *Slot;
    Cache.Face = &Face;
    Cache.PointSize = PointSize;
    if (Impl.SetPointSize(PointSize))
    {
        // FreeType gives 26.6 fixed point, 64 units a pixel: 1216 is 19 pixels and a descender of
        // -320 is -5, making MaxHeight 24. If the size cannot be set, all three stay 0.
        Cache.Metrics.Ascender = float(Impl.Face->size->metrics.ascender) / 64.0f;
        Cache.Metrics.Descender = float(Impl.Face->size->metrics.descender) / 64.0f;
        Cache.Metrics.MaxHeight = Cache.Metrics.Ascender - Cache.Metrics.Descender;
    }
    return Cache;
}

FFontCache::FSizeCache& FFontCache::FindSize(const FFontFace& Face, int32 PointSize)
{
    return SizeFor(Face, PointSize);
}

FFontMetrics FFontCache::GetMetrics(const FFontFace& Face, int32 PointSize)
{
    return SizeFor(Face, PointSize).Metrics;
}

const FFontMetrics& FFontCache::GetMetrics(const FSizeCache& Size) const
{
    return Size.Metrics;
}

// Places a W by H bitmap on the newest page only; space left on earlier shelves is not revisited.
// On a fresh page the pen is at (5, 0), so a 10 by 12 glyph lands at (6, 1), the pen moves to 16
// and the row height becomes 13.
bool FFontCache::Reserve(int32 W, int32 H, int32& OutX, int32& OutY, TSharedPtr<FRenderTexture>& OutAtlas)
{
    // Shelf packing with a one-pixel gutter so bilinear sampling never bleeds between glyphs.
    const int32 PW = W + 1, PH = H + 1;
    if (PW > AtlasSize || PH > AtlasSize - WhiteBlockSize - 1)
    {
        return false;
    }
    if (Atlases.empty() || PenX + PW > AtlasSize)
    {
        if (!Atlases.empty())
        {
            PenX = 0;
            // The pen must drop by the finished shelf's height before that height is reset.
            PenY += RowHeight;
            RowHeight = 0;
        }
    }
    if (Atlases.empty() || PenY + PH > AtlasSize)
    {
        StartAtlas(std::make_shared<FRenderTexture>(MakeCoveragePage(AtlasSize)));
    }
    OutX = PenX + 1;
    OutY = PenY + 1;
    PenX += PW;
    RowHeight = std::max(RowHeight, PH);
    OutAtlas = Atlases.back();
    return true;
}

void FFontCache::StartAtlas(TSharedPtr<FRenderTexture> Page)
{
    Atlases.push_back(std::move(Page));
    // The first shelf starts right of the white block and its gutter.
    PenX = WhiteBlockSize + 1;
    PenY = 0;
    // Starting at 5 rather than 0 keeps the second shelf below the white block even when the first
    // shelf's glyphs are shorter than it.
    RowHeight = WhiteBlockSize + 1;
}

bool FFontCache::AdoptFirstAtlas(const TSharedPtr<FRenderTexture>& Page)
{
    if (!Atlases.empty() || !Page || Page->GetWidth() != AtlasSize || Page->GetHeight() != AtlasSize)
    {
        return false;
    }
    StartAtlas(Page);
    return true;
}

FImage FFontCache::MakeCoveragePage(int32 Size)
{
    FScopedStartSpan Span("coverage pages made");
    FImage Page(Size, Size, 255, 255, 255, 0);
    for (int32 Y = 0; Y < WhiteBlockSize; ++Y)
    {
        for (int32 X = 0; X < WhiteBlockSize; ++X)
        {
            Page.At(X, Y)[3] = 255;
        }
    }
    return Page;
}

bool FFontCache::IsAtlasPage(const FRenderTexture* Texture) const
{
    if (!Texture)
    {
        return false;
    }
    for (const TSharedPtr<FRenderTexture>& Page : Atlases)
    {
        if (Page.get() == Texture)
        {
            return true;
        }
    }
    return false;
}

bool FFontCache::GetWhiteTexel(const FRenderTexture* Texture, float& OutU, float& OutV) const
{
    if (IsAtlasPage(Texture))
    {
        // The block's centre, 2 / 1024, keeps bilinear sampling inside the opaque texels.
        OutU = OutV = float(WhiteBlockSize) * 0.5f / float(AtlasSize);
        return true;
    }
    return FTextRunCache::Get().GetWhiteTexel(Texture, OutU, OutV);
}

const TSharedPtr<FRenderTexture>& FFontCache::GetNewestAtlas() const
{
    // An empty pointer with static lifetime lets the function return a reference even when there
    // are no pages.
    static const TSharedPtr<FRenderTexture> None;
    return Atlases.empty() ? None : Atlases.back();
}

const FGlyphEntry& FFontCache::GetGlyph(const FFontFace& Face, int32 PointSize, char32_t Character)
{
    return GetGlyph(SizeFor(Face, PointSize), Character);
}

const FGlyphEntry& FFontCache::GetGlyph(FSizeCache& Size, char32_t Character)
{
    if (Character < 128 && Size.Ascii[Character])
    {
        return *Size.Ascii[Character];
    }
    auto It = Size.Glyphs.find(Character);
    const FGlyphEntry& Entry = It != Size.Glyphs.end() ? It->second : Rasterise(Size, Character);
    if (Character < 128)
    {
        // Invalid entries are remembered here too, so a missing ASCII character also takes the
        // short path.
        Size.Ascii[Character] = &Entry;
    }
    return Entry;
}

FGlyphEntry& FFontCache::Rasterise(FSizeCache& Size, char32_t Character)
{
    FScopedStartSpan Span("glyphs rasterised");
    // The entry is stored before anything can fail, so a character the face lacks stays in the
    // table as invalid and is not tried again until Clear.
    FGlyphEntry& Entry = Size.Glyphs[Character];
    FFontFaceImpl& Impl = Size.Face->GetImpl();
    if (!Impl.SetPointSize(Size.PointSize))
    {
        return Entry;
    }
    const FT_UInt Index = FT_Get_Char_Index(Impl.Face, FT_ULong(Character));
    // FreeType uses index 0 for a missing glyph, so no placeholder box is drawn for it.
    if (Index == 0 || FT_Load_Glyph(Impl.Face, Index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(Impl.Face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    {
        return Entry;
    }
    const FT_GlyphSlot Slot = Impl.Face->glyph;
    // Set before the bitmap is examined: a space has no pixels but must still advance the pen, as
    // must a glyph too large for a page.
    Entry.bValid = true;
    Entry.GlyphIndex = Index;
    Entry.XAdvance = float(Slot->advance.x) / 64.0f;
    Entry.HorizontalOffset = float(Slot->bitmap_left);
    Entry.VerticalOffset = float(Slot->bitmap_top);
    const FT_Bitmap& Bitmap = Slot->bitmap;
    if (Bitmap.width == 0 || Bitmap.rows == 0 || Bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        return Entry;
    }
    int32 X = 0, Y = 0;
    TSharedPtr<FRenderTexture> Atlas;
    if (!Reserve(int32(Bitmap.width), int32(Bitmap.rows), X, Y, Atlas))
    {
        return Entry;
    }
    FImage& Image = Atlas->EditImage();
    for (uint32 Row = 0; Row < Bitmap.rows; ++Row)
    {
        // Rows are pitch bytes apart, which can differ from the width in pixels.
        const uint8* Src = Bitmap.buffer + ptrdiff_t(Row) * Bitmap.pitch;
        for (uint32 Col = 0; Col < Bitmap.width; ++Col)
        {
            // Only alpha is written; the page's colour is already white.
            Image.At(X + int32(Col), Y + int32(Row))[3] = Src[Col];
        }
    }
    Atlas->MarkChanged(X, Y, int32(Bitmap.width), int32(Bitmap.rows));
    Entry.AtlasX = X;
    Entry.AtlasY = Y;
    Entry.AtlasW = int32(Bitmap.width);
    Entry.AtlasH = int32(Bitmap.rows);
    // The entry shares ownership, so a copy of it keeps its page alive after Clear.
    Entry.Atlas = Atlas;
    return Entry;
}

float FFontCache::GetKerning(const FFontFace& Face, int32 PointSize, char32_t Left, char32_t Right)
{
    FSizeCache& Size = SizeFor(Face, PointSize);
    const FGlyphEntry& A = GetGlyph(Size, Left);
    const FGlyphEntry& B = GetGlyph(Size, Right);
    return GetKerning(Size, A, B);
}

float FFontCache::GetKerning(FSizeCache& Size, const FGlyphEntry& Left, const FGlyphEntry& Right)
{
    FFontFaceImpl& Impl = Size.Face->GetImpl();
    // Kerning is scaled to the face's current size, so the size is set before the query. An
    // invalid glyph on either side gives 0.
    if (!FT_HAS_KERNING(Impl.Face) || !Left.bValid || !Right.bValid || !Impl.SetPointSize(Size.PointSize))
    {
        return 0;
    }
    FT_Vector Kern{};
    if (FT_Get_Kerning(Impl.Face, Left.GlyphIndex, Right.GlyphIndex, FT_KERNING_DEFAULT, &Kern) != 0)
    {
        return 0;
    }
    return float(Kern.x) / 64.0f;
}

// Spacing is added after every character and the last one is taken off at the end. Advances 10 and
// 8 with kerning -1 and spacing 2 run 12, 11, 21, giving 19.
float FFontCache::MeasureText(const FFontFace& Face, int32 PointSize, FStringView Text, float LetterSpacingPx)
{
    FSizeCache& Size = SizeFor(Face, PointSize);
    const TArray<char32_t> Chars = DecodeUtf8(Text);
    float Pen = 0;
    const FGlyphEntry* Previous = nullptr;
    for (char32_t C : Chars)
    {
        const FGlyphEntry& Glyph = GetGlyph(Size, C);
        if (Previous)
        {
            Pen += GetKerning(Size, *Previous, Glyph);
        }
        Pen += Glyph.XAdvance + LetterSpacingPx;
        // A missing character adds only the spacing and breaks the kerning chain, so its
        // neighbours are not kerned across it.
        Previous = Glyph.bValid ? &Glyph : nullptr;
    }
    // Strongly negative spacing could take the pen below zero; the width is held at 0.
    return Chars.empty() ? 0.0f : std::max(0.0f, Pen - LetterSpacingPx);
}

void FFontCache::Clear()
{
    Sizes.clear();
    Atlases.clear();
    FTextRunCache::Get().Clear();
    PenX = PenY = RowHeight = 0;
}
