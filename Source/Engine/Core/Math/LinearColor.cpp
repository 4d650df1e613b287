/*
 * Moves colours between linear light, 8-bit sRGB and hue/saturation/value. The HSV form reuses
 * FLinearColor, with hue in degrees in R, so such a value must go back through HSVToLinearRGB
 * before it is used as a colour. LerpUsingHSV does that round trip: it converts both ends, blends
 * them and converts the result back.
 */
#include "Engine/Core/Math/LinearColor.h"

#include "Engine/Core/Math/Color.h"
#include "Engine/Core/StringUtil.h"

float FLinearColor::SRGBToLinear(float C)
{
    // A straight segment near black, a power curve above it. The two cut-offs match: 0.04045 /
    // 12.92 is about 0.0031308.
    return C <= 0.04045f ? C / 12.92f : std::pow((C + 0.055f) / 1.055f, 2.4f);
}

float FLinearColor::LinearToSRGB(float C)
{
    return C <= 0.0031308f ? C * 12.92f : 1.055f * std::pow(C, 1.0f / 2.4f) - 0.055f;
}

FLinearColor::FLinearColor(const FColor& C)
    : R(SRGBToLinear(C.R / 255.0f)), G(SRGBToLinear(C.G / 255.0f)), B(SRGBToLinear(C.B / 255.0f)), A(C.A / 255.0f)
{
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
    auto Encode = [bSRGB](float V, bool bColour) {
        // Clamped before encoding, so values above 1 saturate. With bSRGB, 0.5 encodes to about
        // 0.735 and is stored as 188.
        V = FMath::Clamp(V, 0.0f, 1.0f);
        if (bSRGB && bColour)
        {
            V = LinearToSRGB(V);
        }
        return static_cast<uint8>(FMath::Clamp(FMath::RoundToInt(V * 255.0f), 0, 255));
    };
    return FColor(Encode(R, true), Encode(G, true), Encode(B, true), Encode(A, false));
}

FLinearColor FLinearColor::Desaturate(float Desaturation) const
{
    const float Lum = GetLuminance();
    return {FMath::Lerp(R, Lum, Desaturation), FMath::Lerp(G, Lum, Desaturation), FMath::Lerp(B, Lum, Desaturation), A};
}

FLinearColor FLinearColor::LinearRGBToHSV() const
{
    const float Max = FMath::Max3(R, G, B);
    const float Min = FMath::Min3(R, G, B);
    const float Delta = Max - Min;
    float Hue = 0.0f;
    // Greys have Delta 0: hue stays 0 and the divisions below are skipped.
    if (Delta > 0.0f)
    {
        if (Max == R)
        {
            Hue = 60.0f * ((G - B) / Delta);
        }
        else if (Max == G)
        {
            Hue = 60.0f * ((B - R) / Delta + 2.0f);
        }
        else
        {
            Hue = 60.0f * ((R - G) / Delta + 4.0f);
        }
        // Only the red case goes negative, when B exceeds G: (1, 0, 0.5) gives -30, which becomes
        // 330.
        if (Hue < 0.0f)
        {
            Hue += 360.0f;
        }
    }
    const float Saturation = Max > 0.0f ? Delta / Max : 0.0f;
    return {Hue, Saturation, Max, A};
}

FLinearColor FLinearColor::HSVToLinearRGB() const
{
    const float Hue = FMath::Wrap(R, 0.0f, 360.0f);
    const float Saturation = G;
    const float Value = B;
    const float HDiv = Hue / 60.0f;
    // If hue is exactly 360, the floor is 6; clamping to 5 makes Frac 1 and Q equal P, which is
    // still red.
    const int32 Sector = FMath::Clamp(FMath::FloorToInt(HDiv), 0, 5);
    const float Frac = HDiv - Sector;
    // P is the lowest channel, Q falls and T rises across the sector. Hue 30 at full saturation
    // and value has Frac 0.5 and T 0.5, giving (1, 0.5, 0).
    const float P = Value * (1.0f - Saturation);
    const float Q = Value * (1.0f - Saturation * Frac);
    const float T = Value * (1.0f - Saturation * (1.0f - Frac));
    switch (Sector)
    {
    case 0: return {Value, T, P, A};
    case 1: return {Q, Value, P, A};
    case 2: return {P, Value, T, A};
    case 3: return {P, Q, Value, A};
    case 4: return {T, P, Value, A};
    default: return {Value, P, Q, A};
    }
}

FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, float Progress)
{
    const FLinearColor FromHSV = From.LinearRGBToHSV();
    const FLinearColor ToHSV = To.LinearRGBToHSV();
    float FromHue = FromHSV.R;
    float ToHue = ToHSV.R;
    // Go the short way round the hue circle.
    if (std::fabs(FromHue - ToHue) > 180.0f)
    {
        if (ToHue > FromHue)
        {
            FromHue += 360.0f;
        }
        else
        {
            ToHue += 360.0f;
        }
    }
    float Hue = FMath::Lerp(FromHue, ToHue, Progress);
    Hue = FMath::Wrap(Hue, 0.0f, 360.0f);
    const float Saturation = FMath::Lerp(FromHSV.G, ToHSV.G, Progress);
    const float Value = FMath::Lerp(FromHSV.B, ToHSV.B, Progress);
    return FLinearColor(Hue, Saturation, Value, FMath::Lerp(From.A, To.A, Progress)).HSVToLinearRGB();
}

FString FLinearColor::ToString() const { return Str::Printf("(R=%.4f,G=%.4f,B=%.4f,A=%.4f)", R, G, B, A); }
