#pragma once
// ZorvGeology: the rules the site's geology layout uses: how far down material of a tool tier
// stays, the shape of each kind of vein, and whether a box overlaps a chamber. Pure; safe from
// any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"

struct FZorvChamber;
struct FZorvTerrainConfig;

namespace ZorvGeology
{
/// The depth in metres down to which material needing MinToolTier stays away (tier clamped to
/// 0..6): 0, 0, 30, 120, 165, 300, 450.
float TierDepthM(int32 MinToolTier);

/// How far a chamber reaches beyond its half extents: 0 for a box, else 0.55 x the smaller
/// horizontal half extent plus its roughness.
double ChamberRimCm(const FZorvChamber& Chamber);

/// True when the box (centre, half extents, cm), grown by MarginCm, overlaps any chamber of
/// Config grown by its rim.
bool OverlapsChamber(const FZorvTerrainConfig& Config, const FVector& Center, const FVector& HalfExtents, double MarginCm);

/// The flatten and elongate factors of a vein of the material with this palette id.
void VeinShape(FName PaletteId, float& OutFlatten, float& OutElongate);
} // namespace ZorvGeology
