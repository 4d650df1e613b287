#include "ZorvTerrain/Public/ZorvChamber.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/Math/Math.h"

#include <algorithm>
#include <cmath>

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
bool HasVolume(const FVector& H) { return H.X > 0.0 && H.Y > 0.0 && H.Z > 0.0; }
constexpr float NowhereCm = 1.0e6f;
} // namespace

float FZorvChamber::GetPadCm() const
{
    return Shape == 0 ? 0.0f : static_cast<float>(std::min(HalfExtents.Y, HalfExtents.X) * 0.55 + Roughness);
}

uint32 FZorvChamber::ShapeHash(uint32 Index, int32 Seed) const
{
    const uint32 T = FCrc::StrCrc32(Tag.ToString());
    uint32 H = (Index * 0x9E3779B1u) ^ T ^ static_cast<uint32>(Seed);
    H ^= H >> 15;
    H *= 0x2C1B3C6Du;
    H ^= H >> 12;
    H *= 0x297A2D39u;
    H ^= H >> 15;
    return H;
}

float FZorvChamber::SignedDistance(const FVector& PointCm, const FVector& NoiseOffset, int32 ChamberSeed) const
{
    const FVector& H = HalfExtents;
    const double DX = PointCm.X - Center.X;
    const double DY = PointCm.Y - Center.Y;
    const double DZ = PointCm.Z - Center.Z;
    const double AX = std::abs(DX);
    const double AY = std::abs(DY);
    const double AZ = std::abs(DZ);
    if (!HasVolume(H))
    {
        return NowhereCm;
    }
    if (Shape == 0)
    {
        return static_cast<float>(BoxDist(AX - H.X, AY - H.Y, AZ - H.Z));
    }

    const float Pad = GetPadCm();
    const double Bound = BoxDist(AX - (H.X + Pad), AY - (H.Y + Pad), AZ - (H.Z + Pad));
    if (Bound > 150.0)
    {
        // Far outside: nothing of the cave's shape can come closer than its padded box.
        return static_cast<float>(Bound);
    }

    const double MinXY = std::min(H.X, H.Y);
    const float R = static_cast<float>(0.45 * std::min(MinXY, H.Z));
    const double EX = DX / (1.08 * H.X);
    const double EY = DY / (1.08 * H.Y);
    const double EZ = (DZ + 0.3 * H.Z) / (1.3 * H.Z);
    const double Ellipsoid = (std::sqrt(EX * EX + EY * EY + EZ * EZ) - 1.0) * std::min({1.08 * H.X, 1.08 * H.Y, 1.3 * H.Z});
    const double RoundedBox = BoxDist(AX - (H.X - R), AY - (H.Y - R), AZ - (H.Z - R)) - R;
    double L = std::max(Ellipsoid, RoundedBox);

    for (uint32 I = 1; I <= 4; ++I)
    {
        const uint32 Hash = ShapeHash(I, ChamberSeed);
        const float Theta = static_cast<float>(Hash & 0xFFFFFFu) * 3.74507096e-7f;
        const double O = (static_cast<float>((Hash >> 7) & 0xFFFFFFu) * 1.31130236e-8f + 0.28f) * MinXY + 60.0;
        const double V = (static_cast<float>(Hash >> 19) * 1.4901163e-8f + 0.45f) * H.Z;
        const double Z0 = (static_cast<float>(Hash >> 13) * 1.78813959e-8f + 0.45f) * H.Z - H.Z;
        const double BX = (DX - 0.92 * H.X * std::cos(Theta)) / O;
        const double BY = (DY - 0.92 * H.Y * std::sin(Theta)) / O;
        const double BZ = (DZ - Z0) / V;
        const double U = (std::sqrt(BX * BX + BY * BY + BZ * BZ) - 1.0) * std::min(V, O);
        const double W = FMath::Clamp((U - L) / 140.0 + 0.5, 0.0, 1.0);
        L = (L - U) * W + U - 70.0 * W * (1.0 - W);
    }

    if (Roughness > 0.0f)
    {
        const float K = static_cast<float>(ShapeHash(9, ChamberSeed) & 0x3FFu);
        const FVector N(0.0009 * NoiseOffset.X + PointCm.X / 240.0 + K, 0.0009 * NoiseOffset.Y + PointCm.Y / 240.0 + K,
                        0.0009 * NoiseOffset.Z + PointCm.Z / 240.0 + K);
        const float G0 = FMath::PerlinNoise3D(N);
        const float G1 = FMath::PerlinNoise3D(FVector(2.3 * N.X + 5.2, 2.3 * N.Y - 1.7, 2.3 * N.Z + 3.3));
        const double F = FMath::Clamp((DZ + H.Z - 25.0) / 160.0, 0.0, 1.0);
        L += F * (0.65 * G0 + 0.35 * G1) * Roughness;
    }
    return static_cast<float>(std::max(-H.Z - DZ, L));
}
