#pragma once
// What the underground tours ask of a point: whether a worker or a camera there stands in open
// air, judged on the terrain's own voxels. Game thread only.

#include "Engine/Core/Math/MathFwd.h"

class AZorvTerrainActor;

namespace ZorvAutoTestSetPieces
{
/// True when the voxel at WorldPoint is not solid; false without a voxel world.
bool IsOpenAirAt(const AZorvTerrainActor& Terrain, const FVector& WorldPoint);
/// The same as IsOpenAirAt, by its other name.
inline bool IsOpenAir(const AZorvTerrainActor& Terrain, const FVector& WorldPoint) { return IsOpenAirAt(Terrain, WorldPoint); }
} // namespace ZorvAutoTestSetPieces
