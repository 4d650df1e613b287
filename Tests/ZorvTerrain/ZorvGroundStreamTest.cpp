// The rooms below the surface stream in after the start: the surface is ready at once, the
// rest arrives on the workers as a whole start would have made it, and nothing that moves ever
// meets a room without its floor.

#include "ZorvGroundFixtures.h"
#include "ZorvWorkersHeld.h"

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace ZorvGroundFixtures;

namespace
{
// The test site with one box room whose floor lies 17.5 m down: its chunks are wholly below
// the surface, so they stream.
constexpr double RoomFloorZ = -1750.0;

class AZorvRoomSiteTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvRoomSiteTerrain, AZorvTerrainActor, ZorvTerrain)
public:
    void PrepareGeneration() override
    {
        Config = MakeFlatTestConfig();
        FZorvChamber Room;
        Room.Center = FVector(400, 400, RoomFloorZ + 150.0);
        Room.HalfExtents = FVector(300, 300, 150);
        Config.Chambers = {Room};
        Palette = MakeTestPalette();
    }
};

// A loose crate that falls unless something holds it up.
class AZorvStreamTestCrate : public AActor
{
    ZCLASS(AZorvStreamTestCrate, AActor, ZorvTerrain)
public:
    AZorvStreamTestCrate()
    {
        Box = CreateDefaultSubobject<UBoxComponent>("Crate");
        Box->SetBoxExtent(FVector(15, 15, 15));
        Box->SetCollisionProfileName(FName("PhysicsActor"));
        Box->SetSimulatePhysics(true);
        Box->SetUseCCD(true);
        RootComponent = Box;
    }
    UBoxComponent* Box = nullptr;
};
} // namespace
ZCLASS_IMPL(AZorvRoomSiteTerrain)
ZCLASS_IMPL(AZorvStreamTestCrate)

namespace
{
class ZorvGroundStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(nullptr, FName("GroundStreamTest"));
        World->BeginPlay();
    }
    void TearDown() override { World->EndWorld(EEndPlayReason::Quit, true); }

    AZorvRoomSiteTerrain* SpawnTerrain()
    {
        AZorvRoomSiteTerrain* Terrain = World->SpawnActorDeferred<AZorvRoomSiteTerrain>(nullptr, FTransform::Identity);
        Terrain->FinishSpawning(FTransform::Identity);
        return Terrain;
    }

    // The room's chunks: those of its floor and its walls' middle.
    static TArray<FIntVector> RoomChunks() { return {FIntVector(0, 0, -3), FIntVector(0, 0, -2)}; }

    UWorld* World = nullptr;
};

TArray<FRenderVec3> SectionPositions(const AZorvTerrainActor& Terrain, const FIntVector& Coord)
{
    const UProceduralMeshComponent* Component = Terrain.FindChunkComponent(Coord);
    const FRenderMeshSection* Section = Component ? Component->GetProcMeshSection(0) : nullptr;
    return Section ? Section->Positions : TArray<FRenderVec3>();
}
} // namespace

TEST_F(ZorvGroundStreamTest, RoomsBelowTheSurfaceComeAfterTheStartAsAWholeStartWouldMakeThem)
{
    AZorvRoomSiteTerrain* Terrain = nullptr;
    {
        // No worker may start on the rooms yet: what the start itself built is all there is.
        FZorvWorkersHeld Held;
        Terrain = SpawnTerrain();
        ASSERT_TRUE(Terrain->VoxelWorld);
        EXPECT_GT(Terrain->GetNumStreamingChunks(), 0);
        for (const FIntVector& Room : RoomChunks())
        {
            EXPECT_TRUE(Terrain->VoxelWorld->Generator.IsChunkBelowSurface(Room));
            EXPECT_EQ(Terrain->FindChunkComponent(Room), nullptr);
        }
        // The surface is there: a chunk under the flat area at height 0 has its mesh.
        EXPECT_NE(Terrain->FindChunkComponent(FIntVector(0, 0, -1)), nullptr);
        EXPECT_FALSE(Terrain->IsGroundReadyBetween(FVector(400, 400, -1500), FVector(400, 400, -1800)));
        EXPECT_TRUE(Terrain->IsGroundReadyBetween(FVector(400, 400, 100), FVector(400, 400, -100)));
        // The room's air is there for every query even before its chunks are stored.
        EXPECT_FALSE(Terrain->IsSolidAt(FVector(400, 400, RoomFloorZ + 100.0)));
        EXPECT_TRUE(Terrain->IsSolidAt(FVector(400, 400, RoomFloorZ - 100.0)));
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Terrain->GetNumStreamingChunks() > 0 && std::chrono::steady_clock::now() < Deadline)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Terrain->GetNumStreamingChunks(), 0);
    EXPECT_TRUE(Terrain->IsGroundReadyBetween(FVector(400, 400, -1500), FVector(400, 400, -1800)));

    // Every chunk a whole start lists is stored with the generator's own bytes, and every mesh
    // is the one a rebuild of that ground gives.
    FZorvVoxelWorld Whole(Terrain->Config, Terrain->Palette);
    TArray<FIntVector> Listed;
    Whole.CollectSiteChunks(Listed);
    TArray<int8> Density(FZorvVoxelChunk::NumVoxels);
    TArray<uint8> Material(FZorvVoxelChunk::NumVoxels);
    int32 RoomMeshes = 0;
    for (const FIntVector& Coord : Listed)
    {
        const FZorvVoxelChunk* Stored = Terrain->VoxelWorld->FindChunk(Coord);
        ASSERT_NE(Stored, nullptr) << Coord.X << " " << Coord.Y << " " << Coord.Z;
        Whole.Generator.FillChunk(Coord, Density.data(), Material.data());
        EXPECT_EQ(std::memcmp(Stored->Density.data(), Density.data(), Density.size()), 0);
        EXPECT_EQ(std::memcmp(Stored->Material.data(), Material.data(), Material.size()), 0);
    }
    TArray<TArray<FRenderVec3>> Shown;
    for (const FIntVector& Coord : Listed)
    {
        Shown.push_back(SectionPositions(*Terrain, Coord));
    }
    Terrain->RemeshChunks(Listed);
    for (size_t I = 0; I < Listed.size(); ++I)
    {
        const TArray<FRenderVec3> Rebuilt = SectionPositions(*Terrain, Listed[I]);
        ASSERT_EQ(Shown[I].size(), Rebuilt.size());
        EXPECT_TRUE(Rebuilt.empty() || std::memcmp(Shown[I].data(), Rebuilt.data(), Rebuilt.size() * sizeof(FRenderVec3)) == 0);
    }
    for (const FIntVector& Room : RoomChunks())
    {
        RoomMeshes += SectionPositions(*Terrain, Room).empty() ? 0 : 1;
    }
    EXPECT_EQ(RoomMeshes, 2); // the floor and the walls' middle both show the room
}

TEST_F(ZorvGroundStreamTest, ACrateInARoomStillStreamingLandsOnItsFloor)
{
    // The workers stay held throughout, so the stream itself never reaches the room: only the
    // terrain's build around things that move can give the crate a floor.
    FZorvWorkersHeld Held;
    AZorvRoomSiteTerrain* Terrain = SpawnTerrain();
    ASSERT_EQ(Terrain->FindChunkComponent(FIntVector(0, 0, -3)), nullptr);
    const FVector Drop(400, 400, RoomFloorZ + 120.0);
    AZorvStreamTestCrate* Crate = World->SpawnActor<AZorvStreamTestCrate>(Drop, FRotator::ZeroRotator);
    ASSERT_NE(Crate, nullptr);
    for (int32 Frame = 0; Frame < 180; ++Frame)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    // Three seconds of falling without a floor would take it some 44 m down.
    EXPECT_NEAR(Crate->GetActorLocation().Z, RoomFloorZ + 15.0, 6.0);
    EXPECT_NE(Terrain->FindChunkComponent(FIntVector(0, 0, -3)), nullptr);
    EXPECT_TRUE(Terrain->IsGroundReadyBetween(Drop, FVector(400, 400, RoomFloorZ - 50.0)));
}
