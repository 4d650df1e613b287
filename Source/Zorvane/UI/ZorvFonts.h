#pragma once
// ZorvFonts: the interface's font table and the text core every text draw goes through.
//
// The eight slots (EZorvUIFont) load their font asset on first use, once per process; a slot
// whose asset is missing logs one warning and uses the engine's default font (DejaVu Sans) in
// the slot's fallback typeface. A character the slot's face lacks is taken, glyph by glyph,
// from the engine's default font. Sizes: a pixel size becomes whole points,
// max(floor(pixels x 0.75 + 0.5), 1); one em is points x 4/3 pixels; letter spacing is in
// thousandths of an em. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Zorvane/UI/ZorvFontSlot.h"
#include "Zorvane/UI/ZorvGlyphRun.h"
#include "Zorvane/UI/ZorvUIFont.h"

class UCanvas;

namespace ZorvFonts
{
/// The slot's table entry, loaded on first use; a slot above 7 is slot 7.
FZorvFontSlot& GetFont(uint8 Slot);
/// Whether the slot's own face loaded (false: the engine's default font stands in).
bool IsFontLoaded(uint8 Slot);

/// The font description of a slot at a pixel size. Invalid only when not even the engine's
/// default font is installed.
FZorvFontInfo MakeFontInfo(EZorvUIFont Slot, float SizePx);
/// Letter spacing in pixels for a spacing in thousandths of an em.
float SpacingPixels(const FZorvFontInfo& Font, int32 Spacing);

/// Lays one line out in pixels (glyph positions from the line box's top left). True when at
/// least one glyph was laid out; the run's width is set in any case (a text of spaces has
/// the spaces' advance and no glyphs).
bool LayoutGlyphs(const FZorvFontInfo& Font, FStringView Text, float LetterSpacingPx, FZorvGlyphRun& OutRun);
/// The width and line height a layout would have, in pixels, without keeping the glyphs.
FVector2D MeasureGlyphs(FStringView Text, const FZorvFontInfo& Font, int32 Spacing);

/// How a run is drawn beyond its position and colour: the front end's animated title uses
/// the filter, the offsets and the band; plain text leaves them as they are.
struct FZorvGlyphDrawOptions
{
    float GlyphScale = 1.0f;
    float ClipTop = -1000000.0f;   ///< pixels
    float ClipBottom = 1000000.0f; ///< pixels
    TFunction<bool(int32)> Filter;          ///< character index -> drawn; empty: all
    TFunction<float(int32)> VerticalOffset; ///< character index -> pixels; empty: none
    float RotationDeg = 0;
    FVector2D Pivot = FVector2D::ZeroVector; ///< pixels
};
/// Draws a laid-out run at Origin (pixels): one alpha-only tile per glyph, clipped to the
/// band, turned about the pivot when the angle exceeds 0.01 degree. Nothing without a canvas
/// or at an alpha of 0.003 or less.
void DrawGlyphRun(UCanvas* Canvas, const FZorvGlyphRun& Run, const FVector2D& Origin, const FLinearColor& Colour,
                  const FZorvGlyphDrawOptions& Options = {});

/// Adds key-cap markup to a prompt written as groups separated by three spaces, each starting
/// with its key ("E: Use", "Q Drop"): known key names become "[E] Use". A prompt holding a
/// "[" is returned unchanged.
FString BracketKeyNames(FStringView Prompt);

/// One line of text in pixels with a hard drop shadow (black at ShadowAlpha x the colour's
/// alpha, ShadowDrop pixels lower), at whole pixels. Returns the laid-out width in pixels; 0
/// without a canvas, for an empty text or an alpha of 0.003 or less.
float DrawShadowedText(UCanvas* Canvas, FStringView Text, const FZorvFontInfo& Font, float X, float Y,
                       const FLinearColor& Colour, int32 Spacing, float ShadowAlpha, float ShadowDrop);
} // namespace ZorvFonts
