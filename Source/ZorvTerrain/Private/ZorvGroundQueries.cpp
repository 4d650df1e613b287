#include "ZorvTerrain/Public/ZorvGroundQueries.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

namespace ZorvGroundQueries
{
int32 ComputeGroundSignature(const FZorvTerrainConfig& Config) { return FZorvTerrainGenerator(Config).ComputeGroundSignature(); }

float FindLowestSurface(const FZorvTerrainConfig& Config, FIntPoint* OutColumn) { return FZorvTerrainGenerator(Config).FindLowestSurface(OutColumn); }

float GetSurfaceHeightCm(const FZorvVoxelWorld& World, float XCm, float YCm) { return World.Generator.GetSurfaceHeightCm(XCm, YCm); }

std::function<float(int32 X, int32 Y)> MakeColumnSurfaceSampler(const FZorvTerrainConfig& Config)
{
    auto Generator = std::make_shared<FZorvTerrainGenerator>(Config);
    return [Generator](int32 X, int32 Y) { return Generator->GetSurfaceHeightAtColumn(X, Y); };
}
} // namespace ZorvGroundQueries
