/*
 * Pins the generated ground of three layered sites to recorded hashes. The test builds a generator
 * per seed and version from one shared configuration, then folds 300 chunks, densities and
 * materials, into a single hash. On the way, chunks on the diagonal are compared with the
 * single-voxel sampler, so a fast path that disagrees shows apart from a drift of both.
 */
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"

#include <gtest/gtest.h>

// The bytes a layered site's chunks are generated with, summed up as one FNV-1a hash per site:
// the chunk filler's fast paths must give exactly what the voxel sampler gives, and neither may
// drift, or saved sites would load onto other ground.

namespace
{
FZorvTerrainConfig LayeredSite(int32 Seed, int32 Version)
{
    FZorvTerrainConfig Config;
    Config.Seed = Seed;
    Config.GeneratorVersion = Version;
    Config.SurfaceMaterial = 8;
    // The third stratum's last value, 4, is a far tighter rise limit than the 1000 of the others.
    Config.Strata = {{1, 1.0f, 1000.0f}, {2, 4.0f, 1000.0f}, {3, 12.0f, 4.0f}, {4, 40.0f, 1000.0f}};
    Config.DeepMaterial = 5;
    FZorvVein Vein;
    Vein.PaletteIndex = 6;
    Vein.MinDepthM = 0;
    Vein.MaxDepthM = 30;
    Config.Veins = {Vein, Vein};
    Config.Veins[1].SeedOffset = 3;
    Config.Veins[1].PaletteIndex = 7;
    Config.Veins[1].Flatten = 2.0f;
    Config.Veins[1].Elongate = 3.0f;
    // Chunks span voxels -160 to 159, so deeper than 6 m the hash covers both ground within 100
    // voxels of the centre and bedrock beyond.
    Config.ClaimColumnDepthM = 6.0f;
    Config.ClaimColumnHalfVoxels = 100;
    return Config;
}

uint64 HashSiteChunks(const FZorvTerrainGenerator& Generator, bool bCheckSampler)
{
    uint64 Hash = 1469598103934665603ull;
    TArray<int8> Density(FZorvVoxelChunk::NumVoxels);
    TArray<uint8> Material(FZorvVoxelChunk::NumVoxels);
    int32 Mismatches = 0;
    for (int32 CZ : {-2, -1, 0})
    {
        for (int32 CY = -5; CY <= 4; ++CY)
        {
            for (int32 CX = -5; CX <= 4; ++CX)
            {
                Generator.FillChunk(FIntVector(CX, CY, CZ), Density.data(), Material.data());
                for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
                {
                    // Without the cast a negative density would sign-extend and flip the hash's
                    // upper bits too. The result also depends on the loop order and on density
                    // going before material.
                    Hash = (Hash ^ static_cast<uint8>(Density[I])) * 1099511628211ull;
                    Hash = (Hash ^ Material[I]) * 1099511628211ull;
                }
                if (bCheckSampler && CX == CY)
                {
                    // One voxel column in 97 against the single-voxel sampler.
                    for (int32 I = (CX * 31 + CZ * 7) & 63; I < FZorvVoxelChunk::NumVoxels; I += 97)
                    {
                        int8 D = 0;
                        uint8 M = 0;
                        // X runs fastest, then Y, then Z: I = 1060 is local voxel (4, 1, 1).
                        Generator.SampleVoxel(CX * 32 + (I & 31), CY * 32 + ((I >> 5) & 31), CZ * 32 + (I >> 10), D, M);
                        Mismatches += (D != Density[I] || M != Material[I]) ? 1 : 0;
                    }
                }
            }
        }
    }
    EXPECT_EQ(Mismatches, 0);
    return Hash;
}
} // namespace

TEST(ZorvTerrainChunkBytes, LayeredSitesKeepTheirBytes)
{
    struct FCase
    {
        int32 Seed, Version;
        uint64 Hash;
    };
    const FCase Cases[] = {
        {1337, 2, 0xda39efdfc907edcaull},
        {-5, 2, 0xa62f8176a03bd443ull},
        {1337, 1, 0x99e400a59bbac9cbull},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvTerrainGenerator Generator(LayeredSite(Case.Seed, Case.Version));
        const uint64 Hash = HashSiteChunks(Generator, true);
        // std::hex comes last so that seed and version still print in decimal.
        EXPECT_EQ(Hash, Case.Hash) << "seed " << Case.Seed << " version " << Case.Version << ": 0x" << std::hex << Hash;
    }
}
