#include "ZorvTerrain/Public/ZorvGroundQueries.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

namespace ZorvGroundQueries
{
int32 ComputeGroundSignature(const FZorvTerrainConfig& Config) { return FZorvTerrainGenerator(Config).ComputeGroundSignature(); }

float FindLowestSurface(const FZorvTerrainConfig& Config, FIntPoint* OutColumn) { return FZorvTerrainGenerator(Config).FindLowestSurface(OutColumn); }

float GetSurfaceHeightCm(const FZorvVoxelWorld& World, float XCm, float YCm) { return World.Generator.GetSurfaceHeightCm(XCm, YCm); }
} // namespace ZorvGroundQueries
