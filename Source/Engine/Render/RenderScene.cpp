#include "Engine/Render/RenderScene.h"

#include <algorithm>
#include <cmath>

FRenderCamera FRenderCamera::FromRotation(const FRenderVec3& Location, float PitchDeg, float YawDeg, float FovDeg)
{
    const FRenderMatrix R = FRenderMatrix::Rotation(PitchDeg, YawDeg, 0);
    FRenderCamera Camera;
    Camera.Location = Location;
    Camera.Forward = R.TransformVector({1, 0, 0});
    Camera.Up = R.TransformVector({0, 0, 1});
    Camera.HorizontalFovDeg = FovDeg;
    return Camera;
}

namespace
{
FRenderColor Mix(const FRenderColor& A, const FRenderColor& B, float T)
{
    return {A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T, A.A + (B.A - A.A) * T};
}

float SmoothStep(float Edge0, float Edge1, float X)
{
    const float T = std::clamp((X - Edge0) / (Edge1 - Edge0), 0.0f, 1.0f);
    return T * T * (3.0f - 2.0f * T);
}

// The clear night: a deep blue overhead, a little lighter towards the horizon, dark ground.
const FRenderColor NightZenith{0.010f, 0.016f, 0.040f, 1.0f};
const FRenderColor NightHorizon{0.020f, 0.026f, 0.045f, 1.0f};
const FRenderColor NightGround{0.008f, 0.008f, 0.010f, 1.0f};
} // namespace

FRenderSky FRenderSky::UnderSun(float SunElevationDeg, const FRenderColor& SunColor) const
{
    const float E = std::isfinite(SunElevationDeg) ? SunElevationDeg : 90.0f;
    // How much of the day's light the sky holds: none 6 degrees below the horizon, all from 12 up.
    const float Day = SmoothStep(-6.0f, 12.0f, E);
    // The low sun's glow, strongest with the sun on the horizon.
    const float Glow = std::exp(-((E - 1.0f) / 7.0f) * ((E - 1.0f) / 7.0f));
    const float Peak = std::max({SunColor.R, SunColor.G, SunColor.B, 1e-4f});
    const FRenderColor Tint{SunColor.R / Peak, SunColor.G / Peak, SunColor.B / Peak, 1.0f};
    FRenderSky Out = *this;
    Out.ZenithColor = Mix(NightZenith, ZenithColor, Day * Day);
    Out.HorizonColor = Mix(NightHorizon, HorizonColor, Day);
    const float HorizonBrightness = std::max(Out.HorizonColor.R, std::max(Out.HorizonColor.G, Out.HorizonColor.B));
    const FRenderColor Warm{Tint.R * HorizonBrightness * 1.1f, Tint.G * HorizonBrightness * 1.1f, Tint.B * HorizonBrightness * 1.1f, 1.0f};
    Out.HorizonColor = Mix(Out.HorizonColor, Warm, 0.65f * Glow);
    Out.ZenithColor = Mix(Out.ZenithColor, {Out.ZenithColor.R * 1.25f + 0.02f * Day, Out.ZenithColor.G, Out.ZenithColor.B * 1.05f, 1.0f}, Glow);
    Out.GroundColor = Mix(NightGround, GroundColor, Day);
    return Out;
}
