/*
 * Defines the interface's colours and the helpers that compare, replace and fade them. Remap
 * relies on Matches, whose tolerance absorbs small float differences.
 */
#include "Zorvane/UI/ZorvPalette.h"

#include <cmath>

namespace ZorvPalette
{
FLinearColor FromSrgb(uint32 Rgb)
{
    return FLinearColor(FColor(uint8((Rgb >> 16) & 0xFF), uint8((Rgb >> 8) & 0xFF), uint8(Rgb & 0xFF), 255));
}

// These are filled by a function call at program start, so a static initialiser in another source
// must not count on them being ready.
const FLinearColor Cream = FromSrgb(0xF4EBDD);
const FLinearColor Night = FromSrgb(0x14181C);
const FLinearColor Amber = FromSrgb(0xF2B705);
const FLinearColor Green = FromSrgb(0x7BD389);
const FLinearColor Orange = FromSrgb(0xFF7A45);
const FLinearColor Red = FromSrgb(0xFF4438);
const FLinearColor Blue = FromSrgb(0x5BB8FF);
const FLinearColor Paper = FromSrgb(0xEFE6D2);
const FLinearColor Manila = FromSrgb(0xE8D5A3);
const FLinearColor Ink = FromSrgb(0x2A241F);
const FLinearColor StampRed = FromSrgb(0xC43026);
const FLinearColor BlueInk = FromSrgb(0x2B4C9B);
const FLinearColor DarkGreen = FromSrgb(0x2E7D46);
const FLinearColor DarkAmber = FromSrgb(0x9C6400);

bool Matches(const FLinearColor& A, const FLinearColor& B)
{
    return std::fabs(A.R - B.R) < 0.002f && std::fabs(A.G - B.G) < 0.002f && std::fabs(A.B - B.B) < 0.002f;
}

bool Remap(const FLinearColor& Colour, std::initializer_list<FRemapRow> Rows, FLinearColor& Out)
{
    // Rows are tried in order and the first match wins, so an earlier row takes precedence when
    // two would match.
    for (const FRemapRow& Row : Rows)
    {
        if (Matches(Colour, *Row.From))
        {
            Out = Row.To->CopyWithNewOpacity(Colour.A);
            return true;
        }
    }
    return false;
}

FLinearColor WithAlpha(const FLinearColor& Colour, float Alpha)
{
    // Multiplies rather than replaces: a colour at alpha 0.5 faded by 0.5 ends at 0.25.
    return Colour.CopyWithNewOpacity(Colour.A * Alpha);
}
} // namespace ZorvPalette
