#pragma once
// Questions about a site's undug ground that the game asks without holding a generator.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Core/Math/IntVector.h"

#include <functional>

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
/// The generated surface height (cm) at a voxel column of the ground Config generates, from a
/// generator of its own that the returned function keeps; game thread.
std::function<float(int32 X, int32 Y)> MakeColumnSurfaceSampler(const FZorvTerrainConfig& Config);

// --- The generator of a live world, read from the game thread or any thread while no edit runs ---

/// The generated (undug) density and material of voxel (X, Y, Z) of World's site.
void SampleGeneratedVoxel(const FZorvVoxelWorld& World, int32 X, int32 Y, int32 Z, int8& OutDensity, uint8& OutMaterial);
/// Whether edits may change voxel (X, Y, Z): inside the site box and, below the claim depth,
/// inside the claim column.
bool IsInsideClaim(const FZorvVoxelWorld& World, int32 X, int32 Y, int32 Z);
/// The generated surface height (cm, terrain-local) at the centre of voxel column (X, Y).
float GetSurfaceHeightAtColumn(const FZorvVoxelWorld& World, int32 X, int32 Y);
/// The first and last chunk coordinates of World's site, its border chunks included.
void GetSiteChunkRange(const FZorvVoxelWorld& World, FIntVector& OutMin, FIntVector& OutMax);
/// Generated densities of Count voxels of column (X, Y), from StartZ upwards, into OutDensity;
/// Surface is the column's generated surface height (GetSurfaceHeightAtColumn). Cheaper than
/// voxel by voxel: only chambers near the run are weighed and no material is worked out.
void SampleGeneratedDensities(const FZorvVoxelWorld& World, int32 X, int32 Y, int32 StartZ, int32 Count, float SurfaceCm, int8* OutDensity);
/// The stored densities of a chunk (32 x 32 x 32, x fastest, then y, then z), or null when the
/// chunk is not stored. Read only, and valid until the next edit.
const int8* FindStoredDensities(const FZorvVoxelWorld& World, const FIntVector& ChunkCoord);
} // namespace ZorvGroundQueries
