#include "Zorvane/UI/ZorvFonts.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/FontAssets.h"
#include "Engine/Render/FontCache.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/UI/ZorvCanvas.h"

#include <algorithm>
#include <cmath>

namespace ZorvFonts
{
namespace
{
struct FSlotTable
{
    FZorvFontSlot Slots[ZorvUIFontCount];
    /// The engine's default font in each slot's fallback typeface, opened on first use.
    TSharedPtr<FFontFace> Fallbacks[ZorvUIFontCount];
    // Kept apart from the pointer so that a default font that failed to open is not asked for
    // again on each call.
    bool bFallbackTried[ZorvUIFontCount] = {};
};

FSlotTable& Table()
{
    // Built on the first call, with paths and typeface names but no face loaded. Row order must
    // follow EZorvUIFont, because MakeFontInfo casts the enum straight to an index. A slot added
    // to the enum needs a row here too, or its two names would be null pointers in the loop below.
    static FSlotTable T = [] {
        FSlotTable Init;
        const char* Assets[ZorvUIFontCount][2] = {
            {"/Game/Zorvane/UI/Fonts/FF_AlfaSlabOne.FF_AlfaSlabOne", "Black"},
            {"/Game/Zorvane/UI/Fonts/FF_BarlowCondensed_SemiBold.FF_BarlowCondensed_SemiBold", "Bold"},
            {"/Game/Zorvane/UI/Fonts/FF_BarlowCondensed_ExtraBold.FF_BarlowCondensed_ExtraBold", "Black"},
            {"/Game/Zorvane/UI/Fonts/FF_BarlowCondensed_Medium.FF_BarlowCondensed_Medium", "Regular"},
            {"/Game/Zorvane/UI/Fonts/FF_Barlow_Medium.FF_Barlow_Medium", "Regular"},
            {"/Game/Zorvane/UI/Fonts/FF_Coustard_Black.FF_Coustard_Black", "Black"},
            {"/Game/Zorvane/UI/Fonts/FF_SpecialElite.FF_SpecialElite", "Regular"},
            {"/Game/Zorvane/UI/Fonts/FF_PermanentMarker.FF_PermanentMarker", "Bold"},
        };
        for (int32 I = 0; I < ZorvUIFontCount; ++I)
        {
            Init.Slots[I].AssetPath = Assets[I][0];
            Init.Slots[I].FallbackTypeface = Assets[I][1];
        }
        return Init;
    }();
    return T;
}

// Does not clamp Slot, so the caller must pass a valid index, as MakeFontInfo does. The result may
// be null when no default font can be opened.
const TSharedPtr<FFontFace>& FallbackFace(uint8 Slot)
{
    FSlotTable& T = Table();
    if (!T.bFallbackTried[Slot])
    {
        T.bFallbackTried[Slot] = true;
        T.Fallbacks[Slot] = FFontAssets::DefaultFont(T.Slots[Slot].FallbackTypeface);
    }
    return T.Fallbacks[Slot];
}

// Reads one code point from UTF-8 at I and advances I; bad bytes read as U+FFFD one at a time.
char32_t NextCodePoint(FStringView Text, size_t& I)
{
    const uint8 C = uint8(Text[I]);
    if (C < 0x80)
    {
        ++I;
        return C;
    }
    // The lead byte's high bits give the number of bytes that follow; a stray continuation byte
    // gives -1. A sequence cut off by the end of the text is refused here, before the loop could
    // read past it.
    const int32 Extra = (C >> 5) == 0x6 ? 1 : (C >> 4) == 0xE ? 2 : (C >> 3) == 0x1E ? 3 : -1;
    if (Extra < 0 || I + size_t(Extra) >= Text.size())
    {
        ++I;
        return 0xFFFD;
    }
    char32_t Code = Extra == 1 ? (C & 0x1F) : Extra == 2 ? (C & 0x0F) : (C & 0x07);
    for (int32 K = 1; K <= Extra; ++K)
    {
        const uint8 Next = uint8(Text[I + size_t(K)]);
        if ((Next & 0xC0) != 0x80)
        {
            // Skips the lead byte alone, so the byte that broke the sequence is read again as a
            // possible start of its own.
            ++I;
            return 0xFFFD;
        }
        // Each following byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
        Code = (Code << 6) | (Next & 0x3F);
    }
    I += size_t(Extra) + 1;
    return Code;
}

bool IsWhiteSpace(char32_t C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f' || C == 0xA0 || C == 0x2009 || C == 0x200B;
}

// The one layout loop behind drawing and measuring, so a measured width is always the drawn one.
bool Layout(const FZorvFontInfo& Font, FStringView Text, float Spacing, FZorvGlyphRun* Run, float& OutWidth, float& OutHeight)
{
    // Zeroed before the early return, so an empty text or a font without a face measures 0 by 0,
    // with no line height either.
    OutWidth = OutHeight = 0;
    if (!Font.Face || Text.empty())
    {
        return false;
    }
    FFontCache& Cache = FFontCache::Get();
    FFontCache::FSizeCache& Size = Cache.FindSize(*Font.Face, Font.Points);
    FFontCache::FSizeCache* FallbackSize = Font.Fallback ? &Cache.FindSize(*Font.Fallback, Font.Points) : nullptr;
    // Height and ascender come from the main face even when some glyphs are taken from the
    // fallback, so one borrowed character does not change the line's height or baseline.
    const FFontMetrics& Metrics = Cache.GetMetrics(Size);
    const float H = Metrics.MaxHeight;
    const float Ascender = Metrics.Ascender;
    OutHeight = H;
    float Pen = 0;
    float Top = 0;
    bool bAny = false;
    // Points into the font cache, as Glyph does, so the loop relies on cached entries staying in
    // place while later characters are looked up.
    const FGlyphEntry* Previous = nullptr;
    bool bPreviousFallback = false;
    int32 Index = 0;
    size_t I = 0;
    while (I < Text.size())
    {
        const char32_t C = NextCodePoint(Text, I);
        const FGlyphEntry* Glyph = &Cache.GetGlyph(Size, C);
        bool bFallback = false;
        // When neither face has the character, Glyph stays the main face's invalid entry: nothing
        // is drawn, but its advance still moves the pen.
        if (!Glyph->bValid && FallbackSize)
        {
            const FGlyphEntry& Other = Cache.GetGlyph(*FallbackSize, C);
            if (Other.bValid)
            {
                Glyph = &Other;
                bFallback = true;
            }
        }
        const bool bDrawable = Glyph->bValid && !IsWhiteSpace(C);
        // Kerning pairs exist within one face, so none is applied where the text switches between
        // main and fallback face. A space is not kerned itself but can be the left half of the
        // next pair.
        if (bDrawable && Previous && bPreviousFallback == bFallback)
        {
            Pen += Cache.GetKerning(bFallback ? *FallbackSize : Size, *Previous, *Glyph);
        }
        if (bDrawable && Glyph->Atlas && Glyph->AtlasW > 0 && Glyph->AtlasH > 0)
        {
            // The floor keeps the division below from dividing by zero.
            const float Scale = std::max(Glyph->BitmapScale, 0.0001f);
            const float Y = Ascender / Scale - Glyph->VerticalOffset;
            if (Run)
            {
                FZorvGlyph& Out = Run->Glyphs.emplace_back();
                const float AtlasW = float(Glyph->Atlas->GetWidth()), AtlasH = float(Glyph->Atlas->GetHeight());
                Out.CharIndex = Index;
                Out.X = Pen + Glyph->HorizontalOffset;
                Out.Y = Y;
                Out.Width = float(Glyph->AtlasW) * Glyph->BitmapScale;
                Out.Height = float(Glyph->AtlasH) * Glyph->BitmapScale;
                Out.U0 = float(Glyph->AtlasX) / AtlasW;
                Out.V0 = float(Glyph->AtlasY) / AtlasH;
                Out.U1 = float(Glyph->AtlasX + Glyph->AtlasW) / AtlasW;
                Out.V1 = float(Glyph->AtlasY + Glyph->AtlasH) / AtlasH;
                Out.Atlas = Glyph->Atlas;
            }
            // The first drawn glyph sets Top outright; starting the minimum from 0 would hide that
            // all glyphs lie lower than the line's top.
            Top = bAny ? std::min(Top, Y) : Y;
            bAny = true;
        }
        Pen += Glyph->XAdvance + Spacing;
        Previous = Glyph->bValid ? Glyph : nullptr;
        bPreviousFallback = bFallback;
        // Counts characters that produce no glyph too, so in "a b" the b has CharIndex 2, the
        // number the draw options' callbacks receive.
        ++Index;
    }
    // The loop adds spacing after the last character as well, and it is taken off here: three
    // advances of 10 with spacing 2 bring the pen to 36 and the width to 34.
    OutWidth = std::max(Pen - Spacing, 0.0f);
    if (Run)
    {
        Run->Width = OutWidth;
        Run->LineHeight = H;
        Run->Top = bAny ? Top : 0;
        Run->Ascent = Ascender > 0 ? Ascender : 0.8f * H;
    }
    return bAny;
}
} // namespace

FZorvFontSlot& GetFont(uint8 Slot)
{
    // Clamped before indexing. The returned reference points into the static table and stays valid
    // for the life of the process.
    Slot = std::min<uint8>(Slot, ZorvUIFontCount - 1);
    FZorvFontSlot& Entry = Table().Slots[Slot];
    if (Entry.bTried)
    {
        return Entry;
    }
    // Set before loading, so a missing asset is neither looked for nor logged a second time.
    Entry.bTried = true;
    Entry.Font = FFontAssets::LoadAsset(Entry.AssetPath);
    if (!Entry.Font)
    {
        UE_LOG(LogZorvane, Warning, "UI font %s missing - using the engine font (run Tools/content/import_fonts)", Entry.AssetPath.c_str());
    }
    return Entry;
}

bool IsFontLoaded(uint8 Slot)
{
    return GetFont(Slot).Font != nullptr;
}

FZorvFontInfo MakeFontInfo(EZorvUIFont InSlot, float SizePx)
{
    const uint8 Slot = std::min<uint8>(uint8(InSlot), ZorvUIFontCount - 1);
    FZorvFontInfo Info;
    Info.Slot = Slot;
    // Rounds to the nearest point: 16 px gives 12, 18 px gives 13.5 and so 14. The lower bound of
    // 1 covers sizes of zero or less.
    Info.Points = std::max(int32(std::floor(double(SizePx) * 0.75 + 0.5)), 1);
    const FZorvFontSlot& Entry = GetFont(Slot);
    if (Entry.Font)
    {
        Info.Face = Entry.Font;
        Info.Fallback = FallbackFace(Slot);
    }
    else
    {
        // Fallback stays null here, which spares Layout a second search of the same font for each
        // missing character.
        Info.Face = FallbackFace(Slot);
    }
    return Info;
}

float SpacingPixels(const FZorvFontInfo& Font, int32 Spacing)
{
    // At 12 points an em is 16 px, so a spacing of 60 is 0.96 px.
    return Font.EmPixels() * float(Spacing) / 1000.0f;
}

bool LayoutGlyphs(const FZorvFontInfo& Font, FStringView Text, float LetterSpacingPx, FZorvGlyphRun& OutRun)
{
    // Layout appends to the run and returns early on empty text, so without this a reused run
    // would keep its old glyphs.
    OutRun.Reset();
    float Width = 0, Height = 0;
    return Layout(Font, Text, LetterSpacingPx, &OutRun, Width, Height);
}

FVector2D MeasureGlyphs(FStringView Text, const FZorvFontInfo& Font, int32 Spacing)
{
    float Width = 0, Height = 0;
    Layout(Font, Text, SpacingPixels(Font, Spacing), nullptr, Width, Height);
    return {Width, Height};
}

void DrawGlyphRun(UCanvas* Canvas, const FZorvGlyphRun& Run, const FVector2D& Origin, const FLinearColor& Colour,
                  const FZorvGlyphDrawOptions& Options)
{
    if (!Canvas || Colour.A <= 0.003f)
    {
        return;
    }
    const bool bTurn = std::fabs(Options.RotationDeg) > 0.01f;
    double Cos = 1, Sin = 0;
    if (bTurn)
    {
        const double Rad = double(Options.RotationDeg) * UE_DOUBLE_PI / 180.0;
        Cos = std::cos(Rad);
        Sin = std::sin(Rad);
    }
    const float S = Options.GlyphScale;
    FCanvasTileItem Tile;
    Tile.Color = ZorvCanvas::ToRender(Colour);
    Tile.BlendMode = ECanvasBlendMode::AlphaOnly;
    // An unturned line goes to the canvas whole, so a line drawn before comes from the text-run
    // page; its tiles are the ones drawn one by one below.
    static TArray<FCanvasGlyph> Line; // game thread only; reused between calls
    Line.clear();
    for (const FZorvGlyph& G : Run.Glyphs)
    {
        if (Options.Filter && !Options.Filter(G.CharIndex))
        {
            continue;
        }
        const float Offset = Options.VerticalOffset ? Options.VerticalOffset(G.CharIndex) : 0.0f;
        // The offset is added before scaling, so an offset of 10 at a GlyphScale of 2 moves the
        // glyph 20 pixels.
        const float T = (Offset + G.Y) * S + float(Origin.Y);
        const float Height = G.Height * S;
        const float Lo = std::max(T, Options.ClipTop);
        const float Hi = std::min(T + Height, Options.ClipBottom);
        // Written as negated comparisons so that NaN positions are skipped too; a positive Height
        // also guards the divisions below.
        if (!(Hi > Lo) || !(Height > 0))
        {
            continue;
        }
        Tile.X = float(Origin.X) + G.X * S;
        Tile.Y = Lo;
        Tile.W = G.Width * S;
        Tile.H = Hi - Lo;
        Tile.U0 = G.U0;
        Tile.U1 = G.U1;
        // Trims the texture by the same share as the tile: a glyph at 10 with height 20 and
        // ClipTop 15 loses its top quarter, so V0 moves a quarter of the way to V1.
        Tile.V0 = G.V0 + (Lo - T) / Height * (G.V1 - G.V0);
        Tile.V1 = G.V0 + (Hi - T) / Height * (G.V1 - G.V0);
        Tile.Texture = G.Atlas;
        Tile.RotationDeg = 0;
        if (bTurn)
        {
            // Clipping has been done on the upright line, so the band turns with the text. The
            // tile's centre is moved around the pivot and the tile then turns about that centre by
            // the same angle.
            const double CX = Tile.X + Tile.W * 0.5 - Options.Pivot.X, CY = Tile.Y + Tile.H * 0.5 - Options.Pivot.Y;
            Tile.X = float(Options.Pivot.X + CX * Cos - CY * Sin - Tile.W * 0.5);
            Tile.Y = float(Options.Pivot.Y + CX * Sin + CY * Cos - Tile.H * 0.5);
            Tile.PivotX = Tile.PivotY = 0.5f;
            Tile.RotationDeg = Options.RotationDeg;
            Canvas->DrawTile(Tile);
            continue;
        }
        Line.push_back({Tile.X, Tile.Y, Tile.W, Tile.H, Tile.U0, Tile.V0, Tile.U1, Tile.V1, Tile.Texture});
    }
    if (!Line.empty())
    {
        Canvas->DrawGlyphs(Line, Tile.Color);
        Line.clear();
    }
}

FString BracketKeyNames(FStringView Prompt)
{
    if (Prompt.find('[') != FStringView::npos)
    {
        return FString(Prompt);
    }
    static const char* const KeyNames[] = {"WASD", "Space", "Mouse", "LMB", "RMB", "E", "F", "R", "G", "Q", "Wheel", "Shift", "Tab"};
    FString Out;
    for (const FString& RawGroup : Str::Split(Prompt, "   ", true))
    {
        // "E: Use   Q Drop" becomes "[E] Use  [Q] Drop": one trailing colon is dropped from the
        // key and groups are rejoined with two spaces. Names are compared exactly, case included;
        // a group starting with another word keeps its text, colon and all.
        const FString Group(Str::Trim(RawGroup));
        const size_t Space = Group.find(' ');
        FString Key = Space == FString::npos ? Group : Group.substr(0, Space);
        if (!Key.empty() && Key.back() == ':')
        {
            Key.pop_back();
        }
        const bool bKey = std::any_of(std::begin(KeyNames), std::end(KeyNames), [&Key](const char* Name) { return Key == Name; });
        if (bKey)
        {
            const FString Rest = Space == FString::npos ? FString() : Group.substr(Space + 1);
            Out += Str::Printf("[%s] %s  ", Key.c_str(), Rest.c_str());
        }
        else
        {
            Out += Group + "  ";
        }
    }
    return FString(Str::TrimEnd(Out));
}

float DrawShadowedText(UCanvas* Canvas, FStringView Text, const FZorvFontInfo& Font, float X, float Y,
                       const FLinearColor& Colour, int32 Spacing, float ShadowAlpha, float ShadowDrop)
{
    if (!Canvas || Text.empty() || Colour.A <= 0.003f)
    {
        return 0;
    }
    FZorvGlyphRun Run;
    // The factor equals SpacingPixels, as 4/3 divided by 1000 is 1/750. A text of spaces alone
    // yields no glyph and returns 0 here, although MeasureGlyphs gives it a width.
    if (!LayoutGlyphs(Font, Text, float(Spacing) * float(Font.Points) / 750.0f, Run))
    {
        return 0;
    }
    const double PX = std::floor(double(X) + 0.5), PY = std::floor(double(Y) + 0.5);
    if (ShadowAlpha > 0)
    {
        // Drawn first so that the text covers it, and faded together with the text's own alpha.
        DrawGlyphRun(Canvas, Run, {PX, PY + ShadowDrop}, FLinearColor(0, 0, 0, ShadowAlpha * Colour.A));
    }
    DrawGlyphRun(Canvas, Run, {PX, PY}, Colour);
    return Run.Width;
}
} // namespace ZorvFonts
