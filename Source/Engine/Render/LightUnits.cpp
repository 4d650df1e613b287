/*
 * Turns a light's stated intensity into candelas, then into scene light at one metre, which
 * SceneLightAt carries out to a distance and fades with RadiusWindow.
 */
#include "Engine/Render/LightUnits.h"

#include <algorithm>
#include <cmath>

namespace LightUnits
{
namespace
{
}

// The floor of 1 degree keeps the spot's solid angle above zero, so the division by it stays
// finite.
float ClampOuterConeDeg(float OuterConeDeg)
{
    return std::isfinite(OuterConeDeg) ? std::clamp(OuterConeDeg, 1.0f, 89.0f) : 89.0f;
}

float LuminousIntensityCd(float Intensity, ELightUnits Units, bool bSpot, float OuterConeDeg)
{
    if (!std::isfinite(Intensity) || Intensity <= 0.0f)
    {
        return 0.0f;
    }
    switch (Units)
    {
    case ELightUnits::Candelas: return Intensity;
    case ELightUnits::Unitless: return Intensity * LumensPerUnitless / (4.0f * UE_PI);
    case ELightUnits::Lumens:
    {
        if (!bSpot)
        {
            return Intensity / (4.0f * UE_PI);
        }
        // 1000 lumens in a 60 degree half angle: 1000 / (2 pi x 0.5), about 318 cd, against 80 cd
        // for a point light.
        const float Outer = ClampOuterConeDeg(OuterConeDeg) * (UE_PI / 180.0f);
        return Intensity / (2.0f * UE_PI * (1.0f - std::cos(Outer)));
    }
    }
    return 0.0f;
}

float RadiusWindow(float DistanceCm, float RadiusCm)
{
    // Written as negated comparisons so that a NaN radius or distance also gives 0.
    if (!(RadiusCm > 0.0f) || !(DistanceCm < RadiusCm))
    {
        return 0.0f;
    }
    // At half the radius: 1 - 1/16 = 0.9375, squared about 0.88.
    const float R = std::max(DistanceCm, 0.0f) / RadiusCm;
    const float W = 1.0f - R * R * R * R;
    return W * W;
}

float SceneLightAtOneMetre(float Intensity, ELightUnits Units, bool bSpot, float OuterConeDeg)
{
    const float Candela = LuminousIntensityCd(Intensity, Units, bSpot, OuterConeDeg);
    return Candela / (Units == ELightUnits::Unitless ? UnitlessLuxPerSceneUnit : LuxPerSceneUnit);
}

float SceneLightAt(float AtOneMetre, float DistanceCm, float RadiusCm)
{
    const float D = std::max(DistanceCm, 0.0f);
    return AtOneMetre * 10000.0f / (D * D + 1.0f) * RadiusWindow(D, RadiusCm);
}
} // namespace LightUnits
