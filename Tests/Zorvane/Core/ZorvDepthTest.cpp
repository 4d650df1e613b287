/*
 * Checks the depth of an actor below the ground, in metres and positive downwards, first without a
 * terrain and then with a flat one. The same probe stays in the world throughout, so the later
 * readings differ from the first because ground has appeared or because the probe was moved. The
 * world is ticked by hand, since the terrain has its voxel world only after generation has run.
 */
#include "Zorvane/Core/ZorvDepth.h"

#include "Engine/World/Actor.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

namespace
{
// Level test ground at height 0, generated as soon as it begins play.
class AZorvDepthTestTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvDepthTestTerrain, AZorvTerrainActor, Zorvane)
public:
    void PrepareGeneration() override
    {
        Config = ZorvTerrainTests::MakeFlatTestConfig();
        Palette = ZorvTerrainTests::MakeTestPalette();
    }
};

// A worker stand-in: only a place in the world.
class AZorvDepthProbe : public AActor
{
    ZCLASS(AZorvDepthProbe, AActor, Zorvane)
public:
    AZorvDepthProbe() { RootComponent = CreateDefaultSubobject<USceneComponent>("Root"); }
};
} // namespace
ZCLASS_IMPL(AZorvDepthTestTerrain)
ZCLASS_IMPL(AZorvDepthProbe)

TEST(ZorvDepth, ActorsAreMeasuredAgainstTheWorldsTerrain)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("DepthTest"));
    World->BeginPlay();
    AActor* Worker = World->SpawnActor<AZorvDepthProbe>(FVector(100, 100, -300), FRotator::ZeroRotator);
    ASSERT_NE(Worker, nullptr);
    EXPECT_EQ(ZorvDepth::GetActorDepthBelowSurfaceM(Worker), 0.f); // no terrain yet
    EXPECT_EQ(ZorvDepth::GetActorDepthBelowSurfaceM(nullptr), 0.f);

    AZorvDepthTestTerrain* Terrain = World->SpawnActor<AZorvDepthTestTerrain>();
    ASSERT_NE(Terrain, nullptr);
    // Generation gets at most three frames; the loop stops as soon as the voxel world exists, and
    // the assertion after it ends the test if it still doesn't.
    for (int32 Frame = 0; Frame < 3 && !Terrain->VoxelWorld; ++Frame)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    ASSERT_TRUE(Terrain->VoxelWorld);
    // The probe's z of -300 cm under ground at 0 reads as 3 m. Moved to z = 200 it reads -2 m, so
    // a height above ground comes out negative instead of being cut to 0.
    EXPECT_NEAR(ZorvDepth::GetActorDepthBelowSurfaceM(Worker), 3.0f, 0.05f);
    Worker->SetActorLocation(FVector(100, 100, 200));
    EXPECT_NEAR(ZorvDepth::GetActorDepthBelowSurfaceM(Worker), -2.0f, 0.05f);
    World->EndWorld(EEndPlayReason::Quit, true);
}
