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
} // namespace

TEST(ZorvTerrainGolden, ARakePullSmoothsTheBumpByTheKernel)
{
    FZorvTerrainConfig Config;
    Config.SurfaceAmplitudeCm = 0.0f;
    FZorvVoxelWorld World(Config, {});
    for (const int32 CZ : {-1, 0})
    {
        FZorvVoxelChunk* Chunk = World.GetOrCreateChunk(FIntVector(0, 0, CZ));
        for (int32 LZ = 0; LZ < FZorvVoxelChunk::Size; ++LZ)
        {
            for (int32 Y = 0; Y < FZorvVoxelChunk::Size; ++Y)
            {
                for (int32 X = 0; X < FZorvVoxelChunk::Size; ++X)
                {
                    const int32 Z = CZ * FZorvVoxelChunk::Size + LZ;
                    const int32 D = std::clamp(16 + BumpOf(X, Y) - 32 * Z, -127, 127);
                    Chunk->Density[FZorvVoxelChunk::LocalIndex(X, Y, LZ)] = static_cast<int8>(D);
                    Chunk->Material[FZorvVoxelChunk::LocalIndex(X, Y, LZ)] = D > -64 ? 1 : 0;
                }
            }
        }
    }
    FZorvOp Rake;
    Rake.Mode = EZorvOpMode::Smooth;
    Rake.Center = FVector(412, 395, 10);
    Rake.Radius = 70.0f;
    Rake.Strength = 40.0f;
    Rake.Power = 20.0f;
    const FZorvOpResult Result = World.ApplyOp(Rake);
    EXPECT_NEAR(Result.CutLitres, 22.460938, 1e-4);
    EXPECT_NEAR(Result.FillLitres, 22.460938, 1e-4);
    int32 Written = 0;
    for (const int32 CZ : {-1, 0})
    {
        Written += World.FindChunk(FIntVector(0, 0, CZ))->EditCount;
    }
    EXPECT_EQ(Written, 132);

    struct FColumn
    {
        int32 X, Y;
        int32 Density[5]; // z = -2 .. 2
    };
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
