#pragma once
// ZorvGeology: the rules the site's geology layout uses: how far down material of a tool tier
// stays, the shape of each kind of vein, and whether a box overlaps a chamber. Pure; safe from
// any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"

class UObject;
class UWorld;
class UZorvContentRegistry;
struct FZorvChamber;
struct FZorvOpResult;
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

/// What a terrain edit removed becomes loose ground at Point (world cm), material by material
/// in the result's order: with bSpawnPiles, piles of its bulk resource holding the litres times
/// its swell factor; with bRollFinds, for each drop of its drop list a chance of litres / 1000
/// x expected per cubic metre x 0.5 of one loose find, thrown from 30 cm above the point. Only
/// the authority spills (a client's world is left alone); game thread. The registry is the
/// world's (UZorvContentRegistry::Get) unless one is given.
void SpillDugMaterial(const UObject* WorldContext, const FZorvOpResult& Result, const FVector& Point, bool bRollFinds, bool bSpawnPiles);
void SpillDugMaterial(UWorld* World, const UZorvContentRegistry* Registry, const FZorvOpResult& Result, const FVector& Point, bool bRollFinds,
                      bool bSpawnPiles);
} // namespace ZorvGeology
