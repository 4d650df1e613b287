#pragma once
// ZorvMenuUI: the front end's colour themes and easing curves.

#include "Engine/Core/Math/LinearColor.h"

namespace ZorvMenuUI
{
/// Text colours on paper: Cream or pure white -> Ink, Amber -> DarkAmber, Orange -> StampRed,
/// Green -> DarkGreen; anything else unchanged; alpha kept (palette match within 0.002).
FLinearColor ThemeColor(const FLinearColor& Colour);
/// Fill colours on paper: Cream -> Ink, Night -> Paper, Orange -> StampRed, Green -> DarkGreen.
FLinearColor ThemeFillColor(const FLinearColor& Colour);

/// x clamped to 0..1; 4x^3 below 0.5, else 1 - (2 - 2x)^3 / 2.
float EaseInOutCubic(float X);
/// The cubic Bezier ease with control points (0.2, 0.8) and (0.2, 1.0): fast start, soft end.
float EaseOutBezier(float X);
} // namespace ZorvMenuUI
