#pragma once
// FZorvUIContext: the immediate-mode UI kit every screen of the game draws through.
//
// Each drawing surface (the in-game HUD, the front-end HUD, a notes form) embeds one context.
// A frame runs from BeginFrame to EndFrame inside the HUD's DrawHUD; in between, panels call
// the drawing operations below. Nothing is retained: every frame draws everything again.
//
// Units: positions and sizes are virtual units of a layout 1080 units high, as wide as the
// canvas is at that scale (1920 on a 16:9 screen); the kit multiplies by UIScale and adds the
// content offset. A text's y is the top of its line box (a line is centred at
// centre - 0.64 x size). Letter spacing is in thousandths of an em. Alignment: 0 left,
// 1 centre, 2 right. Colours are linear; alpha arguments multiply the colour's own alpha.
//
// Widget ids are strings compared without regard to case. A click reaches the owning HUD's
// NotifyHitBoxClick with the id; widgets never act themselves.
//
// The paper theme and the draw rotation are process-wide (FZorvUIDrawState); a panel that
// sets either restores it before it returns. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/UI/ZorvFocusEntry.h"
#include "Zorvane/UI/ZorvKeyTextToken.h"
#include "Zorvane/UI/ZorvUIFont.h"

class AHUD;
class FRenderTexture;
class UCanvas;

/// A host's hit-box registration for the form buttons: (id, x, y, w, h) in virtual units.
using FZorvRegisterHitBox = TFunction<void(const FString& Id, float X, float Y, float W, float H)>;
/// A host's hover test for the form buttons: (id, x, y, w, h) -> hovered.
using FZorvHoverTest = TFunction<bool(const FString& Id, float X, float Y, float W, float H)>;

struct FZorvUIContext
{
    // --- The record (fields in this order) ---

    /// The HUD that registers the hit boxes and whose player controller supplies the mouse;
    /// none for a context drawing outside a HUD (then clicks do not work, focus does).
    TWeakObjectPtr<AHUD> Owner;
    /// The canvas of the current frame. Not cleared by EndFrame: between frames it still names
    /// the last frame's canvas (the viewport's, which outlives every HUD).
    UCanvas* Canvas = nullptr;
    /// Pixels per virtual unit: canvas height / 1080, at least 0.4; 1.0 without a canvas.
    float UIScale = 1.0f;
    /// The scale of the last frame drawn on a canvas (0 before the first): a change drops the
    /// cached text runs, as it does the wrap cache's lines.
    float LastCanvasScale = 0;
    /// The mouse in virtual units of the content area; -1 while unknown.
    double MouseX = -1;
    double MouseY = -1;
    /// Horizontal offset of the content area in pixels (0: starts at the canvas's left edge).
    float ContentOffsetX = 0;
    /// Width of the content area in pixels; 0 = the whole canvas.
    float ContentWidthPx = 0;
    /// Every widget registered this frame, in registration order.
    TArray<FZorvFocusEntry> FocusList;
    /// The widget that holds keyboard or gamepad focus; empty for none.
    FString FocusedId;
    /// Keyboard or gamepad navigation is in use: the focused widget counts as hovered.
    bool bFocusVisible = false;
    /// The mouse (virtual units) when focus last moved; -1 while unknown.
    double FocusMouseX = -1;
    double FocusMouseY = -1;
    /// While not empty, only ids beginning with it (without regard to case) register.
    FString ModalPrefix;

    /// One wrapped text: the text and the parameters it was wrapped with, so that two texts
    /// whose keys collide never show each other's lines.
    struct FWrapEntry
    {
        FString Text;
        int32 SizeTenthsPx = 0;
        int32 MaxWidth = 0;
        int32 LineLimit = 0;
        int32 Spacing = 0;
        uint8 Slot = 0; ///< the font slot; key-cap text is tagged above the slots
        TArray<FString> Lines;
    };
    /// Wrapped lines of earlier WrapText calls by their 32-bit key (entries whose keys collide
    /// share a bucket).
    TMap<uint32, TArray<FWrapEntry>> WrapCache;
    /// A content translation is pushed on the canvas and must be popped at frame end.
    bool bContentPushed = false;

    // --- Frame ---

    /// Starts a frame on Canvas for Owner (either may be null): scale, mouse, content area
    /// reset, focus list emptied; the wrap cache is emptied once it holds more than 600 texts.
    void BeginFrame(AHUD* InOwner, UCanvas* InCanvas);
    /// Pops the content translation when one is pushed.
    void EndFrame();
    /// Centres a content area of this aspect (width / height; 0 = the whole canvas) when the
    /// canvas is wider than it by more than 1 pixel; virtual x = 0 is then its left edge.
    void SetContentAspect(float Aspect);
    /// Width of the content area in virtual units; 1920 without a canvas.
    float ContentWidth() const;
    /// Width of the canvas in virtual units; 1920 without a canvas.
    float ScreenWidth() const;
    /// Height of the canvas in virtual units (1080 unless a panel shrank the scale); 1080
    /// without a canvas.
    float ScreenHeight() const;

    // --- Paper theme and rotation (process-wide) ---

    /// Sets the rotation for what follows: Degrees (clockwise on screen) about (PivotX, PivotY)
    /// in virtual units.
    void SetRotation(float Degrees, float PivotX, float PivotY) const;
    static void ClearRotation();
    static void SetPaperTheme(bool bOn);
    static bool IsPaperTheme();
    /// The fill colour under the paper theme (unchanged while it is off); bOutTurnedToPaper
    /// tells whether a Night fill became paper (large panels then get a drop shadow).
    static FLinearColor PaperFillColor(const FLinearColor& Colour, bool* bOutTurnedToPaper = nullptr);
    /// The ink colour of text, outlines and lines under the paper theme.
    static FLinearColor PaperInkColor(const FLinearColor& Colour);

    // --- Shapes (virtual units) ---

    void FillRect(float X, float Y, float W, float H, const FLinearColor& Colour) const;
    /// Per-corner colours, never remapped.
    void FillGradientRect(float X, float Y, float W, float H, const FLinearColor& TopLeft, const FLinearColor& TopRight,
                          const FLinearColor& BottomLeft, const FLinearColor& BottomRight) const;
    void FillRoundedRect(float X, float Y, float W, float H, float Radius, const FLinearColor& Colour) const;
    /// An outline Thickness thick lying inside the rectangle.
    void StrokeRoundedRect(float X, float Y, float W, float H, float Radius, float Thickness, const FLinearColor& Colour) const;
    void FillRoundedRectShadowed(float X, float Y, float W, float H, const FLinearColor& Colour, float Alpha, float Radius,
                                 float ShadowDistance) const;
    void FillChamferedPanel(float X, float Y, float W, float H, float Chamfer, const FLinearColor& Fill, const FLinearColor& Outline,
                            float OutlineThickness, bool bCutBottomRight) const;
    /// The standard dark panel: a Night chamfered panel with a faint Cream outline.
    void FillHudPanel(float X, float Y, float W, float H, float Alpha, float FillOpacity) const;
    void FillPolygon(const TArray<FVector2D>& Points, const FLinearColor& Colour) const;
    void FillFolderTab(float X, float Y, float W, float H, float TabWidth, float TabHeight, const FLinearColor& Fill,
                       const FLinearColor& Outline, float OutlineThickness) const;
    void DrawLine(float X1, float Y1, float X2, float Y2, float Thickness, const FLinearColor& Colour) const;
    void DrawArrow(float X, float Y, float Length, const FLinearColor& Colour) const;
    /// A pill-shaped bar filled to Fraction (0..1); a small fraction still shows a round end.
    void DrawProgressBar(float X, float Y, float W, float H, float Fraction, const FLinearColor& Colour, float Alpha) const;
    /// A row of pips filled up to Filled (fractions fill part of a pip); returns its width.
    float DrawPips(float X, float Y, int32 Count, float Filled, float PipWidth, float PipHeight, float Gap, const FLinearColor& Colour,
                   float Alpha) const;
    /// An icon square of Size; without a texture a placeholder crate.
    void DrawIcon(const TSharedPtr<FRenderTexture>& Texture, float X, float Y, float Size, float Alpha, bool bShadow) const;
    void DrawTexture(const TSharedPtr<FRenderTexture>& Texture, float X, float Y, float W, float H, const FVector2D& UV0,
                     const FVector2D& UV1, float Alpha) const;
    void DrawLockIcon(float X, float Y, float Size, const FLinearColor& Colour) const;
    /// A rubber stamp of Text centred on (CenterX, CenterY), turned by AngleDeg.
    void DrawStamp(FStringView Text, float CenterX, float CenterY, float Size, float AngleDeg, const FLinearColor& Colour, float Alpha) const;
    /// A clipboard with a paper sheet; returns the sheet's content box, (X + 22, Y + 40) to
    /// (X + W - 22, Y + H - 22).
    FBox2D DrawClipboard(float X, float Y, float W, float H, float Alpha, float TiltDeg) const;

    // --- Text ---

    /// One line; returns the width drawn in virtual units (0 when nothing was drawn).
    float DrawText(FStringView Text, float X, float Y, float Size, const FLinearColor& Colour, EZorvUIFont Font, int32 Spacing = 0,
                   uint8 Alignment = 0, float Shadow = 0) const;
    /// The width DrawText would return; 0 for an empty text.
    float MeasureText(FStringView Text, float Size, EZorvUIFont Font, int32 Spacing = 0) const;
    /// The text, or a shortened one ending in "…" that fits MaxWidth.
    FString FitText(FStringView Text, float Size, EZorvUIFont Font, float MaxWidth, int32 Spacing = 0) const;
    /// The largest size from Size down to MinSize at which the text fits MaxWidth on one line
    /// (MinSize when even that is too wide). Fonts come in whole points, so every size is
    /// measured as it would be drawn: on a small window the rounding can leave a proportionally
    /// shrunk line wider than the room all the same.
    float ShrinkToFit(FStringView Text, float Size, EZorvUIFont Font, float MaxWidth, int32 Spacing, float MinSize) const;
    /// Word-wrapped lines at MaxWidth, each measured with the letter spacing it is drawn with
    /// (line feeds break paragraphs); with LineLimit above 0 at most that many lines, the last
    /// ending in "…". Cached per text and parameters.
    TArray<FString> WrapText(FStringView Text, float Size, EZorvUIFont Font, float MaxWidth, int32 LineLimit = 0, int32 Spacing = 0);
    /// Key-cap prompt text word-wrapped so that every line, drawn with DrawKeyText at Size,
    /// is at most MaxWidth wide (a lone word or key cap wider than that keeps a line of its
    /// own). A bracket is never split, so each line is a whole prompt of its own. Line feeds
    /// break paragraphs. Cached like WrapText.
    TArray<FString> WrapKeyText(FStringView Text, float Size, float MaxWidth, bool bUpperCase = false);

    // --- Key-cap prompts ---

    /// Splits prompt text into key, text and dim tokens ("[E] Pick up" -> key E, text).
    static TArray<FZorvKeyTextToken> TokenizeKeyText(FStringView Text, bool bUpperCase);
    /// A prompt line with key caps and mouse glyphs; returns its width. With bMeasureOnly
    /// nothing is drawn and the same width is returned.
    float DrawKeyText(FStringView Text, float X, float Y, float Size, float Alpha, bool bMeasureOnly, bool bUpperCase,
                      const FLinearColor& TextColour) const;
    float DrawKeyCap(FStringView Label, float X, float Y, float Height, float Alpha, const FLinearColor& Colour) const;
    /// Button 0 left, 1 right, 2 middle.
    float DrawMouseGlyph(float X, float Y, float Height, int32 Button, float Alpha, bool bMeasureOnly) const;
    /// A centred prompt on a dark bar, shrunk (to no less than 16) to MaxWidth when given.
    void DrawPromptBar(FStringView Text, float CenterX, float Y, float Size, float Alpha, float MaxWidth = 0) const;

    // --- Widgets, hit boxes and focus ---

    /// Registers a widget for this frame: an engine hit box (when there is an owner) and a
    /// focus entry. Refused while ModalPrefix is set and the id does not begin with it.
    void AddHitBox(float X, float Y, float W, float H, const FString& Id);
    bool IsMouseOver(float X, float Y, float W, float H) const;
    /// With focus visible: whether Id is the focused id; otherwise IsMouseOver.
    bool IsHovered(const FString& Id, float X, float Y, float W, float H) const;
    /// Rings the focused widget; hands control back to the mouse once it moves.
    void DrawFocusRing();
    /// One focus step (dx, dy in -1..1) among the entries the filter admits (all when empty).
    void MoveFocus(int32 DX, int32 DY, const TFunction<bool(const FZorvFocusEntry&)>& Filter = {});
    /// The best box from Current in the direction, -1 when none.
    static int32 FindFocusNeighbor(const TArray<FBox2D>& Boxes, int32 Current, int32 DX, int32 DY);

    /// A panel button; returns hovered. TextSize 0 or less: automatic.
    bool DrawButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, bool bPrimary, bool bEnabled,
                    float TextSize = 0);
    /// A pill tag with an optional dot (DotColour alpha 0 = none); returns its width.
    float DrawTag(FStringView Text, float X, float Y, float Size, const FLinearColor& TextColour, uint8 Alignment, float Alpha,
                  EZorvUIFont Font, const FLinearColor& DotColour) const;
    /// A tag of one or more lines, 1.22 x Size apart, as wide as its widest line, with the dot
    /// by the first; returns its width and height.
    FVector2D DrawTagLines(const TArray<FString>& Lines, float X, float Y, float Size, const FLinearColor& TextColour, uint8 Alignment,
                           float Alpha, EZorvUIFont Font, const FLinearColor& DotColour) const;
    bool DrawStampButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha, bool bEnabled,
                         const FZorvRegisterHitBox& Register, const FZorvHoverTest& Hover) const;
    bool DrawManilaButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha, bool bEnabled,
                          const FZorvRegisterHitBox& Register, const FZorvHoverTest& Hover) const;

private:
    /// The cached lines of a text wrapped with these parameters (Tag: the font slot, or a tag
    /// above the slots for key-cap text), computing and storing them on a miss.
    TArray<FString> CachedWrap(FStringView Text, float Size, uint8 Tag, float MaxWidth, int32 LineLimit, int32 Spacing,
                               const TFunction<TArray<FString>()>& Wrap);

    /// A key cap's label style for its label (already upper-cased) and height.
    struct FKeyCapStyle
    {
        EZorvUIFont Font = EZorvUIFont::AlfaSlab;
        float Size = 0;
        int32 Spacing = 0;
        float Width = 0;
        bool bSingleNonLetter = false;
    };
    FKeyCapStyle KeyCapStyle(const FString& Label, float Height) const;
};

namespace ZorvUI
{
/// Highlighter yellow (sRGB FFDE3A).
inline constexpr FLinearColor Highlighter{1.0f, 0.7305f, 0.0423f, 1.0f};

/// An id that carries a value chosen by players (a site's slot name): the prefix, a "~" and
/// the value. No fixed id has a "~" after its prefix, so no fixed prefix test ("S_Q" and a
/// sign, "S_Tester") can ever catch a value id, whatever the value is.
FString MakeValueId(FStringView Prefix, FStringView Value);
/// The value of an id made by MakeValueId with this prefix (compared without case); false for
/// any other id.
bool ReadValueId(FStringView Id, FStringView Prefix, FString& OutValue);
} // namespace ZorvUI
