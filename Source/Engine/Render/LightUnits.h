#pragma once
// How a local light's stated output becomes the renderer's scene light. A light gives its
// intensity in lumens (its whole output), in candelas (its output along its axis) or unitless.
// A physical light lights a surface by the illuminance it throws on it: the luminous intensity
// over the square of the distance in metres, windowed to reach zero at the attenuation radius,
// in units of LuxPerSceneUnit lux. The scene's sun and sky are given in those units directly:
// the site's daylight sun, 2.1 units, is about 130 klx. A unitless light is the older kind whose
// values were chosen by eye against that sun: I x 100 lumens shining all round, seen as though
// 10 lux were a unit, falling with the square of the distance like the others.
// Plain functions; any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Math.h"

enum class ELightUnits : uint8
{
    Unitless,
    Candelas,
    Lumens,
};

namespace LightUnits
{
/// The exposure of an unadapted frame (exposure 1) as an EV100: a sunlit day.
inline constexpr float ReferenceEV100 = 14.0f;
/// The illuminance one unit of scene light stands for: a white surface under it shows full
/// white at the reference exposure. A camera at EV100 shows white at a luminance of
/// 1.2 x 2^EV100 cd/m2, which a white surface has under pi times as many lux.
inline constexpr float LuxPerSceneUnit = 1.2f * UE_PI * 16384.0f;
/// A unitless intensity of 1 is 100 lumens shining all round, seen at 10 lux to the unit.
inline constexpr float LumensPerUnitless = 100.0f;
inline constexpr float UnitlessLuxPerSceneUnit = 10.0f;

/// The cone angles the renderer accepts (half angles, degrees).
float ClampOuterConeDeg(float OuterConeDeg);

/// The light's luminous intensity in candelas. Lumens spread over the sphere for a point light
/// and over the outer cone's solid angle, 2 pi (1 - cos outer), for a spot. Negative or
/// non-finite intensities give 0.
float LuminousIntensityCd(float Intensity, ELightUnits Units, bool bSpot, float OuterConeDeg);

/// The window that takes a light to nothing at its attenuation radius: (1 - (d/r)^4)^2 inside,
/// 0 from the radius out.
float RadiusWindow(float DistanceCm, float RadiusCm);

/// The scene light the light throws on a surface facing it 1 m away, along its axis.
float SceneLightAtOneMetre(float Intensity, ELightUnits Units, bool bSpot, float OuterConeDeg);

/// Scene light on a surface facing the light, DistanceCm from it (before the cone and the
/// surface's angle): its light at one metre / d^2 (d in metres, a square centimetre added so
/// the light's own point stays finite), windowed.
float SceneLightAt(float AtOneMetre, float DistanceCm, float RadiusCm);
} // namespace LightUnits
