#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelPlane.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"
#include "ZorvTerrain/ZorvTerrainTestFixtures.h"

#include <gtest/gtest.h>

using namespace ZorvTerrainTestFixtures;

namespace
{
constexpr int32 N = TZorvVoxelPlane<int8>::NumVoxels;

// Every voxel of a plane, read one at a time, through a copied run and in bulk, against Expected.
template <typename T> void ExpectReads(const TZorvVoxelPlane<T>& Plane, const TArray<T>& Expected, const char* What)
{
    TArray<T> Scratch;
    const T* Bulk = Plane.Read(Scratch);
    TArray<T> Run(size_t(N), T(0));
    Plane.CopyRun(5, N - 5, Run.data() + 5);
    int32 Wrong = 0;
    for (int32 I = 0; I < N; ++I)
    {
        Wrong += Plane[I] != Expected[size_t(I)] || Bulk[I] != Expected[size_t(I)] || (I >= 5 && Run[size_t(I)] != Expected[size_t(I)]) ? 1 : 0;
    }
    EXPECT_EQ(Wrong, 0) << What;
}

// A plane of Count values, in layers as strata lie: voxel I holds Values[(I / 1024 * Count) / 32].
TArray<uint8> Layered(int32 Count)
{
    TArray<uint8> Values(static_cast<size_t>(N));
    for (int32 I = 0; I < N; ++I)
    {
        Values[size_t(I)] = uint8(10 + (I / 1024) * Count / 32);
    }
    return Values;
}
} // namespace

TEST(ZorvVoxelPlane, ACompactPlaneReadsAsFullAndOnlyAnotherValueExpandsIt)
{
    TZorvVoxelPlane<int8> Plane(127);
    EXPECT_TRUE(Plane.IsCompact());
    EXPECT_EQ(Plane.BytesHeld(), 0u);
    ExpectReads(Plane, TArray<int8>(size_t(N), 127), "compact");

    Plane.Set(77, 127);
    EXPECT_TRUE(Plane.IsCompact()) << "writing the value it holds changes nothing";

    Plane.Set(77, -5);
    EXPECT_FALSE(Plane.IsCompact());
    EXPECT_EQ(Plane.BytesHeld(), size_t(N));
    TArray<int8> Expected(size_t(N), 127);
    Expected[77] = -5;
    ExpectReads(Plane, Expected, "after one write");

    EXPECT_FALSE(Plane.Compact()) << "two values";
    ExpectReads(Plane, Expected, "a plane of two values stays full");
    Plane.Set(77, 127);
    EXPECT_TRUE(Plane.Compact());
    EXPECT_EQ(Plane.BytesHeld(), 0u);
    EXPECT_EQ(Plane.UniformValue(), 127);

    // MutableData gives the array, holding the values the plane read as.
    TZorvVoxelPlane<int8> Air(-127);
    int8* Data = Air.MutableData();
    EXPECT_EQ(Data[N - 1], -127);
    Data[3] = 40;
    EXPECT_EQ(Air[3], 40);
    EXPECT_EQ(Air[4], -127);
}

TEST(ZorvVoxelPlane, PackCodesAFewValuesInTheLeastBits)
{
    struct FCase
    {
        int32 Values;
        size_t BytesHeld;
    };
    // 32768 codes of 2 or 4 bits and the 1 KiB table of what each code byte reads as, or the
    // whole array.
    constexpr size_t Table = 1024;
    const FCase Cases[] = {{1, 0}, {2, 8192 + Table}, {4, 8192 + Table}, {5, 16384 + Table}, {16, 16384 + Table}, {17, 32768}, {32, 32768}};
    for (const FCase& Case : Cases)
    {
        const TArray<uint8> Values = Layered(Case.Values);
        TZorvVoxelPlane<uint8> Plane;
        Plane.Assign(TArray<uint8>(Values));
        Plane.Pack();
        EXPECT_EQ(Plane.BytesHeld(), Case.BytesHeld) << Case.Values << " values";
        EXPECT_EQ(Plane.IsPacked(), Case.Values > 1 && Case.Values <= 16) << Case.Values;
        ExpectReads(Plane, Values, "packed");
    }
    // A write of a value the codes hold keeps the plane packed; any other expands it.
    const TArray<uint8> Three = Layered(3);
    TZorvVoxelPlane<uint8> Plane;
    Plane.Assign(TArray<uint8>(Three));
    Plane.Pack();
    TArray<uint8> Expected = Three;
    Plane.Set(0, 12);
    Expected[0] = 12;
    Plane.Set(N - 1, 10);
    Expected[size_t(N) - 1] = 10;
    EXPECT_TRUE(Plane.IsPacked());
    EXPECT_EQ(Plane.BytesHeld(), 8192u + 1024u);
    ExpectReads(Plane, Expected, "coded writes");
    Plane.Set(4000, 200);
    Expected[4000] = 200;
    EXPECT_FALSE(Plane.IsPacked());
    EXPECT_EQ(Plane.BytesHeld(), size_t(N));
    ExpectReads(Plane, Expected, "expanded by a new value");
    EXPECT_EQ(Plane.Data()[4000], 200);
}

TEST(ZorvVoxelWorld, DeepRockAndOpenAirChunksAreHeldInLittleRoomAndReadAsGenerated)
{
    FZorvVoxelWorld World(MakeConfig(), MakePalette());
    const FZorvTerrainGenerator& Gen = World.Generator;
    FIntVector Lo, Hi;
    Gen.GetSiteChunkRange(Lo, Hi);
    // The lowest chunk of open air over the middle of the site.
    FIntVector Air(0, 0, Lo.Z);
    while (!Gen.IsChunkAboveGround(Air) && Air.Z < Hi.Z + 8)
    {
        ++Air.Z;
    }
    FIntVector Rock = Air;
    // The highest chunk of buried rock: in the strata, above the bedrock.
    for (int32 Z = Hi.Z; Z >= Lo.Z && Rock == Air; --Z)
    {
        if (Gen.IsChunkBuriedSolid(FIntVector(0, 0, Z)))
        {
            Rock = FIntVector(0, 0, Z);
        }
    }
    ASSERT_TRUE(Gen.IsChunkAboveGround(Air));
    ASSERT_NE(Rock, Air) << "the site has deep rock";

    for (const FIntVector& C : {Air, Rock})
    {
        const FZorvVoxelChunk& Chunk = *World.GetOrCreateChunk(C);
        int32 Wrong = 0;
        for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
        {
            const int32 X = C.X * 32 + I % 32, Y = C.Y * 32 + I / 32 % 32, Z = C.Z * 32 + I / 1024;
            int8 D = 0;
            uint8 M = 0;
            Gen.SampleVoxel(X, Y, Z, D, M);
            Wrong += Chunk.Density[I] != D || Chunk.Material[I] != M ? 1 : 0;
        }
        EXPECT_EQ(Wrong, 0) << C.Z;
        EXPECT_TRUE(Chunk.Density.IsCompact()) << C.Z;
    }
    const FZorvVoxelChunk& AirChunk = *World.FindChunk(Air);
    EXPECT_EQ(AirChunk.Density.UniformValue(), -127);
    EXPECT_EQ(AirChunk.BytesHeld(), 0u) << "open air: one density, material 0";
    // The test site's deep rock is granite under three strata: at most four materials there.
    const FZorvVoxelChunk& RockChunk = *World.FindChunk(Rock);
    EXPECT_EQ(RockChunk.Density.UniformValue(), 127);
    EXPECT_LE(RockChunk.BytesHeld(), 8192u + 1024u);
    const size_t RockMaterialBytes = RockChunk.Material.BytesHeld();
    EXPECT_EQ(World.MeasureVoxelStorage().BytesHeld, int64(RockMaterialBytes));

    // A dig into the rock gives its densities their array; its materials stay as they were held.
    FZorvOp Dig;
    Dig.Mode = EZorvOpMode::Subtract;
    Dig.Center = FVector(400.0, 400.0, Rock.Z * 800.0 + 400.0);
    Dig.Radius = 100.0f;
    Dig.Strength = 254.0f;
    Dig.Power = 200.0f;
    Dig.Tier = 5;
    ASSERT_GT(World.ApplyOp(Dig).TotalLitres, 0.0f);
    EXPECT_EQ(RockChunk.Density.BytesHeld(), size_t(FZorvVoxelChunk::NumVoxels));
    EXPECT_EQ(RockChunk.Material.BytesHeld(), RockMaterialBytes);
    EXPECT_LT(RockChunk.Density[FZorvVoxelChunk::LocalIndex(16, 16, 16)], 0) << "the middle of the dig is open";
    EXPECT_EQ(RockChunk.Density[FZorvVoxelChunk::LocalIndex(0, 0, 0)], 127) << "a corner far from it";

    // Saved and loaded, the chunk is held the same way again.
    TArray<uint8> Blob;
    ASSERT_TRUE(World.SaveBlob(Blob));
    FZorvVoxelWorld Loaded(MakeConfig(), MakePalette());
    ASSERT_TRUE(Loaded.LoadBlob(Blob));
    const FZorvVoxelChunk* Back = Loaded.FindChunk(Rock);
    ASSERT_NE(Back, nullptr);
    EXPECT_TRUE(Back->Density == RockChunk.Density && Back->Material == RockChunk.Material);
    EXPECT_EQ(Back->Material.BytesHeld(), RockMaterialBytes);
    EXPECT_EQ(Loaded.ComputeHash(), World.ComputeHash());
}
