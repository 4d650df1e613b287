#pragma once
// ZorvPalette: the fourteen colours of the interface, linear colours of their sRGB values at
// alpha 1. Panels pass them with their own alpha (Cream at 65 % is CopyWithNewOpacity(0.65)).
// Constant; any thread may read them.

#include "Engine/Core/Math/LinearColor.h"

#include <initializer_list>

namespace ZorvPalette
{
/// The linear colour of an sRGB value written 0xRRGGBB, alpha 1.
FLinearColor FromSrgb(uint32 Rgb);

extern const FLinearColor Cream;     ///< F4EBDD: standard light text, outlines of dark panels
extern const FLinearColor Night;     ///< 14181C: standard dark panel fill
extern const FLinearColor Amber;     ///< F2B705: headings, hovered or primary buttons, focus ring
extern const FLinearColor Green;     ///< 7BD389: success
extern const FLinearColor Orange;    ///< FF7A45: warnings
extern const FLinearColor Red;       ///< FF4438: danger (air)
extern const FLinearColor Blue;      ///< 5BB8FF: hotbar, sack and air marks
extern const FLinearColor Paper;     ///< EFE6D2: paper sheets of forms and reports
extern const FLinearColor Manila;    ///< E8D5A3: card stock
extern const FLinearColor Ink;       ///< 2A241F: dark text on paper
extern const FLinearColor StampRed;  ///< C43026: red ink
extern const FLinearColor BlueInk;   ///< 2B4C9B: blue ink, inner line of the focus ring
extern const FLinearColor DarkGreen; ///< 2E7D46: green ink on paper
extern const FLinearColor DarkAmber; ///< 9C6400: amber text on paper

/// Whether A is the palette colour B: red, green and blue each differ by less than 0.002
/// (alpha is not compared).
bool Matches(const FLinearColor& A, const FLinearColor& B);
/// One row of a colour remap: a colour that matches From (Matches) becomes To, keeping its alpha.
struct FRemapRow
{
    const FLinearColor* From;
    const FLinearColor* To;
};
/// The first row Colour matches, applied; false (Out untouched) when none does.
bool Remap(const FLinearColor& Colour, std::initializer_list<FRemapRow> Rows, FLinearColor& Out);

/// A palette colour with its alpha multiplied by Alpha ("Cream 65 %").
FLinearColor WithAlpha(const FLinearColor& Colour, float Alpha);
} // namespace ZorvPalette
