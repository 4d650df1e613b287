#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"
#include "ZorvTerrain/ZorvTerrainTestFixtures.h"

#include "Engine/Core/HashCombine.h"
#include "Engine/Core/RandomStream.h"

#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Core/Tasks/TaskPool.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

using namespace ZorvTerrainTestFixtures;

namespace
{
// The site format's random stream, written out from its definition.
struct FReferenceStream
{
    uint32 State;
    float Next()
    {
        State = State * 196314165u + 907633515u;
        const uint32 Bits = 0x3F800000u | (State >> 9);
        float F;
        std::memcpy(&F, &Bits, 4);
        return F - 1.0f;
    }
};

FZorvTerrainConfig MakeChamberConfig()
{
    FZorvTerrainConfig Config = MakeConfig();
    FZorvChamber Cave;
    Cave.Center = FVector(300, -200, -900);
    Cave.HalfExtents = FVector(350, 300, 220);
    Cave.Shape = 1;
    Cave.Roughness = 20;
    Cave.LiningMaterial = 2;
    Cave.Tag = FName("Grotto");
    FZorvChamber Box;
    Box.Center = FVector(-600, 500, -1600);
    Box.HalfExtents = FVector(200, 200, 150);
    Config.Chambers = {Cave, Box};
    return Config;
}

// How many of a filled chunk's voxels, from First on in steps of Step, differ from the single
// samples of the same voxels.
int32 MismatchesWithSingleSamples(const FZorvTerrainGenerator& Gen, const FIntVector& Chunk, const TArray<int8>& Density, const TArray<uint8>& Material,
                                  int32 First, int32 Step)
{
    int32 Mismatches = 0;
    for (int32 I = First; I < FZorvVoxelChunk::NumVoxels; I += Step)
    {
        const int32 LX = I % 32, LY = (I / 32) % 32, LZ = I / 1024;
        int8 D;
        uint8 M;
        Gen.SampleVoxel(32 * Chunk.X + LX, 32 * Chunk.Y + LY, 32 * Chunk.Z + LZ, D, M);
        Mismatches += (D != Density[I] || M != Material[I]) ? 1 : 0;
    }
    return Mismatches;
}

bool SameChunk(const FZorvTerrainGenerator& A, const FZorvTerrainGenerator& B, const FIntVector& C)
{
    TArray<int8> DA, DB;
    TArray<uint8> MA, MB;
    A.FillChunk(C, DA, MA);
    B.FillChunk(C, DB, MB);
    return DA == DB && MA == MB;
}
// Every chunk with X and Y in -2 ... 1 and Z in ZLo ... ZHi that a chamber reaches, with the
// chambers near it, into Visit.
template <typename FVisit> void ForEachChamberChunk(const FZorvTerrainGenerator& Gen, int32 ZLo, int32 ZHi, FVisit&& Visit)
{
    TArray<int32> Near;
    for (int32 CZ = ZLo; CZ <= ZHi; ++CZ)
    {
        for (int32 CY = -2; CY <= 1; ++CY)
        {
            for (int32 CX = -2; CX <= 1; ++CX)
            {
                const FIntVector C(CX, CY, CZ);
                Near.clear();
                Gen.CollectChambersNear(C * 32, C * 32 + FIntVector(31, 31, 31), Near);
                if (!Near.empty())
                {
                    Visit(C, Near);
                }
            }
        }
    }
}

// Chunk C as FillChunk makes it (into Density and Material) and as the column sampler makes it
// (into Columns and ColumnMaterials, column by column: voxel I of the chunk at
// (I & 1023) * 32 + (I >> 10)); how many voxels differ.
int32 FillAgainstColumnSampler(const FZorvTerrainGenerator& Gen, const FIntVector& C, TArray<int8>& Density, TArray<uint8>& Material, TArray<int8>& Columns,
                               TArray<uint8>& ColumnMaterials)
{
    Gen.FillChunk(C, Density, Material);
    TArray<int32> XV(1024), YV(1024);
    for (int32 I = 0; I < 1024; ++I)
    {
        XV[I] = 32 * C.X + (I & 31);
        YV[I] = 32 * C.Y + (I >> 5);
    }
    Columns.resize(FZorvVoxelChunk::NumVoxels);
    ColumnMaterials.resize(FZorvVoxelChunk::NumVoxels);
    Gen.SampleColumns(XV.data(), YV.data(), 1024, 32 * C.Z, 32, Columns.data(), ColumnMaterials.data());
    int32 Mismatches = 0;
    for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
    {
        const int32 At = (I & 1023) * 32 + (I >> 10);
        Mismatches += (Columns[At] != Density[I] || ColumnMaterials[At] != Material[I]) ? 1 : 0;
    }
    return Mismatches;
}
} // namespace

TEST(ZorvTerrainGenerator, EqualConfigurationsGiveEqualGround)
{
    const FZorvTerrainConfig Config = MakeChamberConfig();
    const FZorvTerrainGenerator A(Config);
    const FZorvTerrainGenerator B(Config);
    EXPECT_EQ(A.ComputeGroundSignature(), B.ComputeGroundSignature());
    EXPECT_TRUE(SameChunk(A, B, FIntVector(0, 0, -1)));
    EXPECT_TRUE(SameChunk(A, B, FIntVector(0, -1, -2)));
    EXPECT_EQ(A.GetSurfaceHeightCm(123.5f, -77.0f), B.GetSurfaceHeightCm(123.5f, -77.0f));

    FZorvTerrainConfig Other = Config;
    Other.Seed = 4243;
    EXPECT_NE(FZorvTerrainGenerator(Other).ComputeGroundSignature(), A.ComputeGroundSignature());
}

TEST(ZorvTerrainGenerator, DrawsFollowTheStreamInOrder)
{
    FZorvTerrainConfig Config = MakeConfig();
    Config.Folds.MinFaults = 2;
    Config.Folds.MaxFaults = 2;
    const FZorvTerrainGenerator Gen(Config);

    FReferenceStream S{static_cast<uint32>(Config.Seed)};
    const float F1 = S.Next(), F2 = S.Next(), F3 = S.Next();
    EXPECT_EQ(Gen.NoiseOffset, FVector(-10000.0 + 20000.0 * F3, -10000.0 + 20000.0 * F2, -10000.0 + 20000.0 * F1));
    EXPECT_EQ(Gen.SurfaceNoiseOffset, Gen.NoiseOffset);

    FReferenceStream R{HashCombine(static_cast<uint32>(Config.Seed), 0x5F0D2A17u) & 0x7FFFFFFFu};
    R.Next(); // fold axis
    R.Next(); // dip direction
    R.Next(); // dip tangent
    const float D = R.Next(), E = R.Next(), F = R.Next();
    EXPECT_EQ(Gen.FoldOffset, FVector(F * 120.0 - 60.0, E * 120.0 - 60.0, D * 120.0 - 60.0));
    EXPECT_EQ(Gen.ChamberSeed, static_cast<int32>(R.Next() * 2147483648.0) | 1);
    R.Next(); // fault count (a range of one value still draws)
    ASSERT_EQ(Gen.Faults.size(), 2u);
    const float D1 = R.Next();
    const float D2 = R.Next();
    EXPECT_DOUBLE_EQ(Gen.Faults[0].PY, (1.6 * D1 - 0.8) * 48.0);
    EXPECT_DOUBLE_EQ(Gen.Faults[0].PX, (1.6 * D2 - 0.8) * 48.0);
    for (int32 I = 0; I < 5; ++I)
    {
        R.Next();
    }
    EXPECT_FLOAT_EQ(Gen.Faults[0].RefDepthM, 260.0f * R.Next() + 40.0f);
    EXPECT_EQ(Gen.ChamberSeed & 1, 1);
}

TEST(ZorvTerrainGenerator, SurfaceSeedMovesOnlyTheSurface)
{
    FZorvTerrainConfig Config = MakeConfig();
    const FZorvTerrainGenerator Base(Config);
    for (int32 SurfaceSeed : {0, Config.Seed})
    {
        Config.SurfaceSeed = SurfaceSeed;
        EXPECT_EQ(FZorvTerrainGenerator(Config).GetSurfaceHeightAtColumn(40, -13), Base.GetSurfaceHeightAtColumn(40, -13));
    }
    Config.SurfaceSeed = 99;
    const FZorvTerrainGenerator Moved(Config);
    EXPECT_NE(Moved.GetSurfaceHeightAtColumn(40, -13), Base.GetSurfaceHeightAtColumn(40, -13));
    EXPECT_EQ(Moved.NoiseOffset, Base.NoiseOffset);
    EXPECT_EQ(Moved.FoldOffset, Base.FoldOffset);
    EXPECT_EQ(Moved.ChamberSeed, Base.ChamberSeed);
    EXPECT_EQ(Moved.FoldAxisCos, Base.FoldAxisCos);
}

TEST(ZorvTerrainGenerator, VersionOneDrawsNoFolds)
{
    FZorvTerrainConfig Config = MakeConfig();
    Config.GeneratorVersion = 1;
    Config.Folds.MinFaults = 2;
    FZorvVein Vein;
    Vein.MinDepthM = 0;
    Vein.Threshold = 0.6f;
    Config.Veins = {Vein};
    const FZorvTerrainGenerator Gen(Config);
    EXPECT_TRUE(Gen.Faults.empty());
    EXPECT_TRUE(Gen.StrataShapes.empty());
    EXPECT_EQ(Gen.ChamberSeed, 0);
    EXPECT_EQ(Gen.FoldAxisCos, 1.0);
    EXPECT_EQ(Gen.GetStratumBottomM(500, 500, 1), 4.0f);
    // With no warp the version-1 strata are flat: the material follows depth alone.
    Config.StrataWarpM = 0;
    Config.Veins.clear();
    const FZorvTerrainGenerator Flat(Config);
    for (int32 Z = -10; Z >= -60; Z -= 5)
    {
        int8 Density;
        uint8 Material;
        Flat.SampleVoxel(13, 21, Z, Density, Material);
        const float Depth = (Flat.GetSurfaceHeightAtColumn(13, 21) - 25.0f * Z) * 0.01f;
        const uint8 Expected = Depth < 1 ? 1 : Depth < 4 ? 2 : Depth < 12 ? 3 : 4;
        EXPECT_EQ(Material, Expected) << Z;
    }
}

TEST(ZorvTerrainGenerator, FaultCountRangeDraw)
{
    struct FCase
    {
        int32 Min, Max;
        size_t Expected;
    };
    for (const FCase& Case : {FCase{3, 1, 1}, FCase{-2, -1, 0}, FCase{4, 4, 4}, FCase{0, 0, 0}})
    {
        FZorvTerrainConfig Config = MakeConfig();
        Config.Folds.MinFaults = Case.Min;
        Config.Folds.MaxFaults = Case.Max;
        EXPECT_EQ(FZorvTerrainGenerator(Config).Faults.size(), Case.Expected) << Case.Min << " " << Case.Max;
    }
}

TEST(ZorvTerrainGenerator, DensityAndMaterialAtTheSurface)
{
    const FZorvTerrainGenerator Gen(MakeFlatConfig());
    // Over the flat area the surface is exactly SurfaceBaseZ.
    EXPECT_EQ(Gen.GetSurfaceHeightCm(-400, 900), 0.0f);
    struct FCase
    {
        int32 Z;
        int8 Density;
    };
    // Voxel 0 sits exactly on the surface: air. 25 cm below: one voxel.
    for (const FCase& Case : {FCase{0, 0}, FCase{-1, 32}, FCase{1, -32}, FCase{2, -64}, FCase{-4, 127}, FCase{5, -127}})
    {
        int8 Density;
        uint8 Material;
        Gen.SampleVoxel(4, 4, Case.Z, Density, Material);
        EXPECT_EQ(Density, Case.Density) << Case.Z;
        if (Density <= -64)
        {
            EXPECT_EQ(Material, 0) << Case.Z;
        }
        else if (Case.Z >= -1)
        {
            EXPECT_EQ(Material, 1) << "near-surface air carries the ground's material";
        }
    }
    // A point 1/64 of a voxel below the surface has density 1.
    FZorvTerrainConfig Raised = MakeFlatConfig();
    Raised.SurfaceBaseZ = 25.0f / 64.0f;
    int8 Density;
    uint8 Material;
    FZorvTerrainGenerator(Raised).SampleVoxel(0, 0, 0, Density, Material);
    EXPECT_EQ(Density, 1);
}

TEST(ZorvTerrainGenerator, FlatAreaBlendsIntoTheFreeSurface)
{
    FZorvTerrainConfig Config = MakeConfig();
    Config.FlatArea = FBox2D(FVector2D(-1000, -1000), FVector2D(1000, 1000));
    Config.FlatBlendCm = 200;
    const FZorvTerrainGenerator Flat(Config);
    Config.FlatArea = FBox2D();
    const FZorvTerrainGenerator Free(Config);
    EXPECT_EQ(Flat.GetSurfaceHeightCm(999, -999), 0.0f);
    EXPECT_EQ(Flat.GetSurfaceHeightCm(1200, 0), Free.GetSurfaceHeightCm(1200, 0));
    EXPECT_EQ(Flat.GetSurfaceHeightCm(1500, 1500), Free.GetSurfaceHeightCm(1500, 1500));
    const float Mid = Flat.GetSurfaceHeightCm(1100, 0);
    EXPECT_NEAR(Mid, 0.5f * Free.GetSurfaceHeightCm(1100, 0), 1e-3f);
}

TEST(ZorvTerrainGenerator, BedrockBelowTheSiteAndOutsideTheClaim)
{
    FZorvTerrainConfig Config;
    Config.ClaimColumnDepthM = 10;
    const FZorvTerrainGenerator Gen(Config);
    int8 Density;
    uint8 Material;
    Gen.SampleVoxel(0, 0, Config.SiteMinVoxel.Z - 1, Density, Material);
    EXPECT_EQ(Material, 255);
    EXPECT_FALSE(Gen.IsInsideClaim(0, 0, Config.SiteMinVoxel.Z - 1));

    // 20 m down: 50 m from the claim centre is bedrock, within the column it is ground.
    Gen.SampleVoxel(200, 0, -80, Density, Material);
    EXPECT_EQ(Material, 255);
    EXPECT_FALSE(Gen.IsInsideClaim(200, 0, -80));
    Gen.SampleVoxel(100, 0, -80, Density, Material);
    EXPECT_EQ(Material, Config.DeepMaterial);
    EXPECT_TRUE(Gen.IsInsideClaim(100, 0, -80));
    EXPECT_TRUE(Gen.IsInsideClaim(192, -192, -80));
    EXPECT_FALSE(Gen.IsInsideClaim(193, 0, -80));
    // Above the column's depth the whole site box is in the claim; its maximum is exclusive.
    EXPECT_TRUE(Gen.IsInsideClaim(200, 0, -39));
    EXPECT_FALSE(Gen.IsInsideClaim(256, 0, 0));
    EXPECT_TRUE(Gen.IsInsideClaim(255, 0, 63));
    EXPECT_FALSE(Gen.IsInsideClaim(0, 0, 64));
}

TEST(ZorvTerrainGenerator, LowestSurfaceOfAnEmptySite)
{
    FZorvTerrainConfig Config;
    Config.SurfaceBaseZ = 42;
    Config.SiteMaxVoxel = Config.SiteMinVoxel;
    FIntPoint Column(7, 7);
    EXPECT_EQ(FZorvTerrainGenerator(Config).FindLowestSurface(&Column), 42.0f);
    EXPECT_EQ(Column, FIntPoint(7, 7));

    Config.SiteMinVoxel = FIntVector(-8, -8, -4);
    Config.SiteMaxVoxel = FIntVector(8, 8, 4);
    const FZorvTerrainGenerator Gen(Config);
    const float Lowest = Gen.FindLowestSurface(&Column);
    EXPECT_EQ(Gen.GetSurfaceHeightAtColumn(Column.X, Column.Y), Lowest);
    for (int32 Y = -8; Y < 8; ++Y)
    {
        for (int32 X = -8; X < 8; ++X)
        {
            EXPECT_GE(Gen.GetSurfaceHeightAtColumn(X, Y), Lowest);
        }
    }
}

TEST(ZorvTerrainGenerator, ColumnsAndChunksAgreeWithSingleSamples)
{
    FZorvTerrainConfig Claimed;
    Claimed.ClaimColumnDepthM = 3;
    Claimed.ClaimColumnHalfVoxels = 10;
    Claimed.SiteMinVoxel.Z = -40;
    FZorvTerrainConfig Topped = MakeConfig();
    Topped.SurfaceMaterial = 2;
    Topped.FlatArea = FBox2D();
    // Thin folded strata with rise limits under a thick top layer, common veins (one inside a
    // narrow band of depths), the claim column's bedrock and the site's floor inside the chunk.
    FZorvTerrainConfig Layered;
    Layered.SurfaceMaterial = 3;
    Layered.SurfaceLayerM = 0.9f;
    Layered.SurfaceAmplitudeCm = 300.0f;
    Layered.Strata = {{4, 0.5f, 1.0f}, {5, 1.5f, 0.5f}, {6, 2.5f, 1000.0f}, {7, 3.0f, 2.0f}, {8, 5.0f, 1000.0f}};
    Layered.DeepMaterial = 9;
    FZorvVein Vein;
    Vein.PaletteIndex = 10;
    Vein.MinDepthM = 0.0f;
    Vein.MaxDepthM = 30.0f;
    Vein.Threshold = 0.55f;
    Layered.Veins = {Vein, Vein};
    Layered.Veins[1].PaletteIndex = 11;
    Layered.Veins[1].SeedOffset = 5;
    Layered.Veins[1].MinDepthM = 2.0f;
    Layered.Veins[1].MaxDepthM = 4.0f;
    Layered.Veins[1].ScaleM = 2.0f;
    Layered.ClaimColumnDepthM = 4.0f;
    Layered.ClaimColumnHalfVoxels = 12;
    Layered.SiteMinVoxel.Z = -60;
    // Shallow faults with large throws through the strata, a swell, and a site with more strata
    // than a column caches (the chunk then takes the one-voxel-at-a-time rules).
    FZorvTerrainConfig Faulted = Layered;
    Faulted.Folds.MinFaults = 3;
    Faulted.Folds.MaxFaults = 3;
    Faulted.Folds.FaultStartM = 0.5f;
    Faulted.Folds.FaultThrowM = 8.0f;
    Faulted.Folds.SwellFrac = 0.5f;
    FZorvTerrainConfig ManyStrata = Layered;
    ManyStrata.Strata.clear();
    for (int32 K = 0; K < 40; ++K)
    {
        ManyStrata.Strata.push_back({static_cast<uint8>(20 + K), 0.3f + 0.2f * static_cast<float>(K), 1000.0f});
    }
    struct FCase
    {
        FZorvTerrainConfig Config;
        FIntVector Chunk;
    };
    const FCase Cases[] = {{MakeChamberConfig(), FIntVector(0, -1, -2)}, {MakeChamberConfig(), FIntVector(0, 0, -1)},
                           {MakeConfig(), FIntVector(-1, 1, -1)},         {MakeConfig(), FIntVector(1, 0, -2)},
                           {Topped, FIntVector(0, 0, -1)},                {Claimed, FIntVector(0, 0, -2)},
                           {FZorvTerrainConfig(), FIntVector(3, -2, 0)}, {Layered, FIntVector(0, 0, -1)},
                           {Layered, FIntVector(-1, 0, -2)},             {Layered, FIntVector(1, -1, 0)},
                           {Faulted, FIntVector(0, 1, -1)},              {Faulted, FIntVector(-2, 0, -2)},
                           {ManyStrata, FIntVector(1, 1, -1)}};
    for (const FCase& Case : Cases)
    {
        const FZorvTerrainGenerator Gen(Case.Config);
        TArray<int8> Density;
        TArray<uint8> Material;
        Gen.FillChunk(Case.Chunk, Density, Material);
        EXPECT_EQ(MismatchesWithSingleSamples(Gen, Case.Chunk, Density, Material, 0, 3), 0) << Case.Chunk.X << "," << Case.Chunk.Y << "," << Case.Chunk.Z;
    }
    const FZorvTerrainGenerator Gen(MakeChamberConfig());

    int8 ColumnDensity[20];
    uint8 ColumnMaterial[20];
    Gen.SampleColumn(12, -20, 10, 20, -3, ColumnDensity, ColumnMaterial);
    for (int32 I = 0; I < 20; ++I)
    {
        int8 D;
        uint8 M;
        Gen.SampleVoxel(12, -20, 10 - 3 * I, D, M);
        EXPECT_EQ(D, ColumnDensity[I]);
        EXPECT_EQ(M, ColumnMaterial[I]);
    }
}

TEST(ZorvTerrainGenerator, ChunksOfRandomVeinsAgreeWithSingleSamples)
{
    // Sites drawn at random: folded strata of random thickness, rise limits and faults, and
    // several veins of random depths, scales, thresholds, squashes and stretches, some of them
    // overlapping. Each chunk, filled from nothing and then the one below it from the column
    // memo it left, gives every voxel the single sample's density and material; and the veins
    // do show, or the chunks would not have tested them.
    FRandomStream Random(20261229);
    auto Next = [&Random]() { return Random.GetFraction(); };
    int32 VeinVoxels = 0;
    constexpr int32 Sites = 6;
    for (int32 Site = 0; Site < Sites; ++Site)
    {
        FZorvTerrainConfig Config;
        Config.Seed = static_cast<int32>(1000.0f * Next()) + 7;
        Config.SurfaceMaterial = Site % 2 == 0 ? 3 : 0;
        Config.SurfaceAmplitudeCm = 100.0f + 400.0f * Next();
        Config.Folds.MinFaults = Site % 3;
        Config.Folds.MaxFaults = Site % 3;
        Config.Folds.FaultStartM = 2.0f;
        float Bottom = 0.5f;
        for (int32 K = 0; K < 4 + Site % 4; ++K)
        {
            Bottom += 0.5f + 4.0f * Next();
            Config.Strata.push_back({static_cast<uint8>(20 + K), Bottom, Next() < 0.3f ? 1.0f + 2.0f * Next() : 1000.0f});
        }
        Config.DeepMaterial = 9;
        for (int32 V = 0; V < 3 + Site % 3; ++V)
        {
            FZorvVein Vein;
            Vein.PaletteIndex = static_cast<uint8>(40 + V);
            Vein.MinDepthM = 12.0f * Next();
            Vein.MaxDepthM = Vein.MinDepthM + 2.0f + 20.0f * Next();
            Vein.ScaleM = 1.0f + 7.0f * Next();
            Vein.Threshold = 0.5f + 0.3f * Next();
            Vein.SeedOffset = 5 + 13 * V;
            Vein.Flatten = 0.5f + 3.0f * Next();
            Vein.Elongate = 0.5f + 2.5f * Next();
            Config.Veins.push_back(Vein);
        }
        const FZorvTerrainGenerator Gen(Config);
        FZorvTerrainGenerator::ForgetChunkColumns();
        const int32 CX = static_cast<int32>(5.0f * Next()) - 2;
        const int32 CY = static_cast<int32>(5.0f * Next()) - 2;
        for (int32 CZ = -1; CZ >= -2; --CZ)
        {
            const FIntVector Chunk(CX, CY, CZ);
            TArray<int8> Density;
            TArray<uint8> Material;
            Gen.FillChunk(Chunk, Density, Material);
            EXPECT_EQ(MismatchesWithSingleSamples(Gen, Chunk, Density, Material, Site % 2, 2), 0) << "site " << Site << " chunk " << CX << "," << CY << "," << CZ;
            for (const uint8 M : Material)
            {
                VeinVoxels += M >= 40 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(VeinVoxels, 1000);
}

TEST(ZorvTerrainGenerator, AChunkJustBelowTheSurfaceSaturatesOnlyWhereTheRuleSaysSo)
{
    // A level surface moved in steps of an eighth of a centimetre through the height at which
    // the density of a chunk's top layer reaches 127 (about 99 cm above it): every voxel of the
    // chunk keeps clamp(floor(32 (H - 25 z) 0.04 + 0.5), -127, 127) on either side.
    bool bSaturated = false, bShort = false;
    for (int32 Step = 0; Step <= 32; ++Step)
    {
        FZorvTerrainConfig Config;
        Config.SurfaceAmplitudeCm = 0.0f;
        Config.SurfaceBaseZ = -25.0f + 97.0f + 0.125f * static_cast<float>(Step);
        const FZorvTerrainGenerator Gen(Config);
        const FIntVector Chunk(2, 1, -1);
        TArray<int8> Density;
        TArray<uint8> Material;
        Gen.FillChunk(Chunk, Density, Material);
        int32 Mismatches = 0;
        for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
        {
            const int32 X = 32 * Chunk.X + I % 32, Y = 32 * Chunk.Y + (I / 32) % 32, Z = 32 * Chunk.Z + I / 1024;
            const float H = Gen.GetSurfaceHeightAtColumn(X, Y);
            const float Level = std::floor(32.0f * ((H - 25.0f * static_cast<float>(Z)) * 0.04f) + 0.5f);
            const int32 Expected = static_cast<int32>(std::min(std::max(Level, -127.0f), 127.0f));
            Mismatches += Density[I] != Expected ? 1 : 0;
        }
        EXPECT_EQ(Mismatches, 0) << "surface at " << Config.SurfaceBaseZ;
        const int8 Top = Density[31 * 1024];
        bSaturated = bSaturated || Top == 127;
        bShort = bShort || Top == 126;
    }
    EXPECT_TRUE(bSaturated);
    EXPECT_TRUE(bShort);
}

TEST(ZorvTerrainGenerator, ChambersAreCutAndLined)
{
    const FZorvTerrainGenerator Gen(MakeChamberConfig());
    int8 Density;
    uint8 Material;
    // The cave's centre (300, -200, -900) cm is open; its floor lies 220 cm lower.
    Gen.SampleVoxel(12, -8, -36, Density, Material);
    EXPECT_LT(Density, 0);
    Gen.SampleVoxel(12, -8, -50, Density, Material);
    EXPECT_GT(Density, 0);
    // The box chamber: open inside, lined nowhere (no lining), solid 2 m outside.
    Gen.SampleVoxel(-24, 20, -64, Density, Material);
    EXPECT_EQ(Density, -127);
    Gen.SampleVoxel(-24, 20, -64 + 14, Density, Material);
    EXPECT_EQ(Density, 127);
    // Ground just behind the cave wall carries the lining.
    bool bLined = false;
    for (int32 Z = -36; Z >= -50 && !bLined; --Z)
    {
        Gen.SampleVoxel(12, -8, Z, Density, Material);
        bLined = Density > 0 && Material == 2;
    }
    EXPECT_TRUE(bLined);
    uint8 Lining = 99;
    EXPECT_LT(Gen.GetChamberDistance(FVector(300, -200, -900), &Lining), 0.0f);
    EXPECT_EQ(Lining, 2);
    EXPECT_EQ(FZorvTerrainGenerator(MakeConfig()).GetChamberDistance(FVector(0, 0, 0), &Lining), FLT_MAX);
    EXPECT_EQ(Lining, 0);
}

TEST(ZorvTerrainGenerator, VeinsShowInTheirDepthBand)
{
    const FZorvTerrainGenerator Gen(MakeConfig());
    int32 VeinVoxels = 0;
    int32 ShallowVeinVoxels = 0;
    for (int32 X = -40; X < 40; X += 3)
    {
        for (int32 Z = -130; Z < -1; ++Z)
        {
            int8 Density;
            uint8 Material;
            Gen.SampleVoxel(X, 5, Z, Density, Material);
            const float Depth = (Gen.GetSurfaceHeightAtColumn(X, 5) - 25.0f * Z) * 0.01f;
            if (Material == 5)
            {
                ++VeinVoxels;
                ShallowVeinVoxels += Depth < 2.0f ? 1 : 0;
            }
        }
    }
    EXPECT_GT(VeinVoxels, 0);
    EXPECT_EQ(ShallowVeinVoxels, 0) << "no vein above its band (unfolded depth 3 m)";
}

TEST(ZorvTerrainGenerator, UniformChunkProofsHold)
{
    for (const FZorvTerrainConfig& Config : {FZorvTerrainConfig(), MakeChamberConfig()})
    {
        const FZorvVoxelWorld World(Config, MakePalette());
        FIntVector Lo, Hi;
        World.Generator.GetSiteChunkRange(Lo, Hi);
        TArray<int8> Density;
        TArray<uint8> Material;
        int32 Proven = 0;
        for (int32 Z = Lo.Z; Z <= Hi.Z; ++Z)
        {
            // Every chunk of one column through the site, and a corner column.
            for (const FIntPoint XY : {FIntPoint(0, -1), FIntPoint(Lo.X, Hi.Y), FIntPoint(-1, 0)})
            {
                const FIntVector C(XY.X, XY.Y, Z);
                const bool bAbove = World.Generator.IsChunkAboveGround(C);
                const bool bBuried = World.Generator.IsChunkBuriedSolid(C);
                if (!bAbove && !bBuried)
                {
                    continue;
                }
                ++Proven;
                World.Generator.FillChunk(C, Density, Material);
                for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
                {
                    if (bAbove ? (Density[I] != -127 || Material[I] != 0) : Density[I] <= 0)
                    {
                        ADD_FAILURE() << "chunk " << C.X << "," << C.Y << "," << C.Z << " voxel " << I;
                        break;
                    }
                }
            }
        }
        EXPECT_GT(Proven, 0);
    }
}

TEST(ZorvTerrainGenerator, ParallelGenerationIsIndependentOfWorkerCount)
{
    const FZorvVoxelWorld World(MakeChamberConfig(), MakePalette());
    TArray<FIntVector> Coords;
    World.CollectSiteChunks(Coords);
    ASSERT_FALSE(Coords.empty());
    auto Generate = [&](int32 Workers) {
        FTaskPool::Get().Start(Workers);
        TArray<TArray<int8>> Densities(Coords.size());
        TArray<TArray<uint8>> Materials(Coords.size());
        ParallelFor(static_cast<int32>(Coords.size()), [&](int32 I) { World.Generator.FillChunk(Coords[I], Densities[I], Materials[I]); });
        return std::make_pair(Densities, Materials);
    };
    const auto One = Generate(1);
    const auto Many = Generate(7);
    EXPECT_TRUE(One == Many);
    FTaskPool::Get().Start(FTaskPool::DefaultNumWorkers());
}

TEST(ZorvTerrainGenerator, BatchedQueriesGiveTheSingleAnswersBitForBit)
{
    // A layered, folded, faulted site with a flat area, a top layer and a vein; points scattered over
    // it and a run of neighbours, so the four-wide noise meets both shared and split cells and
    // a count that leaves a remainder.
    FZorvTerrainConfig Config;
    Config.Seed = 4242;
    Config.SurfaceMaterial = 8;
    Config.Strata = {{1, 1.0f, 1000.0f}, {2, 4.0f, 1000.0f}, {3, 12.0f, 4.0f}, {4, 40.0f, 1000.0f}};
    Config.Folds.MinFaults = 2;
    FZorvVein Vein;
    Vein.MinDepthM = 0;
    Vein.Threshold = 0.6f;
    Config.Veins = {Vein};
    const FZorvTerrainGenerator Gen(Config);
    TArray<FVector> Points;
    uint32 State = 99u;
    auto Next = [&State]() {
        State = State * 1664525u + 1013904223u;
        return static_cast<double>(State >> 8) / 16777216.0;
    };
    for (int32 I = 0; I < 150; ++I)
    {
        Points.push_back(FVector(16000.0 * Next() - 8000.0, 16000.0 * Next() - 8000.0, -4000.0 * Next()));
    }
    for (int32 I = 0; I < 53; ++I)
    {
        Points.push_back(FVector(-4100.0 + 25.0 * I, 310.0 + 3.0 * I, -150.0 - 20.0 * I));
    }
    const int32 Count = static_cast<int32>(Points.size());
    TArray<float> XCm(Count), YCm(Count), Heights(Count), Shifts(Count), Bottoms(Count);
    TArray<double> XD(Count), YD(Count);
    for (int32 I = 0; I < Count; ++I)
    {
        XCm[I] = static_cast<float>(Points[I].X);
        YCm[I] = static_cast<float>(Points[I].Y);
        XD[I] = Points[I].X;
        YD[I] = Points[I].Y;
    }
    Gen.GetSurfaceHeightsCm(XCm.data(), YCm.data(), Count, Heights.data());
    Gen.GetStrataShiftsM(Points.data(), Count, Shifts.data());
    for (int32 I = 0; I < Count; ++I)
    {
        const float H = Gen.GetSurfaceHeightCm(XCm[I], YCm[I]);
        const float S = Gen.GetStrataShiftM(Points[I]);
        EXPECT_EQ(std::memcmp(&Heights[I], &H, sizeof(float)), 0) << I;
        EXPECT_EQ(std::memcmp(&Shifts[I], &S, sizeof(float)), 0) << I;
    }
    // Columns of voxels from above the surface down into the strata.
    TArray<int32> XV(Count), YV(Count);
    for (int32 I = 0; I < Count; ++I)
    {
        XV[I] = static_cast<int32>(Points[I].X / 25.0);
        YV[I] = static_cast<int32>(Points[I].Y / 25.0);
    }
    constexpr int32 Run = 70;
    TArray<int8> Densities(size_t(Count) * Run);
    TArray<uint8> Materials(size_t(Count) * Run);
    Gen.SampleColumns(XV.data(), YV.data(), Count, -60, Run, Densities.data(), Materials.data());
    int32 Mismatches = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        int8 D[Run];
        uint8 M[Run];
        Gen.SampleColumn(XV[I], YV[I], -60, Run, 1, D, M);
        Mismatches += std::memcmp(D, &Densities[size_t(I) * Run], Run) != 0 || std::memcmp(M, &Materials[size_t(I) * Run], Run) != 0;
    }
    EXPECT_EQ(Mismatches, 0);
    for (int32 K = 0; K < static_cast<int32>(Config.Strata.size()); ++K)
    {
        Gen.GetFoldedStratumBottomsM(XD.data(), YD.data(), Count, K, Bottoms.data());
        for (int32 I = 0; I < Count; ++I)
        {
            const float B = Gen.GetFoldedStratumBottomM(XD[I], YD[I], K);
            EXPECT_EQ(std::memcmp(&Bottoms[I], &B, sizeof(float)), 0) << K << " " << I;
        }
    }
}

TEST(ZorvTerrainGenerator, ChamberChunksAgreeWithTheColumnSamplerAtEveryVoxel)
{
    // A rough lined cave overlapping a lined box, a smooth cave beside them, a chamber without
    // volume and a lined box on its own, in layered ground with veins: every chunk any of them
    // reaches, with its walls, floors, the overlap and the saturated ground inside and around
    // them.
    FZorvTerrainConfig Config = MakeChamberConfig();
    Config.Strata = {{4, 1.5f, 1000.0f}, {5, 6.0f, 4.0f}, {6, 20.0f, 1000.0f}};
    Config.DeepMaterial = 7;
    FZorvVein Vein;
    Vein.PaletteIndex = 8;
    Vein.MinDepthM = 0.0f;
    Vein.MaxDepthM = 40.0f;
    Vein.Threshold = 0.6f;
    Config.Veins = {Vein};
    Config.Chambers[0].Roughness = 60.0f;
    Config.Chambers[1].Center = FVector(250, 150, -1250);
    Config.Chambers[1].LiningMaterial = 3;
    FZorvChamber Smooth;
    Smooth.Center = FVector(-700, -500, -700);
    Smooth.HalfExtents = FVector(250, 200, 160);
    Smooth.Shape = 1;
    Smooth.Tag = FName("Pocket");
    FZorvChamber Flat;
    Flat.Center = FVector(0, 0, -1000);
    Flat.HalfExtents = FVector(300, 0, 300);
    FZorvChamber Lone;
    Lone.Center = FVector(-1100, 1000, -1900);
    Lone.HalfExtents = FVector(300, 250, 200);
    Lone.LiningMaterial = 3;
    Config.Chambers.push_back(Smooth);
    Config.Chambers.push_back(Flat);
    Config.Chambers.push_back(Lone);
    const FZorvTerrainGenerator Gen(Config);
    int32 Chunks = 0;
    int32 LoneChunks = 0;
    int32 Cut = 0;
    int32 Lined = 0;
    TArray<int8> Density;
    TArray<uint8> Material;
    TArray<int8> Columns;
    TArray<uint8> ColumnMaterials;
    ForEachChamberChunk(Gen, -3, -1, [&](const FIntVector& C, const TArray<int32>& Near) {
        ++Chunks;
        LoneChunks += Near.size() == 1 && Near[0] == 4 ? 1 : 0;
        EXPECT_EQ(FillAgainstColumnSampler(Gen, C, Density, Material, Columns, ColumnMaterials), 0) << C.X << "," << C.Y << "," << C.Z;
        for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
        {
            const int32 LZ = I & 31;
            Cut += (Columns[I] == -127 && 25 * (32 * C.Z + LZ) < -200) ? 1 : 0;
            Lined += (ColumnMaterials[I] == 2 || ColumnMaterials[I] == 3) ? 1 : 0;
        }
    });
    EXPECT_GE(Chunks, 20);
    EXPECT_GE(LoneChunks, 4);
    EXPECT_GT(Cut, 2000);
    EXPECT_GT(Lined, 10000);
}

TEST(ZorvTerrainGenerator, ChambersJustUnderTheGroundAgreeWithTheColumnSampler)
{
    // Where a chamber comes within a metre of the ground, the ground's own distance is the
    // smaller in the voxels between: a lined box whose roof lies just below the ground, a rough
    // cave whose pad reaches up through it, and the chunks below them, down to where the ground
    // has saturated throughout. On rolling ground; and on level ground 50 cm up, so that a
    // chunk's top layer lies 75 cm down (three voxel lengths) everywhere and the box's roof 90 cm
    // below that.
    struct FCase
    {
        const char* Name;
        FZorvTerrainConfig Config;
        float BoxDropCm;
    };
    FZorvTerrainConfig Level = MakeFlatConfig();
    Level.SurfaceBaseZ = 50.0f;
    const FCase Cases[] = {{"rolling", MakeConfig(), 220.0f}, {"level", Level, 315.0f}};
    for (const FCase& Case : Cases)
    {
        FZorvTerrainConfig Config = Case.Config;
        const FZorvTerrainGenerator Open(Config);
        FZorvChamber Box;
        Box.HalfExtents = FVector(220, 180, 150);
        Box.Center = FVector(-150, 120, Open.GetSurfaceHeightCm(-150.0f, 120.0f) - Case.BoxDropCm);
        Box.LiningMaterial = 3;
        FZorvChamber Cave;
        Cave.HalfExtents = FVector(260, 220, 180);
        Cave.Center = FVector(500, -400, Open.GetSurfaceHeightCm(500.0f, -400.0f) - 300.0f);
        Cave.Shape = 1;
        Cave.Roughness = 40.0f;
        Cave.Tag = FName("Hollow");
        Config.Chambers = {Box, Cave};
        const FZorvTerrainGenerator Gen(Config);
        TArray<int8> Density;
        TArray<uint8> Material;
        TArray<int8> Columns;
        TArray<uint8> ColumnMaterials;
        int32 Chunks = 0;
        ForEachChamberChunk(Gen, -3, 1, [&](const FIntVector& C, const TArray<int32>&) {
            ++Chunks;
            EXPECT_EQ(FillAgainstColumnSampler(Gen, C, Density, Material, Columns, ColumnMaterials), 0) << Case.Name << " " << C.X << "," << C.Y << "," << C.Z;
        });
        EXPECT_GE(Chunks, 8) << Case.Name;
    }
}

TEST(ZorvTerrainGenerator, BatchedBottomsKeepOffEachChamberAsTheSingleOnesDo)
{
    // Strata that keep clear of three chambers far apart (one with a rise limit too): a batch of
    // columns near one chamber's footprint is out of reach of the others, and the bottoms
    // worked out together must be the single column's bits wherever they lie.
    FZorvTerrainConfig Config;
    Config.Seed = 77;
    Config.Strata = {{1, 3.0f, 1000.0f}, {2, 9.0f, 1000.0f}, {3, 16.0f, 2.0f}, {4, 30.0f, 1000.0f}};
    FZorvChamber Near;
    Near.Center = FVector(-3000, -1500, -900);
    Near.HalfExtents = FVector(400, 300, 250);
    FZorvChamber Far = Near;
    Far.Center = FVector(5000, 2500, -1300);
    FZorvChamber Cave = Near;
    Cave.Center = FVector(600, 6000, -1500);
    Cave.Shape = 1;
    Cave.Roughness = 30;
    Config.Chambers = {Near, Far, Cave};
    const FZorvTerrainGenerator Gen(Config);
    int32 Shared = 0;
    for (const TArray<FZorvChamberKeep>& Keeps : Gen.ChamberKeeps)
    {
        Shared += Keeps.size() >= 2 ? 1 : 0;
    }
    ASSERT_GE(Shared, 2);
    // Rows of columns round each chamber and between them.
    TArray<double> XD, YD;
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        for (int32 I = 0; I < 150; ++I)
        {
            XD.push_back(Chamber.Center.X - 1500.0 + 25.0 * (I % 75) + 3.0 * (I / 75));
            YD.push_back(Chamber.Center.Y - 600.0 + 400.0 * (I / 75));
        }
    }
    for (int32 I = 0; I < 70; ++I)
    {
        XD.push_back(-4000.0 + 150.0 * I);
        YD.push_back(-2000.0 + 120.0 * I);
    }
    const int32 Count = static_cast<int32>(XD.size());
    TArray<float> Bottoms(Count);
    int32 Mismatches = 0;
    for (int32 K = 0; K < static_cast<int32>(Config.Strata.size()); ++K)
    {
        Gen.GetFoldedStratumBottomsM(XD.data(), YD.data(), Count, K, Bottoms.data());
        for (int32 I = 0; I < Count; ++I)
        {
            const float B = Gen.GetFoldedStratumBottomM(XD[I], YD[I], K);
            Mismatches += std::memcmp(&Bottoms[I], &B, sizeof(float)) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(Mismatches, 0);
}

TEST(ZorvTerrainGenerator, BatchedBottomsMatchTheSingleOnesAcrossEveryKeepsEdges)
{
    // Rows of columns a centimetre apart across each chamber's footprint edges, across the
    // distance where a keep starts to weigh and across the one where its blend runs out: the
    // bottoms worked out in pairs must be the single column's bits on both sides of each.
    FZorvTerrainConfig Config;
    Config.Seed = 91;
    Config.Strata = {{1, 4.0f, 1000.0f}, {2, 11.0f, 3.0f}, {3, 20.0f, 1000.0f}};
    FZorvChamber Room;
    Room.Center = FVector(-1000, 500, -1100);
    Room.HalfExtents = FVector(300, 250, 200);
    FZorvChamber Cave = Room;
    Cave.Center = FVector(1800, -900, -1500);
    Cave.Shape = 1;
    Cave.Roughness = 25;
    Config.Chambers = {Room, Cave};
    const FZorvTerrainGenerator Gen(Config);
    const double KeepCm = 100.0 * Config.Folds.ChamberKeepM;
    TArray<double> XD, YD;
    for (const FZorvChamberFootprint& Print : Gen.ChamberFootprints)
    {
        const double MinX = 100.0 * Print.Footprint.Min.X, MaxX = 100.0 * Print.Footprint.Max.X;
        const double MidY = 50.0 * (Print.Footprint.Min.Y + Print.Footprint.Max.Y);
        const double MinY = 100.0 * Print.Footprint.Min.Y;
        for (int32 Stratum = 0; Stratum < static_cast<int32>(Config.Strata.size()); ++Stratum)
        {
            const double BlendCm = 100.0 * std::max(2.0f * Gen.StrataShapes[Stratum].AmpM, Config.Folds.ChamberBlendM);
            for (const double Edge : {0.0, KeepCm, KeepCm + BlendCm})
            {
                for (int32 I = -40; I < 40; ++I)
                {
                    XD.push_back(MinX - Edge + 1.0 * I);
                    YD.push_back(MidY);
                    XD.push_back(MaxX + Edge + 1.0 * I);
                    YD.push_back(MidY + 37.0);
                    // Diagonally off the corner, where both axes are outside.
                    XD.push_back(MinX - 0.7 * Edge + 1.0 * I);
                    YD.push_back(MinY - 0.7 * Edge + 1.0 * I);
                }
            }
        }
    }
    const int32 Count = static_cast<int32>(XD.size());
    TArray<float> Bottoms(Count);
    int32 Mismatches = 0;
    int32 Moved = 0;
    FZorvTerrainConfig Open = Config;
    Open.Chambers.clear();
    const FZorvTerrainGenerator OpenGen(Open);
    for (int32 K = 0; K < static_cast<int32>(Config.Strata.size()); ++K)
    {
        Gen.GetFoldedStratumBottomsM(XD.data(), YD.data(), Count, K, Bottoms.data());
        for (int32 I = 0; I < Count; ++I)
        {
            const float B = Gen.GetFoldedStratumBottomM(XD[I], YD[I], K);
            Mismatches += std::memcmp(&Bottoms[I], &B, sizeof(float)) != 0 ? 1 : 0;
            Moved += B != OpenGen.GetFoldedStratumBottomM(XD[I], YD[I], K) ? 1 : 0;
        }
    }
    EXPECT_EQ(Mismatches, 0);
    // The keeps do move the bottoms here, so the rows test them.
    EXPECT_GT(Moved, Count / 4);
}

TEST(ZorvTerrainGenerator, FirstStratumNeededCountsThePassedStrataOnBothSidesOfEachEdge)
{
    // The depth from which strata 0 ... K are passed whatever their bottoms is the deepest end of
    // their bands. At each of those depths, a hair above and a hair below it, and at depths no
    // band reaches, the first stratum a lookup needs is the one after the last passed.
    FZorvTerrainConfig Config;
    Config.Seed = 5;
    Config.Folds.MinFaults = 1;
    Config.Strata = {{1, 2.0f, 1000.0f}, {2, 2.5f, 1000.0f}, {3, 8.0f, 3.0f}, {4, 20.0f, 1000.0f}, {5, 70.0f, 1000.0f}};
    const FZorvTerrainGenerator Gen(Config);
    const int32 N = static_cast<int32>(Gen.StrataShapes.size());
    ASSERT_EQ(N, 5);
    TArray<float> PassedAt;
    float Deepest = -std::numeric_limits<float>::infinity();
    for (const FZorvStratumShape& S : Gen.StrataShapes)
    {
        Deepest = std::max(Deepest, std::max(S.BaseM - S.MaxDevM, S.BaseM + S.MaxDevM));
        PassedAt.push_back(Deepest);
    }
    const auto Expected = [&](float DepthM) {
        int32 K = 0;
        while (K + 1 < N && PassedAt[K + 1] <= DepthM)
        {
            ++K;
        }
        return K;
    };
    TArray<float> Depths = {0.0f, -1.0f, 1.0e6f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (const float At : PassedAt)
    {
        Depths.push_back(At);
        Depths.push_back(std::nextafter(At, -std::numeric_limits<float>::infinity()));
        Depths.push_back(std::nextafter(At, std::numeric_limits<float>::infinity()));
    }
    int32 Seen = 0;
    for (const float DepthM : Depths)
    {
        const int32 K = Gen.FirstStratumNeeded(DepthM);
        EXPECT_EQ(K, Expected(DepthM)) << DepthM;
        Seen |= 1 << K;
    }
    // Every answer from the first stratum to the last is met.
    EXPECT_EQ(Seen, (1 << N) - 1);
    EXPECT_EQ(Gen.FirstStratumNeeded(PassedAt[N - 1]), N - 1);
    EXPECT_EQ(Gen.FirstStratumNeeded(std::nextafter(PassedAt[1], 0.0f)), 0);
}

TEST(ZorvTerrainGenerator, BatchedShiftsMatchTheSingleOnesWhereverTheirColumnsStartAndStop)
{
    // One batch of points whose depths start them at every stratum in turn and below them all,
    // in a mixed order and over 64 at a time: the columns' bottoms are worked out together from
    // the first stratum each reads to the first it is not past, and every shift must still be
    // the single query's bits.
    FZorvTerrainConfig Config;
    Config.Seed = 313;
    Config.Folds.MinFaults = 2;
    Config.Strata = {{1, 2.0f, 1000.0f}, {2, 5.0f, 1000.0f}, {3, 9.0f, 2.0f}, {4, 18.0f, 1000.0f}, {5, 35.0f, 1000.0f}};
    FZorvChamber Room;
    Room.Center = FVector(400, -300, -1200);
    Room.HalfExtents = FVector(350, 300, 200);
    Config.Chambers = {Room};
    const FZorvTerrainGenerator Gen(Config);
    const int32 N = static_cast<int32>(Gen.StrataShapes.size());
    TArray<FVector> Points;
    int32 Starts = 0;
    for (int32 I = 0; I < 300; ++I)
    {
        const float X = -2000.0f + 13.0f * static_cast<float>(I);
        const float Y = 900.0f - 7.0f * static_cast<float>(I % 37);
        // Depths from the surface to 20 m below the last base depth, stepped out of order.
        const float DepthM = static_cast<float>((I * 113) % 300) * (Config.Strata.back().BottomDepthM + 20.0f) / 300.0f;
        Points.push_back(FVector(X, Y, Gen.GetSurfaceHeightCm(X, Y) - 100.0f * DepthM));
        Starts |= 1 << Gen.FirstStratumNeeded(DepthM);
    }
    // Columns start at every stratum.
    ASSERT_EQ(Starts, (1 << N) - 1);
    const int32 Count = static_cast<int32>(Points.size());
    TArray<float> Shifts(Count);
    Gen.GetStrataShiftsM(Points.data(), Count, Shifts.data());
    int32 Mismatches = 0;
    int32 Shifted = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        const float S = Gen.GetStrataShiftM(Points[I]);
        Mismatches += std::memcmp(&Shifts[I], &S, sizeof(float)) != 0 ? 1 : 0;
        Shifted += std::fabs(S) > 0.05f ? 1 : 0;
    }
    EXPECT_EQ(Mismatches, 0);
    // The folds do move the strata here.
    EXPECT_GT(Shifted, Count / 2);
}
