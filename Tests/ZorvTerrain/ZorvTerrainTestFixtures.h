#pragma once
// Shared fixtures of the terrain tests: a small palette and site configuration, and helpers
// that read a world the long way round.

#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

namespace ZorvTerrainTestFixtures
{
// The palette and sites are the game's own test fixtures, shared with its built-in terrain checks.
inline TArray<FZorvVoxelMaterialInfo> MakePalette() { return ZorvTerrainTests::MakeTestPalette(); }
/// A small site with three strata over granite and one vein.
inline FZorvTerrainConfig MakeConfig() { return ZorvTerrainTests::MakeTestConfig(); }
/// The small site kept level at height 0 around the origin.
inline FZorvTerrainConfig MakeFlatConfig() { return ZorvTerrainTests::MakeFlatTestConfig(false); }

/// Litres held by every stored chunk, by material, counted voxel by voxel.
inline TMap<uint8, double> CountStoredLitres(const FZorvVoxelWorld& World)
{
    TMap<uint8, double> Litres;
    for (const auto& [Coord, Chunk] : World.Chunks)
    {
        for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
        {
            const float Fill = std::clamp(Chunk->Density[I] / 64.0f + 0.5f, 0.0f, 1.0f);
            Litres[Chunk->Material[I]] += 15.625 * Fill;
        }
    }
    return Litres;
}
} // namespace ZorvTerrainTestFixtures
