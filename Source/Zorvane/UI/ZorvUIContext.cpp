/*
 * Draws a game's 2D interface on a canvas: shapes, icons, text, key-cap prompts and buttons,
 * placed in layout units of a 1080-high screen and scaled to pixels by UIScale. BeginFrame sets
 * the canvas, scale and mouse position and empties FocusList; SetContentAspect may then shift the
 * drawing into a centred column, and EndFrame takes that shift off again. Widgets drawn in between
 * register hit boxes, which serve both the HUD and focus movement. Rotation and paper theme live
 * in one shared FZorvUIDrawState, so they stay in force for later calls until reset. Wrapped text
 * is kept in WrapCache across frames.
 */
#include "Zorvane/UI/ZorvUIContext.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/FontCache.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/World/HUD.h"
#include "Engine/World/PlayerController.h"
#include "Zorvane/UI/ZorvCanvas.h"
#include "Zorvane/UI/ZorvDrawLog.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/UI/ZorvUIDrawState.h"

#include <algorithm>
#include <cmath>

namespace
{
// The floor takes effect below a canvas height of 432 pixels, since 432 / 1080 = 0.4. Under it the
// layout stops shrinking, and the screen measures less than 1080 units high.
constexpr float MinUIScale = 0.4f;
// Less than one step of an 8-bit alpha channel (1/255, about 0.0039), so skipping such shapes
// loses nothing that could be seen.
constexpr float InvisibleAlpha = 0.003f;
const char* const Ellipsis = "\xE2\x80\xA6";

// The kit's fixed colours besides the palette (linear, as stored).
constexpr FLinearColor FoldColour{0.6724f, 0.5841f, 0.4125f, 1.0f};
constexpr FLinearColor BoardColour{0.1946f, 0.0844f, 0.0331f, 1.0f};
constexpr FLinearColor BoardRimColour{0.0931f, 0.0382f, 0.0152f, 1.0f};
constexpr FLinearColor ClipSteelColour{0.1022f, 0.1170f, 0.1384f, 1.0f};
constexpr FLinearColor ClipHighlightColour{0.3968f, 0.4233f, 0.4564f, 1.0f};
constexpr FLinearColor CrateColour{0.2542f, 0.1248f, 0.0452f, 1.0f};

FLinearColor Black(float Alpha)
{
    return {0, 0, 0, Alpha};
}

// Alpha multiplies the opacity the colour already has: a colour stored at 0.5 and drawn with Alpha
// 0.5 ends at 0.25.
FLinearColor Times(const FLinearColor& Colour, float Alpha)
{
    return Colour.CopyWithNewOpacity(Colour.A * Alpha);
}

// Fills lines greedily with the words of one paragraph: a word joins the line while the line
// stays within MaxWidth; a lone word wider than that keeps a line of its own. The paragraph
// always leaves one line, empty when it has no words.
void FillLines(TArray<FString>& Lines, const TArray<FString>& Words, float MaxWidth, const TFunction<float(const FString&)>& Measure)
{
    // Lines is only appended to, so a caller can pass one paragraph after another. With one unit
    // per character and MaxWidth 8, "one two three" gives "one two" (7 units) and then "three", as
    // the joined 13 would not fit.
    FString Line;
    for (const FString& Word : Words)
    {
        if (Line.empty())
        {
            Line = Word;
            continue;
        }
        // The whole candidate line is measured each time, not the sum of its words, so the spaces
        // and the letter spacing between words count too.
        FString Candidate = Line + " " + Word;
        if (Measure(Candidate) > MaxWidth)
        {
            Lines.push_back(std::move(Line));
            Line = Word;
        }
        else
        {
            Line = std::move(Candidate);
        }
    }
    Lines.push_back(std::move(Line));
}

// The words of a prompt: split at spaces, except inside a closed bracket, which stays whole
// so that a key cap and its caption ("[hold: crank]") never break across lines.
TArray<FString> SplitKeyTextWords(FStringView Text)
{
    // For "[E] open the door" the words are "[E]", "open", "the" and "door". A bracket touching
    // other text, as in "x[E]", stays in the same word, because only a space outside a bracket
    // ends one.
    TArray<FString> Words;
    FString Word;
    size_t I = 0;
    while (I < Text.size())
    {
        const char C = Text[I];
        // An opening bracket without a closing one gives npos here and is then handled like any
        // other character.
        const size_t Close = C == '[' ? Text.find(']', I + 1) : FStringView::npos;
        if (Close != FStringView::npos)
        {
            Word.append(Text.substr(I, Close - I + 1));
            I = Close + 1;
            continue;
        }
        if (C == ' ')
        {
            if (!Word.empty())
            {
                Words.push_back(std::move(Word));
                // A moved-from string has no guaranteed content, so it is emptied before the next
                // word is gathered.
                Word.clear();
            }
        }
        else
        {
            Word += C;
        }
        ++I;
    }
    if (!Word.empty())
    {
        Words.push_back(std::move(Word));
    }
    return Words;
}

// Values are logged in layout units, before UIScale, the content shift and any rotation, and the
// colour is the one each caller passes in. What Size means depends on the shape: a corner radius,
// a chamfer, a line thickness or a text size.
void Record(EZorvDrawKind Kind, float X, float Y, float W, float H, const FLinearColor& Colour, float Size = 0)
{
    if (FZorvDrawLog::Active())
    {
        FZorvDrawRecord R;
        R.Kind = Kind;
        R.X = X;
        R.Y = Y;
        R.W = W;
        R.H = H;
        R.Size = Size;
        R.Colour = Colour;
        FZorvDrawLog::Add(R);
    }
}

// The UTF-8 text as code points and back, so shortening never cuts a character in two.
std::u32string Decode(FStringView Text)
{
    std::u32string Out;
    for (char32_t C : FFontCache::DecodeUtf8(Text))
    {
        Out.push_back(C);
    }
    return Out;
}

FString Encode(const std::u32string& Text)
{
    FString Out;
    for (char32_t C : Text)
    {
        Str::AppendUtf8(Out, C);
    }
    return Out;
}

// Restores the paper theme to what it was when the guard was made.
struct FPaperThemeGuard
{
    // The member initialiser runs before the constructor body, so bWas holds the old value before
    // the body overwrites it. The guard must be a named local; a temporary would restore the theme
    // at once.
    bool bWas = FZorvUIDrawState::Get().bPaperTheme;
    explicit FPaperThemeGuard(bool bOn) { FZorvUIDrawState::Get().bPaperTheme = bOn; }
    ~FPaperThemeGuard() { FZorvUIDrawState::Get().bPaperTheme = bWas; }
};
} // namespace

// --- Frame ---

void FZorvUIContext::BeginFrame(AHUD* InOwner, UCanvas* InCanvas)
{
    // Call this before any drawing or hit box of the frame. UIScale, the mouse position and the
    // content shift are all set here, and the later methods use them unchecked.
    Owner = InOwner;
    Canvas = InCanvas;
    // A canvas 1440 pixels high gives a scale of 1.333, so a 30 unit box covers 40 pixels. Only
    // the height counts; a wider canvas gains layout units instead of larger ones.
    UIScale = Canvas ? std::max(Canvas->ClipY / 1080.0f, MinUIScale) : 1.0f;
    if (Canvas && LastCanvasScale > 0 && UIScale != LastCanvasScale)
    {
        // Every line now lays out at new sizes: the old runs would only take room.
        FTextRunCache::Get().Clear();
    }
    // A frame without a canvas runs at scale 1 but is not remembered, so it does not count as a
    // scale change and does not empty the run cache on the next real frame.
    if (Canvas)
    {
        LastCanvasScale = UIScale;
    }
    // -1 stands for "no mouse position". SetContentAspect and DrawFocusRing test for values below
    // zero before they use the position.
    MouseX = MouseY = -1;
    ContentOffsetX = 0;
    ContentWidthPx = 0;
    bContentPushed = false;
    // Focus entries are gathered anew each frame by AddHitBox, so a widget that is no longer drawn
    // drops out of keyboard or pad navigation by itself.
    FocusList.clear();
    if (InOwner)
    {
        APlayerController* Controller = InOwner->GetOwningPlayerController();
        UEnhancedInputLocalPlayerSubsystem* Input = Controller ? UEnhancedInputLocalPlayerSubsystem::Get(Controller) : nullptr;
        float PX = -1, PY = -1;
        if (Input && Input->GetDeviceState().GetMousePosition(PX, PY))
        {
            // The device reports pixels, while widgets test against layout units. At scale 1.333 a
            // pointer at pixel 400 becomes 300.
            MouseX = double(PX) / UIScale;
            MouseY = double(PY) / UIScale;
        }
    }
    // Entries are counted over all buckets, as one bucket can hold several. Past 600 the whole
    // cache goes and is refilled on demand; this also drops lines wrapped for sizes or texts that
    // are no longer shown.
    size_t WrapEntries = 0;
    for (const auto& [Key, Bucket] : WrapCache)
    {
        WrapEntries += Bucket.size();
    }
    if (WrapEntries > 600)
    {
        WrapCache.clear();
    }
}

void FZorvUIContext::EndFrame()
{
    // The translation pushed by SetContentAspect must come off exactly once, otherwise whatever is
    // drawn on this canvas afterwards would stay shifted.
    if (bContentPushed && Canvas)
    {
        Canvas->PopTransform();
    }
    bContentPushed = false;
}

void FZorvUIContext::SetContentAspect(float Aspect)
{
    // An earlier shift is undone first, both on the canvas and in MouseX, so repeated calls in one
    // frame replace each other instead of adding up.
    if (bContentPushed)
    {
        if (Canvas)
        {
            Canvas->PopTransform();
        }
        bContentPushed = false;
        if (MouseX >= 0)
        {
            MouseX += ContentOffsetX / UIScale;
        }
    }
    ContentOffsetX = 0;
    ContentWidthPx = 0;
    // Written as a negated comparison so that a NaN aspect is turned away along with zero and
    // negative ones. The content then spans the full canvas.
    if (!Canvas || !(Aspect > 0))
    {
        return;
    }
    const float Width = Aspect * Canvas->ClipY;
    // The column is used only when the canvas is more than one pixel wider than the content, so
    // rounding in the aspect does not cause a shift of a fraction of a pixel.
    if (!(Canvas->ClipX > Width + 1.0f))
    {
        return;
    }
    // Both values are rounded to whole pixels, so the shift does not blur edges and text that were
    // placed on the pixel grid. For a 2560 x 1080 canvas and an aspect of 16:9 the column is 1920
    // wide and starts at 320.
    ContentWidthPx = std::floor(Width + 0.5f);
    ContentOffsetX = std::floor((Canvas->ClipX - ContentWidthPx) * 0.5f + 0.5f);
    Canvas->PushRelativeTranslation(ContentOffsetX, 0);
    bContentPushed = true;
    // The drawing is now relative to the column, so the mouse must be too: at scale 1, pixel 1000
    // in the example above becomes 680. AddHitBox goes the other way and adds the offset back.
    if (MouseX >= 0)
    {
        MouseX -= ContentOffsetX / UIScale;
    }
}

// Width available to the layout: the centred column if SetContentAspect made one, otherwise the
// full canvas. Without a canvas the answer is a nominal 1920, so layout code can still run.
float FZorvUIContext::ContentWidth() const
{
    if (!Canvas)
    {
        return 1920.0f;
    }
    return (ContentWidthPx > 0 ? ContentWidthPx : Canvas->ClipX) / UIScale;
}

float FZorvUIContext::ScreenWidth() const
{
    return Canvas ? Canvas->ClipX / UIScale : 1920.0f;
}

// Gives 1080 unless the scale is held at its floor: a canvas 360 pixels high is drawn at 0.4 and
// so measures 900 units.
float FZorvUIContext::ScreenHeight() const
{
    return Canvas ? Canvas->ClipY / UIScale : 1080.0f;
}

// --- Paper theme and rotation ---

void FZorvUIContext::SetRotation(float Degrees, float PivotX, float PivotY) const
{
    // There is a single rotation, not a stack: a second call replaces the first, and ClearRotation
    // ends it altogether. DrawStamp and DrawClipboard both set and clear it, so they also end a
    // rotation that their caller had set.
    FZorvUIDrawState& State = FZorvUIDrawState::Get();
    const double Rad = double(Degrees) * UE_DOUBLE_PI / 180.0;
    State.RotationDeg = Degrees;
    State.RotationCos = float(std::cos(Rad));
    State.RotationSin = float(std::sin(Rad));
    // Angles up to a hundredth of a degree count as no rotation, which keeps rectangles on the
    // plain tile path in FillRect.
    State.bRotationActive = std::fabs(Degrees) > 0.01f;
    // The pivot is kept in pixels, because the points handed to the canvas helpers have already
    // been multiplied by UIScale.
    State.RotationPivot = {double(PivotX) * UIScale, double(PivotY) * UIScale};
}

void FZorvUIContext::ClearRotation()
{
    FZorvUIDrawState::Get().ClearRotation();
}

void FZorvUIContext::SetPaperTheme(bool bOn)
{
    FZorvUIDrawState::Get().bPaperTheme = bOn;
}

bool FZorvUIContext::IsPaperTheme()
{
    return FZorvUIDrawState::Get().bPaperTheme;
}

// Turns a colour meant for a filled area into its paper counterpart. Night, the dark panel colour,
// becomes a paper sheet, and some light or signal colours become inks. The out flag tells shape
// methods that they are drawing a sheet, so that they can add a shadow or a fold.
FLinearColor FZorvUIContext::PaperFillColor(const FLinearColor& Colour, bool* bOutTurnedToPaper)
{
    if (bOutTurnedToPaper)
    {
        *bOutTurnedToPaper = false;
    }
    if (!IsPaperTheme())
    {
        return Colour;
    }
    using namespace ZorvPalette;
    if (Matches(Colour, Night))
    {
        if (bOutTurnedToPaper)
        {
            *bOutTurnedToPaper = true;
        }
        // Sheets are made more opaque than the dark panels they replace: 0.5 becomes 0.725, while
        // 0.8 would reach 1.16 and is held at 0.98.
        return Paper.CopyWithNewOpacity(std::clamp(Colour.A * 1.45f, 0.0f, 0.98f));
    }
    // Out starts as the input, so a colour that matches none of the pairs passes through. Amber is
    // not among them and stays as it is in fills, while PaperInkColor does darken it for lines and
    // text.
    FLinearColor Out = Colour;
    Remap(Colour, {{&Cream, &Ink}, {&Green, &DarkGreen}, {&Orange, &StampRed}, {&Red, &StampRed}, {&Blue, &BlueInk}}, Out);
    return Out;
}

// The counterpart of PaperFillColor for text, lines and outlines, which must stand out against a
// light sheet. Opacity is kept throughout; only the hue or brightness changes.
FLinearColor FZorvUIContext::PaperInkColor(const FLinearColor& Colour)
{
    if (!IsPaperTheme())
    {
        return Colour;
    }
    using namespace ZorvPalette;
    if (Matches(Colour, Cream) || Matches(Colour, Paper) || (Colour.R == 1.0f && Colour.G == 1.0f && Colour.B == 1.0f))
    {
        return Ink.CopyWithNewOpacity(Colour.A);
    }
    // Night is dark enough to read on paper already. Leaving it alone also keeps the dark labels
    // that DrawButton sets on its amber buttons.
    if (Matches(Colour, Night))
    {
        return Colour;
    }
    FLinearColor Out;
    if (Remap(Colour, {{&Amber, &DarkAmber}, {&Green, &DarkGreen}, {&Orange, &StampRed}, {&Red, &StampRed}, {&Blue, &BlueInk}}, Out))
    {
        return Out;
    }
    // Colours outside the palette are judged by their linear luminance with the Rec. 709 weights.
    // Above 0.18 all three channels are scaled down together, which keeps the hue: a grey of 0.36
    // has K = 0.5 and ends at 0.18.
    const float L = 0.2126f * Colour.R + 0.7152f * Colour.G + 0.0722f * Colour.B;
    if (L > 0.18f)
    {
        const float K = 0.18f / L;
        return {Colour.R * K, Colour.G * K, Colour.B * K, Colour.A};
    }
    return Colour;
}

// --- Shapes ---

void FZorvUIContext::FillRect(float X, float Y, float W, float H, const FLinearColor& InColour) const
{
    // The negated size tests also reject NaN, so a broken layout value draws nothing.
    if (!Canvas || InColour.A <= InvisibleAlpha || !(W > 0) || !(H > 0))
    {
        return;
    }
    const FLinearColor Colour = PaperFillColor(InColour);
    Record(EZorvDrawKind::Rect, X, Y, W, H, Colour);
    const float S = UIScale;
    // With a rotation active the rectangle goes to the polygon helper as four corners instead of a
    // tile. The corners are passed as they are, without being turned here.
    if (FZorvUIDrawState::Get().bRotationActive)
    {
        ZorvCanvas::FillPolygon(*Canvas, {{X * S, Y * S}, {(X + W) * S, Y * S}, {(X + W) * S, (Y + H) * S}, {X * S, (Y + H) * S}},
                                Colour);
        return;
    }
    FCanvasTileItem Tile;
    Tile.X = X * S;
    Tile.Y = Y * S;
    Tile.W = W * S;
    Tile.H = H * S;
    Tile.Color = ZorvCanvas::ToRender(Colour);
    Canvas->DrawTile(Tile);
}

// The corner colours are used as given, without the paper theme mapping that the other fills
// apply, so a caller on a paper page has to choose fitting colours itself. The draw log keeps only
// the top left one.
void FZorvUIContext::FillGradientRect(float X, float Y, float W, float H, const FLinearColor& TopLeft, const FLinearColor& TopRight,
                                      const FLinearColor& BottomLeft, const FLinearColor& BottomRight) const
{
    if (!Canvas)
    {
        return;
    }
    Record(EZorvDrawKind::Gradient, X, Y, W, H, TopLeft);
    const float S = UIScale;
    auto V = [](float PX, float PY, const FLinearColor& C) { return FCanvasVertex{PX, PY, 0, 0, ZorvCanvas::ToRender(C)}; };
    const FCanvasVertex TL = V(X * S, Y * S, TopLeft), TR = V((X + W) * S, Y * S, TopRight);
    const FCanvasVertex BL = V(X * S, (Y + H) * S, BottomLeft), BR = V((X + W) * S, (Y + H) * S, BottomRight);
    // The two triangles share the edge from top right to bottom left, so colours blend across that
    // diagonal and four unrelated corner colours can show it.
    TArray<FCanvasTriangle> Triangles = {{{TL, TR, BL}}, {{TR, BR, BL}}};
    ZorvCanvas::DrawTriangles(*Canvas, Triangles);
}

void FZorvUIContext::FillRoundedRect(float X, float Y, float W, float H, float Radius, const FLinearColor& InColour) const
{
    if (!Canvas || !(W > 0) || !(H > 0))
    {
        return;
    }
    bool bPaper = false;
    const FLinearColor Colour = PaperFillColor(InColour, &bPaper);
    // Visibility is tested on the mapped colour, because the paper theme raises the opacity of
    // Night: 0.0025 would become 0.0036 and still be drawn.
    if (Colour.A <= InvisibleAlpha)
    {
        return;
    }
    const float S = UIScale;
    TArray<FVector2D> Points;
    // Only a fill that turned from Night into paper gets the shadow, and only above 60 x 40 units,
    // so small chips and key caps stay flat. The lowered Radius then applies to the sheet itself
    // as well.
    if (bPaper && W > 60 && H > 40)
    {
        // Paper sheets lie on the site: a soft drop shadow and nearly square corners.
        Radius = std::min(Radius, 3.0f);
        ZorvCanvas::RoundedRectPoints((X + 3) * S, (Y + 5) * S, W * S, H * S, Radius * S, Points);
        ZorvCanvas::FillPolygon(*Canvas, Points, Black(0.28f * Colour.A));
    }
    Record(EZorvDrawKind::RoundedRect, X, Y, W, H, Colour, Radius);
    ZorvCanvas::RoundedRectPoints(X * S, Y * S, W * S, H * S, Radius * S, Points);
    ZorvCanvas::FillPolygon(*Canvas, Points, Colour);
}

void FZorvUIContext::StrokeRoundedRect(float X, float Y, float W, float H, float Radius, float Thickness, const FLinearColor& InColour) const
{
    if (!Canvas || !(W > 0) || !(H > 0))
    {
        return;
    }
    // Outlines take the ink mapping, not the fill mapping, so a cream outline turns dark on a
    // light sheet.
    const FLinearColor Colour = PaperInkColor(InColour);
    Record(EZorvDrawKind::Stroke, X, Y, W, H, Colour, Thickness);
    const float S = UIScale;
    TArray<FVector2D> Points;
    ZorvCanvas::RoundedRectPoints(X * S, Y * S, W * S, H * S, Radius * S, Points);
    // A line is at least one pixel thick: 1.6 units at scale 0.4 would be 0.64 pixels and is
    // raised to 1.
    ZorvCanvas::StrokePolygon(*Canvas, Points, std::max(Thickness * S, 1.0f), Colour);
}

void FZorvUIContext::FillRoundedRectShadowed(float X, float Y, float W, float H, const FLinearColor& Colour, float Alpha, float Radius,
                                             float ShadowDistance) const
{
    // The shadow is drawn first so that the panel covers most of it. It falls mainly downwards: a
    // ShadowDistance of 10 moves it 4 units right and 10 down.
    FillRoundedRect(X + 0.4f * ShadowDistance, Y + ShadowDistance, W, H, Radius, Black(Alpha * 0.26f));
    FillRoundedRect(X, Y, W, H, Radius, Times(Colour, Alpha));
}

// A panel with its top left corner cut off at 45 degrees and, on request, the bottom right one
// too. The same point list serves the fill and the outline, so the two edges agree. Chamfer should
// stay below W and H, or the corner points pass each other.
void FZorvUIContext::FillChamferedPanel(float X, float Y, float W, float H, float Chamfer, const FLinearColor& InFill,
                                        const FLinearColor& InOutline, float OutlineThickness, bool bCutBottomRight) const
{
    if (!Canvas || !(W > 0) || !(H > 0))
    {
        return;
    }
    bool bPaper = false;
    const FLinearColor Fill = PaperFillColor(InFill, &bPaper);
    const FLinearColor Outline = PaperInkColor(InOutline);
    const float S = UIScale;
    const float C = Chamfer;
    // Converts a list of corners from layout units to pixels, so the shapes below can be written
    // down in the units of the parameters.
    auto Px = [S](std::initializer_list<FVector2D> Points) {
        TArray<FVector2D> Out;
        for (const FVector2D& P : Points)
        {
            Out.push_back(P * double(S));
        }
        return Out;
    };
    if (bPaper && W > 60 && H > 40)
    {
        ZorvCanvas::FillPolygon(*Canvas,
                                Px({{X + C + 3, Y + 5}, {X + W + 3, Y + 5}, {X + W + 3, Y + H + 5}, {X + 3, Y + H + 5}, {X + 3, Y + C + 5}}),
                                Black(0.28f * Fill.A));
    }
    const float O = bCutBottomRight ? Chamfer : 0.0f;
    TArray<FVector2D> Panel = O > 0 ? Px({{X + C, Y}, {X + W, Y}, {X + W, Y + H - O}, {X + W - O, Y + H}, {X, Y + H}, {X, Y + C}})
                                    : Px({{X + C, Y}, {X + W, Y}, {X + W, Y + H}, {X, Y + H}, {X, Y + C}});
    Record(EZorvDrawKind::Polygon, X, Y, W, H, Fill, Chamfer);
    ZorvCanvas::FillPolygon(*Canvas, Panel, Fill);
    // On a paper sheet the cut corner is filled with the triangle that lies just inside the cut,
    // like a corner folded over. It comes after the panel, which would otherwise cover it, and
    // before the outline.
    if (bPaper && Chamfer > 2)
    {
        ZorvCanvas::FillPolygon(*Canvas, Px({{X, Y + C}, {X + C, Y}, {X + C, Y + C}}), FoldColour.CopyWithNewOpacity(Fill.A));
    }
    if (OutlineThickness > 0)
    {
        ZorvCanvas::StrokePolygon(*Canvas, Panel, std::max(OutlineThickness * S, 1.0f), Outline);
    }
}

void FZorvUIContext::FillHudPanel(float X, float Y, float W, float H, float Alpha, float FillOpacity) const
{
    // Alpha fades the whole panel, outline included, while FillOpacity acts only on the
    // background. With Alpha 0.5 and FillOpacity 0.6 the fill has 0.3 of the opacity of Night and
    // the outline 0.1 of that of Cream.
    FillChamferedPanel(X, Y, W, H, 14, Times(ZorvPalette::Night, Alpha * FillOpacity), Times(ZorvPalette::Cream, Alpha * 0.2f), 1,
                       false);
}

void FZorvUIContext::FillPolygon(const TArray<FVector2D>& Points, const FLinearColor& InColour) const
{
    if (!Canvas)
    {
        return;
    }
    const FLinearColor Colour = PaperFillColor(InColour);
    // The log entry holds the first point only, with no width or height. An empty list is not
    // logged, as there is no first point to read.
    if (!Points.empty())
    {
        Record(EZorvDrawKind::Polygon, float(Points[0].X), float(Points[0].Y), 0, 0, Colour);
    }
    TArray<FVector2D> Px;
    Px.reserve(Points.size());
    for (const FVector2D& P : Points)
    {
        Px.push_back(P * double(UIScale));
    }
    ZorvCanvas::FillPolygon(*Canvas, Px, Colour);
}

// A sheet with a tab on its upper left side. The tab's right edge slopes at 45 degrees, so it
// reaches TabHeight further right at its foot; TabWidth + TabHeight must stay within W for the
// outline to run cleanly.
void FZorvUIContext::FillFolderTab(float X, float Y, float W, float H, float TabWidth, float TabHeight, const FLinearColor& Fill,
                                   const FLinearColor& InOutline, float OutlineThickness) const
{
    if (!Canvas)
    {
        return;
    }
    // Fill is passed on unmapped, because FillRect and FillPolygon each apply the paper theme
    // themselves. The outline goes straight to the canvas helper and is therefore mapped here.
    FillRect(X, Y + TabHeight, W, H - TabHeight, Fill);
    FillPolygon({{X, Y}, {X + TabWidth, Y}, {X + TabWidth + TabHeight, Y + TabHeight}, {X, Y + TabHeight}}, Fill);
    const double S = UIScale;
    const TArray<FVector2D> Outline = {{X * S, Y * S},
                                       {(X + TabWidth) * S, Y * S},
                                       {(X + TabWidth + TabHeight) * S, (Y + TabHeight) * S},
                                       {(X + W) * S, (Y + TabHeight) * S},
                                       {(X + W) * S, (Y + H) * S},
                                       {X * S, (Y + H) * S}};
    ZorvCanvas::StrokePolygon(*Canvas, Outline, std::max(OutlineThickness * UIScale, 1.0f), PaperInkColor(InOutline));
}

void FZorvUIContext::DrawLine(float X1, float Y1, float X2, float Y2, float Thickness, const FLinearColor& InColour) const
{
    if (!Canvas)
    {
        return;
    }
    const FLinearColor Colour = PaperInkColor(InColour);
    if (Colour.A <= InvisibleAlpha)
    {
        return;
    }
    Record(EZorvDrawKind::Line, X1, Y1, X2 - X1, Y2 - Y1, Colour, Thickness);
    const float S = UIScale;
    const FVector2D A(X1 * S, Y1 * S), B(X2 * S, Y2 * S);
    const FVector2D D = B - A;
    const double Length = std::sqrt(D.X * D.X + D.Y * D.Y);
    // A line is drawn as a thin quad, widened by half the thickness on both sides along its
    // normal. From (0,0) to (10,0) with 3 pixels the offset is 1.5 pixels up and down. A line of
    // no length gets a zero normal, which avoids dividing by zero and leaves a quad without area.
    const FVector2D Normal = Length < 1e-4 ? FVector2D::ZeroVector : FVector2D(-D.Y / Length, D.X / Length);
    const FVector2D Off = Normal * (double(std::max(Thickness * S, 1.0f)) * 0.5);
    const FRenderColor C = ZorvCanvas::ToRender(Colour);
    auto V = [&C](const FVector2D& P) { return FCanvasVertex{float(P.X), float(P.Y), 0, 0, C}; };
    TArray<FCanvasTriangle> Triangles = {{{V(A + Off), V(B + Off), V(B - Off)}}, {{V(A + Off), V(B - Off), V(A - Off)}}};
    ZorvCanvas::DrawTriangles(*Canvas, Triangles);
}

void FZorvUIContext::DrawArrow(float X, float Y, float Length, const FLinearColor& Colour) const
{
    // X, Y is the tail of the shaft. Both barbs start 9 units before the shaft's end and meet one
    // unit beyond it, whatever the Length, so a short arrow keeps its full-sized head.
    DrawLine(X, Y, X + Length, Y - 1, 3, Colour);
    DrawLine(X + Length - 9, Y - 8, X + Length + 1, Y - 1, 3, Colour);
    DrawLine(X + Length - 9, Y + 6, X + Length + 1, Y - 1, 3, Colour);
}

void FZorvUIContext::DrawProgressBar(float X, float Y, float W, float H, float Fraction, const FLinearColor& Colour, float Alpha) const
{
    const float Radius = H / 2;
    // The dark layer and the faint cream one above it form the empty track; the filled part is
    // then laid over both.
    FillRoundedRect(X, Y, W, H, Radius, Black(0.4f * Alpha));
    FillRoundedRect(X, Y, W, H, Radius, Times(ZorvPalette::Cream, 0.14f * Alpha));
    const float F = std::clamp(Fraction, 0.0f, 1.0f);
    if (F > 0)
    {
        // The filled part is never narrower than its height (or the bar's width, if smaller), so
        // its round ends keep their shape. In a 200 x 10 bar a fraction of 0.01 would be 2 units
        // wide and is shown as 10. A fraction of zero shows no fill.
        FillRoundedRect(X, Y, std::max(std::min(W, H), F * W), H, Radius, Times(Colour, Alpha));
    }
}

// Draws a row of cells, each worth one unit of Filled, and returns the row's width so that the
// caller can place what follows. At least one cell is drawn, even for a Count of zero or less.
float FZorvUIContext::DrawPips(float X, float Y, int32 Count, float Filled, float PipWidth, float PipHeight, float Gap,
                               const FLinearColor& Colour, float Alpha) const
{
    const float Radius = std::min(PipWidth, PipHeight) * 0.22f;
    for (int32 I = 0; I < std::max(Count, 1); ++I)
    {
        const float PX = X + float(I) * (PipWidth + Gap);
        FillRoundedRect(PX, Y, PipWidth, PipHeight, Radius, Black(0.3f * Alpha));
        // The share of this pip that is filled. With Filled at 1.4, pip 0 gets 1 and is solid, pip
        // 1 gets 0.4 and is partly filled from the left, and pip 2 gets 0 and shows its outline
        // only.
        const float M = std::clamp(Filled - float(I), 0.0f, 1.0f);
        if (M >= 0.999f)
        {
            FillRoundedRect(PX, Y, PipWidth, PipHeight, Radius, Times(Colour, Alpha));
            continue;
        }
        if (M > 0)
        {
            FillRect(PX + 1, Y + 1, (PipWidth - 2) * M, PipHeight - 2, Times(Colour, Alpha));
        }
        StrokeRoundedRect(PX, Y, PipWidth, PipHeight, Radius, 1.5f, Times(Colour, 0.75f * Alpha));
    }
    // The gap is counted between pips but not after the last: three pips of 10 with a gap of 2
    // give 2 * 2 + 3 * 10 = 34.
    return Count < 1 ? PipWidth : float(Count - 1) * Gap + float(Count) * PipWidth;
}

void FZorvUIContext::DrawIcon(const TSharedPtr<FRenderTexture>& Texture, float X, float Y, float Size, float Alpha, bool bShadow) const
{
    if (!Canvas || Alpha <= InvisibleAlpha)
    {
        return;
    }
    // A render target counts as drawable without an image of its own; any other texture needs
    // valid image data. Everything else, a null pointer included, falls through to the
    // placeholder.
    const bool bResource = Texture && (Texture->IsRenderTarget() || Texture->GetImage().IsValid());
    if (bResource)
    {
        Record(EZorvDrawKind::Icon, X, Y, Size, Size, FLinearColor(1, 1, 1, Alpha));
        const float S = UIScale;
        FCanvasTileItem Tile;
        Tile.Texture = Texture;
        Tile.BlendMode = ECanvasBlendMode::Translucent;
        Tile.W = Size * S;
        Tile.H = Size * S;
        if (bShadow)
        {
            Tile.X = (X + 0.02f * Size) * S;
            Tile.Y = (Y + 0.04f * Size) * S;
            Tile.Color = {0, 0, 0, 0.4f * Alpha};
            ZorvCanvas::RotateTile(Tile);
            Canvas->DrawTile(Tile);
        }
        // The same tile item has just served for the shadow, so its angle, place and tint are set
        // afresh before RotateTile works on it again.
        Tile.RotationDeg = 0;
        Tile.X = X * S;
        Tile.Y = Y * S;
        Tile.Color = {1, 1, 1, Alpha};
        ZorvCanvas::RotateTile(Tile);
        Canvas->DrawTile(Tile);
        return;
    }
    // A placeholder crate keeps the slot readable when the icon is missing.
    const float Inset = 0.22f * Size, Box = 0.56f * Size;
    // Insets of 0.22 on both sides and a box of 0.56 add up to the full Size, so the crate sits
    // centred in the slot. The later shapes are laid over the box and must follow it.
    const float BX = X + Inset, BY = Y + Inset;
    FillRoundedRect(BX, BY, Box, Box, 0.08f * Box, Times(CrateColour, 0.9f * Alpha));
    StrokeRoundedRect(BX, BY, Box, Box, 0.08f * Box, 2, Times(ZorvPalette::Night, 0.7f * Alpha));
    DrawLine(BX + 3, BY + 3, BX + Box - 3, BY + Box - 3, 2, Times(ZorvPalette::Night, 0.5f * Alpha));
    FillRect(BX, BY + 0.45f * Box, Box, 0.1f * Box, Times(ZorvPalette::Amber, 0.9f * Alpha));
}

void FZorvUIContext::DrawTexture(const TSharedPtr<FRenderTexture>& Texture, float X, float Y, float W, float H, const FVector2D& UV0,
                                 const FVector2D& UV1, float Alpha) const
{
    // A missing texture draws nothing here, unlike in DrawIcon, which shows a placeholder.
    if (!Canvas || !Texture || Alpha <= InvisibleAlpha)
    {
        return;
    }
    Record(EZorvDrawKind::Icon, X, Y, W, H, FLinearColor(1, 1, 1, Alpha));
    FCanvasTileItem Tile;
    Tile.X = X * UIScale;
    Tile.Y = Y * UIScale;
    Tile.W = W * UIScale;
    Tile.H = H * UIScale;
    // UV0 and UV1 are the top left and bottom right corners of the part of the texture to show, so
    // a caller can crop a picture or take one cell from a sheet.
    Tile.U0 = float(UV0.X);
    Tile.V0 = float(UV0.Y);
    Tile.U1 = float(UV1.X);
    Tile.V1 = float(UV1.Y);
    Tile.Texture = Texture;
    Tile.Color = {1, 1, 1, Alpha};
    // From an Alpha of 0.99 up the tile is drawn in opaque mode; only a picture that is fading is
    // blended with what lies behind it.
    Tile.BlendMode = Alpha >= 0.99f ? ECanvasBlendMode::Opaque : ECanvasBlendMode::Translucent;
    ZorvCanvas::RotateTile(Tile);
    Canvas->DrawTile(Tile);
}

void FZorvUIContext::DrawLockIcon(float X, float Y, float Size, const FLinearColor& Colour) const
{
    const float S = Size;
    // The ring is drawn first, because the body laid over it from 0.42 of Size downwards hides its
    // lower part and leaves a bow. The small dark slot goes on top of the body.
    StrokeRoundedRect(X + 0.18f * S, Y, 0.64f * S, 0.86f * S, 0.32f * S, std::max(0.13f * S, 1.5f), Colour);
    FillRoundedRect(X, Y + 0.42f * S, S, 0.58f * S, 0.12f * S, Colour);
    FillRoundedRect(X + 0.44f * S, Y + 0.6f * S, 0.12f * S, 0.22f * S, 0.06f * S, Black(0.45f * Colour.A));
}

void FZorvUIContext::DrawStamp(FStringView Text, float CenterX, float CenterY, float Size, float AngleDeg, const FLinearColor& Colour,
                               float Alpha) const
{
    // Returns before the rotation is set, so an empty or invisible stamp leaves the shared state
    // untouched.
    if (Alpha <= InvisibleAlpha || Text.empty())
    {
        return;
    }
    const float S = Size;
    SetRotation(AngleDeg, CenterX, CenterY);
    const float T = MeasureText(Text, S, EZorvUIFont::AlfaSlab, 60);
    // The frame follows the text: half of Size is left free on each side. The inner frame is inset
    // by 0.17 of Size all round, hence 0.34 off its width and height.
    const float W = T + S, H = 1.55f * S;
    const float Left = CenterX - W / 2, Top = CenterY - H / 2;
    StrokeRoundedRect(Left, Top, W, H, 0.16f * S, std::max(0.09f * S, 2.0f), Times(Colour, 0.86f * Alpha));
    StrokeRoundedRect(Left + 0.17f * S, Top + 0.17f * S, W - 0.34f * S, H - 0.34f * S, 0.1f * S, std::max(0.035f * S, 1.0f),
                      Times(Colour, 0.6f * Alpha));
    DrawText(Text, CenterX, CenterY - 0.64f * S, S, Times(Colour, 0.86f * Alpha), EZorvUIFont::AlfaSlab, 60, 1, 0);
    // Rotation is shared state, so without this call whatever is drawn next would be tilted around
    // the stamp's centre as well.
    ClearRotation();
}

FBox2D FZorvUIContext::DrawClipboard(float X, float Y, float W, float H, float Alpha, float TiltDeg) const
{
    // The board keeps its own colours on a paper page too.
    FPaperThemeGuard Theme(false);
    // Everything up to ClearRotation turns about the middle of the board, so the board, the sheet
    // and the clip tilt as one piece.
    SetRotation(TiltDeg, X + W / 2, Y + H / 2);
    FillRoundedRect(X + 6, Y + 12, W, H, 16, Black(0.35f * Alpha));
    FillRoundedRect(X, Y, W, H, 16, Times(BoardColour, Alpha));
    StrokeRoundedRect(X, Y, W, H, 16, 3, Times(BoardRimColour, Alpha));
    FillRoundedRect(X + 25, Y + 45, W - 44, H - 62, 2, Black(0.25f * Alpha));
    FillRoundedRect(X + 22, Y + 40, W - 44, H - 62, 2, Times(ZorvPalette::Paper, Alpha));
    // The clip takes 45 percent of the board's width but no more than 260 units: 180 on a board of
    // 400, and 260 instead of 315 on one of 700. U is its left edge, which centres it.
    const float C = std::min(0.45f * W, 260.0f);
    const float U = X + W / 2 - C / 2;
    FillRoundedRect(U + 3, Y - 14, C, 70, 13, Black(0.3f * Alpha));
    FillRoundedRect(U, Y - 20, C, 70, 13, Times(ClipSteelColour, Alpha));
    FillRoundedRect(U + 6, Y - 15, C - 12, 56, 10, Times(ClipHighlightColour, Alpha));
    FillRoundedRect(X + W / 2 - 36, Y - 4, 72, 16, 8, Times(ClipSteelColour, Alpha));
    ClearRotation();
    // The area of the sheet, matching the paper rectangle above, for the caller to write in. It is
    // given without the tilt, and the rotation is already cleared, so text that should lean with
    // the board needs its own SetRotation about the same centre.
    return FBox2D(FVector2D(X + 22, Y + 40), FVector2D(X + W - 22, Y + H - 22));
}

// --- Text ---

float FZorvUIContext::DrawText(FStringView Text, float X, float Y, float Size, const FLinearColor& InColour, EZorvUIFont Font,
                               int32 Spacing, uint8 Alignment, float Shadow) const
{
    // Returns 0 when nothing is drawn, also for text that is merely invisible. Layout that must
    // hold during a fade should take its widths from MeasureText.
    if (!Canvas || Text.empty() || InColour.A <= InvisibleAlpha)
    {
        return 0;
    }
    const FLinearColor Colour = PaperInkColor(InColour);
    // The soft dark shadow helps light text over the game scene; dark ink on paper is drawn
    // without it.
    if (IsPaperTheme())
    {
        Shadow = 0;
    }
    const FZorvFontInfo Info = ZorvFonts::MakeFontInfo(Font, Size * UIScale);
    FZorvGlyphRun Run;
    ZorvFonts::LayoutGlyphs(Info, Text, ZorvFonts::SpacingPixels(Info, Spacing), Run);
    // X is the left edge, the centre or the right edge of the text for Alignment 0, 1 and 2. The
    // run must be laid out first, since its width is needed to find the starting point.
    double PX = double(X) * UIScale;
    if (Alignment == 1)
    {
        PX -= Run.Width * 0.5;
    }
    else if (Alignment == 2)
    {
        PX -= Run.Width;
    }
    // Rounding comes after the alignment, so that centred and right-aligned text also begins on a
    // whole pixel.
    PX = std::floor(PX + 0.5);
    const double PY = std::floor(double(Y) * UIScale + 0.5);
    const float Width = Run.Width / UIScale;
    if (FZorvDrawLog::Active())
    {
        FZorvDrawRecord R;
        R.Kind = EZorvDrawKind::Text;
        R.Text = FString(Text);
        // The log keeps the anchor as the caller gave it, so for centred text X is the middle and
        // not the left edge; Alignment is stored beside it to tell which.
        R.X = X;
        R.Y = Y;
        R.W = Width;
        R.H = Size;
        R.Size = Size;
        R.Font = Font;
        R.Spacing = Spacing;
        R.Alignment = Alignment;
        R.Colour = Colour;
        FZorvDrawLog::Add(R);
    }
    const FZorvUIDrawState& State = FZorvUIDrawState::Get();
    ZorvFonts::FZorvGlyphDrawOptions Options;
    if (State.bRotationActive)
    {
        Options.RotationDeg = State.RotationDeg;
        Options.Pivot = State.RotationPivot;
    }
    if (Shadow > 0)
    {
        // The shadow is three dark copies drawn below the text: a strong one straight down and two
        // faint ones lower and to either side. The step is 6 percent of the pixel size but at
        // least one pixel, so size 24 at scale 1 gives 1.44. They come before the text, which must
        // lie on top.
        const double M = std::max(double(UIScale) * Size * 0.06, 1.0);
        ZorvFonts::DrawGlyphRun(Canvas, Run, {PX, PY + M}, Black(Shadow * 0.65f * Colour.A), Options);
        ZorvFonts::DrawGlyphRun(Canvas, Run, {PX + 0.7 * M, PY + 2 * M}, Black(Shadow * 0.25f * Colour.A), Options);
        ZorvFonts::DrawGlyphRun(Canvas, Run, {PX - 0.7 * M, PY + 2 * M}, Black(Shadow * 0.25f * Colour.A), Options);
    }
    ZorvFonts::DrawGlyphRun(Canvas, Run, {PX, PY}, Colour, Options);
    return Width;
}

float FZorvUIContext::MeasureText(FStringView Text, float Size, EZorvUIFont Font, int32 Spacing) const
{
    if (Text.empty())
    {
        return 0;
    }
    // Measures at the real pixel size and divides back, so the result matches what DrawText
    // returns at this scale. No canvas is needed, but UIScale must be set for the frame.
    const FZorvFontInfo Info = ZorvFonts::MakeFontInfo(Font, Size * UIScale);
    return float(ZorvFonts::MeasureGlyphs(Text, Info, Spacing).X) / UIScale;
}

// Shortens text from its end and marks the cut with an ellipsis. Text that already fits is
// returned unchanged.
FString FZorvUIContext::FitText(FStringView Text, float Size, EZorvUIFont Font, float MaxWidth, int32 Spacing) const
{
    if (!(MeasureText(Text, Size, Font, Spacing) > MaxWidth))
    {
        return FString(Text);
    }
    std::u32string Work = Decode(Text);
    for (;;)
    {
        // With fewer than two characters left nothing useful can be cut, so the ellipsis stands
        // alone, even if it is itself wider than MaxWidth. This also ends the loop.
        if (Work.size() < 2)
        {
            return Ellipsis;
        }
        // Each round drops a twelfth of the rest, at least one character: 3 from 40, 1 from
        // anything below 24. Long texts need few measurements this way, at the price of sometimes
        // losing a character or two more than necessary.
        Work.erase(Work.size() - std::max<size_t>(Work.size() / 12, 1));
        // Spaces at the cut are trimmed first, so the ellipsis follows the last word directly.
        const FString Candidate = FString(Str::TrimEnd(Encode(Work))) + Ellipsis;
        if (!(MeasureText(Candidate, Size, Font, Spacing) > MaxWidth))
        {
            return Candidate;
        }
    }
}

// Lowers the size in half-unit steps until the text fits or MinSize is reached. At MinSize the
// text may still be too wide, so a caller that must stay within MaxWidth should follow up with
// FitText. Each step measures the text again.
float FZorvUIContext::ShrinkToFit(FStringView Text, float Size, EZorvUIFont Font, float MaxWidth, int32 Spacing, float MinSize) const
{
    float S = Size;
    while (S > MinSize && MeasureText(Text, S, Font, Spacing) > MaxWidth)
    {
        S = std::max(S - 0.5f, MinSize);
    }
    return S;
}

TArray<FString> FZorvUIContext::CachedWrap(FStringView Text, float Size, uint8 Tag, float MaxWidth, int32 LineLimit, int32 Spacing,
                                           const TFunction<TArray<FString>()>& Wrap)
{
    // The size is keyed in tenths of a pixel, with the scale included: size 18 at scale 1.333
    // gives 240. A change of scale thus leads to new entries instead of lines broken for another
    // size.
    const int32 SizeTenths = int32(std::lround(double(Size) * UIScale * 10.0));
    // The width is keyed in whole layout units, so requests of 299.6 and 300.4 share one entry.
    const int32 Width = int32(std::lround(double(MaxWidth)));
    const uint32 Key = HashCombine(HashCombine(FCrc::Strihash_DEPRECATED(Text), uint32(SizeTenths)),
                                   HashCombine(uint32(Width), uint32(LineLimit + 1000 * int32(Tag) + 1000000 * Spacing)));
    // The hash only selects a bucket; different requests can land in the same one. That is why
    // every field is compared below before an entry is used.
    TArray<FWrapEntry>& Bucket = WrapCache[Key];
    for (const FWrapEntry& Entry : Bucket)
    {
        if (Entry.Text == Text && Entry.SizeTenthsPx == SizeTenths && Entry.MaxWidth == Width && Entry.LineLimit == LineLimit &&
            Entry.Spacing == Spacing && Entry.Slot == Tag)
        {
            return Entry.Lines;
        }
    }
    // Bucket still refers into WrapCache while Wrap runs, so the callback must not clear or change
    // the cache. Both callers only measure text.
    TArray<FString> Lines = Wrap();
    Bucket.push_back({FString(Text), SizeTenths, Width, LineLimit, Spacing, Tag, Lines});
    return Lines;
}

TArray<FString> FZorvUIContext::WrapText(FStringView Text, float Size, EZorvUIFont Font, float MaxWidth, int32 LineLimit, int32 Spacing)
{
    // The font number doubles as the cache tag. Capping it at the last font keeps it clear of the
    // tags that WrapKeyText uses from ZorvUIFontCount upwards.
    const uint8 Slot = std::min<uint8>(uint8(Font), ZorvUIFontCount - 1);
    return CachedWrap(Text, Size, Slot, MaxWidth, LineLimit, Spacing, [&] {
        TArray<FString> Lines;
        // Empty text gives no lines at all, while an empty paragraph handed to FillLines would
        // still give one blank line.
        if (!Text.empty())
        {
            for (const FString& Paragraph : Str::Split(Text, "\n", false))
            {
                FillLines(Lines, Str::Split(Paragraph, " ", true), MaxWidth,
                          [&](const FString& Line) { return MeasureText(Line, Size, Font, Spacing); });
            }
        }
        // A LineLimit of zero or less means no limit. The ellipsis is added to the last kept line
        // before it is fitted, so the reader sees that text is missing even when that line was
        // short enough by itself.
        if (LineLimit > 0 && int32(Lines.size()) > LineLimit)
        {
            Lines.resize(size_t(LineLimit));
            FString Last = FitText(Lines.back() + " " + Ellipsis, Size, Font, MaxWidth, Spacing);
            if (!Str::EndsWith(Last, Ellipsis))
            {
                Last += Ellipsis;
            }
            Lines.back() = std::move(Last);
        }
        return Lines;
    });
}

TArray<FString> FZorvUIContext::WrapKeyText(FStringView Text, float Size, float MaxWidth, bool bUpperCase)
{
    // Tagged above the font slots, so that a prompt never meets a plain text's cached lines.
    const uint8 Tag = uint8(ZorvUIFontCount + (bUpperCase ? 1 : 0));
    return CachedWrap(Text, Size, Tag, MaxWidth, 0, 0, [&] {
        TArray<FString> Lines;
        if (!Text.empty())
        {
            for (const FString& Paragraph : Str::Split(Text, "\n", false))
            {
                // Widths come from DrawKeyText in its measuring mode, so key caps and mouse glyphs
                // count with their real size. The colour passed has no effect on the width.
                FillLines(Lines, SplitKeyTextWords(Paragraph), MaxWidth,
                          [&](const FString& Line) { return DrawKeyText(Line, 0, 0, Size, 1, true, bUpperCase, ZorvPalette::Cream); });
            }
        }
        return Lines;
    });
}

// --- Key-cap prompts ---

TArray<FZorvKeyTextToken> FZorvUIContext::TokenizeKeyText(FStringView Text, bool bUpperCase)
{
    // Splits a prompt into key caps and text runs. "[E] open" gives the key "E" and the text
    // "open"; "[hold: crank]" gives the key "hold" and the text "crank". A bracket that does not
    // start like a key becomes a dimmed text run, and one that is never closed stays plain text.
    TArray<FZorvKeyTextToken> Tokens;
    FString Run;
    // Ends the text gathered so far: it is trimmed, raised to capitals if asked, and dropped when
    // nothing is left, so spaces around a key never make a token of their own.
    auto Flush = [&](bool bDim) {
        FString Piece(Str::Trim(Run));
        Run.clear();
        if (Piece.empty())
        {
            return;
        }
        if (bUpperCase)
        {
            Piece = Str::ToUpper(Piece);
        }
        Tokens.push_back({std::move(Piece), false, bDim});
    };
    size_t I = 0;
    while (I < Text.size())
    {
        const char C = Text[I];
        const size_t Close = C == '[' ? Text.find(']', I + 1) : FStringView::npos;
        if (C != '[' || Close == FStringView::npos)
        {
            Run += C;
            ++I;
            continue;
        }
        Flush(false);
        const FString Content(Str::Trim(Text.substr(I + 1, Close - I - 1)));
        I = Close + 1;
        // A key may be set off from its caption by a space or a colon, whichever comes first.
        const size_t Separator = Content.find_first_of(" :");
        const FString KeyPart = Separator == FString::npos ? Content : Content.substr(0, Separator);
        // A key has one to six characters, all ASCII letters, digits or one of + - /. "Esc" and
        // "F10" pass; "unavailable" has eleven letters and is shown as dimmed text.
        const bool bKeyLike = !KeyPart.empty() && KeyPart.size() <= 6 &&
                              std::all_of(KeyPart.begin(), KeyPart.end(), [](char K) {
                                  return (K >= 'a' && K <= 'z') || (K >= 'A' && K <= 'Z') || (K >= '0' && K <= '9') || K == '+' ||
                                         K == '-' || K == '/';
                              });
        if (bKeyLike)
        {
            Tokens.push_back({KeyPart, true, false});
            if (Separator != FString::npos)
            {
                FString Rest(Str::TrimStart(FStringView(Content).substr(Separator + 1)));
                // Covers a space before the colon: in "Esc : back" the split falls on the space
                // and the rest still begins with ":". The space left after removing it is trimmed
                // by Flush.
                if (!Rest.empty() && Rest[0] == ':')
                {
                    Rest.erase(0, 1);
                }
                Run = Rest;
                Flush(false);
            }
        }
        else
        {
            Run = Content;
            Flush(true);
        }
    }
    Flush(false);
    return Tokens;
}

// Draws or only measures a prompt and returns its width. Both modes walk the same tokens with the
// same gaps, so a width measured beforehand fits the later drawing.
float FZorvUIContext::DrawKeyText(FStringView Text, float X, float Y, float Size, float Alpha, bool bMeasureOnly, bool bUpperCase,
                                  const FLinearColor& TextColour) const
{
    const float S = Size;
    // The line is 1.6 of Size high and a key cap 1.4, which leaves 0.1 above and below. At size 20
    // that is a line of 32 and a cap of 28 placed 2 units down.
    const float L = 1.6f * S, M = 1.4f * S;
    float Pen = X;
    const TArray<FZorvKeyTextToken> Tokens = TokenizeKeyText(Text, bUpperCase);
    for (size_t I = 0; I < Tokens.size(); ++I)
    {
        const FZorvKeyTextToken& Token = Tokens[I];
        if (I > 0)
        {
            // The gap depends on the token before it: a caption sits close to its key (0.4 of
            // Size), while whatever follows a text stands further off (0.85).
            Pen += Tokens[I - 1].bKey ? 0.4f * S : 0.85f * S;
        }
        if (Token.bKey)
        {
            const int32 Button = Str::EqualsIgnoreCase(Token.Text, "LMB") ? 0 : Str::EqualsIgnoreCase(Token.Text, "RMB") ? 1
                                 : Str::EqualsIgnoreCase(Token.Text, "MMB")                                           ? 2
                                                                                                                      : -1;
            if (Button >= 0)
            {
                Pen += DrawMouseGlyph(Pen, Y + (L - 1.1f * M) / 2, 1.1f * M, Button, Alpha, bMeasureOnly);
            }
            else if (bMeasureOnly)
            {
                // DrawKeyCap raises its label to capitals before it asks for the style, so the
                // measuring branch has to do the same to arrive at the same width.
                Pen += KeyCapStyle(Str::ToUpper(Token.Text), M).Width;
            }
            else
            {
                Pen += DrawKeyCap(Token.Text, Pen, Y + 0.1f * S, M, Alpha, ZorvPalette::Cream);
            }
            continue;
        }
        const FLinearColor Colour = Times(TextColour, Alpha * (Token.bDim ? 0.6f : 1.0f));
        Pen += bMeasureOnly ? MeasureText(Token.Text, S, EZorvUIFont::CondensedSemiBold, 30)
                            : DrawText(Token.Text, Pen, Y + 0.16f * S, S, Colour, EZorvUIFont::CondensedSemiBold, 30, 0, 0.8f);
    }
    return Pen - X;
}

// Picks font and size by label length: a single letter, another single character, two or three
// characters, or more. The label must already be in capitals, as a lower-case letter would be
// treated as a symbol.
FZorvUIContext::FKeyCapStyle FZorvUIContext::KeyCapStyle(const FString& Label, float Height) const
{
    // Characters are counted, not bytes, so an arrow or accented letter of several UTF-8 bytes
    // still counts as a single character.
    const size_t Chars = FFontCache::DecodeUtf8(Label).size();
    const bool bLetter = Chars == 1 && Label[0] >= 'A' && Label[0] <= 'Z';
    FKeyCapStyle Style;
    if (Chars == 1)
    {
        Style.Font = bLetter ? EZorvUIFont::AlfaSlab : EZorvUIFont::Barlow;
        Style.Size = (bLetter ? 0.58f : 0.66f) * Height;
        Style.bSingleNonLetter = !bLetter;
    }
    else
    {
        Style.Font = EZorvUIFont::CondensedExtraBold;
        Style.Size = (Chars <= 3 ? 0.56f : 0.5f) * Height;
        Style.Spacing = 40;
    }
    // The cap is never narrower than it is high. At height 28 a letter 10 units wide needs 17.36 +
    // 10 = 27.36 and gets a square cap of 28; longer labels widen it.
    Style.Width = std::max(0.62f * Height + MeasureText(Label, Style.Size, Style.Font, Style.Spacing), Height);
    return Style;
}

float FZorvUIContext::DrawKeyCap(FStringView InLabel, float X, float Y, float Height, float Alpha, const FLinearColor& Colour) const
{
    const float C = Height;
    const FString Label = Str::ToUpper(InLabel);
    const FKeyCapStyle Style = KeyCapStyle(Label, C);
    const float W = Style.Width;
    const float Radius = 0.22f * C;
    FillRoundedRect(X, Y, W, C, Radius, Times(ZorvPalette::Night, 0.62f * Alpha));
    StrokeRoundedRect(X, Y, W, C, Radius, 1.6f, Times(Colour, 0.9f * Alpha));
    // The share of the text size by which the label is raised from the cap's middle; single
    // symbols use a slightly smaller one than letters and words.
    const float K = Style.bSingleNonLetter ? 0.62f : 0.64f;
    DrawText(Label, X + W / 2, Y + C / 2 - Style.Size * K, Style.Size, Times(Colour, Alpha), Style.Font, Style.Spacing, 1, 0);
    return W;
}

float FZorvUIContext::DrawMouseGlyph(float X, float Y, float Height, int32 Button, float Alpha, bool bMeasureOnly) const
{
    const float C = Height;
    // The width is rounded once and returned by both modes, so measuring and drawing agree: a
    // height of 30.8 gives 21.56 and so 22.
    const float W = std::floor(0.7f * C + 0.5f);
    if (bMeasureOnly)
    {
        return W;
    }
    const float R = W / 2, M = X + R, O = Y + 0.46f * C;
    FillRoundedRect(X, Y, W, C, R, Times(ZorvPalette::Night, 0.62f * Alpha));
    const FLinearColor Amber = Times(ZorvPalette::Amber, Alpha);
    // Button 2 marks the wheel with a small bar, 1 fills the right button, and any other value
    // fills the left.
    if (Button == 2)
    {
        FillRoundedRect(M - 2.5f, Y + 0.14f * C, 5, 0.24f * C, 2.5f, Amber);
    }
    else
    {
        const float T = Button == 1 ? 1.0f : -1.0f;
        // The button's outline starts at the middle of the dividing line and follows the rounded
        // top in seven points, 15 degrees apart, from the top centre to the side. T mirrors it to
        // the left or right. The radius is 2 smaller than the body's, so the fill stays inside the
        // outline drawn afterwards.
        TArray<FVector2D> Points = {{M + 0.5f * T, O - 0.5f}};
        for (int32 Step = 0; Step <= 6; ++Step)
        {
            const double A = double(Step) * 15.0 * UE_DOUBLE_PI / 180.0;
            Points.push_back({M + std::sin(A) * T * (R - 2), Y + R - std::cos(A) * (R - 2)});
        }
        Points.push_back({M + T * (R - 2), O - 0.5f});
        FillPolygon(Points, Amber);
    }
    const FLinearColor Line = Times(ZorvPalette::Cream, 0.9f * Alpha);
    StrokeRoundedRect(X, Y, W, C, R, 1.6f, Line);
    DrawLine(M, Y + 1, M, O, 1.4f, Line);
    DrawLine(X + 1, O, X + W - 1, O, 1.4f, Line);
    return W;
}

void FZorvUIContext::DrawPromptBar(FStringView Text, float CenterX, float Y, float Size, float Alpha, float MaxWidth) const
{
    if (Text.empty() || Alpha <= 0)
    {
        return;
    }
    float S = Size;
    float W = DrawKeyText(Text, 0, 0, S, 1, true, true, ZorvPalette::Cream);
    // A MaxWidth of zero or less means no limit. The text shrinks in proportion: 600 units at size
    // 24 with room for 450 gives size 18. It stops at 16, where a long prompt may still be wider
    // than MaxWidth.
    if (MaxWidth > 0 && W > MaxWidth)
    {
        const float Shrunk = std::max(S * MaxWidth / W, 16.0f);
        W = DrawKeyText(Text, 0, 0, Shrunk, 1, true, true, ZorvPalette::Cream);
        // The line is 1.6 times the text size high, so moving down by 0.8 of the difference keeps
        // its middle in place; from 24 to 18 that is 4.8 units.
        Y += (S - Shrunk) * 0.8f;
        S = Shrunk;
    }
    // The bar is 0.8 of the size wider than the text on each side and 0.3 higher above and below
    // the 1.6 line, which makes 2.2. Half of that is the radius, so the ends are round.
    FillRoundedRect(CenterX - W / 2 - 0.8f * S, Y - 0.3f * S, W + 1.6f * S, 2.2f * S, 1.1f * S, Times(ZorvPalette::Night, 0.42f * Alpha));
    DrawKeyText(Text, CenterX - W / 2, Y, S, Alpha, false, true, ZorvPalette::Cream);
}

// --- Widgets, hit boxes and focus ---

void FZorvUIContext::AddHitBox(float X, float Y, float W, float H, const FString& Id)
{
    // While a modal prefix is set, widgets whose id does not begin with it get neither a hit box
    // nor a focus entry. What lies behind a dialog is still drawn but cannot be clicked or reached
    // by focus.
    if (!ModalPrefix.empty() && !Str::StartsWith(Id, ModalPrefix, ESearchCase::IgnoreCase))
    {
        return;
    }
    if (AHUD* Hud = Owner.Get())
    {
        // The HUD works in screen pixels and knows nothing of the canvas translation, so the
        // content offset is added here. The focus entry below stays in layout units, because
        // DrawFocusRing draws it under that same translation.
        Hud->AddHitBox(FVector2D(double(X) * UIScale + ContentOffsetX, double(Y) * UIScale), FVector2D(double(W) * UIScale, double(H) * UIScale),
                       FName(Id), true, 0);
    }
    FocusList.push_back({Id, FBox2D(FVector2D(X, Y), FVector2D(X + W, Y + H))});
}

bool FZorvUIContext::IsMouseOver(float X, float Y, float W, float H) const
{
    return MouseX >= X && MouseX <= X + W && MouseY >= Y && MouseY <= Y + H;
}

bool FZorvUIContext::IsHovered(const FString& Id, float X, float Y, float W, float H) const
{
    // While focus is shown, the mouse position is ignored and just the focused widget counts as
    // hovered, so two widgets never light up at once.
    if (bFocusVisible)
    {
        return Str::EqualsIgnoreCase(Id, FocusedId);
    }
    return IsMouseOver(X, Y, W, H);
}

// Call this after the frame's widgets: it finds the focused one in FocusList, which AddHitBox
// fills as they are drawn, and the ring has to lie on top of them.
void FZorvUIContext::DrawFocusRing()
{
    if (!bFocusVisible)
    {
        return;
    }
    if (FocusMouseX >= 0 && MouseX >= 0)
    {
        const double DX = MouseX - FocusMouseX, DY = MouseY - FocusMouseY;
        // Compares squared distances, so 9 stands for 3 layout units since the last focus step. A
        // shift of (2, 2) gives 8 and keeps the focus; (3, 1) gives 10 and ends it.
        if (DX * DX + DY * DY > 9.0)
        {
            // The mouse moved: hover takes over again.
            FocusedId.clear();
            bFocusVisible = false;
            return;
        }
    }
    if (FocusedId.empty())
    {
        return;
    }
    const auto It = std::find_if(FocusList.begin(), FocusList.end(),
                                 [this](const FZorvFocusEntry& E) { return Str::EqualsIgnoreCase(E.Id, FocusedId); });
    // The focused widget was not registered this frame. The id is kept, so the ring returns if the
    // widget does.
    if (It == FocusList.end())
    {
        return;
    }
    // Without the guard the paper theme would darken the amber ring. It ends with the function, so
    // the page's theme is back for later drawing.
    FPaperThemeGuard Theme(false);
    const float X0 = float(It->Rect.Min.X), Y0 = float(It->Rect.Min.Y), X1 = float(It->Rect.Max.X), Y1 = float(It->Rect.Max.Y);
    StrokeRoundedRect(X0 - 8, Y0 - 7, X1 - X0 + 16, Y1 - Y0 + 14, 9, 3, Times(ZorvPalette::Amber, 0.95f));
    StrokeRoundedRect(X0 - 6, Y0 - 5, X1 - X0 + 12, Y1 - Y0 + 10, 7, 1.8f, Times(ZorvPalette::BlueInk, 0.9f));
}

// Moves the focus one step among the entries that pass Filter; an empty Filter admits all. It
// needs a filled FocusList, so it has to run after widgets have registered and before BeginFrame
// clears the list.
void FZorvUIContext::MoveFocus(int32 DX, int32 DY, const TFunction<bool(const FZorvFocusEntry&)>& Filter)
{
    // Pointers into FocusList are enough, as the list does not change within this method. An index
    // in Collected also serves as the index in Boxes below.
    TArray<const FZorvFocusEntry*> Collected;
    int32 Current = -1;
    for (const FZorvFocusEntry& Entry : FocusList)
    {
        if (Filter && !Filter(Entry))
        {
            continue;
        }
        const bool bSeen = std::any_of(Collected.begin(), Collected.end(),
                                       [&Entry](const FZorvFocusEntry* E) { return Str::EqualsIgnoreCase(E->Id, Entry.Id); });
        if (bSeen)
        {
            continue; // the first registration of an id wins
        }
        if (Current < 0 && !FocusedId.empty() && Str::EqualsIgnoreCase(Entry.Id, FocusedId))
        {
            Current = int32(Collected.size());
        }
        Collected.push_back(&Entry);
    }
    if (Collected.empty())
    {
        return;
    }
    // Remembers where the mouse was at this step, so that DrawFocusRing hands control back only
    // once it really moves.
    FocusMouseX = MouseX;
    FocusMouseY = MouseY;
    if (bFocusVisible && Current >= 0)
    {
        TArray<FBox2D> Boxes;
        Boxes.reserve(Collected.size());
        for (const FZorvFocusEntry* E : Collected)
        {
            Boxes.push_back(E->Rect);
        }
        const int32 Next = FindFocusNeighbor(Boxes, Current, DX, DY);
        // Without a neighbour in that direction the focus stays where it is; it does not wrap
        // round to the other side.
        if (Next >= 0)
        {
            FocusedId = Collected[size_t(Next)]->Id;
        }
        return;
    }
    // The first step only shows the focus, on the first entry collected, without moving. The same
    // happens when the focused widget is gone or filtered out.
    bFocusVisible = true;
    FocusedId = Collected[0]->Id;
}

int32 FZorvUIContext::FindFocusNeighbor(const TArray<FBox2D>& Boxes, int32 Current, int32 DX, int32 DY)
{
    // Returns the index of the best box in the given direction or -1. If both DX and DY are set,
    // the horizontal step wins.
    if (Current < 0 || Current >= int32(Boxes.size()) || (DX == 0 && DY == 0))
    {
        return -1;
    }
    const bool bHorizontal = DX != 0;
    const int32 Dir = bHorizontal ? DX : DY;
    // Along = the step's axis, Across = the other one.
    auto Along = [bHorizontal](const FVector2D& V) { return bHorizontal ? V.X : V.Y; };
    auto Across = [bHorizontal](const FVector2D& V) { return bHorizontal ? V.Y : V.X; };
    const FBox2D& C = Boxes[size_t(Current)];
    const FVector2D CC = (C.Min + C.Max) * 0.5;
    int32 Best = -1;
    float BestScore = 0;
    for (int32 I = 0; I < int32(Boxes.size()); ++I)
    {
        if (I == Current)
        {
            continue;
        }
        const FBox2D& B = Boxes[size_t(I)];
        const FVector2D BC = (B.Min + B.Max) * 0.5;
        // Only boxes whose centre lies more than one unit ahead qualify, so tiny layout
        // differences within a row or column do not count as a step.
        if (!((Along(BC) - Along(CC)) * Dir > 1.0))
        {
            continue;
        }
        // The gap between facing edges, negative if the boxes overlap along the step. The floor of
        // -20 limits how much a large overlapping box can gain from that.
        const double GapAlong = std::max(Dir > 0 ? Along(B.Min) - Along(C.Max) : Along(C.Min) - Along(B.Max), -20.0);
        // Zero while the boxes overlap across the step, otherwise the distance between their
        // nearest edges.
        const double GapAcross = std::max(std::max(Across(B.Min) - Across(C.Max), 0.0), Across(C.Min) - Across(B.Max));
        // The lowest score wins. Going right from a 100 x 40 box, one in the same row 10 units
        // away scores 10. One equally far but 50 units lower scores 10 + 10 + 0.3 * 50 = 35. On a
        // tie the earlier box stays.
        const float Score = float(GapAlong) + float(GapAcross) + 0.3f * float(std::fabs(Across(BC) - Across(CC)));
        if (Best < 0 || Score < BestScore)
        {
            Best = I;
            BestScore = Score;
        }
    }
    return Best;
}

bool FZorvUIContext::DrawButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, bool bPrimary, bool bEnabled,
                                float TextSize)
{
    using namespace ZorvPalette;
    // A disabled button is never hovered and, at the end, gets no hit box either, so it is skipped
    // by clicks and by focus movement alike.
    const bool bHovered = bEnabled && IsHovered(Id, X, Y, W, H);
    const float G = bEnabled ? 1.0f : 0.35f;
    // Without an explicit size the label takes 48 percent of the height, up to 24: a height of 40
    // gives 19.2, while 60 would give 28.8 and is held at 24.
    const float Size = TextSize > 0 ? TextSize : std::min(H * 0.48f, 24.0f);
    const float CX = X + W / 2, CY = Y + H / 2;
    // These two labels are drawn as a chevron made of lines, which scales with the button instead
    // of depending on a font's glyph.
    const bool bBack = Label == "\xE2\x80\xB9", bForward = Label == "\xE2\x80\xBA";
    if (bBack || bForward)
    {
        if (bHovered)
        {
            FillRoundedRect(X, Y, W, H, 6, Times(Amber, G));
        }
        else
        {
            FillRoundedRect(X, Y, W, H, 6, Times(Cream, 0.08f * G));
            StrokeRoundedRect(X, Y, W, H, 6, 1, Times(Cream, 0.3f * G));
        }
        const float A = std::min(W, H) * 0.16f;
        // The sign turns the chevron: a positive B puts the tip on the left, a negative one on the
        // right. In a 50 x 50 button A is 8, so the arms reach 12.8 units above and below the
        // centre.
        const float B = bBack ? A : -A;
        const FLinearColor Chevron = Times(bHovered ? Night : Cream, G);
        DrawLine(CX + B, CY - 1.6f * A, CX - B, CY, 3, Chevron);
        DrawLine(CX - B, CY, CX + B, CY + 1.6f * A, 3, Chevron);
    }
    else if (bPrimary || bHovered)
    {
        FillRoundedRect(X, Y, W, H, 6, Times(Amber, (bPrimary && !bHovered ? 0.9f : 1.0f) * G));
        DrawText(Label, CX, CY - 0.64f * Size, Size, Times(Night, G), EZorvUIFont::CondensedExtraBold, 80, 1, 0);
    }
    else
    {
        FillRoundedRect(X, Y, W, H, 6, Times(Cream, 0.08f * G));
        StrokeRoundedRect(X, Y, W, H, 6, 1, Times(Cream, 0.3f * G));
        DrawText(Label, CX, CY - 0.64f * Size, Size, Times(Cream, G), EZorvUIFont::CondensedSemiBold, 80, 1, 0);
    }
    if (bEnabled)
    {
        AddHitBox(X, Y, W, H, Id);
    }
    return bHovered;
}

float FZorvUIContext::DrawTag(FStringView Text, float X, float Y, float Size, const FLinearColor& TextColour, uint8 Alignment, float Alpha,
                              EZorvUIFont Font, const FLinearColor& DotColour) const
{
    return float(DrawTagLines({FString(Text)}, X, Y, Size, TextColour, Alignment, Alpha, Font, DotColour).X);
}

FVector2D FZorvUIContext::DrawTagLines(const TArray<FString>& Lines, float X, float Y, float Size, const FLinearColor& TextColour,
                                       uint8 Alignment, float Alpha, EZorvUIFont Font, const FLinearColor& DotColour) const
{
    // A label box around one or more lines. It returns the full width and height, so callers can
    // stack tags or place something beside them.
    const float C = Size, Step = 1.22f * C;
    const int32 Spacing = Font == EZorvUIFont::Barlow ? 0 : 30;
    float T = 0;
    // The widest line sets the width. It has to be known before anything is drawn, because both
    // the alignment and the background depend on it.
    for (const FString& Line : Lines)
    {
        T = std::max(T, MeasureText(Line, C, Font, Spacing));
    }
    // A DotColour with zero alpha means no dot; otherwise the left padding grows from 0.85 to 1.5
    // of Size to make room for it.
    const bool bDot = DotColour.A > 0;
    const float P = bDot ? 1.5f * C : 0.85f * C;
    const float W = P + T + 0.85f * C;
    // One line makes a box of 1.95 times Size, each further one adds 1.22: at size 20 that is 39
    // and then 63.4. An empty list counts as one line, which also keeps the unsigned subtraction
    // from going below zero.
    const float H = 1.95f * C + Step * float(std::max<size_t>(Lines.size(), 1) - 1);
    if (Alignment == 1)
    {
        X -= W / 2;
    }
    else if (Alignment == 2)
    {
        X -= W;
    }
    // Off paper the radius is half the height of a single-line tag, which gives it fully round
    // ends; on paper the corners are nearly square.
    FillRoundedRect(X, Y, W, H, IsPaperTheme() ? 3.0f : 0.975f * C, Times(ZorvPalette::Night, 0.66f * Alpha));
    if (bDot)
    {
        const float D = 0.42f * C;
        FillRoundedRect(X + 0.75f * C - D / 2, Y + 0.975f * C - D / 2, D, D, D / 2, Times(DotColour, Alpha));
    }
    for (size_t I = 0; I < Lines.size(); ++I)
    {
        DrawText(Lines[I], X + P, Y + 0.975f * C - 0.64f * C + Step * float(I), C, Times(TextColour, Alpha), Font, Spacing, 0, 0);
    }
    return FVector2D(W, H);
}

bool FZorvUIContext::DrawStampButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha, bool bEnabled,
                                     const FZorvRegisterHitBox& Register, const FZorvHoverTest& Hover) const
{
    using namespace ZorvPalette;
    // Hover and registration come in as callbacks, so the method needs no access to the focus list
    // and can stay const. Without a Hover callback the button never lights up, and without
    // Register it is drawn but cannot be clicked.
    const bool bHovered = bEnabled && Hover && Hover(Id, X, Y, W, H);
    const float E = Alpha * (bEnabled ? 1.0f : 0.3f);
    FLinearColor LabelColour;
    if (bHovered)
    {
        // Hovering inverts the stamp: the red frame becomes a solid red area with a paper-coloured
        // inner line and label.
        FillRoundedRect(X, Y, W, H, 6, Times(StampRed, 0.92f * E));
        StrokeRoundedRect(X + 5, Y + 5, W - 10, H - 10, 4, 1.6f, Times(Paper, 0.9f * E));
        LabelColour = Times(Paper, E);
    }
    else
    {
        FillRoundedRect(X, Y, W, H, 6, Times(Paper, 0.35f * E));
        StrokeRoundedRect(X, Y, W, H, 6, 3, Times(StampRed, 0.9f * E));
        StrokeRoundedRect(X + 6, Y + 6, W - 12, H - 12, 4, 1.3f, Times(StampRed, 0.7f * E));
        LabelColour = Times(StampRed, 0.95f * E);
    }
    const float Size = std::min(H / 2, 30.0f);
    DrawText(Label, X + W / 2, Y + H / 2 - 0.64f * Size, Size, LabelColour, EZorvUIFont::CondensedExtraBold, 120, 1, 0);
    if (bEnabled && Register)
    {
        Register(Id, X, Y, W, H);
    }
    return bHovered;
}

bool FZorvUIContext::DrawManilaButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha, bool bEnabled,
                                      const FZorvRegisterHitBox& Register, const FZorvHoverTest& Hover) const
{
    using namespace ZorvPalette;
    const bool bHovered = bEnabled && Hover && Hover(Id, X, Y, W, H);
    const float L = Alpha * (bEnabled ? 1.0f : 0.35f);
    FillRoundedRect(X + 2, Y + 3, W, H, 4, Black(0.2f * L));
    FillRoundedRect(X, Y, W, H, 4, Times(Manila, L));
    // The highlight goes between the card and its outline and leaves a 4 unit border of the card
    // showing.
    if (bHovered)
    {
        FillRoundedRect(X + 4, Y + 4, W - 8, H - 8, 3, Times(ZorvUI::Highlighter, 0.7f * L));
    }
    StrokeRoundedRect(X, Y, W, H, 4, 1.4f, Times(Ink, 0.55f * L));
    const float Size = std::min(H / 2, 24.0f);
    // The label is cut with an ellipsis to leave 6 units free on each side. The spacing of 60 must
    // match the one used for drawing below, or the fitted text could still overrun.
    const FString Fitted = FitText(Label, Size, EZorvUIFont::CondensedExtraBold, W - 12, 60);
    DrawText(Fitted, X + W / 2, Y + H / 2 - 0.64f * Size, Size, Times(Ink, L), EZorvUIFont::CondensedExtraBold, 60, 1, 0);
    if (bEnabled && Register)
    {
        Register(Id, X, Y, W, H);
    }
    return bHovered;
}

// --- Value ids ---

namespace ZorvUI
{
// Packs a value into a widget id, so one handler can serve a whole list: prefix "map" and value
// "3" give "map~3". ReadValueId takes it apart again.
FString MakeValueId(FStringView Prefix, FStringView Value)
{
    FString Id(Prefix);
    Id += '~';
    Id += Value;
    return Id;
}

bool ReadValueId(FStringView Id, FStringView Prefix, FString& OutValue)
{
    // The length test comes first, as it makes the index of the separator valid. For the prefix
    // "map", "mapx~3" fails because its fourth character is not the separator. OutValue is left
    // untouched on failure.
    if (Id.size() <= Prefix.size() || !Str::StartsWith(Id, Prefix, ESearchCase::IgnoreCase) || Id[Prefix.size()] != '~')
    {
        return false;
    }
    // Everything after the first separator is the value, so it may contain '~' itself, and "map~"
    // yields an empty value with a result of true. Case is ignored in the prefix but kept in the
    // value.
    OutValue = FString(Id.substr(Prefix.size() + 1));
    return true;
}
} // namespace ZorvUI
