/*
 * Pins what ZorvTerrain::MeshChunk returns to hard-coded numbers. Two tests build the same
 * fixture, a density and material block plus its context, mesh it and compare the result: one
 * checks look slots, counts and the first indices, the other sampled vertices. Both rest on the
 * fixture's exact inputs, so changing its ramps, stripes, surface material or wet bands means
 * working out their expected values again. The third test fills its own blocks with a default
 * context to find where a voxel's density stops counting towards the look.
 */
#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Public/ZorvVoxelMaterialInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

// The mesher's per-vertex values at a fixture chunk, worked out by golden/terrain_golden.py
// from the formulas alone: colour weights, surface share, curvature, freshness, depth and
// wetness. The fixture is chunk (0, 0, 0) of the default site, its generated ground raised by
// max(x - 6, 0) and lowered by 2 max(y - 22, 0) density units, so freshness runs from none to
// full across it; five materials lie in diagonal stripes.

namespace
{
// Context points at this object's own Generator and Palette, so a copied fixture would still refer
// to the original's members. Each test therefore builds its own and keeps it alive while meshing.
struct FMeshFixture
{
    FZorvTerrainGenerator Generator{FZorvTerrainConfig()};
    TArray<FZorvVoxelMaterialInfo> Palette = TArray<FZorvVoxelMaterialInfo>(256);
    TArray<int8> Density = TArray<int8>(ZorvTerrain::MeshBlockSize);
    TArray<uint8> Material = TArray<uint8>(ZorvTerrain::MeshBlockSize);
    FZorvMeshContext Context;

    FMeshFixture()
    {
        for (int32 M = 1; M <= 5; ++M)
        {
            Palette[M].Hardness = 10.0f * static_cast<float>(M);
            Palette[M].MaterialClass = static_cast<uint8>(M % 2);
        }
        // The block reaches two voxels past the chunk's 32 on each side, so indices run from -2 to
        // 33.
        for (int32 Z = -2; Z < 34; ++Z)
        {
            for (int32 Y = -2; Y < 34; ++Y)
            {
                for (int32 X = -2; X < 34; ++X)
                {
                    int8 D = 0;
                    uint8 M = 0;
                    Generator.SampleVoxel(X, Y, Z, D, M);
                    // Summed in int32 and clamped before the cast, since the ramps can leave
                    // int8's range: a density of 120 at X = 33, Y = 0 becomes 147 and is stored as
                    // 127.
                    const int32 Raised = D + std::max(X - 6, 0) - 2 * std::max(Y - 22, 0);
                    Density[ZorvTerrain::MeshBlockIndex(X, Y, Z)] = static_cast<int8>(std::clamp(Raised, -127, 127));
                    // Adding 5 and taking the remainder again keeps negative sums in range: at
                    // (-2, -2, -2) the sum is -12, whose remainder -2 becomes 3, giving material
                    // 4. The generated M is not used.
                    Material[ZorvTerrain::MeshBlockIndex(X, Y, Z)] = static_cast<uint8>(1 + ((X + 2 * Y + 3 * Z) % 5 + 5) % 5);
                }
            }
        }
        Context.Generator = &Generator;
        Context.Palette = &Palette;
        Context.SurfaceMaterial = 2;
        // The first band spans all three non-zero DepthM values in the vertex cases, which also
        // have the highest wetness.
        Context.WetBands = {{0.02f, 0.16f}, {3.8f, 4.3f}};
    }
};
} // namespace

TEST(ZorvChunkMesherGolden, LookAndCountsOfTheFixtureChunk)
{
    const FMeshFixture Fixture;
    FZorvChunkMeshData Out;
    ZorvTerrain::MeshChunk(Fixture.Density, Fixture.Material, Fixture.Context, Out);
    // Five materials compete for four slots; 2, which is also the surface material, gets none.
    const uint8 Look[4] = {1, 3, 4, 5};
    for (int32 I = 0; I < 4; ++I)
    {
        EXPECT_EQ(Out.Look[I], Look[I]) << I;
    }
    EXPECT_EQ(Out.RemappedVoxels, 1130);
    EXPECT_EQ(Out.Positions.size(), 1139u);
    // Fatal on a mismatch, because the loop below reads the first six indices.
    ASSERT_EQ(Out.Triangles.size(), 6420u);
    // Two triangles sharing the edge 0-16, which pins vertex numbering, the quad's diagonal and
    // the winding.
    const int32 First[6] = {0, 16, 1, 0, 15, 16};
    for (int32 I = 0; I < 6; ++I)
    {
        EXPECT_EQ(Out.Triangles[I], First[I]) << I;
    }
}

TEST(ZorvChunkMesherGolden, VertexWeightsCurvatureFreshnessAndWetness)
{
    struct FCase
    {
        int32 Index;
        FVector Position;
        // The four weights of each row add up to 255, as in 53 + 53 + 104 + 45.
        uint8 Color[4];
        float Surface, Curvature, Freshness, DepthM, Wetness;
    };
    // Freshness follows the net density change. Vertex 569 lies in voxel X = 13, raised by 7;
    // vertex 1138 in X = 31, Y = 31 is raised by 25 and lowered by 18, again 7, so both expect
    // 0.104.
    const FCase Cases[] = {
        {0, FVector(-12.50000, -12.50000, 30.85938), {53, 53, 104, 45}, 0.209122, 0.003906, 0.000000, 0.000000, 0.000000},
        {1, FVector(12.50000, -12.50000, 32.03125), {45, 53, 105, 52}, 0.207131, 0.007812, 0.000000, 0.000000, 0.000000},
        {81, FVector(275.00000, 100.00000, 50.00000), {53, 53, 103, 46}, 0.194538, 0.000000, 0.012741, 0.000000, 0.003967},
        {162, FVector(187.50000, 287.50000, 46.87500), {53, 53, 102, 47}, 0.197564, 0.007812, 0.000000, 0.000000, 0.000000},
        {243, FVector(112.50000, 462.50000, 46.87500), {46, 50, 106, 53}, 0.207187, 0.003906, 0.000000, 0.000000, 0.000000},
        {324, FVector(329.16667, 620.83333, 49.73958), {53, 53, 97, 52}, 0.180148, -0.011719, 0.000000, 0.000000, 0.000000},
        {360, FVector(-12.50000, 687.50000, 45.89844), {47, 58, 100, 50}, 0.124547, 0.007812, 0.450074, 0.084360, 0.413915},
        {405, FVector(137.50000, 737.50000, 39.64844), {44, 54, 103, 54}, 0.035635, -0.023438, 0.824593, 0.117887, 0.712283},
        {450, FVector(212.50000, 787.50000, 38.86719), {53, 44, 105, 53}, 0.010266, 0.007812, 0.951407, 0.127755, 0.779640},
        {486, FVector(387.50000, 12.50000, 55.07812), {45, 54, 105, 51}, 0.153373, 0.019531, 0.259259, 0.000000, 0.032085},
        {567, FVector(285.00000, 110.00000, 50.93750), {53, 52, 106, 44}, 0.210468, 0.000000, 0.012741, 0.000000, 0.003620},
        {569, FVector(337.50000, 112.50000, 54.10156), {52, 53, 98, 52}, 0.155750, 0.000000, 0.104000, 0.000000, 0.020635},
        {648, FVector(662.50000, 187.50000, 68.35938), {49, 39, 111, 56}, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000},
        {729, FVector(487.50000, 287.50000, 61.91406), {53, 52, 97, 53}, 0.061331, 0.003906, 0.648000, 0.000000, 0.017641},
        {810, FVector(312.50000, 387.50000, 53.12500), {52, 44, 105, 54}, 0.193933, -0.003906, 0.048593, 0.000000, 0.011653},
        {891, FVector(662.50000, 462.50000, 67.57812), {53, 44, 106, 52}, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000},
        {972, FVector(337.50000, 562.50000, 53.51562), {52, 44, 105, 54}, 0.185730, 0.031250, 0.104000, 0.000000, 0.024358},
        {1053, FVector(437.50000, 662.50000, 52.53906), {52, 52, 107, 44}, 0.213242, 0.000000, 0.000000, 0.000000, 0.000000},
        {1134, FVector(687.50000, 787.50000, 57.22656), {52, 52, 107, 44}, 0.209807, -0.003906, 0.000000, 0.000000, 0.000000},
        {1138, FVector(787.50000, 787.50000, 60.15625), {54, 54, 95, 52}, 0.182752, 0.007812, 0.104000, 0.000000, 0.024677},
    };
    const FMeshFixture Fixture;
    FZorvChunkMeshData Out;
    ZorvTerrain::MeshChunk(Fixture.Density, Fixture.Material, Fixture.Context, Out);
    for (const FCase& Case : Cases)
    {
        // Stops before an index past the end is read.
        ASSERT_LT(Case.Index, static_cast<int32>(Out.Positions.size()));
        SCOPED_TRACE(testing::Message() << "vertex " << Case.Index);
        const int32 I = Case.Index;
        EXPECT_NEAR(Out.Positions[I].X, Case.Position.X, 1e-4);
        EXPECT_NEAR(Out.Positions[I].Y, Case.Position.Y, 1e-4);
        EXPECT_NEAR(Out.Positions[I].Z, Case.Position.Z, 1e-4);
        EXPECT_EQ(Out.Colors[I].R, Case.Color[0]);
        EXPECT_EQ(Out.Colors[I].G, Case.Color[1]);
        EXPECT_EQ(Out.Colors[I].B, Case.Color[2]);
        EXPECT_EQ(Out.Colors[I].A, Case.Color[3]);
        EXPECT_NEAR(Out.UV0[I].X, Case.Surface, 2e-6);
        EXPECT_NEAR(Out.UV1[I].X, Case.Curvature, 2e-6);
        EXPECT_NEAR(Out.UV1[I].Y, Case.Freshness, 2e-6);
        EXPECT_NEAR(Out.UV2[I].X, Case.DepthM, 2e-5);
        EXPECT_NEAR(Out.UV2[I].Y, Case.Wetness, 2e-5);
    }
}

// Brackets both ends of the counted range with one voxel on either side of each limit. Material 4
// fills the rest at a density outside the range, so it must not appear in the look.
TEST(ZorvChunkMesherGolden, TheLookCountsDensitiesFromMinus39To99Only)
{
    struct FCase
    {
        int8 Background;
        int8 Lone;
        uint8 Look;
    };
    // Deep ground (127) or far air (-127) throughout but for one voxel of material 3.
    const FCase Cases[] = {{127, 99, 3}, {127, 100, 1}, {-127, -39, 3}, {-127, -40, 1}};
    for (const FCase& Case : Cases)
    {
        TArray<int8> Density(ZorvTerrain::MeshBlockSize, Case.Background);
        TArray<uint8> Material(ZorvTerrain::MeshBlockSize, 4);
        Density[ZorvTerrain::MeshBlockIndex(10, 20, 30)] = Case.Lone;
        Material[ZorvTerrain::MeshBlockIndex(10, 20, 30)] = 3;
        FZorvChunkMeshData Out;
        ZorvTerrain::MeshChunk(Density, Material, FZorvMeshContext(), Out);
        for (int32 I = 0; I < 4; ++I)
        {
            // The cast makes the density print as a number, since a stream writes an int8 as a
            // character.
            EXPECT_EQ(Out.Look[I], Case.Look) << int32(Case.Lone) << " slot " << I;
        }
    }
}
