/*
 * Derives what the scene needs from simpler inputs: a camera's axes from angles, the sky's colours
 * from the sun's height and colour, and a bounding sphere for each instance, straight or bent. The
 * spheres come from one helper that reads the instance's LocalToWorld, so that matrix must be set
 * before the bounds are. Sorting instances by distance in turn relies on their centres being up to
 * date.
 */
#include "Engine/Render/RenderScene.h"

#include <algorithm>
#include <cmath>

FRenderCamera FRenderCamera::FromRotation(const FRenderVec3& Location, float PitchDeg, float YawDeg, float FovDeg)
{
    // Roll is fixed at 0, so the horizon stays level; forward and up are the rotated X and Z axes.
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
    // The edges must differ, since their gap is the divisor. For edges -6 and 12, X = 3 gives T =
    // 0.5 and a result of 0.5.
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
    // An elevation that is not finite counts as a sun overhead: full day and practically no glow.
    const float E = std::isfinite(SunElevationDeg) ? SunElevationDeg : 90.0f;
    // How much of the day's light the sky holds: none 6 degrees below the horizon, all from 12 up.
    const float Day = SmoothStep(-6.0f, 12.0f, E);
    // The low sun's glow, strongest with the sun on the horizon.
    const float Glow = std::exp(-((E - 1.0f) / 7.0f) * ((E - 1.0f) / 7.0f));
    // Dividing by the largest channel keeps the hue and drops the strength: (2, 1, 0.5) becomes
    // (1, 0.5, 0.25). The small floor keeps a black sun from dividing by zero.
    const float Peak = std::max({SunColor.R, SunColor.G, SunColor.B, 1e-4f});
    const FRenderColor Tint{SunColor.R / Peak, SunColor.G / Peak, SunColor.B / Peak, 1.0f};
    FRenderSky Out = *this;
    // Day is squared so that the zenith darkens ahead of the horizon: at 3 degrees Day is 0.5, and
    // the zenith has only a quarter of its day colour.
    Out.ZenithColor = Mix(NightZenith, ZenithColor, Day * Day);
    Out.HorizonColor = Mix(NightHorizon, HorizonColor, Day);
    // Taken after the day mix and before the warm one, so the glow is scaled to the horizon as it
    // now stands and fades with it at night.
    const float HorizonBrightness = std::max(Out.HorizonColor.R, std::max(Out.HorizonColor.G, Out.HorizonColor.B));
    const FRenderColor Warm{Tint.R * HorizonBrightness * 1.1f, Tint.G * HorizonBrightness * 1.1f, Tint.B * HorizonBrightness * 1.1f, 1.0f};
    Out.HorizonColor = Mix(Out.HorizonColor, Warm, 0.65f * Glow);
    Out.ZenithColor = Mix(Out.ZenithColor, {Out.ZenithColor.R * 1.25f + 0.02f * Day, Out.ZenithColor.G, Out.ZenithColor.B * 1.05f, 1.0f}, Glow);
    Out.GroundColor = Mix(NightGround, GroundColor, Day);
    return Out;
}

namespace
{
// The sphere around a local box placed by a frame (its largest axis scale).
void PlacedSphere(const FRenderMatrix& Frame, const FRenderVec3& Min, const FRenderVec3& Max, FRenderVec3& OutCenter, float& OutRadius)
{
    OutCenter = Frame.TransformPoint((Min + Max) * 0.5f);
    const float SX = Frame.TransformVector({1, 0, 0}).Length();
    const float SY = Frame.TransformVector({0, 1, 0}).Length();
    const float SZ = Frame.TransformVector({0, 0, 1}).Length();
    // The largest scale covers the box however it is stretched: a 6 x 8 x 0 box has a half
    // diagonal of 5, and scales of 1, 2 and 1 give a radius of 10.
    OutRadius = (Max - Min).Length() * 0.5f * std::max(SX, std::max(SY, SZ));
}
} // namespace

void FRenderInstance::SortNearestFirst(TArray<FRenderInstance>& Copies, const FRenderVec3& Eye)
{
    // The distances are worked out once, not at every comparison.
    TArray<TPair<float, uint32>> Order;
    Order.reserve(Copies.size());
    for (size_t I = 0; I < Copies.size(); ++I)
    {
        const FRenderVec3 To = Copies[I].Center - Eye;
        // Squared distance sorts the same as distance and needs no root. Equal distances fall back
        // to the index, so tied copies keep their order.
        Order.push_back({To.Dot(To), uint32(I)});
    }
    std::sort(Order.begin(), Order.end());
    TArray<FRenderInstance> Sorted;
    Sorted.reserve(Copies.size());
    for (const auto& [DistanceSq, Index] : Order)
    {
        Sorted.push_back(Copies[Index]);
    }
    Copies = std::move(Sorted);
}

void FRenderInstance::SetBoundsFromMesh(const FRenderVec3& MeshMin, const FRenderVec3& MeshMax)
{
    // The sphere is not kept in step with LocalToWorld: call this again after moving the instance.
    PlacedSphere(LocalToWorld, MeshMin, MeshMax, Center, Radius);
}

// Stores a curve from P0 to P1 with tangents T0 and T1, in the instance's local frame, for the
// mesh's X axis to follow, and bounds the bent shape.
void FRenderInstance::SetBend(const FRenderVec3& P0, const FRenderVec3& T0, const FRenderVec3& P1, const FRenderVec3& T1, const FRenderVec3& Up,
                              float CrossY, float CrossZ, const FRenderVec3& MeshMin, const FRenderVec3& MeshMax)
{
    // The floor keeps the division below finite for a mesh with no length along X.
    const float Span = std::max(MeshMax.X - MeshMin.X, 1e-3f);
    // The fourth slots carry the numbers that turn mesh X into a share of the curve: for a mesh
    // from 100 to 300, X = 150 gives (150 - 100) / 200 = 0.25.
    const float Start[4] = {P0.X, P0.Y, P0.Z, MeshMin.X}, StartTangent[4] = {T0.X, T0.Y, T0.Z, 1.0f / Span};
    const float End[4] = {P1.X, P1.Y, P1.Z, CrossY}, EndTangent[4] = {T1.X, T1.Y, T1.Z, CrossZ};
    std::copy(std::begin(Start), std::end(Start), BendStart);
    std::copy(std::begin(StartTangent), std::end(StartTangent), BendStartTangent);
    std::copy(std::begin(End), std::end(End), BendEnd);
    std::copy(std::begin(EndTangent), std::end(EndTangent), BendEndTangent);
    BendUp[0] = Up.X;
    BendUp[1] = Up.Y;
    BendUp[2] = Up.Z;
    // The span lies inside the hull of its four Bezier points; the mesh's cross section
    // reaches at most its farthest corner from the curve on every side of it.
    const FRenderVec3 Points[4] = {P0, P0 + T0 * (1.0f / 3.0f), P1 - T1 * (1.0f / 3.0f), P1};
    FRenderVec3 Lo = P0, Hi = P0;
    for (const FRenderVec3& P : Points)
    {
        Lo = {std::min(Lo.X, P.X), std::min(Lo.Y, P.Y), std::min(Lo.Z, P.Z)};
        Hi = {std::max(Hi.X, P.X), std::max(Hi.Y, P.Y), std::max(Hi.Z, P.Z)};
    }
    // Absolute values let a negative, mirroring scale count by its size. Y from -30 to 20 at scale
    // 2 reaches 60, Z from 0 to 80 at scale 1 reaches 80, and Cross is then 100.
    const float Y = std::max(std::fabs(MeshMin.Y), std::fabs(MeshMax.Y)) * std::fabs(CrossY);
    const float Z = std::max(std::fabs(MeshMin.Z), std::fabs(MeshMax.Z)) * std::fabs(CrossZ);
    const float Cross = std::sqrt(Y * Y + Z * Z);
    // The curve may head any way, so the box grows by Cross along all three axes before it is
    // placed.
    PlacedSphere(LocalToWorld, Lo - FRenderVec3{Cross, Cross, Cross}, Hi + FRenderVec3{Cross, Cross, Cross}, Center, Radius);
}
