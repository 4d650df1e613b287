// The test-ground probes and preparation edits on a real terrain: flat ground with its top at
// height 0, physics colliders and all.
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

class AZorvProbeTestTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvProbeTestTerrain, AZorvTerrainActor, Zorvane)
public:
    void PrepareGeneration() override
    {
        Config = ZorvTerrainTests::MakeFlatTestConfig();
        Palette = ZorvTerrainTests::MakeTestPalette();
    }
};
ZCLASS_IMPL(AZorvProbeTestTerrain)

// A blocking slab standing on the ground, as a placed machine would.
class AZorvProbeTestSlab : public AActor
{
    ZCLASS(AZorvProbeTestSlab, AActor, Zorvane)
public:
    AZorvProbeTestSlab()
    {
        Box = CreateDefaultSubobject<UBoxComponent>("Slab");
        Box->SetBoxExtent(FVector(60, 60, 40));
        Box->SetCollisionProfileName(FName("BlockAll"));
        RootComponent = Box;
    }
    TObjectPtr<UBoxComponent> Box;
};
ZCLASS_IMPL(AZorvProbeTestSlab)

namespace
{
class FZorvAutoTestGround : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(nullptr, FName("ProbeTest"), NM_Standalone);
        World->BeginPlay();
        Terrain = World->SpawnActor<AZorvProbeTestTerrain>();
        for (int32 I = 0; I < 3; ++I)
        {
            World->Tick(LEVELTICK_All, 1.f / 60.f);
        }
    }
    void TearDown() override
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
    UWorld* World = nullptr;
    AZorvProbeTestTerrain* Terrain = nullptr;
};
} // namespace

TEST_F(FZorvAutoTestGround, TerrainHeightCountsOnlyTheTerrain)
{
    ASSERT_TRUE(Terrain->VoxelWorld);
    EXPECT_NEAR(ZorvAutoTest::ProbeTerrainZ(World, Terrain, nullptr, FVector(400, 300, 0)), 0.0, 2.0);
    EXPECT_NEAR(ZorvAutoTest::BackfillGroundZ(World, nullptr, FVector(400, 300, 100)), 0.0, 2.0);
    // Too deep below the probe point: the backfill probe reaches only 8 m down.
    EXPECT_EQ(ZorvAutoTest::BackfillGroundZ(World, nullptr, FVector(400, 300, 900)), ZorvAutoTest::NoGroundZ);

    World->SpawnActor<AZorvProbeTestSlab>(FVector(400, 300, 40), FRotator());
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    EXPECT_EQ(ZorvAutoTest::ProbeTerrainZ(World, Terrain, nullptr, FVector(400, 300, 0)), ZorvAutoTest::NoGroundZ);
    EXPECT_NEAR(ZorvAutoTest::BackfillGroundZ(World, nullptr, FVector(400, 300, 100)), 80.0, 2.0);
    // The distance probe looks through the slab to the terrain below it.
    EXPECT_NEAR(ZorvAutoTest::ProbeTerrainDistance(World, Terrain, FVector(400, 300, 300), FVector(400, 300, -300)), 300.f, 2.f);
    EXPECT_EQ(ZorvAutoTest::ProbeTerrainDistance(World, Terrain, FVector(400, 300, 300), FVector(400, 300, 200)), -1.f);

    // A flat patch is smooth; with the slab in part of the disc those probes are left out.
    float Worst = -1.f;
    EXPECT_NEAR(ZorvAutoTest::GroundRoughness(World, Terrain, nullptr, FVector(-400, -300, 0), 50.f, 0.0, &Worst), 0.f, 1.f);
    EXPECT_LT(Worst, 2.f);
}

TEST_F(FZorvAutoTestGround, PreparationEditsCutWhatTheyName)
{
    const double Litres = ZorvAutoTest::CarveBox(Terrain, FVector(-100, -100, -200), FVector(100, 100, 0));
    // A 2 x 2 x 2 m box is 8000 L; its edge voxels are cut in part.
    EXPECT_GT(Litres, 6000.0);
    EXPECT_LT(Litres, 10000.0);
    EXPECT_FALSE(Terrain->IsSolidAt(FVector(0, 0, -100)));
    EXPECT_TRUE(Terrain->IsSolidAt(FVector(0, 0, -400)));
    EXPECT_GT(Terrain->LastSeq, 0u);

    ZorvAutoTest::BlastSphere(Terrain, FVector(600, 600, -100), 80.f);
    EXPECT_FALSE(Terrain->IsSolidAt(FVector(600, 600, -100)));

    ZorvAutoTest::GShaftCentre = FVector2D(-600, 600);
    ZorvAutoTest::SinkShaft(Terrain, 0.f, -370.f);
    EXPECT_FALSE(Terrain->IsSolidAt(FVector(-600, 600, -340)));
    EXPECT_TRUE(Terrain->IsSolidAt(FVector(-600, 600, -420)));

    ZorvAutoTest::CutTestPad(World, Terrain, FVector(-600, -600, 50));
    EXPECT_NEAR(ZorvAutoTest::GPadPoint.Z, -60.0, 2.0);
    EXPECT_FALSE(Terrain->IsSolidAt(FVector(-600, -600, -40)));
}

TEST_F(FZorvAutoTestGround, DugGroundCountsOnceItsColliderIsIn)
{
    EXPECT_FALSE(ZorvAutoTest::IsTerrainCollisionCurrent(World, nullptr));
    EXPECT_TRUE(ZorvAutoTest::IsTerrainCollisionCurrent(World, Terrain));

    ZorvAutoTest::CarveBox(Terrain, FVector(-100, -100, -200), FVector(100, 100, 0));
    // The dug chunks' colliders cook on a worker; the old ground serves until they are in.
    EXPECT_FALSE(ZorvAutoTest::IsTerrainCollisionCurrent(World, Terrain));
    int32 Ticks = 0;
    while (!ZorvAutoTest::IsTerrainCollisionCurrent(World, Terrain) && Ticks < 20000)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        ++Ticks;
    }
    ASSERT_TRUE(ZorvAutoTest::IsTerrainCollisionCurrent(World, Terrain));
    EXPECT_NEAR(ZorvAutoTest::ProbeTerrainZ(World, Terrain, nullptr, FVector(0, 0, -100)), -200.0, 2.0);
}
