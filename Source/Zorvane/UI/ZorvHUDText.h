#pragma once
// Small helpers the in-game HUD's panel sources share: the two label fonts, a colour with its
// alpha scaled, black at an alpha, and printf-style formatting into a string.

#include "Engine/Core/Math/LinearColor.h"
#include "Zorvane/UI/ZorvUIFont.h"

#include <cstdio>

namespace ZorvHUDText
{
inline constexpr EZorvUIFont Semi = EZorvUIFont::CondensedSemiBold;
inline constexpr EZorvUIFont Bold = EZorvUIFont::CondensedExtraBold;

inline FLinearColor Times(const FLinearColor& Colour, float Alpha)
{
    return Colour.CopyWithNewOpacity(Colour.A * Alpha);
}

inline FLinearColor Black(float Alpha)
{
    return {0, 0, 0, Alpha};
}

template <typename... TArgs> FString Format(const char* Pattern, TArgs... Args)
{
    char Buffer[512];
    std::snprintf(Buffer, sizeof(Buffer), Pattern, Args...);
    return Buffer;
}
} // namespace ZorvHUDText
