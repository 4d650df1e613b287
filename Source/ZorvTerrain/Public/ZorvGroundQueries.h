#pragma once
// Questions about a site's undug ground that the game asks without holding a generator.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"

struct FZorvTerrainConfig;
class FZorvVoxelWorld;

namespace ZorvGroundQueries
{
/// The ground signature of the ground Config generates: equal configurations give equal
/// signatures on every machine. Builds a temporary generator; game thread.
int32 ComputeGroundSignature(const FZorvTerrainConfig& Config);
/// The lowest natural surface height (cm, terrain-local) over the site box's columns, the first
/// strictly lowest in y-outer, x-inner order, and its column; SurfaceBaseZ (column untouched)
/// for an empty box. Builds a temporary generator.
float FindLowestSurface(const FZorvTerrainConfig& Config, FIntPoint* OutColumn = nullptr);
/// The generated (undug) surface height of World's ground at terrain-local (XCm, YCm).
float GetSurfaceHeightCm(const FZorvVoxelWorld& World, float XCm, float YCm);
} // namespace ZorvGroundQueries
