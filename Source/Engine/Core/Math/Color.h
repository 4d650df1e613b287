#pragma once
// FColor: an 8-bit colour stored B, G, R, A in memory (the layout of 32-bit BGRA images).
// Values are sRGB-encoded when they come from or go to images and the screen.
// Plain value type; safe from any thread.

#include "Engine/Core/Math/Math.h"

struct FColor
{
    uint8 B = 0;
    uint8 G = 0;
    uint8 R = 0;
    uint8 A = 0;

    static const FColor White;
    static const FColor Black;
    static const FColor Transparent;
    static const FColor Red;
    static const FColor Green;
    static const FColor Blue;
    static const FColor Yellow;
    static const FColor Cyan;
    static const FColor Magenta;
    static const FColor Orange;

    /// Transparent black.
    constexpr FColor() = default;
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
    /// From 0xAARRGGBB.
    explicit constexpr FColor(uint32 ARGB)
        : B(uint8(ARGB & 0xFF)), G(uint8((ARGB >> 8) & 0xFF)), R(uint8((ARGB >> 16) & 0xFF)), A(uint8(ARGB >> 24))
    {
    }

    constexpr bool operator==(const FColor& C) const { return B == C.B && G == C.G && R == C.R && A == C.A; }
    constexpr bool operator!=(const FColor& C) const { return !(*this == C); }

    /// 0xAARRGGBB.
    constexpr uint32 ToPackedARGB() const
    {
        return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B);
    }
    /// 0xRRGGBBAA.
    constexpr uint32 ToPackedRGBA() const
    {
        return (uint32(R) << 24) | (uint32(G) << 16) | (uint32(B) << 8) | uint32(A);
    }
    constexpr FColor WithAlpha(uint8 Alpha) const { return FColor(R, G, B, Alpha); }

    /// "RRGGBBAA" in upper-case hex.
    FString ToHex() const;
    /// Parses "RGB", "RRGGBB" or "RRGGBBAA", with or without a leading '#'; alpha defaults to
    /// 255. Malformed text gives nullopt.
    static TOptional<FColor> FromHex(FStringView Hex);
    /// Each channel as a 0..1 fraction without any sRGB decoding.
    FLinearColor ReinterpretAsLinear() const;
    FString ToString() const;
};

inline constexpr FColor FColor::White{255, 255, 255, 255};
inline constexpr FColor FColor::Black{0, 0, 0, 255};
inline constexpr FColor FColor::Transparent{0, 0, 0, 0};
inline constexpr FColor FColor::Red{255, 0, 0, 255};
inline constexpr FColor FColor::Green{0, 255, 0, 255};
inline constexpr FColor FColor::Blue{0, 0, 255, 255};
inline constexpr FColor FColor::Yellow{255, 255, 0, 255};
inline constexpr FColor FColor::Cyan{0, 255, 255, 255};
inline constexpr FColor FColor::Magenta{255, 0, 255, 255};
inline constexpr FColor FColor::Orange{243, 156, 18, 255};
