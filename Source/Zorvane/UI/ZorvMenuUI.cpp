/*
 * Maps palette colours to their counterparts on paper and shapes animation progress with two
 * easing curves; nothing here keeps state.
 */
#include "Zorvane/UI/ZorvMenuUI.h"

#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>

namespace ZorvMenuUI
{
FLinearColor ThemeColor(const FLinearColor& Colour)
{
    using namespace ZorvPalette;
    // Starts as the input because Remap leaves Out alone when no row matches.
    FLinearColor Out = Colour;
    Remap(Colour, {{&Cream, &Ink}, {&FLinearColor::White, &Ink}, {&Amber, &DarkAmber}, {&Orange, &StampRed}, {&Green, &DarkGreen}}, Out);
    return Out;
}

FLinearColor ThemeFillColor(const FLinearColor& Colour)
{
    using namespace ZorvPalette;
    FLinearColor Out = Colour;
    Remap(Colour, {{&Cream, &Ink}, {&Night, &Paper}, {&Orange, &StampRed}, {&Green, &DarkGreen}}, Out);
    return Out;
}

float EaseInOutCubic(float X)
{
    X = std::clamp(X, 0.0f, 1.0f);
    if (X < 0.5f)
    {
        return 4 * X * X * X;
    }
    // At X = 0.75, K is 0.5 and the result 0.9375; both halves meet at 0.5.
    const float K = 2 - 2 * X;
    return 1 - K * K * K / 2;
}

float EaseOutBezier(float X)
{
    X = std::clamp(X, 0.0f, 1.0f);
    if (X <= 0.0f || X >= 1.0f)
    {
        return X; // the curve's ends, exactly
    }
    // x(t) = 0.6t - 0.6t^2 + t^3 rises monotonically, so bisection finds the parameter.
    float T = 0.5f, Step = 0.25f;
    // The step halves from 0.25, so the last of the 17 moves T by about 0.000004.
    for (int32 I = 0; I < 17; ++I)
    {
        const float XT = 0.6f * T - 0.6f * T * T + T * T * T;
        T += XT < X ? Step : -Step;
        Step *= 0.5f;
    }
    const float U = 1 - T;
    return 2.4f * T * U * U + 3 * T * T * U + T * T * T;
}
} // namespace ZorvMenuUI
