#pragma once
// Shared fixtures of the terrain tests: a small palette and site configuration, and helpers
// that read a world the long way round.

#include "ZorvTerrain/Private/ZorvVoxelWorld.h"

namespace ZorvTerrainTestFixtures
{
/// Six materials: 0 air, 1 soil (5, Loose), 2 second stratum (15, Soft), 3 rock (40, Rock),
/// 4 granite (70, Hard, tier 2), 5 vein (30, Rock).
inline TArray<FZorvVoxelMaterialInfo> MakePalette()
{
    struct FRow
    {
        float Hardness;
        uint8 Class;
        int32 Tier;
    };
    const FRow Rows[] = {{10, 0, 0}, {5, 0, 0}, {15, 1, 0}, {40, 2, 0}, {70, 3, 2}, {30, 2, 0}};
    TArray<FZorvVoxelMaterialInfo> Palette;
    for (const FRow& Row : Rows)
    {
        FZorvVoxelMaterialInfo Info;
        Info.Hardness = Row.Hardness;
        Info.MaterialClass = Row.Class;
        Info.MinToolTier = Row.Tier;
        Palette.push_back(Info);
    }
    return Palette;
}

/// A small site with three strata over granite and one vein.
inline FZorvTerrainConfig MakeConfig()
{
    FZorvTerrainConfig Config;
    Config.Seed = 4242;
    Config.SiteMinVoxel = FIntVector(-64, -64, -96);
    Config.SiteMaxVoxel = FIntVector(64, 64, 32);
    Config.Strata = {{1, 1.0f, 1000.0f}, {2, 4.0f, 1000.0f}, {3, 12.0f, 1000.0f}};
    Config.DeepMaterial = 4;
    FZorvVein Vein;
    Vein.PaletteIndex = 5;
    Vein.MinDepthM = 3;
    Vein.MaxDepthM = 30;
    Vein.ScaleM = 4;
    Vein.Threshold = 0.7f;
    Vein.SeedOffset = 1;
    Config.Veins = {Vein};
    return Config;
}

/// The small site kept level at height 0 around the origin.
inline FZorvTerrainConfig MakeFlatConfig()
{
    FZorvTerrainConfig Config = MakeConfig();
    Config.FlatArea = FBox2D(FVector2D(-1000, -1000), FVector2D(1000, 1000));
    Config.FlatBlendCm = 200;
    return Config;
}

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
