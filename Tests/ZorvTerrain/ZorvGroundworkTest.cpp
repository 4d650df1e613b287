/*
 * Checks plane fitting, the choice of fill material, the balancing of blended changes, and the
 * survey and litre measures of a voxel world. The first three tests feed small hand-made inputs
 * straight to functions in ZorvTerrain, so their expected numbers can be worked out on paper. The
 * last one builds a flat world through the fixtures and compares it with plain geometry, leaving
 * slack for the voxel grid.
 */
#include "ZorvGroundFixtures.h"

#include "ZorvTerrain/Private/ZorvGroundwork.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZorvGroundFixtures;

namespace
{
FZorvGroundChange MakeChange(int8 Old, float Target)
{
    FZorvGroundChange C;
    C.OldDensity = Old;
    C.TargetDensity = Target;
    return C;
}
} // namespace

TEST(ZorvGroundwork, FitPlaneMeasuresDistanceFromTheBestPlane)
{
    struct FCase
    {
        const char* Name;
        TArray<FVector> Points;
        float Rms;
        float Mean;
    };
    // The heights of the first case follow 5 + 2x + 3y, so (25, 25) gives 130 and no distance is
    // left over. In the last case the points share one Y and can't fix a plane, so only the mean
    // of 2 is taken out: the root of (4 + 0 + 4) / 3.
    const FCase Cases[] = {
        {"tilted plane fits exactly", {{0, 0, 5}, {25, 0, 55}, {0, 25, 80}, {25, 25, 130}, {50, 50, 255}}, 0.f, 105.f},
        {"checker of +-1 on level ground", {{0, 0, 1}, {25, 0, -1}, {0, 25, -1}, {25, 25, 1}}, 1.f, 0.f},
        {"collinear points keep no slope", {{0, 0, 0}, {25, 0, 2}, {50, 0, 4}}, std::sqrt(8.f / 3.f), 2.f},
    };
    for (const FCase& Case : Cases)
    {
        float Mean = -999.f;
        EXPECT_NEAR(ZorvTerrain::FitPlane(Case.Points, Mean), Case.Rms, 1e-3f) << Case.Name;
        EXPECT_NEAR(Mean, Case.Mean, 1e-3f) << Case.Name;
    }
    float Untouched = 42.f;
    EXPECT_EQ(ZorvTerrain::FitPlane({}, Untouched), 0.f);
    EXPECT_EQ(Untouched, 42.f);
}

TEST(ZorvGroundwork, PickFillMaterialTakesTheDensestGroundBeside)
{
    FZorvGroundBlock Block;
    Block.X0 = Block.Y0 = Block.Z0 = 0;
    Block.NX = Block.NY = Block.NZ = 3;
    Block.Density.assign(27, -20);
    Block.Material.assign(27, 0);
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 1, 1, 1), 0) << "no solid ground: nothing to fill from";

    auto Set = [&](int32 X, int32 Y, int32 Z, int8 D, uint8 M) {
        Block.Density[Block.Index(X, Y, Z)] = D;
        Block.Material[Block.Index(X, Y, Z)] = M;
    };
    Set(0, 0, 0, 90, 255); // bedrock never fills
    Set(2, 2, 2, 90, 0);   // neither does air-material ground
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 1, 1, 1), 0);
    Set(1, 0, 0, 40, 3);
    Set(2, 0, 0, 40, 2); // equal density later: the first wins
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 1, 1, 1), 3);
    // One unit denser beats the earlier pair. Seen from (2, 1, 1), the voxel at X = 0 is two steps
    // away, so the choice falls back to 3.
    Set(0, 1, 2, 41, 5);
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 1, 1, 1), 5);
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 2, 1, 1), 3);
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 2, 2, 2), 0) << "a corner sees only the block's voxels beside it";
}

TEST(ZorvGroundwork, BalanceBlendStaysWithinTheTarget)
{
    const TArray<FZorvGroundChange> Fills = {MakeChange(-32, 32), MakeChange(-10, 20), MakeChange(0, 50)};
    const double Full = ZorvTerrain::BlendVolume(Fills, 1.0, false);
    EXPECT_GT(Full, 0.0);
    EXPECT_EQ(ZorvTerrain::BalanceBlend(Fills, Full, false), 1.0);
    EXPECT_EQ(ZorvTerrain::BalanceBlend({}, 0.0, false), 1.0);
    for (double Target : {0.0, 1.0, Full * 0.5, Full - 0.01})
    {
        const double Blend = ZorvTerrain::BalanceBlend(Fills, Target, false);
        EXPECT_LE(ZorvTerrain::BlendVolume(Fills, Blend, false), Target);
        EXPECT_LT(Blend, 1.0);
    }
    // Cuts measure litres removed, and blending truncates toward the old density.
    const TArray<FZorvGroundChange> Cuts = {MakeChange(32, -32)};
    // Going from 32 to -32 counts as one whole voxel, 25 x 25 x 25 cm or 15.625 litres. At blend
    // 0.49 the change is -31.36, cut to -31, which leaves 1; cutting the result 0.64 instead would
    // give 0.
    EXPECT_NEAR(ZorvTerrain::BlendVolume(Cuts, 1.0, true), 15.625, 1e-9);
    EXPECT_EQ(ZorvTerrain::BlendedDensity(Cuts[0], 0.49), 32 - 31);
}

TEST(ZorvGroundwork, DiscSurveyAndSphereLitresOfLevelGround)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    float Mean = -1.f, Rough = -1.f;
    const int32 Columns = World->SampleSurfaceDisc(FVector(0, 0, 0), 45.f, 150.f, Mean, Rough);
    EXPECT_GT(Columns, 0);
    EXPECT_NEAR(Mean, 0.f, 0.5f);
    EXPECT_NEAR(Rough, 0.f, 1e-3f);

    // A disc lying wholly inside the ground finds no surface.
    EXPECT_EQ(World->SampleSurfaceDisc(FVector(0, 0, -500), 45.f, 50.f, Mean, Rough), 0);
    EXPECT_EQ(Mean, -500.f);
    EXPECT_EQ(Rough, 0.f);

    // Half of a sphere centred on level ground is solid.
    const double Litres = MeasureLitres(*World, FVector(0, 0, 0), 100.f);
    // A sphere of 100 cm radius holds 4188.79 litres. The slack is 15% of the whole sphere, about
    // 628 litres either side of 2094.
    EXPECT_NEAR(Litres, 0.5 * 4188.79, 0.15 * 4188.79);
}
