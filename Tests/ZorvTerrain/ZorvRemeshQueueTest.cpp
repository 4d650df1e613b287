/*
 * Compares chunk meshes from the remesh queue, byte for byte, with a reference meshed straight
 * from the same world, and checks which of several meshes of a chunk may be shown. Ground changes
 * pass through the queue's gate, and the gate's edit count reappears as a finished mesh's
 * GroundVersion, so the tests can tell which ground a job read. The usual order is edit, Queue,
 * WaitForAll, TakeFinished, then a comparison with the world as it stands after the last edit. The
 * tests of Claim, ClaimNewest and MarkShown use meshes with nothing but a coordinate and a
 * version, since those alone decide the outcome.
 */
#include "ZorvGroundFixtures.h"
#include "ZorvWorkersHeld.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/MeshSectionBuilder.h"
#include "ZorvTerrain/Private/ZorvChunkLodMesher.h"
#include "ZorvTerrain/Private/ZorvRemeshQueue.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>

using namespace ZorvGroundFixtures;

namespace
{
// The context holds the addresses of the world's generator and palette, so the world must outlive
// it. The tests declare World before Queue, which destroys the queue first.
FZorvMeshContext ContextOf(const FZorvVoxelWorld& World)
{
    FZorvMeshContext Context;
    Context.Generator = &World.Generator;
    Context.Palette = &World.Palette;
    Context.SurfaceMaterial = World.Config.SurfaceMaterial;
    Context.WetBands = {{3.8f, 4.3f}};
    return Context;
}

// The mesh the terrain showed before meshing left the game thread: the world's own gather and
// mesh of the chunk, built into render sections.
FZorvBuiltChunkMesh ReferenceMesh(const FZorvVoxelWorld& World, const FIntVector& Coord)
{
    FZorvMeshContext Context = ContextOf(World);
    Context.ChunkCoord = Coord;
    TArray<int8> Density;
    TArray<uint8> Material;
    FZorvChunkMeshData Mesh, Coarse;
    // Fills Density and Material as well as Mesh. The coarse pass below takes all three as input,
    // so the two calls can't change places.
    ZorvTerrain::MeshWorldChunk(World, Context, Density, Material, Mesh);
    ZorvTerrain::MeshChunkCoarse(Density, Material, Mesh, Coarse);
    FZorvBuiltChunkMesh Out;
    Out.Coord = Coord;
    Out.bHasTriangles = !Mesh.Triangles.empty();
    std::memcpy(Out.Look, Mesh.Look, 4);
    auto Build = [](const FZorvChunkMeshData& M, FRenderMeshSection& Section) {
        // A render section has four UV channels and the chunk mesh fills three. The fourth points
        // at this empty array, which is static so that its address stays valid.
        static const TArray<FVector2D> NoUVs;
        FMeshSectionInput Input;
        Input.Positions = &M.Positions;
        Input.Triangles = &M.Triangles;
        Input.Normals = &M.Normals;
        Input.UV[0] = &M.UV0;
        Input.UV[1] = &M.UV1;
        Input.UV[2] = &M.UV2;
        Input.UV[3] = &NoUVs;
        Input.Colors = &M.Colors;
        // The empty check comes first: a mesh without triangles never reaches the builder, its
        // section stays as constructed and the flag is false.
        return !M.Triangles.empty() && FMeshSectionBuilder::Build(Input, Section, "Reference");
    };
    Out.bSectionBuilt = Build(Mesh, Out.Section);
    Out.bLodBuilt = Build(Coarse, Out.LodSection);
    return Out;
}

// Compares bits, not values: 0.0 and -0.0 count as different, and any padding in T would be
// compared too. The empty test keeps memcmp from being handed the null pointer that data() may
// give for an empty array.
template <typename T> bool SameBytes(const TArray<T>& A, const TArray<T>& B)
{
    return A.size() == B.size() && (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(T)) == 0);
}

bool SameSection(const FRenderMeshSection& A, const FRenderMeshSection& B)
{
    bool bSame = SameBytes(A.Positions, B.Positions) && SameBytes(A.Triangles, B.Triangles) && SameBytes(A.Normals, B.Normals) &&
                 SameBytes(A.Colors, B.Colors);
    for (int32 C = 0; C < 4; ++C)
    {
        bSame = bSame && SameBytes(A.UV[C], B.UV[C]);
    }
    return bSame;
}

// Uses EXPECT throughout, so one run reports each stream that differs, and Where names the chunk
// because callers run this in a loop.
void ExpectSameMesh(const FZorvBuiltChunkMesh& Got, const FZorvBuiltChunkMesh& Want)
{
    const FString Where = Str::Printf("chunk %d %d %d", Want.Coord.X, Want.Coord.Y, Want.Coord.Z);
    EXPECT_EQ(Got.Coord, Want.Coord) << Where;
    EXPECT_EQ(Got.bHasTriangles, Want.bHasTriangles) << Where;
    EXPECT_EQ(std::memcmp(Got.Look, Want.Look, 4), 0) << Where;
    EXPECT_EQ(Got.bSectionBuilt, Want.bSectionBuilt) << Where;
    EXPECT_TRUE(SameSection(Got.Section, Want.Section)) << Where;
    EXPECT_EQ(Got.bLodBuilt, Want.bLodBuilt) << Where;
    EXPECT_TRUE(SameSection(Got.LodSection, Want.LodSection)) << Where;
    // The collider is cooked from the section's triangles, or there is none.
    EXPECT_EQ(Got.Collision != nullptr, Got.bSectionBuilt) << Where;
    if (Got.Collision)
    {
        EXPECT_EQ(Got.Collision->GetNumTriangles(), Want.Section.NumTriangles()) << Where;
    }
}


// One edit of the world the way the terrain actor makes it: alone under the gate.
FZorvOpResult Edit(FZorvVoxelWorld& World, FZorvRemeshQueue& Queue, const FZorvOp& Op)
{
    // The scope has to span ApplyOp: it keeps readers out while voxels change, and passing it
    // raises the gate's edit count by one. The result is built before the scope ends.
    FZorvGroundEditScope Scope(Queue.Gate);
    return World.ApplyOp(Op);
}
} // namespace

// The dig is centred 10 cm short of the chunk seams at x = 800 and y = 800, so it reaches the four
// chunks that meet at that corner. One edit on a fresh world makes the expected version 1.
TEST(ZorvRemeshQueue, AQueuedMeshIsTheWorldsOwnMeshOfTheGroundItRead)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    FZorvRemeshQueue Queue(*World, ContextOf(*World));
    const FZorvOpResult Dug = Edit(*World, Queue, MakeToolDigOp(FVector(790, 790, 0), 90.f, 200.f));
    ASSERT_GE(Dug.ChangedChunks.size(), 4u);
    TArray<FIntVector> Coords = Dug.ChangedChunks;
    Coords.push_back(FIntVector(0, 0, 6)); // deep air: no triangles, the default look
    Queue.Queue(Coords);
    EXPECT_EQ(Queue.NumPending(), int32(Coords.size()));
    Queue.WaitForAll();
    TArray<FZorvBuiltChunkMesh> Finished;
    Queue.TakeFinished(Finished);
    EXPECT_EQ(Queue.NumPending(), 0);
    // Fatal, because the loop indexes Coords by position in Finished. It also relies on meshes
    // coming back in the order they were queued.
    ASSERT_EQ(Finished.size(), Coords.size());
    int32 WithTriangles = 0;
    for (size_t I = 0; I < Finished.size(); ++I)
    {
        EXPECT_EQ(Finished[I].GroundVersion, 1u);
        ExpectSameMesh(Finished[I], ReferenceMesh(*World, Coords[I]));
        WithTriangles += Finished[I].bHasTriangles ? 1 : 0;
    }
    EXPECT_GE(WithTriangles, 4);
    EXPECT_FALSE(Finished.back().bHasTriangles);
}

TEST(ZorvRemeshQueue, AProcessThatDrawsNothingGetsTheSameCollidersWithoutSections)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    FZorvRemeshQueue Queue(*World, ContextOf(*World));
    Queue.bBuildsDrawnStreams = false;
    const FZorvOpResult Dug = Edit(*World, Queue, MakeToolDigOp(FVector(790, 790, 0), 90.f, 200.f));
    ASSERT_GE(Dug.ChangedChunks.size(), 4u);
    int32 WithTriangles = 0;
    for (const FIntVector& Coord : Dug.ChangedChunks)
    {
        const FZorvBuiltChunkMesh Want = ReferenceMesh(*World, Coord);
        FZorvBuiltChunkMesh Got;
        // Called directly on the test's thread, so there is nothing to wait for or take.
        Queue.BuildChunk(Coord, Got);
        EXPECT_EQ(Got.bHasTriangles, Want.bHasTriangles);
        EXPECT_EQ(std::memcmp(Got.Look, Want.Look, 4), 0);
        // The flag still has to match the reference even though the section's arrays stay empty:
        // here it tells that the chunk has a collider, not that there is something to draw.
        EXPECT_EQ(Got.bSectionBuilt, Want.bSectionBuilt);
        EXPECT_TRUE(Got.Section.Positions.empty() && Got.Section.Triangles.empty());
        EXPECT_TRUE(Got.Section.Normals.empty() && Got.Section.Colors.empty());
        for (int32 C = 0; C < 4; ++C)
        {
            EXPECT_TRUE(Got.Section.UV[C].empty());
        }
        EXPECT_FALSE(Got.bLodBuilt);
        EXPECT_TRUE(Got.LodSection.Positions.empty());
        if (Want.bSectionBuilt)
        {
            ++WithTriangles;
            // Shows that the reference does have normals, so their absence in Got comes from the
            // switch and not from an empty chunk.
            EXPECT_FALSE(Want.Section.Normals.empty());
            ASSERT_TRUE(Got.Collision != nullptr);
            EXPECT_EQ(Got.Collision->GetNumTriangles(), Want.Section.NumTriangles());
        }
    }
    EXPECT_GE(WithTriangles, 4);
}

TEST(ZorvRemeshQueue, OfTwoFinishedMeshesOfAChunkOnlyTheNewerIsTaken)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    FZorvRemeshQueue Queue(*World, ContextOf(*World));
    const FIntVector Coord(0, 0, -1);
    Queue.Queue({Coord});
    Queue.WaitForAll();
    // The first job has read the ground, so the edit after it needs a job of its own.
    Edit(*World, Queue, MakeToolDigOp(FVector(400, 400, 0), 120.f, 200.f));
    Queue.Queue({Coord});
    // A finished job counts as pending until it is taken: one finished and one just queued make 2.
    EXPECT_EQ(Queue.NumPending(), 2);
    Queue.WaitForAll();
    TArray<FZorvBuiltChunkMesh> Finished;
    Queue.TakeFinished(Finished);
    ASSERT_EQ(Finished.size(), 1u);
    EXPECT_EQ(Finished[0].GroundVersion, 1u);
    ExpectSameMesh(Finished[0], ReferenceMesh(*World, Coord));
}

TEST(ZorvRemeshQueue, OfAChunksFinishedMeshesThatOfTheNewestGroundIsShownWhicheverJobWasQueuedFirst)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    FZorvRemeshQueue Queue(*World, ContextOf(*World));
    const FIntVector A(0, 0, -1), B(1, 0, -1), C(2, 0, -1);
    FZorvBuiltChunkMesh Shown;
    Shown.Coord = A;
    Shown.GroundVersion = 4;
    Queue.MarkShown(Shown);
    // A's first job began reading only after the edits that queued its second one: it holds
    // the newer ground. C's only mesh shows no newer ground than C already shows.
    const std::pair<FIntVector, uint64> InQueueOrder[] = {{A, 13}, {B, 5}, {A, 11}, {C, 0}, {B, 3}, {B, 5}};
    Shown.Coord = C;
    Shown.GroundVersion = 2;
    Queue.MarkShown(Shown);
    TArray<FZorvBuiltChunkMesh> Done;
    for (const auto& [Coord, Version] : InQueueOrder)
    {
        Done.emplace_back();
        Done.back().Coord = Coord;
        Done.back().GroundVersion = Version;
    }
    TArray<FZorvBuiltChunkMesh> Out;
    // A has versions 13 and 11 and already shows 4, so 13 is taken. B has 5, 3 and 5 again and
    // yields a single 5. C has 0 but already shows 2, so it yields nothing.
    Queue.ClaimNewest(Done, Out);
    ASSERT_EQ(Out.size(), 2u);
    EXPECT_EQ(Out[0].Coord, A);
    EXPECT_EQ(Out[0].GroundVersion, 13u);
    EXPECT_EQ(Out[1].Coord, B);
    EXPECT_EQ(Out[1].GroundVersion, 5u);
    // What the chunks show now: nothing older or the same comes after.
    for (const auto& [Coord, Version, bTaken] : {std::tuple{A, uint64(12), false}, {A, uint64(14), true}, {B, uint64(5), false}, {C, uint64(3), true}})
    {
        FZorvBuiltChunkMesh Later;
        Later.Coord = Coord;
        Later.GroundVersion = Version;
        // ClaimNewest must have recorded what it handed out: A refuses 12, although MarkShown had
        // only set it to 4, because it now shows 13. C still stands at 2, so 3 is taken.
        EXPECT_EQ(Queue.Claim(Later), bTaken) << "chunk x " << Coord.X << ", version " << Version;
    }
}

TEST(ZorvRemeshQueue, AJobThatHasNotReadTheGroundYetTakesLaterEditsWithoutASecondJob)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    FZorvRemeshQueue Queue(*World, ContextOf(*World));
    const FIntVector Coord(0, 0, -1);
    {
        // With the workers held, no job can read the ground between the two Queue calls. Otherwise
        // the first job might already have read it, and the second call would need a job of its
        // own. The block ends before WaitForAll so that the job can run.
        FZorvWorkersHeld Held;
        Edit(*World, Queue, MakeToolDigOp(FVector(300, 300, 0), 90.f, 200.f));
        Queue.Queue({Coord});
        Edit(*World, Queue, MakeToolDigOp(FVector(500, 500, 0), 90.f, 200.f));
        Queue.Queue({Coord});
        EXPECT_EQ(Queue.NumPending(), 1);
    }
    Queue.WaitForAll();
    TArray<FZorvBuiltChunkMesh> Finished;
    Queue.TakeFinished(Finished);
    ASSERT_EQ(Finished.size(), 1u);
    // Version 2 although the job was queued after the first edit: the version belongs to the
    // moment of reading, not of queueing.
    EXPECT_EQ(Finished[0].GroundVersion, 2u);
    ExpectSameMesh(Finished[0], ReferenceMesh(*World, Coord));
}

TEST(ZorvRemeshQueue, AMeshOfOlderGroundNeverReplacesANewerOne)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    FZorvRemeshQueue Queue(*World, ContextOf(*World));
    const FIntVector A(0, 0, -1), B(1, 0, -1);
    struct FStep
    {
        FIntVector Coord;
        uint64 Version;
        bool bMarkShown; // a rebuild on the game thread, which always shows
        bool bTaken;     // what Claim answers (MarkShown: ignored)
    };
    // The steps build on each other, so their order matters. Version 0 is taken once, which means
    // a chunk that shows nothing differs from one that shows version 0. After MarkShown sets A to
    // 5, both 4 and 5 are refused and 6 is taken.
    const FStep Steps[] = {
        {A, 0, false, true},  // the first mesh of a chunk
        {A, 0, false, false}, // the same ground again
        {A, 2, false, true},  // newer ground
        {A, 1, false, false}, // a slow mesh of older ground after the newer one
        {A, 5, true, true},   // rebuilt on the game thread
        {A, 4, false, false},
        {A, 5, false, false},
        {A, 6, false, true},
        {B, 3, false, true}, // every chunk on its own
        {B, 1, false, false},
    };
    for (const FStep& Step : Steps)
    {
        FZorvBuiltChunkMesh Mesh;
        Mesh.Coord = Step.Coord;
        Mesh.GroundVersion = Step.Version;
        if (Step.bMarkShown)
        {
            Queue.MarkShown(Mesh);
            continue;
        }
        EXPECT_EQ(Queue.Claim(Mesh), Step.bTaken) << "chunk x " << Step.Coord.X << ", version " << Step.Version;
    }
}

TEST(ZorvRemeshQueue, EditsAreCountedAndWaitForReadsUnderWay)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    FZorvRemeshQueue Queue(*World, ContextOf(*World));
    EXPECT_EQ(Queue.Gate.GetEditCount(), 0u);
    // Atomic because the editor thread writes it while this thread may be reading it.
    std::atomic<bool> bEdited{false};
    // Taken before the thread starts, so the edit is certain to find a read under way.
    Queue.Gate.LockShared();
    std::thread Editor([&] {
        Edit(*World, Queue, MakeToolDigOp(FVector(400, 400, 0), 90.f, 200.f));
        bEdited.store(true);
    });
    // The edit cannot begin while the read is under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(bEdited.load());
    EXPECT_EQ(Queue.Gate.GetEditCount(), 0u);
    // Must come before join: the editor waits for this lock, and joining first would leave both
    // threads waiting for each other.
    Queue.Gate.UnlockShared();
    Editor.join();
    EXPECT_TRUE(bEdited.load());
    // The count was still 0 while the edit waited and is 1 now, so an edit counts once it gets
    // through the gate, not when it asks.
    EXPECT_EQ(Queue.Gate.GetEditCount(), 1u);
    // The pause above gives the editor time to arrive and be held up, which is where this waiting
    // time comes from.
    EXPECT_GT(Queue.Gate.GetEditWaitSeconds(), 0.0);
}
