/*
 * Builds whole backdrop plans for one fixed land and compares a hash of each part with a pinned
 * value. HashesOf folds a plan into separate numbers, so a failure shows which part moved. The
 * cases vary seed and layout while the land stays the same: ring, water and fence keep their
 * hashes throughout, and the power line changes only when its cables are left out.
 */
#include "Zorvane/Site/ZorvBackdropPlan.h"

#include "Zorvane/Site/ZorvBackdropScatter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
float Rolling(int32 X, int32 Y) { return 30.f * std::sin(X * 0.01f) + 20.f * std::cos(Y * 0.013f); }

FZorvBackdropLand MakeLand()
{
    // The pinned ring hash belongs to this resolution: 96 segments by 40 rings give 3,840
    // vertices, so changing either number changes the hash.
    FZorvBackdropSettings Settings;
    Settings.AngularSegments = 96;
    Settings.Rings = 40;
    return FZorvBackdropLand(Settings, -6400.f, 6400.f, -6400.f, 6400.f, &Rolling);
}

uint32 HashGroup(const TArray<TArray<FTransform>>& Layers)
{
    uint32 Crc = 0;
    for (const TArray<FTransform>& Layer : Layers)
    {
        // Adding 1 before each layer makes the number of layers count, because an empty layer
        // leaves the running value as it is. In the sparse case two empty grass layers give 0 + 1
        // + 1 = 2, while no pine layers at all give 0.
        Crc = ZorvBackdropScatter::HashInstances(Layer, Crc + 1u);
    }
    return Crc;
}

struct FPlanHashes
{
    // HashesOf and the rows of expected values fill these by position, so a field that is added or
    // moved must change in all of them together.
    uint32 Ring, Water, Pines, Grass, Boulders, CliffChunks, Bushes, WetStones, DryStones, Fence, PowerLine;
};

FPlanHashes HashesOf(const FZorvBackdropPlan& Plan)
{
    // In the last two entries the inner hash seeds the outer one: segments before posts, poles
    // before cables. Swapping a pair changes the pinned value.
    return {Plan.Ring.Hash(),
            Plan.Water.Hash(),
            HashGroup(Plan.Pines),
            HashGroup(Plan.Grass),
            HashGroup(Plan.Boulders),
            HashGroup(Plan.CliffChunks),
            HashGroup(Plan.Bushes),
            HashGroup(Plan.WetStones),
            HashGroup(Plan.DryStones),
            ZorvBackdropScatter::HashInstances(Plan.FencePosts, ZorvBackdropScatter::HashInstances(Plan.FenceSegments)),
            ZorvBackdropScatter::HashInstances(Plan.Cables, ZorvBackdropScatter::HashInstances(Plan.Poles))};
}
} // namespace

// The backdrop is made on the workers, side by side; what it makes is pinned from the build
// that placed everything one after the other on the game thread.
TEST(ZorvBackdropPlan, MakesWhatTheSiteStreamsDrawInTheirOrder)
{
    const FZorvBackdropLand Land = MakeLand();
    FZorvBackdropLayout Full;
    Full.Pines = 3;
    Full.GrassClumps = 3;
    Full.Boulders = 3;
    Full.CliffChunks = 1;
    Full.Bushes = 2;
    Full.Stones = 2;
    Full.bFence = Full.bPowerLine = Full.bCables = true;
    // Without pines, cliff chunks and cables the first stream starts the rocks at once, and
    // with two grass clumps there is no grass.
    FZorvBackdropLayout Sparse = Full;
    Sparse.Pines = 0;
    Sparse.CliffChunks = 0;
    Sparse.GrassClumps = 2;
    Sparse.bCables = false;
    struct FCase
    {
        const char* Name;
        int32 Seed;
        FZorvBackdropLayout Layout;
        FPlanHashes Expected;
    };
    const FCase Cases[] = {
        {"full, seed 42", 42, Full,
         {0x960901a5u, 0xa89cce01u, 0xdc548c7eu, 0xcf99a5f4u, 0x9f0156cdu, 0x8412833bu, 0x9e6bce42u, 0xd49d7b79u, 0x29e4acc8u, 0x6c92359au, 0x2ecfdf65u}},
        {"full, seed 7", 7, Full,
         {0x960901a5u, 0xa89cce01u, 0xf07e5abfu, 0x10784edau, 0x1d3441bfu, 0x7723df11u, 0xb3f48595u, 0xee415f70u, 0x97ad0231u, 0x6c92359au, 0x2ecfdf65u}},
        {"sparse, seed 42", 42, Sparse,
         {0x960901a5u, 0xa89cce01u, 0x00000000u, 0x00000002u, 0x8682a28eu, 0x00000000u, 0x16b2065du, 0x9a26d5abu, 0xb232c45eu, 0x6c92359au, 0x1e7ab107u}},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvBackdropPlan Plan = ZorvBackdropPlan::Make(Land, Case.Seed, Case.Layout);
        const FPlanHashes Got = HashesOf(Plan);
        const FPlanHashes& E = Case.Expected;
        EXPECT_EQ(Got.Ring, E.Ring) << Case.Name;
        EXPECT_EQ(Got.Water, E.Water) << Case.Name;
        EXPECT_EQ(Got.Pines, E.Pines) << Case.Name;
        EXPECT_EQ(Got.Grass, E.Grass) << Case.Name;
        EXPECT_EQ(Got.Boulders, E.Boulders) << Case.Name;
        EXPECT_EQ(Got.CliffChunks, E.CliffChunks) << Case.Name;
        EXPECT_EQ(Got.Bushes, E.Bushes) << Case.Name;
        EXPECT_EQ(Got.WetStones, E.WetStones) << Case.Name;
        EXPECT_EQ(Got.DryStones, E.DryStones) << Case.Name;
        EXPECT_EQ(Got.Fence, E.Fence) << Case.Name;
        EXPECT_EQ(Got.PowerLine, E.PowerLine) << Case.Name;
        // A second plan from the same inputs must hash alike, which catches a result that depends
        // on the order in which workers finish.
        EXPECT_EQ(Plan.Hash(), ZorvBackdropPlan::Make(Land, Case.Seed, Case.Layout).Hash()) << Case.Name;
        EXPECT_EQ(Plan.Pines.size(), size_t(Case.Layout.Pines)) << Case.Name;
        EXPECT_EQ(Plan.WetStones.size(), size_t(Case.Layout.Stones)) << Case.Name;
        EXPECT_EQ(Plan.Cables.empty(), !Case.Layout.bCables) << Case.Name;
    }
}
