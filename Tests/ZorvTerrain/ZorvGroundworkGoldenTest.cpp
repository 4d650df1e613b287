/*
 * Pins one smoothing op to numbers worked out ahead. The ground is written by hand into the two
 * chunks that meet at z = 0, one op is applied, and its litres, count of written voxels and
 * resulting densities are compared. Ground shape, op settings and expected numbers belong
 * together: changing one of the first two means working out the last again.
 */
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

// One pull of the rake on a fixture, worked out by golden/terrain_golden.py from the formulas
// alone: the column heights, the three passes of the 4-2-1 smoothing kernel, the column weights,
// the volume balance of heights and of litres, and the voxels written. Level ground at 0 with a
// bump of 1.5 voxels at column (16, 16) (0.75 at its edge neighbours) and a dip at (18, 15).

namespace
{
// Offsets are in density units, 32 to a voxel of height: 48 raises a column by 1.5 voxels, 24 by
// 0.75, and -40 lowers it by 1.25.
int32 BumpOf(int32 X, int32 Y)
{
    if (X == 16 && Y == 16)
    {
        return 48;
    }
    if ((std::abs(X - 16) == 1 && Y == 16) || (X == 16 && std::abs(Y - 16) == 1))
    {
        return 24;
    }
    return X == 18 && Y == 15 ? -40 : 0;
}
TUniquePtr<FZorvVoxelWorld> MakeBumpWorld()
{
    FZorvTerrainConfig Config;
    Config.SurfaceAmplitudeCm = 0.0f;
    auto World = std::make_unique<FZorvVoxelWorld>(Config, TArray<FZorvVoxelMaterialInfo>());
    for (const int32 CZ : {-1, 0})
    {
        FZorvVoxelChunk* Chunk = World->GetOrCreateChunk(FIntVector(0, 0, CZ));
        for (int32 LZ = 0; LZ < FZorvVoxelChunk::Size; ++LZ)
        {
            for (int32 Y = 0; Y < FZorvVoxelChunk::Size; ++Y)
            {
                for (int32 X = 0; X < FZorvVoxelChunk::Size; ++X)
                {
                    const int32 Z = CZ * FZorvVoxelChunk::Size + LZ;
                    // Density falls by 32 per voxel upwards, so a level column reads 48, 16, -16
                    // at z = -1, 0, 1. The clamp keeps the value within int8: the peak column at z
                    // = -2 would be 16 + 48 + 64 = 128 and is stored as 127.
                    const int32 D = std::clamp(16 + BumpOf(X, Y) - 32 * Z, -127, 127);
                    Chunk->Density.Set(FZorvVoxelChunk::LocalIndex(X, Y, LZ), static_cast<int8>(D));
                    Chunk->Material.Set(FZorvVoxelChunk::LocalIndex(X, Y, LZ), D > -64 ? 1 : 0);
                }
            }
        }
    }
    return World;
}

// Strength and power stay fixed here because the expected numbers hold for these settings; the
// cases vary only centre and radius.
FZorvOp MakeRake(const FVector& Center, float Radius)
{
    FZorvOp Rake;
    Rake.Mode = EZorvOpMode::Smooth;
    Rake.Center = Center;
    Rake.Radius = Radius;
    Rake.Strength = 40.0f;
    Rake.Power = 20.0f;
    return Rake;
}

// Both chunks must exist, as they do after MakeBumpWorld, because the pointers are used unchecked.
int32 WrittenVoxels(const FZorvVoxelWorld& World)
{
    return World.FindChunk(FIntVector(0, 0, -1))->EditCount + World.FindChunk(FIntVector(0, 0, 0))->EditCount;
}
} // namespace

TEST(ZorvTerrainGolden, ARakePullSmoothsTheBumpByTheKernel)
{
    TUniquePtr<FZorvVoxelWorld> Bump = MakeBumpWorld();
    FZorvVoxelWorld& World = *Bump;
    const FZorvOpResult Result = World.ApplyOp(MakeRake(FVector(412, 395, 10), 70.0f));
    // At 15.625 litres a voxel and 64 density units to a full one, this is 92 units cut and 92
    // filled.
    EXPECT_NEAR(Result.CutLitres, 22.460938, 1e-4);
    EXPECT_NEAR(Result.FillLitres, 22.460938, 1e-4);
    EXPECT_EQ(WrittenVoxels(World), 132);

    struct FColumn
    {
        int32 X, Y;
        int32 Density[5]; // z = -2 .. 2
    };
    // At z = 0 the peak sinks from 64 to 46 and the dip rises from -24 to -1, while the last two
    // columns keep their level 16.
    const FColumn Columns[] = {
        {16, 16, {110, 78, 46, 14, -18}},
        {15, 16, {98, 66, 34, 2, -30}},
        {16, 17, {97, 65, 33, 1, -31}},
        {17, 17, {84, 52, 20, -12, -44}},
        {18, 15, {63, 31, -1, -33, -65}},
        {14, 14, {80, 48, 16, -16, -48}},
        {19, 16, {80, 48, 16, -16, -48}},
    };
    for (const FColumn& Column : Columns)
    {
        for (int32 Z = -2; Z <= 2; ++Z)
        {
            int8 D = 0;
            uint8 M = 0;
            World.GetVoxel(Column.X, Column.Y, Z, D, M);
            EXPECT_EQ(D, Column.Density[Z + 2]) << Column.X << ", " << Column.Y << ", " << Z;
        }
    }
}

TEST(ZorvTerrainGolden, RakePullsOfOtherReachesBalanceTheirLitres)
{
    struct FCase
    {
        FVector Center;
        float Radius;
        double CutLitres, FillLitres;
        int32 Written;
        int64 Checksum; // sum of density x (1 + (7x + 13y + 31z) mod 101) over x, y 4..28, z -6..7
    };
    const FCase Cases[] = {
        {FVector(412, 395, 10), 70.0f, 22.460938, 22.460938, 132, 48617},
        {FVector(462, 390, 5), 50.0f, 6.835938, 6.835938, 53, 49333},
        {FVector(450, 375, 10), 90.0f, 18.066406, 18.066406, 102, 48344},
        {FVector(455, 365, 0), 70.0f, 9.277344, 9.277344, 61, 48930},
    };
    for (const FCase& Case : Cases)
    {
        // Each case needs fresh ground, since a pull changes the world it works on.
        TUniquePtr<FZorvVoxelWorld> World = MakeBumpWorld();
        const FZorvOpResult Result = World->ApplyOp(MakeRake(Case.Center, Case.Radius));
        SCOPED_TRACE(testing::Message() << "rake at (" << Case.Center.X << ", " << Case.Center.Y << ", " << Case.Center.Z << ") radius " << Case.Radius);
        EXPECT_NEAR(Result.CutLitres, Case.CutLitres, 1e-4);
        EXPECT_NEAR(Result.FillLitres, Case.FillLitres, 1e-4);
        EXPECT_EQ(WrittenVoxels(*World), Case.Written);
        int64 Checksum = 0;
        for (int32 Z = -6; Z < 8; ++Z)
        {
            for (int32 Y = 4; Y < 29; ++Y)
            {
                for (int32 X = 4; X < 29; ++X)
                {
                    int8 D = 0;
                    uint8 M = 0;
                    World->GetVoxel(X, Y, Z, D, M);
                    // The position weight exposes densities that swap places, which a plain sum
                    // would miss. The second modulo keeps it positive below z = 0: at (4, 4, -6)
                    // the sum is -106, the remainder -5, and the weight 97.
                    Checksum += int64(D) * (1 + ((X * 7 + Y * 13 + Z * 31) % 101 + 101) % 101);
                }
            }
        }
        EXPECT_EQ(Checksum, Case.Checksum);
    }
}
