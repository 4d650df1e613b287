#include "ZorvTerrain/Private/ZorvChamberShape.h"

#include "Engine/Core/Math/Math.h"
#include "ZorvTerrain/Public/ZorvChamber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Distance from a point to a box given the point's offsets Q from the box faces (|p| - half):
// exact outside, the deepest face distance (negative) inside.
double BoxDist(double QX, double QY, double QZ)
{
    const double OX = std::max(QX, 0.0);
    const double OY = std::max(QY, 0.0);
    const double OZ = std::max(QZ, 0.0);
    return std::sqrt(OX * OX + OY * OY + OZ * OZ) + std::min(std::max({QX, QY, QZ}), 0.0);
}
// The shapes divide by the half sizes: a chamber with a zero, negative or broken one has no
// inside, so it stands as far from every point as nothing could cut.
constexpr float NowhereCm = 1.0e6f;
} // namespace

FZorvChamberShape::FZorvChamberShape(const FZorvChamber& Chamber, const FVector& NoiseOffset, int32 ChamberSeed)
    : Center(Chamber.Center), HalfExtents(Chamber.HalfExtents), Roughness(Chamber.Roughness)
{
    const FVector& H = HalfExtents;
    bHasVolume = H.X > 0.0 && H.Y > 0.0 && H.Z > 0.0;
    bCave = Chamber.Shape != 0;
    if (!bHasVolume || !bCave)
    {
        return;
    }
    // Every value below is the expression a sample of the shape would otherwise work out again,
    // written the same way so that it rounds the same way.
    PadCm = Chamber.GetPadCm();
    PaddedHalf = FVector(H.X + PadCm, H.Y + PadCm, H.Z + PadCm);
    const double MinXY = std::min(H.X, H.Y);
    CornerCm = static_cast<float>(0.45 * std::min(MinXY, H.Z));
    InnerHalf = FVector(H.X - CornerCm, H.Y - CornerCm, H.Z - CornerCm);
    EllipseX = 1.08 * H.X;
    EllipseY = 1.08 * H.Y;
    EllipseZ = 1.3 * H.Z;
    EllipseLeast = std::min({1.08 * H.X, 1.08 * H.Y, 1.3 * H.Z});
    EllipseDrop = 0.3 * H.Z;
    for (uint32 I = 1; I <= 4; ++I)
    {
        const uint32 Hash = Chamber.ShapeHash(I, ChamberSeed);
        const float Theta = static_cast<float>(Hash & 0xFFFFFFu) * 3.74507096e-7f;
        FBulge& B = Bulges[I - 1];
        B.Across = (static_cast<float>((Hash >> 7) & 0xFFFFFFu) * 1.31130236e-8f + 0.28f) * MinXY + 60.0;
        B.Tall = (static_cast<float>(Hash >> 19) * 1.4901163e-8f + 0.45f) * H.Z;
        B.OffsetZ = (static_cast<float>(Hash >> 13) * 1.78813959e-8f + 0.45f) * H.Z - H.Z;
        B.OffsetX = 0.92 * H.X * std::cos(Theta);
        B.OffsetY = 0.92 * H.Y * std::sin(Theta);
        B.Least = std::min(B.Tall, B.Across);
    }
    if (Roughness > 0.0f)
    {
        NoiseK = static_cast<float>(Chamber.ShapeHash(9, ChamberSeed) & 0x3FFu);
        NoiseBase = FVector(0.0009 * NoiseOffset.X, 0.0009 * NoiseOffset.Y, 0.0009 * NoiseOffset.Z);
        // Each of the noise's corner gradients has two unit components, so neither octave leaves
        // -2..2 and their blend by 0.65 and 0.35 does not either.
        NoiseReachCm = 2.05 * Roughness + 1.0;
    }
}

double FZorvChamberShape::Outline(double DX, double DY, double DZ, double AX, double AY, double AZ) const
{
    const double EX = DX / EllipseX;
    const double EY = DY / EllipseY;
    const double EZ = (DZ + EllipseDrop) / EllipseZ;
    const double Ellipsoid = (std::sqrt(EX * EX + EY * EY + EZ * EZ) - 1.0) * EllipseLeast;
    const double RoundedBox = BoxDist(AX - InnerHalf.X, AY - InnerHalf.Y, AZ - InnerHalf.Z) - CornerCm;
    double L = std::max(Ellipsoid, RoundedBox);

    for (const FBulge& B : Bulges)
    {
        const double BX = (DX - B.OffsetX) / B.Across;
        const double BY = (DY - B.OffsetY) / B.Across;
        const double BZ = (DZ - B.OffsetZ) / B.Tall;
        const double U = (std::sqrt(BX * BX + BY * BY + BZ * BZ) - 1.0) * B.Least;
        const double W = FMath::Clamp((U - L) / 140.0 + 0.5, 0.0, 1.0);
        L = (L - U) * W + U - 70.0 * W * (1.0 - W);
    }
    return L;
}

void FZorvChamberShape::GroundDistanceBounds(const FVector& PointCm, double RadiusCm, double& OutLowCm, double& OutHighCm) const
{
    // Every piece of the shape changes by at most the distance moved: the box distances, the
    // ellipsoids scaled by their smallest radius, and the smooth union (its slope is a blend of
    // its two sides' slopes). A centimetre covers the rounding of the doubles and the float.
    constexpr double Slack = 1.0;
    if (!bHasVolume)
    {
        OutLowCm = OutHighCm = NowhereCm;
        return;
    }
    const FVector& H = HalfExtents;
    const double DX = PointCm.X - Center.X;
    const double DY = PointCm.Y - Center.Y;
    const double DZ = PointCm.Z - Center.Z;
    const double AX = std::abs(DX);
    const double AY = std::abs(DY);
    const double AZ = std::abs(DZ);
    if (!bCave)
    {
        const double D = BoxDist(AX - H.X, AY - H.Y, AZ - H.Z);
        OutLowCm = D - RadiusCm - Slack;
        OutHighCm = D + RadiusCm + Slack;
        return;
    }
    const double L = Outline(DX, DY, DZ, AX, AY, AZ);
    const double Floor = -H.Z - DZ;
    // The noise moves the outline by less than its reach either way; the floor is flat.
    OutLowCm = std::max(Floor, L - NoiseReachCm) - RadiusCm - Slack;
    OutHighCm = std::max(Floor, L + NoiseReachCm) + RadiusCm + Slack;
    // Where the padded box may lie beyond reach, the answer there is that box's distance.
    const double Bound = BoxDist(AX - PaddedHalf.X, AY - PaddedHalf.Y, AZ - PaddedHalf.Z);
    if (Bound + RadiusCm + Slack > GroundReachCm)
    {
        OutLowCm = std::min(OutLowCm, GroundReachCm);
        OutHighCm = std::max(OutHighCm, Bound + RadiusCm + Slack);
    }
}

float FZorvChamberShape::SignedDistance(const FVector& PointCm) const
{
    return Distance(PointCm, false);
}

float FZorvChamberShape::GroundDistance(const FVector& PointCm) const
{
    return Distance(PointCm, true);
}

bool FZorvChamberShape::Settle(const FVector& PointCm, double BeyondCm, float& OutCm, FNoisy& Out) const
{
    const FVector& H = HalfExtents;
    const double DX = PointCm.X - Center.X;
    const double DY = PointCm.Y - Center.Y;
    const double DZ = PointCm.Z - Center.Z;
    const double AX = std::abs(DX);
    const double AY = std::abs(DY);
    const double AZ = std::abs(DZ);
    if (!bHasVolume)
    {
        OutCm = NowhereCm;
        return true;
    }
    if (!bCave)
    {
        OutCm = static_cast<float>(BoxDist(AX - H.X, AY - H.Y, AZ - H.Z));
        return true;
    }

    const double Bound = BoxDist(AX - PaddedHalf.X, AY - PaddedHalf.Y, AZ - PaddedHalf.Z);
    if (Bound > GroundReachCm)
    {
        // Far outside: nothing of the cave's shape can come closer than its padded box.
        OutCm = static_cast<float>(Bound);
        return true;
    }

    const double L = Outline(DX, DY, DZ, AX, AY, AZ);
    const double Floor = -H.Z - DZ;
    if (Roughness > 0.0f)
    {
        if (Floor >= L + NoiseReachCm)
        {
            // The flat floor is the wall here, whatever the noise does to the rest: the same
            // answer without the noise.
            OutCm = static_cast<float>(Floor);
            return true;
        }
        if (L - NoiseReachCm > BeyondCm)
        {
            // Outside, beyond reach whatever the noise adds.
            OutCm = static_cast<float>(std::max(Floor, L - NoiseReachCm));
            return true;
        }
        if (L + NoiseReachCm < -BeyondCm && Floor < -BeyondCm)
        {
            // Inside, beyond reach of the wall and the floor.
            OutCm = static_cast<float>(std::max(Floor, L + NoiseReachCm));
            return true;
        }
    }
    if (Roughness <= 0.0f)
    {
        OutCm = static_cast<float>(std::max(Floor, L));
        return true;
    }
    Out.L = L;
    Out.Floor = Floor;
    Out.Fade = FMath::Clamp((DZ + H.Z - 25.0) / 160.0, 0.0, 1.0);
    Out.Noise = FVector(NoiseBase.X + PointCm.X / 240.0 + NoiseK, NoiseBase.Y + PointCm.Y / 240.0 + NoiseK, NoiseBase.Z + PointCm.Z / 240.0 + NoiseK);
    return false;
}

FVector FZorvChamberShape::FNoisy::Octave() const
{
    return FVector(2.3 * Noise.X + 5.2, 2.3 * Noise.Y - 1.7, 2.3 * Noise.Z + 3.3);
}

float FZorvChamberShape::Finish(const FNoisy& Noisy, float G0, float G1) const
{
    double L = Noisy.L;
    L += Noisy.Fade * (0.65 * G0 + 0.35 * G1) * Roughness;
    return static_cast<float>(std::max(Noisy.Floor, L));
}

float FZorvChamberShape::Distance(const FVector& PointCm, bool bNearOnly) const
{
    float Cm = 0.0f;
    FNoisy Noisy;
    if (Settle(PointCm, bNearOnly ? GroundReachCm : std::numeric_limits<double>::infinity(), Cm, Noisy))
    {
        return Cm;
    }
    return Finish(Noisy, FMath::PerlinNoise3D(Noisy.Noise), FMath::PerlinNoise3D(Noisy.Octave()));
}

void FZorvChamberShape::GroundDistances(const FVector* PointsCm, int32 Count, double BeyondCm, float* OutCm) const
{
    BeyondCm = std::min(BeyondCm, GroundReachCm);
    constexpr int32 Batch = 64;
    for (int32 First = 0; First < Count; First += Batch)
    {
        const int32 Num = std::min(Batch, Count - First);
        FNoisy Noisy[Batch];
        int32 At[Batch];
        float X0[Batch], Y0[Batch], Z0[Batch], X1[Batch], Y1[Batch], Z1[Batch];
        int32 NumNoisy = 0;
        for (int32 I = 0; I < Num; ++I)
        {
            FNoisy& N = Noisy[NumNoisy];
            if (Settle(PointsCm[First + I], BeyondCm, OutCm[First + I], N))
            {
                continue;
            }
            // The lookups as the single noise takes them: each coordinate rounded to a float.
            const FVector Octave = N.Octave();
            X0[NumNoisy] = static_cast<float>(N.Noise.X);
            Y0[NumNoisy] = static_cast<float>(N.Noise.Y);
            Z0[NumNoisy] = static_cast<float>(N.Noise.Z);
            X1[NumNoisy] = static_cast<float>(Octave.X);
            Y1[NumNoisy] = static_cast<float>(Octave.Y);
            Z1[NumNoisy] = static_cast<float>(Octave.Z);
            At[NumNoisy++] = First + I;
        }
        if (NumNoisy == 0)
        {
            continue;
        }
        float G0[Batch], G1[Batch];
        FMath::PerlinNoise3DMany(X0, Y0, Z0, NumNoisy, G0);
        FMath::PerlinNoise3DMany(X1, Y1, Z1, NumNoisy, G1);
        for (int32 J = 0; J < NumNoisy; ++J)
        {
            OutCm[At[J]] = Finish(Noisy[J], G0[J], G1[J]);
        }
    }
}
