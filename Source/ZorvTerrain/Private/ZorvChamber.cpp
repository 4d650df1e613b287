/*
 * Gives a chamber its pad, its repeatable per-index hash and its signed distance, the last through
 * a temporary FZorvChamberShape.
 */
#include "ZorvTerrain/Public/ZorvChamber.h"

#include "Engine/Core/Crc.h"
#include "ZorvTerrain/Private/ZorvChamberShape.h"

#include <algorithm>

float FZorvChamber::GetPadCm() const
{
    // Half sizes 400 and 300 with roughness 20 give 300 * 0.55 + 20 = 185 cm.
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
    return FZorvChamberShape(*this, NoiseOffset, ChamberSeed).SignedDistance(PointCm);
}
