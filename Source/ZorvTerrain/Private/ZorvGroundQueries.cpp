/*
 * Answers ground questions in two ways: from a config, through a generator built for that call or
 * sampler, or from a world, through the generator it already holds. Only the stored density lookup
 * reads the world's chunks; the other world queries ask the generator.
 */
#include "ZorvTerrain/Public/ZorvGroundQueries.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

namespace ZorvGroundQueries
{
int32 ComputeGroundSignature(const FZorvTerrainConfig& Config) { return FZorvTerrainGenerator(Config).ComputeGroundSignature(); }

float FindLowestSurface(const FZorvTerrainConfig& Config, FIntPoint* OutColumn) { return FZorvTerrainGenerator(Config).FindLowestSurface(OutColumn); }

float GetSurfaceHeightCm(const FZorvVoxelWorld& World, float XCm, float YCm) { return World.Generator.GetSurfaceHeightCm(XCm, YCm); }

std::function<float(int32 X, int32 Y)> MakeColumnSurfaceSampler(const FZorvTerrainConfig& Config)
{
    // The generator is shared because std::function needs a copyable callable. Copies of the
    // sampler use this one generator, and it lives until the last copy is gone.
    auto Generator = std::make_shared<FZorvTerrainGenerator>(Config);
    return [Generator](int32 X, int32 Y) { return Generator->GetSurfaceHeightAtColumn(X, Y); };
}
} // namespace ZorvGroundQueries

namespace ZorvGroundQueries
{
void SampleGeneratedVoxel(const FZorvVoxelWorld& World, int32 X, int32 Y, int32 Z, int8& OutDensity, uint8& OutMaterial)
{
    World.Generator.SampleVoxel(X, Y, Z, OutDensity, OutMaterial);
}

bool IsInsideClaim(const FZorvVoxelWorld& World, int32 X, int32 Y, int32 Z) { return World.Generator.IsInsideClaim(X, Y, Z); }

float GetSurfaceHeightAtColumn(const FZorvVoxelWorld& World, int32 X, int32 Y) { return World.Generator.GetSurfaceHeightAtColumn(X, Y); }

void GetSiteChunkRange(const FZorvVoxelWorld& World, FIntVector& OutMin, FIntVector& OutMax) { World.Generator.GetSiteChunkRange(OutMin, OutMax); }

void SampleGeneratedDensities(const FZorvVoxelWorld& World, int32 X, int32 Y, int32 StartZ, int32 Count, float SurfaceCm, int8* OutDensity)
{
    World.Generator.SampleDensityRun(X, Y, StartZ, Count, SurfaceCm, OutDensity);
}

const int8* FindStoredDensities(const FZorvVoxelWorld& World, const FIntVector& ChunkCoord)
{
    // A null result means that no chunk was found for this coordinate, so callers must test for it
    // before reading densities.
    const FZorvVoxelChunk* Chunk = World.FindChunk(ChunkCoord);
    return Chunk ? Chunk->Density.Data() : nullptr;
}
} // namespace ZorvGroundQueries
