/*
 * Drives a terrain actor through a live UWorld and checks what it does from spawning to the end of
 * play: start-up, edits, re-meshing, colliders, queries and saved blobs. The fixture makes the
 * world, spawns a subclass whose overrides record the hooks that ran, and ends the world after the
 * test. Edits go in through ApplyOpAuthority, which changes the voxels before it returns, while
 * meshes and colliders follow from the workers. A test therefore ticks the world, calls
 * FinishPendingRemesh, or keeps an FZorvWorkersHeld alive to hold the rebuild back. Tests that
 * look at hook records clear them first, so start-up meshes do not count.
 */
#include "ZorvGroundFixtures.h"
#include "ZorvWorkersHeld.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace ZorvGroundFixtures;

// A site terrain that can hold its initialisation back and counts its hooks.
class AZorvTestSiteTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvTestSiteTerrain, AZorvTerrainActor, ZorvTerrain)
public:
    // Read by CanInitialize. It has to be set between SpawnActorDeferred and FinishSpawning to
    // hold back the first attempt.
    bool bReady = true;
    // Counts PrepareGeneration runs. It stays 0 when the voxel world comes into being through
    // LoadTerrainBlob.
    int32 Prepared = 0;
    int32 Snapshots = 0;
    // One entry per hook call, in order of arrival; the bool is true when the chunk got a new
    // component and false when an existing one was filled again.
    TArray<TPair<FIntVector, bool>> Meshed;
    // Sequence numbers in the order the hook saw them, including those of edits that changed no
    // chunk.
    TArray<uint32> AppliedSeqs;

    bool CanInitialize() override { return bReady; }
    // Supplies the settings the voxel world is built from. A load does not come through here, so a
    // test that loads into a waiting terrain sets Config and Palette itself.
    void PrepareGeneration() override
    {
        ++Prepared;
        Config = MakeFlatTestConfig();
        Palette = MakeTestPalette();
    }
    void OnChunkMeshed(const FIntVector& Coord, bool bNewEntry) override { Meshed.push_back({Coord, bNewEntry}); }
    void OnOpApplied(const FZorvOp& Op, const FZorvOpResult&) override { AppliedSeqs.push_back(Op.Seq); }
    void OnSnapshotLoaded() override { ++Snapshots; }
};
ZCLASS_IMPL(AZorvTestSiteTerrain)

namespace
{
class ZorvTerrainActorTest : public ::testing::Test
{
protected:
    // A test that ends its world early must set World to null, or the world would be ended a
    // second time here.
    void TearDown() override
    {
        if (World)
        {
            World->EndWorld(EEndPlayReason::Quit, true);
        }
    }

    // Play begins before an actor is spawned, so FinishSpawning takes place in a running world.
    // The net mode decides whether edits are batched for peers.
    void MakeWorld(ENetMode NetMode = NM_Standalone)
    {
        World = UWorld::CreateWorld(nullptr, FName("TerrainTest"), NetMode);
        World->BeginPlay();
    }

    // Spawning is deferred to leave a gap in which bReady can be set. A ready terrain has its
    // voxel world and its meshes when this returns; one that is not ready has to wait for a tick.
    AZorvTestSiteTerrain* SpawnTerrain(bool bReady = true, const FTransform& Transform = FTransform::Identity)
    {
        AZorvTestSiteTerrain* Terrain = World->SpawnActorDeferred<AZorvTestSiteTerrain>(nullptr, Transform);
        Terrain->bReady = bReady;
        Terrain->FinishSpawning(Transform);
        return Terrain;
    }

    // Tests rely on this cutting almost its whole reach: with a radius of 100 centred on the
    // surface, the point 80 below it must come out open.
    static FZorvOp StrongDig(const FVector& At, float Radius)
    {
        FZorvOp Op = MakeToolDigOp(At, Radius, 200.f);
        Op.Strength = 254;
        Op.Tier = 9;
        return Op;
    }

    UWorld* World = nullptr;
};
} // namespace

TEST_F(ZorvTerrainActorTest, FindTerrainActorNeedsAWorldWithATerrain)
{
    EXPECT_EQ(AZorvTerrainActor::FindTerrainActor(nullptr), nullptr);
    MakeWorld();
    EXPECT_EQ(AZorvTerrainActor::FindTerrainActor(World), nullptr);
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    EXPECT_EQ(AZorvTerrainActor::FindTerrainActor(World), Terrain);
    // No tick comes between the destroy and the next search, so a destroyed actor has to drop out
    // of the search at once.
    Terrain->Destroy();
    EXPECT_EQ(AZorvTerrainActor::FindTerrainActor(World), nullptr);
}

TEST_F(ZorvTerrainActorTest, InitialisationMeshesTheSiteOnceWithOneComponentPerChunk)
{
    MakeWorld();
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    ASSERT_TRUE(Terrain->VoxelWorld);
    EXPECT_TRUE(Terrain->bSynced);
    EXPECT_EQ(Terrain->Prepared, 1);
    ASSERT_FALSE(Terrain->Meshed.empty());
    // Equal counts mean one report per component; a chunk meshed twice at start-up would make the
    // list longer.
    EXPECT_EQ(int32(Terrain->Meshed.size()), Terrain->GetNumChunkComponents());
    for (const auto& [Coord, bNew] : Terrain->Meshed)
    {
        EXPECT_TRUE(bNew);
        UProceduralMeshComponent* Component = Terrain->FindChunkComponent(Coord);
        ASSERT_NE(Component, nullptr);
        EXPECT_EQ(Component->GetName(), Str::Printf("Chunk_%d_%d_%d", Coord.X, Coord.Y, Coord.Z));
        // A chunk is 800 units along each edge, so chunk (-1, 2, 0) sits at (-800, 1600, 0)
        // relative to the actor.
        EXPECT_EQ(Component->GetRelativeLocation(), FVector(800.0 * Coord.X, 800.0 * Coord.Y, 800.0 * Coord.Z));
        EXPECT_TRUE(Component->IsSectionCollisionEnabled(0));
        EXPECT_EQ(Component->GetCollisionProfileName(), FName("BlockAll"));
        EXPECT_TRUE(Component->CanEverAffectNavigation());
        EXPECT_TRUE(Component->bUseAsyncCooking);
        // The four look bytes of a chunk go to slots 0 to 3 of the component's custom primitive
        // data, converted to float without scaling.
        uint8 Look[4];
        Terrain->GetChunkLook(Coord, Look);
        for (int32 L = 0; L < 4; ++L)
        {
            EXPECT_EQ(Component->GetCustomPrimitiveDataFloat(L), float(Look[L]));
        }
    }
    const int32 Components = Terrain->GetNumChunkComponents();
    // Initialising again must not add components for chunks that already have one.
    Terrain->InitializeTerrain();
    EXPECT_EQ(Terrain->GetNumChunkComponents(), Components);
}

TEST_F(ZorvTerrainActorTest, DeferredTerrainAnswersAsAirUntilItMayInitialise)
{
    MakeWorld();
    AZorvTestSiteTerrain* Terrain = SpawnTerrain(false);
    // The tick gives the terrain another chance to initialise, which CanInitialize still refuses,
    // so the request stays pending.
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_FALSE(Terrain->VoxelWorld);
    EXPECT_TRUE(Terrain->bInitPending);
    EXPECT_FALSE(Terrain->IsSolidAt(FVector(0, 0, -200)));
    EXPECT_EQ(Terrain->GetMaterialAt(FVector(0, 0, -200)), 0);
    EXPECT_EQ(Terrain->GetDepthBelowSurfaceM(FVector(0, 0, -200)), 0.f);
    EXPECT_EQ(Terrain->GetTerrainHash(), 0u);
    // The filler bytes show that a save without a voxel world leaves the caller's array as it was.
    TArray<uint8> Blob = {1, 2, 3};
    Terrain->SaveTerrainBlob(Blob);
    EXPECT_EQ(Blob.size(), 3u);
    FZorvOp Op = StrongDig(FVector(0, 0, 0), 50);
    EXPECT_TRUE(Terrain->ApplyOpAuthority(Op).ChangedChunks.empty());
    // The edit takes a number although there is no ground yet for it to change.
    EXPECT_EQ(Op.Seq, 1u);

    Terrain->bReady = true;
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(Terrain->VoxelWorld);
    EXPECT_FALSE(Terrain->bInitPending);
    // The refused attempts did not run PrepareGeneration; only the one that went through did.
    EXPECT_EQ(Terrain->Prepared, 1);
    // The point lies 200 below the surface, beyond the 50 reach of the earlier dig, so the answer
    // does not depend on what became of that edit.
    EXPECT_TRUE(Terrain->IsSolidAt(FVector(0, 0, -200)));
}

TEST_F(ZorvTerrainActorTest, EditsAreNumberedRoundedAndOnlyChangingOnesAreBatchedWhenNetworked)
{
    // Both modes run the same edits, so the batching is the only difference expected between the
    // rounds.
    for (ENetMode Mode : {NM_Standalone, NM_ListenServer})
    {
        MakeWorld(Mode);
        AZorvTestSiteTerrain* Terrain = SpawnTerrain();
        TArray<TArray<FZorvOp>> Sent;
        // Captures what would go to peers, one entry per batch, so the number of sends can be told
        // from the number of edits.
        Terrain->SendApplyOps = [&](const TArray<FZorvOp>& Ops) { Sent.push_back(Ops); };
        TArray<uint32> DelegateSeqs;
        Terrain->OnOpAppliedDelegate.AddLambda([&](const FZorvOp& Op, const FZorvOpResult&) { DelegateSeqs.push_back(Op.Seq); });

        // The centre is rounded to whole units with halves going up: 10.5 becomes 11, -3.5 becomes
        // -3 and 2.49 becomes 2. The op is passed by reference and comes back with the rounded
        // centre and its number.
        FZorvOp Dig = StrongDig(FVector(10.5, -3.5, 2.49), 60);
        const FZorvOpResult Result = Terrain->ApplyOpAuthority(Dig);
        EXPECT_EQ(Dig.Seq, 1u);
        EXPECT_EQ(Dig.Center, FVector(11, -3, 2));
        EXPECT_FALSE(Result.ChangedChunks.empty());

        // A radius of 30 at height 600 reaches no ground. The edit still takes number 2 and still
        // runs the hook and the delegate, but it must not be batched.
        FZorvOp InTheAir = StrongDig(FVector(0, 0, 600), 30);
        EXPECT_TRUE(Terrain->ApplyOpAuthority(InTheAir).ChangedChunks.empty());
        EXPECT_EQ(InTheAir.Seq, 2u);
        EXPECT_EQ(Terrain->NextSeq, 3u);
        EXPECT_EQ(Terrain->LastSeq, 2u);
        EXPECT_EQ(Terrain->AppliedSeqs, (TArray<uint32>{1, 2}));
        EXPECT_EQ(DelegateSeqs, (TArray<uint32>{1, 2}));

        const bool bNetworked = Mode != NM_Standalone;
        // Of the two edits only the dig changed a chunk, so a networked terrain holds one op and a
        // standalone one holds none.
        EXPECT_EQ(Terrain->BatchedOps.size(), bNetworked ? 1u : 0u);
        // One tick hands the batch over and empties it.
        World->Tick(LEVELTICK_All, 0.016f);
        EXPECT_TRUE(Terrain->BatchedOps.empty());
        ASSERT_EQ(Sent.size(), bNetworked ? 1u : 0u);
        if (bNetworked)
        {
            ASSERT_EQ(Sent[0].size(), 1u);
            EXPECT_EQ(Sent[0][0].Seq, 1u);
        }
        World->EndWorld(EEndPlayReason::Quit, true);
        // Cleared so that neither the next round nor TearDown touches the ended world.
        World = nullptr;
    }
}

// A host's dug chunks have their save records encoded within a couple of seconds of the
// digging, many more of them than go in flight at once: a player who joins then is sent a
// snapshot the host need not encode in its frame.
TEST_F(ZorvTerrainActorTest, AHostEncodesAWholeDugSitesSaveRecordsWithinSecondsOfTheDigging)
{
    MakeWorld(NM_ListenServer);
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    Terrain->SendApplyOps = [](const TArray<FZorvOp>&) {};
    for (int32 J = -2; J <= 2; ++J)
    {
        for (int32 I = -2; I <= 2; ++I)
        {
            // Each dig is centred where four chunk columns meet, so five by five digs reach six by
            // six columns, up to 36 chunks in the layer under the surface.
            FZorvOp Dig = StrongDig(FVector(800.0 * I, 800.0 * J, 0.0), 120);
            Terrain->ApplyOpAuthority(Dig);
        }
    }
    // More than looks every half second, eight at a time, could take in the second after settling.
    ASSERT_GT(Terrain->GetModifiedChunkCount(), 24);
    // 120 frames of a sixtieth make two seconds of world time, which has to cover both the
    // settling and the encoding.
    for (int32 Frame = 0; Frame < 2 * 60; ++Frame)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        // Waiting in each frame takes the speed of the workers out of the result; only the pace at
        // which encodes are launched is tested.
        Terrain->VoxelWorld->WaitForRecordEncodes();
    }
    TArray<uint8> Blob;
    ASSERT_TRUE(Terrain->VoxelWorld->SaveBlob(Blob));
    // Zero means that the save found a finished record for each modified chunk and encoded none
    // itself.
    EXPECT_EQ(Terrain->VoxelWorld->LastSaveEncodedRecords, 0);
}

TEST_F(ZorvTerrainActorTest, AChunkDugToAirKeepsItsComponentWithoutSectionsAndIsReusedWhenFilled)
{
    MakeWorld();
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    // This chunk spans 0 to 800 in X and Y and -800 to 0 in Z, directly under the surface.
    const FIntVector Coord(0, 0, -1);
    UProceduralMeshComponent* Component = Terrain->FindChunkComponent(Coord);
    ASSERT_NE(Component, nullptr);
    Terrain->Meshed.clear();

    // The centre is the middle of the chunk, whose corners are about 693 away (400 times the root
    // of 3), so a radius of 1000 empties all of it.
    FZorvOp Hollow = StrongDig(FVector(400, 400, -400), 1000);
    Terrain->ApplyOpAuthority(Hollow);
    Terrain->FinishPendingRemesh();
    EXPECT_EQ(Terrain->FindChunkComponent(Coord), Component);
    EXPECT_EQ(Component->GetNumSections(), 0);
    // Filled with nines so that the zeros checked below must have been written by GetChunkLook.
    uint8 Look[4] = {9, 9, 9, 9};
    Terrain->GetChunkLook(Coord, Look);
    // The OR of the four bytes is 0 only when each of them is 0.
    EXPECT_EQ(Look[0] | Look[1] | Look[2] | Look[3], 0);
    // A chunk that ends up without sections is not reported as meshed, though its neighbours may
    // be.
    for (const auto& Entry : Terrain->Meshed)
    {
        EXPECT_NE(Entry.first, Coord);
    }

    Terrain->Meshed.clear();
    // A radius of 200 around the middle stays inside the chunk, so this chunk must get a surface
    // again.
    FZorvOp Fill = MakeAddSphere(FVector(400, 400, -400), 200, 1);
    Terrain->ApplyOpAuthority(Fill);
    Terrain->FinishPendingRemesh();
    EXPECT_EQ(Terrain->FindChunkComponent(Coord), Component);
    EXPECT_GT(Component->GetNumSections(), 0);
    bool bSeen = false;
    for (const auto& [Meshed, bNew] : Terrain->Meshed)
    {
        if (Meshed == Coord)
        {
            bSeen = true;
            // The component was kept while the chunk was air, so filling it does not count as a
            // new entry.
            EXPECT_FALSE(bNew);
        }
    }
    EXPECT_TRUE(bSeen);
}

TEST_F(ZorvTerrainActorTest, ChunksCollideAndTheirCollidersFollowDigs)
{
    MakeWorld();
    SpawnTerrain();
    // The components cook their collision asynchronously, so frames pass before the first trace
    // relies on it.
    for (int32 I = 0; I < 2; ++I)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    FHitResult Hit;
    // A vertical trace from 500 above to 500 below. The generated ground here is flat at height 0,
    // so the hit must be close to 0.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(400, 300, 500), FVector(400, 300, -500), ECC_Visibility));
    EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 2.0);

    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    ASSERT_TRUE(Terrain->AreCollidersCurrent());
    FZorvOp Op = StrongDig(FVector(400, 300, 0), 100);
    Terrain->ApplyOpAuthority(Op);
    // The voxels change at once; the mesh and its collider follow from the workers.
    EXPECT_FALSE(Terrain->IsSolidAt(FVector(400, 300, -80)));
    EXPECT_TRUE(Terrain->HasPendingRemesh());
    EXPECT_FALSE(Terrain->AreCollidersCurrent());
    // Frames go on until the ground says its colliders are in (the deadline only guards a hang).
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Terrain->AreCollidersCurrent() && std::chrono::steady_clock::now() < Deadline)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        // Ticks advance only the world's clock; the sleep gives the workers real time to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop may also have ended at the deadline, so the state is asserted again before the
    // trace.
    ASSERT_TRUE(Terrain->AreCollidersCurrent());
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(400, 300, 500), FVector(400, 300, -500), ECC_Visibility));
    // The dig is 100 deep at its centre; the check leaves 20 for the shape of the meshed floor.
    EXPECT_LT(Hit.ImpactPoint.Z, -80.0);
}

TEST_F(ZorvTerrainActorTest, ADugHoleKeepsGroundUnderItAndBesideItWhileItsColliderIsRebuilt)
{
    MakeWorld();
    SpawnTerrain();
    for (int32 I = 0; I < 2; ++I)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    ASSERT_TRUE(Terrain->AreCollidersCurrent());
    // What stands in the hole and what stands beside it (the dig reaches 100 cm from its centre).
    const auto GroundZ = [this](double X) -> double {
        FHitResult Hit;
        // A miss gives 1e9, far from both the old surface and the new floor, so a gap in the
        // ground cannot pass for either.
        return World->LineTraceSingleByChannel(Hit, FVector(X, 300, 500), FVector(X, 300, -500), ECC_Visibility) ? Hit.ImpactPoint.Z : 1e9;
    };
    {
        // The workers are busy: neither the mesh nor its collider can be rebuilt, and frames go
        // on over the old collider, which still holds what stood on the ground.
        FZorvWorkersHeld Held;
        FZorvOp Op = StrongDig(FVector(400, 300, 0), 100);
        Terrain->ApplyOpAuthority(Op);
        for (int32 I = 0; I < 5; ++I)
        {
            World->Tick(LEVELTICK_All, 1.f / 60.f);
            EXPECT_NEAR(GroundZ(400), 0.0, 2.0);
            // X 560 is 160 from the dig's centre, 60 beyond its reach, so this spot must not move
            // at any time.
            EXPECT_NEAR(GroundZ(560), 0.0, 2.0);
        }
        EXPECT_FALSE(Terrain->AreCollidersCurrent());
    }
    // Every frame until the new collider is in has ground in the hole: the old surface or the
    // new floor, never nothing; beside the hole the ground stays where it was.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Terrain->AreCollidersCurrent() && std::chrono::steady_clock::now() < Deadline)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        const double InHole = GroundZ(400);
        // Two heights are accepted: within 2 of the old surface, or between -200 and -80 where the
        // new floor lies. A missed trace fails both.
        EXPECT_TRUE(std::abs(InHole) < 2.0 || (InHole < -80.0 && InHole > -200.0)) << InHole;
        EXPECT_NEAR(GroundZ(560), 0.0, 2.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Terrain->AreCollidersCurrent());
    EXPECT_LT(GroundZ(400), -80.0);
    EXPECT_GT(GroundZ(400), -200.0);
    EXPECT_NEAR(GroundZ(560), 0.0, 2.0);
}

// A chunk's collider is current for an edit once a collider built from voxels read after it is
// in: the dug chunk is not while its re-mesh waits on the workers, a chunk the edit never
// touched is, and a second edit waiting does not stop the first one's collider counting.
TEST_F(ZorvTerrainActorTest, AChunksColliderIsCurrentForAnEditOnceItsRebuildIsIn)
{
    MakeWorld();
    SpawnTerrain();
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    ASSERT_TRUE(Terrain->AreCollidersCurrent());
    const FIntVector Dug(0, 0, -1);
    // Chunk (3, 3, -1) starts at 2400 in X and Y, so the box from 2600 to 2700 used below lies
    // over it, far from the dig at (400, 300).
    const FIntVector Far(3, 3, -1);
    ASSERT_NE(Terrain->FindChunkComponent(Dug), nullptr);
    uint64 First = 0;
    {
        FZorvWorkersHeld Held;
        const uint64 Before = Terrain->GetGroundVersion();
        FZorvOp Op = StrongDig(FVector(400, 300, 0), 100);
        Terrain->ApplyOpAuthority(Op);
        First = Terrain->GetGroundVersion();
        // One edit that changes the ground moves the ground version on by one, which lets a caller
        // ask about the colliders of that very edit.
        EXPECT_EQ(First, Before + 1);
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        EXPECT_FALSE(Terrain->IsChunkColliderCurrent(Dug, First));
        EXPECT_TRUE(Terrain->IsChunkColliderCurrent(Far, First));
        // The box reaches from 50 below the surface to 50 above it around the dig, so it takes in
        // the dug chunk and cannot be current yet.
        EXPECT_FALSE(Terrain->AreCollidersCurrentBetween(FVector(350, 300, -50), FVector(450, 300, 50), First));
        EXPECT_TRUE(Terrain->AreCollidersCurrentBetween(FVector(2600, 2600, -50), FVector(2700, 2700, 50), First));
    }
    Terrain->FinishPendingRemesh();
    EXPECT_TRUE(Terrain->IsChunkColliderCurrent(Dug, First));
    {
        FZorvWorkersHeld Held;
        // The second dig is centred 100 lower, so it changes the same chunk again while the
        // collider of the first one is in place.
        FZorvOp Op = StrongDig(FVector(400, 300, -100), 100);
        Terrain->ApplyOpAuthority(Op);
        EXPECT_TRUE(Terrain->IsChunkColliderCurrent(Dug, First)) << "its collider shows the first edit's ground";
        // The same chunk and the same collider, asked about the newer version: it was built before
        // the second dig, so it is not current for that one.
        EXPECT_FALSE(Terrain->IsChunkColliderCurrent(Dug, Terrain->GetGroundVersion()));
    }
    Terrain->FinishPendingRemesh();
    EXPECT_TRUE(Terrain->IsChunkColliderCurrent(Dug, Terrain->GetGroundVersion()));
}

namespace
{
// The chunk's section as its component holds it.
TArray<FRenderVec3> SectionPositions(const AZorvTerrainActor& Terrain, const FIntVector& Coord)
{
    const UProceduralMeshComponent* Component = Terrain.FindChunkComponent(Coord);
    const FRenderMeshSection* Section = Component ? Component->GetProcMeshSection(0) : nullptr;
    // Returned by value, so the positions stay those of this moment when a later rebuild replaces
    // the section. A chunk without a component or section gives an empty array.
    return Section ? Section->Positions : TArray<FRenderVec3>();
}

// Compares the bytes, so even a rounding difference between two builds counts as different. Empty
// arrays are settled before memcmp, because their data pointers may be null.
bool SamePositions(const TArray<FRenderVec3>& A, const TArray<FRenderVec3>& B)
{
    return A.size() == B.size() && (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(FRenderVec3)) == 0);
}

// Every changed chunk shows what a rebuild on the game thread gives for the ground as it is.
void ExpectMeshesOfTheGroundAsItIs(AZorvTerrainActor& Terrain, const TArray<FIntVector>& Coords)
{
    // The positions are collected for all chunks before the rebuild, which overwrites the sections
    // they are compared with.
    TArray<TArray<FRenderVec3>> Shown;
    for (const FIntVector& Coord : Coords)
    {
        Shown.push_back(SectionPositions(Terrain, Coord));
    }
    Terrain.RemeshChunks(Coords);
    for (size_t I = 0; I < Coords.size(); ++I)
    {
        EXPECT_TRUE(SamePositions(Shown[I], SectionPositions(Terrain, Coords[I])))
            << "chunk " << Coords[I].X << " " << Coords[I].Y << " " << Coords[I].Z;
    }
}

} // namespace

TEST_F(ZorvTerrainActorTest, AnEditChangesTheGroundAtOnceAndItsMeshesFollow)
{
    MakeWorld();
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    // Saved before the dig so that the save taken right after it can be shown to differ.
    TArray<uint8> Undug;
    ASSERT_TRUE(Terrain->SaveTerrainBlob(Undug));
    Terrain->Meshed.clear();
    // The centre is 10 short of the corner at (800, 800), so a reach of 110 crosses into the three
    // neighbouring columns and changes at least four chunks.
    FZorvOp Dig = StrongDig(FVector(790, 790, 0), 110);
    const FZorvOpResult Result = Terrain->ApplyOpAuthority(Dig);
    ASSERT_GE(Result.ChangedChunks.size(), 4u);

    // On return: the voxels, the hash and the save have the new ground; the hooks of the edit
    // have run; the meshes have not arrived.
    EXPECT_FALSE(Terrain->IsSolidAt(FVector(790, 790, -60)));
    // A bare voxel world with the same settings takes the same op. Equal hashes show that the
    // actor's ground is complete before its meshes arrive.
    TUniquePtr<FZorvVoxelWorld> Alone = ZorvGroundFixtures::MakeWorld(MakeFlatTestConfig());
    Alone->ApplyOp(Dig);
    EXPECT_EQ(Terrain->GetTerrainHash(), Alone->ComputeHash());
    TArray<uint8> Pending;
    ASSERT_TRUE(Terrain->SaveTerrainBlob(Pending));
    EXPECT_NE(Pending, Undug);
    EXPECT_EQ(Terrain->AppliedSeqs, (TArray<uint32>{1}));
    EXPECT_TRUE(Terrain->Meshed.empty());
    EXPECT_TRUE(Terrain->HasPendingRemesh());

    Terrain->FinishPendingRemesh();
    EXPECT_FALSE(Terrain->HasPendingRemesh());
    TArray<uint8> After;
    ASSERT_TRUE(Terrain->SaveTerrainBlob(After));
    // Finishing the meshes only reads the ground; the saved bytes must not move.
    EXPECT_EQ(After, Pending);
    for (const FIntVector& Coord : Result.ChangedChunks)
    {
        const bool bMeshed = std::any_of(Terrain->Meshed.begin(), Terrain->Meshed.end(),
                                         [&](const TPair<FIntVector, bool>& Entry) { return Entry.first == Coord; });
        // A changed chunk is reported exactly when it ends up with a section, so one left without
        // a surface must be missing from the list.
        EXPECT_EQ(bMeshed, Terrain->FindChunkComponent(Coord) && Terrain->FindChunkComponent(Coord)->GetNumSections() > 0);
    }
    ExpectMeshesOfTheGroundAsItIs(*Terrain, Result.ChangedChunks);
}

TEST_F(ZorvTerrainActorTest, EditsOfAChunkBeforeItsMeshArrivesApplyInOrderAndTheNewestGroundShows)
{
    MakeWorld();
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    Terrain->Meshed.clear();
    TArray<FIntVector> Changed;
    {
        FZorvWorkersHeld Held;
        // The three digs overlap in one chunk, so each edit makes the mesh requested by the one
        // before it out of date.
        for (const FVector& At : {FVector(300, 300, 0), FVector(380, 330, -40), FVector(420, 360, 0)})
        {
            FZorvOp Dig = StrongDig(At, 80);
            for (const FIntVector& Coord : Terrain->ApplyOpAuthority(Dig).ChangedChunks)
            {
                // Later digs change the same chunks again; each coordinate is kept once so that
                // the counts below are made per chunk.
                if (std::find(Changed.begin(), Changed.end(), Coord) == Changed.end())
                {
                    Changed.push_back(Coord);
                }
            }
        }
        EXPECT_EQ(Terrain->AppliedSeqs, (TArray<uint32>{1, 2, 3}));
        EXPECT_FALSE(Terrain->IsSolidAt(FVector(420, 360, -40)));
        EXPECT_TRUE(Terrain->Meshed.empty());
    }
    Terrain->FinishPendingRemesh();
    // None of the re-meshes had begun, so each chunk was meshed once, from the last ground.
    for (const FIntVector& Coord : Changed)
    {
        // At most one rather than exactly one, since a changed chunk with no surface is not
        // reported.
        EXPECT_LE(std::count_if(Terrain->Meshed.begin(), Terrain->Meshed.end(),
                                [&](const TPair<FIntVector, bool>& Entry) { return Entry.first == Coord; }),
                  1);
    }
    ExpectMeshesOfTheGroundAsItIs(*Terrain, Changed);
}

TEST_F(ZorvTerrainActorTest, ARebuildOnTheGameThreadIsNotUndoneByAQueuedMeshOfTheSameGround)
{
    MakeWorld();
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    FZorvOp Dig = StrongDig(FVector(400, 400, 0), 90);
    TArray<FIntVector> Changed;
    {
        FZorvWorkersHeld Held;
        Changed = Terrain->ApplyOpAuthority(Dig).ChangedChunks;
        // The dig has queued meshes that the held workers cannot build. Rebuilding the same chunks
        // here brings the components up to date first, and clearing the record leaves only late
        // arrivals to be seen.
        Terrain->RemeshChunks(Changed);
        Terrain->Meshed.clear();
    }
    // The workers were released at the end of the block, so the queued meshes can now come in and
    // must be dropped.
    Terrain->FinishPendingRemesh();
    EXPECT_TRUE(Terrain->Meshed.empty()) << "the queued meshes show no newer ground";
    EXPECT_FALSE(Terrain->HasPendingRemesh());
    ExpectMeshesOfTheGroundAsItIs(*Terrain, Changed);
}

TEST_F(ZorvTerrainActorTest, EndingPlayWhileMeshesAreUnderWayWaitsForThem)
{
    MakeWorld();
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    for (int32 I = 0; I < 6; ++I)
    {
        // Digs 150 apart with a reach of 120 overlap, which leaves several meshes and re-meshes of
        // shared chunks under way.
        FZorvOp Dig = StrongDig(FVector(150.0 * I, 200, 0), 120);
        Terrain->ApplyOpAuthority(Dig);
    }
    EXPECT_TRUE(Terrain->HasPendingRemesh());
    // No check follows: the test passes when ending the world returns without a crash or a hang
    // while work is still out.
    World->EndWorld(EEndPlayReason::Quit, true);
    World = nullptr;
}

TEST_F(ZorvTerrainActorTest, QueriesReadTheGroundThroughTheActorsTransform)
{
    MakeWorld();
    const FTransform Moved(FRotator(0, 0, 0), FVector(1000, -500, 200));
    // The plain actor has no test override to supply its settings, so Config and Palette are set
    // before FinishSpawning.
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, Moved);
    Terrain->Config = MakeFlatTestConfig(true); // rock from the level surface at local height 0 down
    Terrain->Palette = MakeTestPalette();
    Terrain->FinishSpawning(Moved);

    // The point at local (100, 100, 0), on the surface, given in world space with the actor's
    // offset added.
    const FVector Surface(1000 + 100, -500 + 100, 200);
    EXPECT_TRUE(Terrain->IsSolidAt(Surface - FVector(0, 0, 10)));
    EXPECT_FALSE(Terrain->IsSolidAt(Surface + FVector(0, 0, 10)));
    EXPECT_EQ(Terrain->GetMaterialAt(Surface + FVector(0, 0, 2)), 3); // the densest voxel nearby is rock
    EXPECT_EQ(Terrain->GetMaterialAt(Surface + FVector(0, 0, 300)), 0);
    // Depth is in metres and the points are in centimetres: 250 below gives 2.5, and 100 above
    // gives -1.
    EXPECT_NEAR(Terrain->GetDepthBelowSurfaceM(Surface - FVector(0, 0, 250)), 2.5f, 1e-4f);
    EXPECT_NEAR(Terrain->GetDepthBelowSurfaceM(Surface + FVector(0, 0, 100)), -1.0f, 1e-4f);

    // Digging changes what is solid there, not the depth below the generated surface.
    FZorvOp Op = StrongDig(Surface - FVector(0, 0, 200) - Moved.GetLocation(), 150);
    Terrain->ApplyOpAuthority(Op);
    EXPECT_FALSE(Terrain->IsSolidAt(Surface - FVector(0, 0, 200)));
    EXPECT_NEAR(Terrain->GetDepthBelowSurfaceM(Surface - FVector(0, 0, 250)), 2.5f, 1e-4f);
}

TEST_F(ZorvTerrainActorTest, LoadingABlobInitialisesFirstAndRefusalsLeaveTheGround)
{
    MakeWorld();
    AZorvTestSiteTerrain* Source = SpawnTerrain();
    // Each op is copied, because ApplyOpAuthority writes the number and the rounded centre into
    // the one it is given.
    for (FZorvOp Op : MakeRandomOps(40, 5))
    {
        Source->ApplyOpAuthority(Op);
    }
    TArray<uint8> Blob;
    Source->SaveTerrainBlob(Blob);

    AZorvTestSiteTerrain* Waiting = SpawnTerrain(false);
    // A load builds the voxel world from these directly, without PrepareGeneration, so they have
    // to match the source's settings beforehand.
    Waiting->Config = MakeFlatTestConfig();
    Waiting->Palette = MakeTestPalette();
    EXPECT_FALSE(Waiting->VoxelWorld);
    TArray<uint8> Damaged = Blob;
    // Flips four bits of one byte in the middle of the blob, which the checks made on loading must
    // notice.
    Damaged[Damaged.size() / 2] ^= 0x5A;
    EXPECT_FALSE(Waiting->LoadTerrainBlob(Damaged));
    ASSERT_TRUE(Waiting->VoxelWorld); // initialised before the refusal
    EXPECT_EQ(Waiting->GetModifiedChunkCount(), 0);
    EXPECT_EQ(Waiting->Snapshots, 0);

    EXPECT_TRUE(Waiting->LoadTerrainBlob(Blob));
    EXPECT_EQ(Waiting->GetTerrainHash(), Source->GetTerrainHash());
    EXPECT_EQ(Waiting->Snapshots, 1);
    EXPECT_EQ(Waiting->Prepared, 0); // a load does not run PrepareGeneration
}

TEST_F(ZorvTerrainActorTest, TheAuthorityBoundsAnEditsReachAndRefusesBrokenNumbers)
{
    MakeWorld(NM_ListenServer);
    AZorvTestSiteTerrain* Terrain = SpawnTerrain();
    // A 20 m sphere once scanned a quarter of a billion voxels on the game thread.
    FZorvOp Huge = StrongDig(FVector(0, 0, 0), 2000.0f);
    // Each half extent is held to 1000 either way with its sign kept: -5000 becomes -1000, 3000
    // becomes 1000 and 999 stays.
    Huge.HalfExtents = FVector(-5000, 3000, 999);
    Terrain->ApplyOpAuthority(Huge);
    EXPECT_EQ(Huge.Radius, FZorvOp::MaxExtentCm);
    EXPECT_EQ(Huge.HalfExtents, FVector(-1000, 1000, 999));
    EXPECT_EQ(Huge.Seq, 1u);
    ASSERT_EQ(Terrain->BatchedOps.size(), 1u);
    EXPECT_EQ(Terrain->BatchedOps[0].Radius, FZorvOp::MaxExtentCm) << "peers apply the bounded edit";

    const double Inf = std::numeric_limits<double>::infinity();
    const float Nan = std::numeric_limits<float>::quiet_NaN();
    // Taken after the large edit, so it stands for the ground the refused edits must leave alone.
    const uint32 Hash = Terrain->GetTerrainHash();
    // Each entry spoils one field with a NaN or an infinity, so a field left out of the check
    // would show by itself.
    const TFunction<void(FZorvOp&)> Breaks[] = {
        [&](FZorvOp& Op) { Op.Radius = Nan; },           [&](FZorvOp& Op) { Op.Center.X = Inf; },
        [&](FZorvOp& Op) { Op.Center.Z = -Inf; },        [&](FZorvOp& Op) { Op.HalfExtents.Y = double(Nan); },
        [&](FZorvOp& Op) { Op.Strength = Nan; },         [&](FZorvOp& Op) { Op.Power = float(Inf); },
        [&](FZorvOp& Op) { Op.MaxLitres = float(-Inf); },
    };
    for (const TFunction<void(FZorvOp&)>& Break : Breaks)
    {
        // A new op each round, valid but for the one broken field, with its Seq still 0.
        FZorvOp Op = StrongDig(FVector(100, 100, 0), 60.0f);
        Break(Op);
        const FZorvOpResult Result = Terrain->ApplyOpAuthority(Op);
        EXPECT_TRUE(Result.ChangedChunks.empty());
        EXPECT_EQ(Op.Seq, 0u) << "a refused edit takes no number";
    }
    // Only the large edit took a number, so the next one is still 2 after seven refusals.
    EXPECT_EQ(Terrain->NextSeq, 2u);
    EXPECT_EQ(Terrain->GetTerrainHash(), Hash);
    EXPECT_EQ(Terrain->BatchedOps.size(), 1u);
}
