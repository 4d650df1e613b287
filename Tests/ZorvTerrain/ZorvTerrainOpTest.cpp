/*
 * Digs and fills small voxel worlds and checks the density, material, litres and chunk lists that
 * come back. Most tests build a world from a fixture config, apply one or more operations through
 * ApplyOp, then compare the returned result with voxels read from the same world. Worlds are local
 * to each test, so edits don't leak between them. Where litres are counted from stored voxels, the
 * chunks around the edit must be stored before the first count. Voxels are 25 cm wide, positive
 * density is solid, and ground at height 0 gains 1.28 density per cm of depth up to 127.
 */
#include "ZorvTerrain/Private/ZorvValueNoise.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"
#include "ZorvTerrain/ZorvTerrainTestFixtures.h"

#include "Engine/Core/RandomStream.h"

#include <gtest/gtest.h>

using namespace ZorvTerrainTestFixtures;

namespace
{
// Uniform ground of one material from the surface at height 0 down.
FZorvTerrainConfig MakeUniformConfig(uint8 Material)
{
    // With no strata and no veins left, the deep material is the only one in the ground, so a test
    // can name the material it expects at any depth.
    FZorvTerrainConfig Config = MakeFlatConfig();
    Config.Strata.clear();
    Config.Veins.clear();
    Config.DeepMaterial = Material;
    return Config;
}

// Tier is fixed at 1, and a test that needs a stronger tool raises it afterwards. Most callers
// pass a Strength of 254 because that is the whole span from 127 to -127, so at a dig rate of 1 a
// single operation can take a voxel from full ground to full air.
FZorvOp MakeSphere(EZorvOpMode Mode, const FVector& Center, float Radius, float Strength, float Power)
{
    FZorvOp Op;
    Op.Mode = Mode;
    Op.Center = Center;
    Op.Radius = Radius;
    Op.Strength = Strength;
    Op.Power = Power;
    Op.Tier = 1;
    return Op;
}

// Stores every chunk an edit around Center could reach, so that litre counts before and after
// see the same voxels.
void StoreChunksAround(FZorvVoxelWorld& World, const FVector& Center, float ReachCm)
{
    // The reach is turned into voxels with four more as a margin: 100 cm gives 4 + 4 = 8 voxels
    // each way. Around a centre at Z = -300, which is voxel -12, that covers voxels -20 to -4.
    const int32 R = static_cast<int32>(ReachCm / 25.0f) + 4;
    // Floor is needed for negative positions. A plain cast rounds towards zero and would put -10
    // cm in voxel 0 instead of voxel -1.
    const FIntVector C(static_cast<int32>(std::floor(Center.X / 25)), static_cast<int32>(std::floor(Center.Y / 25)), static_cast<int32>(std::floor(Center.Z / 25)));
    for (int32 Z = FZorvVoxelChunk::ChunkOf(C.Z - R); Z <= FZorvVoxelChunk::ChunkOf(C.Z + R); ++Z)
    {
        for (int32 Y = FZorvVoxelChunk::ChunkOf(C.Y - R); Y <= FZorvVoxelChunk::ChunkOf(C.Y + R); ++Y)
        {
            for (int32 X = FZorvVoxelChunk::ChunkOf(C.X - R); X <= FZorvVoxelChunk::ChunkOf(C.X + R); ++X)
            {
                World.GetOrCreateChunk(FIntVector(X, Y, Z));
            }
        }
    }
}

// Every stored voxel of one world equals the other's.
bool SameVoxels(const FZorvVoxelWorld& A, const FZorvVoxelWorld& B)
{
    // With equal counts and unique coordinates, finding each chunk of A in B proves that both hold
    // the same set, so the loop need not run again from B's side.
    if (A.Chunks.size() != B.Chunks.size())
    {
        return false;
    }
    for (const auto& [Coord, Chunk] : A.Chunks)
    {
        const FZorvVoxelChunk* Other = B.FindChunk(Coord);
        if (!Other || Other->Density != Chunk->Density || Other->Material != Chunk->Material || Other->bModified != Chunk->bModified ||
            Other->EditCount != Chunk->EditCount)
        {
            return false;
        }
    }
    return true;
}

// Litres moved per material, from the difference of two counts.
void ExpectLitresMatch(const TMap<uint8, double>& Before, const TMap<uint8, double>& After, const FZorvOpResult& Result, double Sign)
{
    // Sign is 1 for a dig, where the stored litres fall, and -1 for a fill, where they rise, so
    // the reported litres are compared as positive amounts both ways. A material absent from one
    // count stands for zero litres there, as when a fill brings in a material that the chunks did
    // not hold.
    double Total = 0;
    for (const auto& [Material, Litres] : Result.LitresByMaterial)
    {
        const double B = Before.count(Material) ? Before.at(Material) : 0.0;
        const double A = After.count(Material) ? After.at(Material) : 0.0;
        EXPECT_NEAR(Sign * (B - A), Litres, 1e-6) << "material " << int(Material);
        Total += Litres;
    }
    EXPECT_DOUBLE_EQ(Total, Result.TotalLitres);
}
} // namespace

TEST(ZorvOp, DigRateGates)
{
    const TArray<FZorvVoxelMaterialInfo> Palette = MakePalette();
    FZorvOp Shovel;
    Shovel.Power = 20;
    Shovel.AffinityQ[0] = 150;
    Shovel.AffinityQ[1] = 100;
    Shovel.AffinityQ[2] = 30;
    Shovel.AffinityQ[3] = 10;
    EXPECT_GT(Shovel.RemovalRate(Palette[1]), 0.8f);
    EXPECT_GT(Shovel.RemovalRate(Palette[3]), 0.0f);
    EXPECT_LT(Shovel.RemovalRate(Palette[3]), 0.15f);
    EXPECT_EQ(Shovel.RemovalRate(Palette[4]), 0.0f) << "tier gate";
    FZorvOp Drill;
    Drill.Power = 60;
    Drill.Tier = 2;
    EXPECT_GT(Drill.RemovalRate(Palette[4]), 0.2f);

    FZorvVoxelMaterialInfo Hard;
    FZorvOp Default;
    EXPECT_FLOAT_EQ(Default.RemovalRate(Hard), 20.0f / 35.0f);
    // The gate is inclusive: a power of 20 times three is 60, so hardness 60 still digs at some
    // rate and 61 drops straight to zero.
    Hard.Hardness = 60;
    EXPECT_GT(Default.RemovalRate(Hard), 0.0f);
    Hard.Hardness = 61;
    EXPECT_EQ(Default.RemovalRate(Hard), 0.0f) << "hardness above three times the power";

    FZorvVoxelMaterialInfo Picky;
    // Only bits 2 and 3 are set, so tool classes 2 and 3 dig and the others get a rate of zero.
    // Class 40 is there because it is past the last bit of a 32-bit value, where a shift by that
    // amount would be undefined.
    Picky.RequiredToolClassMask = (1 << 2) | (1 << 3);
    FZorvOp Tool;
    struct FCase
    {
        uint8 ToolClass;
        bool bDigs;
    };
    for (const FCase& Case : {FCase{0, false}, FCase{1, false}, FCase{2, true}, FCase{3, true}, FCase{4, false}, FCase{40, false}})
    {
        Tool.ToolClass = Case.ToolClass;
        EXPECT_EQ(Tool.RemovalRate(Picky) > 0.0f, Case.bDigs) << int(Case.ToolClass);
    }
    // Class 9 has no affinity slot of its own and falls back to slot 4. Affinity counts in
    // hundredths, so 50 halves the plain rate of 20/35.
    Picky.MaterialClass = 9;
    Tool.ToolClass = 2;
    Tool.AffinityQ[4] = 50;
    EXPECT_FLOAT_EQ(Tool.RemovalRate(Picky), 0.5f * 20.0f / 35.0f) << "classes past Special use the last affinity";
}

TEST(ZorvOp, ValueNoiseIsBoundedAndRepeatable)
{
    // The extremes start at the wrong ends, so the samples have to pull them apart. The bounds of
    // -0.3 and 0.3 at the end then fail for noise that is constant or nearly flat, which the outer
    // range check alone would accept.
    float Lo = 1, Hi = -1;
    for (int32 Z = -9; Z <= 9; ++Z)
    {
        for (int32 Y = -40; Y <= 40; Y += 3)
        {
            // Stepped in 64 bits: the step past the last column would not fit an int32.
            for (int64 Wide = -2000000000; Wide <= 2000000000; Wide += 400000000)
            {
                const int32 X = static_cast<int32>(Wide);
                // Adding Y shifts the columns from row to row. The sum stays between -2000000040
                // and 2000000038, so it still fits an int32.
                const float V = ZorvTerrain::ValueNoise(X + Y, Y, Z);
                EXPECT_EQ(V, ZorvTerrain::ValueNoise(X + Y, Y, Z));
                Lo = std::min(Lo, V);
                Hi = std::max(Hi, V);
            }
        }
    }
    EXPECT_GE(Lo, -1.0f);
    EXPECT_LE(Hi, 1.0f);
    EXPECT_LT(Lo, -0.3f);
    EXPECT_GT(Hi, 0.3f);
}

TEST(ZorvOp, MetreSphereRemovesItsVolumeAndCountsItExactly)
{
    FZorvVoxelWorld World(MakeConfig(), MakePalette());
    FZorvOp Dig = MakeSphere(EZorvOpMode::Subtract, FVector(0, 0, -300), 100, 254, 100);
    // This must come before the first count. A chunk first created by the dig would appear only in
    // the second count, and its untouched ground would look like litres added.
    StoreChunksAround(World, Dig.Center, Dig.Radius);
    const TMap<uint8, double> Before = CountStoredLitres(World);
    const FZorvOpResult Result = World.ApplyOp(Dig);
    const TMap<uint8, double> After = CountStoredLitres(World);
    // A sphere of radius 1 m holds 4/3 of pi cubic metres, or 4188.79 litres. The tolerance is 15
    // percent of that, since the wall is sampled on a 25 cm grid; the exact bookkeeping is checked
    // by ExpectLitresMatch below.
    EXPECT_NEAR(Result.TotalLitres, 4188.79, 628.32);
    EXPECT_FALSE(Result.bBlocked);
    ExpectLitresMatch(Before, After, Result, 1.0);
    EXPECT_GE(Result.LitresByMaterial.Num(), 2) << "the sphere spans two strata";
}

TEST(ZorvOp, SubtractTargetIsTheShapesDistance)
{
    // A full-strength dig leaves every voxel it reaches at the density of its distance from
    // the sphere's wall, 1.28 units per cm (32 per 25 cm voxel, as Add uses).
    FZorvVoxelWorld World(MakeUniformConfig(1), MakePalette());
    const FVector Center(0, 0, -400);
    World.ApplyOp(MakeSphere(EZorvOpMode::Subtract, Center, 80, 254, 200));
    struct FCase
    {
        int32 Z;
        int8 Density;
    };
    // Voxel z sits 25z + 400 cm above the centre: distance 25z + 320 cm from the wall.
    // z = -9: 100 cm outside, untouched. z = -10: 70 cm outside -> 90. z = -11: 45 cm outside -> 58. z = -12: 20 cm outside -> 26. z = -13: 5 cm inside -> -6.
    // z = -14: 30 cm inside -> -38. z = -16: the centre, 80 cm inside -> -102.
    for (const FCase& Case : {FCase{-9, 127}, FCase{-10, 90}, FCase{-11, 58}, FCase{-12, 26}, FCase{-13, -6}, FCase{-14, -38}, FCase{-15, -70}, FCase{-16, -102}})
    {
        int8 Density;
        uint8 Material;
        World.GetVoxel(0, 0, Case.Z, Density, Material);
        EXPECT_EQ(Density, Case.Density) << Case.Z;
        EXPECT_EQ(Material, 1) << "digging never changes a voxel's material";
    }
    // Off-axis: voxel (2, 1, -16) lies sqrt(2500 + 625) = 55.9 cm from the centre, 24.1 cm inside.
    int8 Density;
    uint8 Material;
    World.GetVoxel(2, 1, -16, Density, Material);
    // Adding 0.5 and taking the floor rounds to the nearest whole density for negative values too:
    // 1.28 times -24.1 is about -30.8, which becomes -31, where a plain cast would give -30.
    EXPECT_EQ(Density, static_cast<int8>(std::floor(1.28f * (std::sqrt(3125.0f) - 80.0f) + 0.5f)));
}

TEST(ZorvOp, SubtractStepFollowsTheDigRate)
{
    FZorvVoxelWorld World(MakeUniformConfig(3), MakePalette());
    FZorvOp Dig = MakeSphere(EZorvOpMode::Subtract, FVector(0, 0, -300), 60, 48, 20);
    Dig.AffinityQ[2] = 100;
    const float Rate = Dig.RemovalRate(World.Palette[3]);
    World.ApplyOp(Dig);
    int8 Density;
    uint8 Material;
    // Voxel -12 is the sphere's centre and starts at 127. The target there is 1.28 times -60,
    // about -77, so a step of at most 48 at a rate of 1 stops far short of it and the drop shows
    // the step alone. A rate of 0.5 would give 24 and leave 103. The step is at least 1, so a slow
    // dig still makes progress.
    World.GetVoxel(0, 0, -12, Density, Material);
    EXPECT_EQ(Density, 127 - std::max(1, static_cast<int32>(std::floor(Rate * 48.0f + 0.5f))));
}

TEST(ZorvOp, HardGroundAndBedrockBlock)
{
    // Granite (tier 2) below soft ground: a tier-1 dig takes the soft part and reports granite.
    FZorvTerrainConfig Config = MakeUniformConfig(4);
    Config.Strata = {{1, 1.0f, 1000.0f}};
    // Without folds and faults the layer boundary stays level, so the sphere between 40 and 160 cm
    // down is sure to meet both materials. A blocked result can therefore still carry litres: the
    // flag reports that some ground refused, not that nothing moved.
    Config.Folds.AmplitudeByDepth.clear();
    Config.Folds.MaxFaults = 0;
    FZorvVoxelWorld World(Config, MakePalette());
    FZorvOpResult Result = World.ApplyOp(MakeSphere(EZorvOpMode::Subtract, FVector(0, 0, -100), 60, 254, 100));
    EXPECT_TRUE(Result.bBlocked);
    EXPECT_EQ(Result.BlockedMaterial, 4);
    EXPECT_GT(Result.LitresByMaterial.Find(1), 0.0);
    EXPECT_FALSE(Result.LitresByMaterial.Contains(4));

    // Bedrock inside the claim: nothing moves, bedrock blocks whatever the tool.
    FZorvVoxelWorld Deep(MakeUniformConfig(255), MakePalette());
    FZorvOp Strong = MakeSphere(EZorvOpMode::Subtract, FVector(400, 400, -400), 100, 254, 1000);
    Strong.Tier = 9;
    Result = Deep.ApplyOp(Strong);
    EXPECT_TRUE(Result.bBlocked);
    EXPECT_EQ(Result.BlockedMaterial, 255);
    EXPECT_EQ(Result.TotalLitres, 0.0);
    EXPECT_TRUE(Result.ChangedChunks.empty());
    EXPECT_EQ(Deep.CountModifiedChunks(), 0);
}

TEST(ZorvOp, AddFillsAirButNotOtherGround)
{
    FZorvVoxelWorld World(MakeUniformConfig(3), MakePalette());
    FZorvOp Fill = MakeSphere(EZorvOpMode::Add, FVector(0, 0, 0), 60, 254, 40);
    Fill.FillMaterial = 1;
    FZorvOpResult Result = World.ApplyOp(Fill);
    EXPECT_GT(Result.TotalLitres, 100.0);
    EXPECT_FALSE(Result.bBlocked);
    ASSERT_EQ(Result.LitresByMaterial.Num(), 1);
    EXPECT_EQ(Result.LitresByMaterial[0].first, 1);
    int8 Density;
    uint8 Material;
    World.GetVoxel(0, 0, 1, Density, Material);
    EXPECT_GT(Density, 0);
    EXPECT_EQ(Material, 1);
    // Voxel -2 lies 50 cm below the surface, and 50 times 1.28 is 64, its density before the fill.
    // It is inside the sphere, so this shows that the fill passed it over.
    World.GetVoxel(0, 0, -2, Density, Material);
    EXPECT_EQ(Density, 64);
    EXPECT_EQ(Material, 3) << "rock under the mound is not built over";

    // Filling into another material's solid ground changes nothing and is not blocked.
    FZorvVoxelWorld Rock(MakeUniformConfig(3), MakePalette());
    FZorvOp Bury = MakeSphere(EZorvOpMode::Add, FVector(0, 0, -400), 60, 254, 40);
    Result = Rock.ApplyOp(Bury);
    EXPECT_EQ(Result.TotalLitres, 0.0);
    EXPECT_FALSE(Result.bBlocked);
    EXPECT_TRUE(Result.ChangedChunks.empty());
    EXPECT_EQ(Rock.CountModifiedChunks(), 0);
}

TEST(ZorvOp, AddRespectsItsLitreCap)
{
    // A full sphere of radius 50 cm holds about 524 litres, of which about 410 lie above the
    // ground when its centre is 20 cm up, so the uncapped run must pass 300. One voxel holds
    // 15.625 litres, more than the 7.5 cap, so that run succeeds only if a voxel can be filled in
    // part.
    for (float Cap : {100.0f, 7.5f, 0.0f})
    {
        FZorvVoxelWorld World(MakeUniformConfig(1), MakePalette());
        StoreChunksAround(World, FVector(10, 10, 20), 50);
        FZorvOp Fill = MakeSphere(EZorvOpMode::Add, FVector(10, 10, 20), 50, 254, 40);
        Fill.MaxLitres = Cap;
        const TMap<uint8, double> Before = CountStoredLitres(World);
        const FZorvOpResult Result = World.ApplyOp(Fill);
        ExpectLitresMatch(Before, CountStoredLitres(World), Result, -1.0);
        if (Cap > 0)
        {
            EXPECT_LE(Result.TotalLitres, Cap);
            EXPECT_GT(Result.TotalLitres, 0.5 * Cap);
        }
        else
        {
            EXPECT_GT(Result.TotalLitres, 300.0) << "no cap";
        }
    }
}

TEST(ZorvOp, EditsOutsideTheClaimChangeNothing)
{
    FZorvTerrainConfig Config = MakeUniformConfig(1);
    // Below 5 m the claim narrows to a column of 8 voxels, or 200 cm, to each side of the centre.
    // The first dig is 1000 cm to the side at 10 m depth and misses it, while the last one, with a
    // radius of 80 cm at the centre, fits inside.
    Config.ClaimColumnDepthM = 5;
    Config.ClaimColumnHalfVoxels = 8;
    FZorvVoxelWorld World(Config, MakePalette());
    // Beside the column below 5 m, and outside the site box.
    for (const FVector& Center : {FVector(1000, 0, -1000), FVector(0, 0, 2000), FVector(5000, 0, -100)})
    {
        const FZorvOpResult Result = World.ApplyOp(MakeSphere(EZorvOpMode::Subtract, Center, 80, 254, 100));
        EXPECT_EQ(Result.TotalLitres, 0.0);
        EXPECT_TRUE(Result.ChangedChunks.empty());
        // Ground outside the claim is passed over without a report, unlike bedrock inside it,
        // which sets the flag.
        EXPECT_FALSE(Result.bBlocked);
    }
    EXPECT_EQ(World.CountModifiedChunks(), 0);
    // Inside the column the same depth digs.
    EXPECT_GT(World.ApplyOp(MakeSphere(EZorvOpMode::Subtract, FVector(0, 0, -1000), 80, 254, 100)).TotalLitres, 0.0);
}

TEST(ZorvOp, ShapesAndTheirDegenerateForms)
{
    // Each call digs in a new world and returns the litres with the densities of 17 x 17 x 17
    // voxels around Z = -400 cm. Comparing two results with EXPECT_EQ therefore demands the same
    // volume and the same hole, voxel by voxel.
    auto Dig = [](const FZorvOp& Op) {
        FZorvVoxelWorld World(MakeUniformConfig(1), MakePalette());
        const FZorvOpResult Result = World.ApplyOp(Op);
        TArray<int8> Voxels;
        for (int32 Z = -24; Z <= -8; ++Z)
        {
            for (int32 Y = -8; Y <= 8; ++Y)
            {
                for (int32 X = -8; X <= 8; ++X)
                {
                    int8 D;
                    uint8 M;
                    World.GetVoxel(X, Y, Z, D, M);
                    Voxels.push_back(D);
                }
            }
        }
        return std::make_pair(Result.TotalLitres, Voxels);
    };
    FZorvOp Sphere = MakeSphere(EZorvOpMode::Subtract, FVector(0.4, -0.4, -400.3), 70, 254, 100);
    FZorvOp Seven = Sphere;
    Seven.Shape = EZorvOpShape(7);
    // Large half extents would cut a far bigger hole if the unknown shape were read as a box or an
    // ellipsoid, so equal results show that only the radius counts.
    Seven.HalfExtents = FVector(300, 300, 300);
    EXPECT_EQ(Dig(Sphere), Dig(Seven)) << "an unknown shape is a sphere; the centre rounds to whole cm";

    FZorvOp Zero = Sphere;
    Zero.Shape = EZorvOpShape::Box;
    Zero.HalfExtents = FVector(0, 0, 0);
    FZorvOp One = Zero;
    // Half extents of zero must act as 1 cm, so a flat shape still has a defined distance. The
    // same pair is then reused as ellipsoids.
    One.HalfExtents = FVector(1, 1, 1);
    EXPECT_EQ(Dig(Zero), Dig(One));
    Zero.Shape = One.Shape = EZorvOpShape::Ellipsoid;
    EXPECT_EQ(Dig(Zero), Dig(One));

    // A box turned a quarter turn is the box with its X and Y swapped.
    FZorvOp Box = Sphere;
    Box.Center = FVector(0, 0, -400);
    Box.Shape = EZorvOpShape::Box;
    Box.HalfExtents = FVector(120, 40, 60);
    FZorvOp Turned = Box;
    // Yaw divides a full turn into 256 steps, so 64 is 90 degrees. Only the volumes are compared,
    // within 1 percent, because the two holes lie along different axes.
    Turned.Yaw = 64;
    Turned.HalfExtents = FVector(40, 120, 60);
    const auto BoxDig = Dig(Box);
    const auto TurnedDig = Dig(Turned);
    EXPECT_NEAR(BoxDig.first, TurnedDig.first, 0.01 * BoxDig.first);
    // The rounded distance outside the edges of a thin box adds a little over its volume.
    EXPECT_NEAR(BoxDig.first, 240.0 * 80 * 120 / 1000.0, 0.2 * 240.0 * 80 * 120 / 1000.0);
}

TEST(ZorvOp, ChangedChunksCoverEveryWrittenVoxel)
{
    FZorvVoxelWorld World(MakeConfig(), MakePalette());
    // A dig across the corner where eight chunks meet.
    const FZorvOpResult Result = World.ApplyOp(MakeSphere(EZorvOpMode::Subtract, FVector(0, 0, -800), 60, 254, 1000));
    ASSERT_FALSE(Result.ChangedChunks.empty());
    for (const auto& [Coord, Chunk] : World.Chunks)
    {
        if (Chunk->bModified)
        {
            EXPECT_NE(std::find(Result.ChangedChunks.begin(), Result.ChangedChunks.end(), Coord), Result.ChangedChunks.end());
            EXPECT_GT(Chunk->EditCount, 0);
        }
    }
    EXPECT_EQ(World.CountModifiedChunks(), 8);
    // The set drops repeats, so equal sizes mean that no chunk is listed twice, even though the
    // dig writes many voxels in each.
    TSet<FIntVector, FZorvChunkCoordHash> Unique(Result.ChangedChunks.begin(), Result.ChangedChunks.end());
    EXPECT_EQ(Unique.size(), Result.ChangedChunks.size());
    // Chunks are only created where the shape could change voxels.
    for (const auto& [Coord, Chunk] : World.Chunks)
    {
        EXPECT_TRUE(Coord.X >= -1 && Coord.X <= 0 && Coord.Y >= -1 && Coord.Y <= 0 && Coord.Z >= -2 && Coord.Z <= -1);
    }
    // A second identical dig changes nothing more at full strength.
    const FZorvOpResult Again = World.ApplyOp(MakeSphere(EZorvOpMode::Subtract, FVector(0, 0, -800), 60, 254, 1000));
    EXPECT_EQ(Again.TotalLitres, 0.0);
    EXPECT_TRUE(Again.ChangedChunks.empty());
}

TEST(ZorvOp, MixedEditSequencesAreDeterministic)
{
    auto MakeOps = [](uint32 Seed, int32 Count) {
        FRandomStream Stream(static_cast<int32>(Seed));
        TArray<FZorvOp> Ops;
        for (int32 I = 0; I < Count; ++I)
        {
            FZorvOp Op;
            Op.Power = 10 + 80 * Stream.GetFraction();
            Op.Radius = 20 + 70 * Stream.GetFraction();
            Op.Center.Z = 700 * Stream.GetFraction() - 600;
            Op.Center.Y = 2400 * Stream.GetFraction() - 1200;
            Op.Center.X = 2400 * Stream.GetFraction() - 1200;
            // One draw picks the kind of edit through nested ranges, so caps and the second
            // material occur only on fills. A value of 0.03 fills material 2 with a cap of 50
            // litres, 0.07 fills material 1 with the same cap, 0.12 fills material 1 without a
            // cap, and 0.4 digs.
            const float Kind = Stream.GetFraction();
            Op.Mode = Kind < 0.15f ? EZorvOpMode::Add : EZorvOpMode::Subtract;
            Op.Shape = EZorvOpShape(static_cast<uint8>(Stream.GetFraction() * 3));
            Op.HalfExtents = FVector(20 + 60 * Stream.GetFraction(), 20 + 60 * Stream.GetFraction(), 15 + 40 * Stream.GetFraction());
            Op.Yaw = static_cast<uint8>(256 * Stream.GetFraction());
            Op.NoiseCm = static_cast<uint8>(12 * Stream.GetFraction());
            Op.Strength = 48;
            Op.Tier = 1;
            Op.FillMaterial = Kind < 0.05f ? 2 : 1;
            Op.MaxLitres = Kind < 0.1f ? 50.0f : 0.0f;
            Ops.push_back(Op);
        }
        return Ops;
    };
    // The list is built once and given to both worlds, so any difference between them must come
    // from applying the operations.
    const TArray<FZorvOp> Ops = MakeOps(99, 300);
    FZorvVoxelWorld A(MakeConfig(), MakePalette());
    FZorvVoxelWorld B(MakeConfig(), MakePalette());
    double LitresA = 0, LitresB = 0;
    int32 Blocked = 0;
    for (const FZorvOp& Op : Ops)
    {
        const FZorvOpResult RA = A.ApplyOp(Op);
        const FZorvOpResult RB = B.ApplyOp(Op);
        // The ASSERT checks stop at the first operation whose results differ, which points at the
        // edit that caused it rather than at the end state.
        ASSERT_EQ(RA.LitresByMaterial, RB.LitresByMaterial);
        ASSERT_EQ(RA.ChangedChunks, RB.ChangedChunks);
        ASSERT_EQ(RA.BlockedMaterial, RB.BlockedMaterial);
        LitresA += RA.TotalLitres;
        LitresB += RB.TotalLitres;
        Blocked += RA.bBlocked ? 1 : 0;
    }
    EXPECT_GT(A.CountModifiedChunks(), 0);
    // Exact equality is right for these doubles, because both sums add the same numbers in the
    // same order.
    EXPECT_EQ(LitresA, LitresB);
    EXPECT_GT(LitresA, 1000.0);
    EXPECT_TRUE(SameVoxels(A, B));
}
