// The rooms below the surface stream in after the start: the surface is ready at once, the
// rest arrives on the workers as a whole start would have made it, and nothing that moves ever
// meets a room without its floor.

#include "ZorvGroundFixtures.h"
#include "ZorvTestCrate.h"
#include "ZorvWorkersHeld.h"

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/World/PlayerStart.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
} // namespace
ZCLASS_IMPL(AZorvRoomSiteTerrain)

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
        EXPECT_EQ(std::memcmp(Stored->Density.Data(), Density.data(), Density.size()), 0);
        TArray<uint8> Scratch;
        EXPECT_EQ(std::memcmp(Stored->Material.Read(Scratch), Material.data(), Material.size()), 0);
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
    AZorvTestCrate* Crate = World->SpawnActor<AZorvTestCrate>(Drop, FRotator::ZeroRotator);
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

namespace
{
// A wider site, so that some of its surface lies far from the middle and from the level's
// actors: twelve chunks across.
class AZorvWideSiteTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvWideSiteTerrain, AZorvTerrainActor, ZorvTerrain)
public:
    void PrepareGeneration() override
    {
        Config = MakeFlatTestConfig();
        Config.SiteMinVoxel = FIntVector(-192, -192, -96);
        Config.SiteMaxVoxel = FIntVector(192, 192, 32);
        Palette = MakeTestPalette();
    }
};

// Something the level holds that is not the terrain: a plain marker with a place.
class AZorvStreamTestMarker : public AActor
{
    ZCLASS(AZorvStreamTestMarker, AActor, ZorvTerrain)
public:
    AZorvStreamTestMarker() { RootComponent = CreateDefaultSubobject<USceneComponent>("Root"); }
};
} // namespace
ZCLASS_IMPL(AZorvWideSiteTerrain)
ZCLASS_IMPL(AZorvStreamTestMarker)

TEST_F(ZorvGroundStreamTest, TheFarGroundGetsItsCollidersAfterTheStartAndAtOnceWhereSomethingNeedsThem)
{
    // 44 m out, over 30 m from the middle and from the marker (the start cooks 16 m round each).
    const FVector Marked(-4400, 4400, 0);
    const FVector Checked(4400, 4400, 0);
    const FVector Dropped(4400, -4400, 0);
    const FVector Later(-4400, -4400, 0);
    World->SpawnActor<AZorvStreamTestMarker>(Marked, FRotator::ZeroRotator);
    AZorvWideSiteTerrain* Terrain = nullptr;
    // The generated ground's height at a place (the site stands at the origin).
    const auto SurfaceZ = [&Terrain](const FVector& At) { return 100.0 * Terrain->GetDepthBelowSurfaceM(FVector(At.X, At.Y, 0.0)); };
    const auto TracedZ = [this](const FVector& At) -> double {
        FHitResult Hit;
        return World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 3000), At - FVector(0, 0, 3000), ECC_Visibility) ? Hit.ImpactPoint.Z : 1e9;
    };
    {
        // No worker may cook: whatever has a collider now, the start or a request cooked it.
        FZorvWorkersHeld Held;
        Terrain = World->SpawnActorDeferred<AZorvWideSiteTerrain>(nullptr, FTransform::Identity);
        Terrain->FinishSpawning(FTransform::Identity);
        ASSERT_TRUE(Terrain->VoxelWorld);
        ASSERT_GT(Terrain->GetNumCollidersWaiting(), 0);
        World->Tick(LEVELTICK_All, 1.f / 60.f); // the first frame: the physics layer takes the colliders
        EXPECT_NEAR(TracedZ(FVector(400, 300, 0)), 0.0, 2.0) << "the middle has its ground";
        EXPECT_NEAR(TracedZ(Marked), SurfaceZ(Marked), 40.0) << "the ground round what the level holds";
        EXPECT_EQ(TracedZ(Checked), 1e9) << "the far ground shows without its collider";
        EXPECT_TRUE(Terrain->IsGroundReadyBetween(Checked + FVector(0, 0, 3000), Checked - FVector(0, 0, 3000)));
        EXPECT_NEAR(TracedZ(Checked), SurfaceZ(Checked), 40.0) << "a ready-check cooks it at once";

        // A crate let go over far ground stands on it, though no worker ever cooked there.
        AZorvTestCrate* Crate = World->SpawnActor<AZorvTestCrate>(Dropped + FVector(0, 0, SurfaceZ(Dropped) + 100.0), FRotator::ZeroRotator);
        ASSERT_NE(Crate, nullptr);
        for (int32 Frame = 0; Frame < 120; ++Frame)
        {
            World->Tick(LEVELTICK_All, 1.f / 60.f);
        }
        EXPECT_NEAR(Crate->GetActorLocation().Z, SurfaceZ(Dropped) + 15.0, 40.0) << "two seconds of falling take it 20 m down";
        EXPECT_GT(Terrain->GetNumCollidersWaiting(), 0);
        EXPECT_EQ(TracedZ(Later), 1e9);
    }
    // The workers cook the rest once they are free.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Terrain->GetNumCollidersWaiting() > 0 && std::chrono::steady_clock::now() < Deadline)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Terrain->GetNumCollidersWaiting(), 0);
    EXPECT_EQ(Terrain->GetNumStreamingChunks(), 0);
    EXPECT_NEAR(TracedZ(Later), SurfaceZ(Later), 40.0);
}

// A joining player's machine builds the surface round the players before its first frame and
// streams the rest of the surface in after it, nearest them first; the host builds it whole.
TEST_F(ZorvGroundStreamTest, AClientBuildsTheSurfaceRoundThePlayersFirstAndStreamsTheRestAsAHostBuildsIt)
{
    // A player start 40 m out in one corner; the far corner lies over 80 m from it.
    const FVector Start(-4000, -4000, 200);
    const FVector Far(4400, 4400, 0);
    const auto Surface = [](const FVector& At) {
        return FIntVector(int32(std::floor(At.X / 800.0)), int32(std::floor(At.Y / 800.0)), -1);
    };
    const auto Build = [&](ENetMode Mode, UWorld*& OutWorld) {
        OutWorld = UWorld::CreateWorld(nullptr, FName("GroundStreamClient"), Mode);
        OutWorld->BeginPlay();
        OutWorld->SpawnActor<APlayerStart>(Start, FRotator::ZeroRotator);
        AZorvWideSiteTerrain* Terrain = OutWorld->SpawnActorDeferred<AZorvWideSiteTerrain>(nullptr, FTransform::Identity);
        Terrain->FinishSpawning(FTransform::Identity);
        return Terrain;
    };
    UWorld* HostWorld = nullptr;
    UWorld* ClientWorld = nullptr;
    AZorvWideSiteTerrain* Host = Build(NM_ListenServer, HostWorld);
    AZorvWideSiteTerrain* Client = Build(NM_Client, ClientWorld);
    ASSERT_TRUE(Host->VoxelWorld && Client->VoxelWorld);
    ASSERT_NE(Host->FindChunkComponent(Surface(Far)), nullptr) << "the flat ground's surface lies in this chunk";
    EXPECT_NE(Host->VoxelWorld->FindChunk(Surface(Far)), nullptr) << "the host builds its whole surface before play";

    EXPECT_NE(Client->FindChunkComponent(Surface(Start)), nullptr) << "the ground under the player start is in";
    EXPECT_NE(Client->FindChunkComponent(Surface(Start + FVector(2400, 0, 0))), nullptr) << "and 24 m round it";
    EXPECT_EQ(Client->VoxelWorld->FindChunk(Surface(Far)), nullptr) << "the far surface waits for the first frame";
    EXPECT_EQ(Client->FindChunkComponent(Surface(Far)), nullptr);
    EXPECT_GT(Client->GetNumStreamingChunks(), 0);
    EXPECT_TRUE(Client->IsGroundReadyBetween(Start, Start - FVector(0, 0, 400)));

    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Client->GetNumStreamingChunks() > 0 && std::chrono::steady_clock::now() < Deadline)
    {
        ClientWorld->Tick(LEVELTICK_All, 1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Client->GetNumStreamingChunks(), 0);
    Host->FinishStreaming();
    Host->FinishPendingRemesh();
    for (const FIntVector& Coord : Host->GetChunkComponentCoords())
    {
        const TArray<FRenderVec3> Streamed = SectionPositions(*Client, Coord);
        const TArray<FRenderVec3> Whole = SectionPositions(*Host, Coord);
        ASSERT_EQ(Streamed.size(), Whole.size()) << Coord.X << "," << Coord.Y << "," << Coord.Z;
        EXPECT_TRUE(Whole.empty() || std::memcmp(Streamed.data(), Whole.data(), Whole.size() * sizeof(FRenderVec3)) == 0);
    }
    EXPECT_EQ(Client->GetNumChunkComponents(), Host->GetNumChunkComponents());
    ClientWorld->EndWorld(EEndPlayReason::Quit, true);
    HostWorld->EndWorld(EEndPlayReason::Quit, true);
}
