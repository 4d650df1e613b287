#pragma once
// FLinearColor: a colour in linear light, float R, G, B, A (usually 0..1, may exceed 1 for
// emissive values). Conversion to and from FColor applies the sRGB transfer curve to R, G, B
// (alpha is always linear). Plain value type; safe from any thread.

#include "Engine/Core/Math/Color.h"

struct FLinearColor
{
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    float A = 0.0f;

    static const FLinearColor White;
    static const FLinearColor Gray;
    static const FLinearColor Black;
    static const FLinearColor Transparent;
    static const FLinearColor Red;
    static const FLinearColor Green;
    static const FLinearColor Blue;
    static const FLinearColor Yellow;

    /// Transparent black.
    constexpr FLinearColor() = default;
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
    /// From an sRGB-encoded 8-bit colour (decodes the sRGB curve).
    explicit FLinearColor(const FColor& C);

    constexpr FLinearColor operator+(const FLinearColor& C) const { return {R + C.R, G + C.G, B + C.B, A + C.A}; }
    constexpr FLinearColor operator-(const FLinearColor& C) const { return {R - C.R, G - C.G, B - C.B, A - C.A}; }
    constexpr FLinearColor operator*(const FLinearColor& C) const { return {R * C.R, G * C.G, B * C.B, A * C.A}; }
    constexpr FLinearColor operator*(float S) const { return {R * S, G * S, B * S, A * S}; }
    constexpr FLinearColor operator/(float S) const { return {R / S, G / S, B / S, A / S}; }
    constexpr FLinearColor& operator+=(const FLinearColor& C) { return *this = *this + C; }
    constexpr FLinearColor& operator*=(float S) { return *this = *this * S; }
    constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
    constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }
    bool Equals(const FLinearColor& C, float Tolerance = float(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::fabs(R - C.R) <= Tolerance && std::fabs(G - C.G) <= Tolerance &&
               std::fabs(B - C.B) <= Tolerance && std::fabs(A - C.A) <= Tolerance;
    }

    /// Encodes to 8 bits: with bSRGB the sRGB curve is applied to R, G, B (the normal choice
    /// for anything shown or saved as an image); channels are clamped to 0..1 and rounded.
    FColor ToFColor(bool bSRGB) const;
    /// Same as FLinearColor(C).
    static FLinearColor FromSRGBColor(const FColor& C) { return FLinearColor(C); }
    /// Each channel as an 8-bit value without sRGB encoding.
    FColor QuantizeRound() const { return ToFColor(false); }

    constexpr FLinearColor CopyWithNewOpacity(float Alpha) const { return {R, G, B, Alpha}; }
    FLinearColor GetClamped(float Lo = 0.0f, float Hi = 1.0f) const
    {
        return {FMath::Clamp(R, Lo, Hi), FMath::Clamp(G, Lo, Hi), FMath::Clamp(B, Lo, Hi), FMath::Clamp(A, Lo, Hi)};
    }
    /// Rec. 709 luminance of R, G, B.
    constexpr float GetLuminance() const { return R * 0.2126f + G * 0.7152f + B * 0.0722f; }
    constexpr float GetMax() const { return FMath::Max(FMath::Max(R, G), FMath::Max(B, A)); }
    /// Blend toward grey (its luminance) by Desaturation 0..1; alpha kept.
    FLinearColor Desaturate(float Desaturation) const;

    /// Hue/saturation/value form: R = hue in degrees [0, 360), G = saturation, B = value.
    FLinearColor LinearRGBToHSV() const;
    /// Inverse of LinearRGBToHSV.
    FLinearColor HSVToLinearRGB() const;
    /// Blend in HSV space along the shorter way round the hue circle; alpha blends linearly.
    static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress);

    /// Decodes one sRGB-encoded 0..1 channel to linear light.
    static float SRGBToLinear(float C);
    /// Encodes one linear 0..1 channel with the sRGB curve.
    static float LinearToSRGB(float C);

    FString ToString() const;
};

inline constexpr FLinearColor FLinearColor::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr FLinearColor FLinearColor::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Transparent{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr FLinearColor FLinearColor::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Yellow{1.0f, 1.0f, 0.0f, 1.0f};
