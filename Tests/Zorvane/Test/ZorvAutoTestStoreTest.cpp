// The store pictures' dig rules (the yaw snap, the wall-swing schedule, the cut's terraces and
// charges, the mattock's reach) and the ground-top scan on a real flat terrain with a pit cut in.
#include "Zorvane/Test/ZorvAutoTestStore.h"

#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

class AZorvStoreTestTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvStoreTestTerrain, AZorvTerrainActor, Zorvane)
public:
    void PrepareGeneration() override
    {
        Config = ZorvTerrainTests::MakeFlatTestConfig();
        Palette = ZorvTerrainTests::MakeTestPalette();
    }
};
ZCLASS_IMPL(AZorvStoreTestTerrain)

TEST(ZorvAutoTestStore, YawsSnapToTheNearestFifteenDegrees)
{
    const struct
    {
        float Yaw, Snapped;
    } Cases[] = {{330.f, 330.f}, {-40.f, -45.f}, {7.4f, 0.f}, {7.5f, 15.f}, {97.f, 90.f}, {-7.5f, 0.f}, {-7.6f, -15.f}, {150.f, 150.f}};
    for (const auto& C : Cases)
    {
        EXPECT_FLOAT_EQ(ZorvAutoTestStore::SnapYaw15(C.Yaw), C.Snapped) << C.Yaw;
    }
}

TEST(ZorvAutoTestStore, WallSwingsBeginAtTheFortyFirstAttemptAndComeEveryThird)
{
    int32 FirstWall = -1, Walls = 0;
    for (int32 Swings = 0; Swings < 60; ++Swings)
    {
        if (ZorvAutoTestStore::IsWallSwing(Swings))
        {
            FirstWall = FirstWall < 0 ? Swings : FirstWall;
            Walls += 1;
        }
    }
    EXPECT_EQ(FirstWall, 41);
    // 41, 44, 47, 50, 53, 56, 59.
    EXPECT_EQ(Walls, 7);
    EXPECT_FALSE(ZorvAutoTestStore::IsWallSwing(38));
    EXPECT_FALSE(ZorvAutoTestStore::IsWallSwing(42));
}

TEST(ZorvAutoTestStore, TheCutsTerracesAndChargesFollowTheGroundLeft)
{
    // (3^4 + 4^4)^(1/4) = 337^(1/4); a point on an axis is its own distance.
    EXPECT_NEAR(ZorvAutoTestStore::RoundedSquareDistance(3, -4), 4.284572, 1e-6);
    EXPECT_DOUBLE_EQ(ZorvAutoTestStore::RoundedSquareDistance(-250, 0), 250.0);

    const TArray<float> Half = {500, 380, 260, 150};
    const struct
    {
        double Q;
        int32 Terrace;
    } Terraces[] = {{0, 3}, {89, 3}, {90, 2}, {199, 2}, {200, 1}, {319, 1}, {320, 0}, {439, 0}, {440, -1}, {700, -1}};
    for (const auto& C : Terraces)
    {
        EXPECT_EQ(ZorvAutoTestStore::TerraceAt(C.Q, Half), C.Terrace) << C.Q;
    }
    EXPECT_EQ(ZorvAutoTestStore::TerraceAt(0, TArray<float>()), -1);

    const struct
    {
        double Score;
        const char* Charge;
    } Charges[] = {{24.9, ""}, {25, "Dynamite"}, {110, "Dynamite"}, {110.1, "DynamiteBundle"}, {-1e9, ""}};
    for (const auto& C : Charges)
    {
        EXPECT_STREQ(ZorvAutoTestStore::ChargeForScore(C.Score), C.Charge) << C.Score;
    }
    // Terrace 2 of 300/600/900: the mattock reaches from 620 to 870 cm below the top.
    EXPECT_DOUBLE_EQ(ZorvAutoTestStore::MattockDepthBelowTop(600, 900, 0.f), 620.0);
    EXPECT_DOUBLE_EQ(ZorvAutoTestStore::MattockDepthBelowTop(600, 900, 0.5f), 745.0);
    EXPECT_NEAR(ZorvAutoTestStore::MattockDepthBelowTop(0, 300, 0.999f), 269.75, 1e-3);
}

TEST(ZorvAutoTestStore, GroundTopFindsTheFloorOfAPitOrTheEndOfTheScan)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("StoreTest"), NM_Standalone);
    World->BeginPlay();
    AZorvStoreTestTerrain* Terrain = World->SpawnActor<AZorvStoreTestTerrain>();
    for (int32 I = 0; I < 3; ++I)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    ASSERT_TRUE(Terrain->VoxelWorld);
    ZorvAutoTest::CarveBox(Terrain, FVector(-100, -100, -200), FVector(100, 100, 0));

    // Undug ground tops out at height 0 (one 25 cm voxel either way), the pit's floor 200 cm down.
    EXPECT_NEAR(ZorvAutoTestStore::FindGroundTop(Terrain, 400, 300, 60, 400), 6.f, 13.f);
    const float Floor = ZorvAutoTestStore::FindGroundTop(Terrain, 0, 0, 60, 400);
    EXPECT_NEAR(Floor, -194.f, 13.f);
    EXPECT_TRUE(Terrain->IsSolidAt(FVector(0, 0, Floor - 6.f)));
    EXPECT_FALSE(Terrain->IsSolidAt(FVector(0, 0, Floor - 1.f)));
    // A scan that ends above the floor gives its end.
    EXPECT_FLOAT_EQ(ZorvAutoTestStore::FindGroundTop(Terrain, 0, 0, 60, 100), -40.f);
    EXPECT_FLOAT_EQ(ZorvAutoTestStore::FindGroundTop(nullptr, 0, 0, 60, 100), -40.f);

    // The trace meets the ground once the dug chunks' colliders are in.
    for (int32 Ticks = 0; !ZorvAutoTest::IsTerrainCollisionCurrent(World, Terrain) && Ticks < 20000; ++Ticks)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    FZorvStoreContext Context;
    Context.World = World;
    EXPECT_NEAR(ZorvAutoTestStore::StoreGroundZ(Context, FVector(400, 300, 0)), 0.f, 2.f);
    EXPECT_NEAR(ZorvAutoTestStore::StoreGroundZ(Context, FVector(0, 0, 0)), -200.f, 2.f);
    EXPECT_FLOAT_EQ(ZorvAutoTestStore::StoreGroundZ(Context, FVector(400, 300, 9500)), 0.f);
    EXPECT_FLOAT_EQ(ZorvAutoTestStore::StoreGroundZ(FZorvStoreContext(), FVector(400, 300, 0)), 0.f);

    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
