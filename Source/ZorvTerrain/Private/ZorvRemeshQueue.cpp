#include "ZorvTerrain/Private/ZorvRemeshQueue.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Render/MeshSectionBuilder.h"
#include "ZorvTerrain/Private/ZorvChunkLodMesher.h"

#include <algorithm>

namespace
{
bool BuildSection(const FZorvChunkMeshData& Mesh, const FString& Name, bool bDrawnStreams, FRenderMeshSection& Out)
{
    static const TArray<FVector2D> NoUVs;
    FMeshSectionInput Input;
    Input.Positions = &Mesh.Positions;
    Input.Triangles = &Mesh.Triangles;
    if (!bDrawnStreams)
    {
        return FMeshSectionBuilder::Build(Input, Out, Name);
    }
    Input.Normals = &Mesh.Normals;
    Input.UV[0] = &Mesh.UV0;
    Input.UV[1] = &Mesh.UV1;
    Input.UV[2] = &Mesh.UV2;
    Input.UV[3] = &NoUVs;
    Input.Colors = &Mesh.Colors;
    return FMeshSectionBuilder::Build(Input, Out, Name);
}
} // namespace

FZorvRemeshQueue::FZorvRemeshQueue(const FZorvVoxelWorld& InWorld, FZorvMeshContext InContext)
    : World(InWorld), Context(std::move(InContext))
{
}

FZorvRemeshQueue::~FZorvRemeshQueue() { WaitForAll(); }

void FZorvRemeshQueue::BuildChunk(const FIntVector& Coord, FZorvBuiltChunkMesh& Out, bool bCookCollider) const
{
    Out = FZorvBuiltChunkMesh();
    Out.Coord = Coord;
    FZorvMeshContext ChunkContext = Context;
    ChunkContext.ChunkCoord = Coord;
    TArray<int8> Density;
    TArray<uint8> Material;
    TArray<float> Surface;
    bool bUniform = false;
    {
        // Only the copy out of the world is done under the gate; an edit waiting for it waits
        // for the copy, never for the meshing.
        FZorvGroundReadScope Read(Gate);
        Out.GroundVersion = Gate.GetEditCount();
        bUniform = ZorvTerrain::IsMeshBlockUniform(World, Coord);
        if (!bUniform)
        {
            ZorvTerrain::GatherBlockForMeshing(World, Coord, Density, Material, Surface);
        }
    }
    if (bUniform)
    {
        return; // no triangles, the default look: what meshing the uniform block gives
    }
    FZorvChunkMeshData Mesh;
    if (ChunkContext.Generator != &World.Generator)
    {
        Surface.clear(); // another generator's table
    }
    ZorvTerrain::MeshChunk(Density, Material, ChunkContext, Surface, Mesh);
    std::copy(std::begin(Mesh.Look), std::end(Mesh.Look), std::begin(Out.Look));
    Out.bHasTriangles = !Mesh.Triangles.empty();
    if (!Out.bHasTriangles)
    {
        return;
    }
    const FString Name = Str::Printf("Chunk_%d_%d_%d", Coord.X, Coord.Y, Coord.Z);
    // The distant view's stand-in, from the same gathered voxels.
    FZorvChunkMeshData Coarse, Quarter;
    if (bBuildsDrawnStreams)
    {
        ZorvTerrain::MeshChunkCoarse(Density, Material, Mesh, Coarse);
        ZorvTerrain::MeshChunkQuarter(Density, Material, Mesh, Quarter);
    }
    Out.bSectionBuilt = BuildSection(Mesh, Name, bBuildsDrawnStreams, Out.Section);
    if (Out.bSectionBuilt)
    {
        // From the section's own float positions: exactly the triangles the physics layer would
        // read back from the component and cook.
        TArray<FVector3f> Positions;
        Positions.reserve(Out.Section.Positions.size());
        for (const FRenderVec3& P : Out.Section.Positions)
        {
            Positions.emplace_back(P.X, P.Y, P.Z);
        }
        if (bCookCollider)
        {
            Out.Collision = FPhysicsTriangleMesh::Build(Positions, Mesh.Triangles);
        }
        else
        {
            Out.bColliderDeferred = true;
            Out.ColliderPositions = std::move(Positions);
            Out.ColliderTriangles = std::move(Mesh.Triangles);
        }
        if (!bBuildsDrawnStreams)
        {
            // Nothing else reads the section where nothing is drawn: the collider is all of it.
            Out.Section = FRenderMeshSection();
        }
    }
    Out.bLodBuilt = !Coarse.Triangles.empty() && BuildSection(Coarse, Name, true, Out.LodSection);
    Out.bFarLodBuilt = Out.bLodBuilt && !Quarter.Triangles.empty() && BuildSection(Quarter, Name, true, Out.FarLodSection);
}

void FZorvRemeshQueue::Queue(const TArray<FIntVector>& Coords)
{
    TArray<FJob*> Batch;
    for (const FIntVector& Coord : Coords)
    {
        TWeakPtr<FJob>& Newest = NewestJob[Coord];
        if (const TSharedPtr<FJob> Earlier = Newest.lock(); Earlier && !Earlier->bStarted.load())
        {
            continue; // it has not read the chunk yet, so it will read this edit too
        }
        TSharedPtr<FJob> Job = std::make_shared<FJob>();
        Job->Coord = Coord;
        Batch.push_back(Job.get());
        Newest = Job;
        Jobs.push_back(std::move(Job));
    }
    if (Batch.empty())
    {
        return;
    }
    // One task per edit that fans out on the workers: waking a worker for every chunk from here
    // would hand the game thread's core to the woken worker again and again.
    // The job list keeps the jobs alive until their task has run and their results are taken.
    const FTask Task = LaunchTask("TerrainRemesh", [this, Batch] {
        ParallelFor(int32(Batch.size()), [this, &Batch](int32 I) {
            FJob& Job = *Batch[size_t(I)];
            Job.bStarted.store(true);
            BuildChunk(Job.Coord, Job.Result);
            Job.bDone.store(true, std::memory_order_release);
        });
    });
    for (size_t I = Jobs.size() - Batch.size(); I < Jobs.size(); ++I)
    {
        Jobs[I]->Task = Task;
    }
}

void FZorvRemeshQueue::TakeFinished(TArray<FZorvBuiltChunkMesh>& Out)
{
    TArray<FZorvBuiltChunkMesh> Done;
    TArray<TSharedPtr<FJob>> Waiting;
    for (TSharedPtr<FJob>& Job : Jobs)
    {
        if (!Job->bDone.load(std::memory_order_acquire))
        {
            Waiting.push_back(std::move(Job));
            continue;
        }
        const auto Newest = NewestJob.find(Job->Coord);
        if (Newest != NewestJob.end() && Newest->second.lock() == Job)
        {
            NewestJob.erase(Newest);
        }
        Done.push_back(std::move(Job->Result));
    }
    Jobs = std::move(Waiting);
    ClaimNewest(Done, Out);
}

void FZorvRemeshQueue::ClaimNewest(TArray<FZorvBuiltChunkMesh>& InQueueOrder, TArray<FZorvBuiltChunkMesh>& Out)
{
    // Queue order is not ground order: a job queued before another of its chunk reads later
    // ground than it when it begins reading after it. Shown one after the other, the mesh of the
    // older ground would stay up, the hole just dug filled again for eye and foot alike.
    TMap<FIntVector, size_t, FZorvChunkCoordHash> Newest;
    for (size_t I = 0; I < InQueueOrder.size(); ++I)
    {
        const auto [It, bFirst] = Newest.try_emplace(InQueueOrder[I].Coord, I);
        if (!bFirst && InQueueOrder[I].GroundVersion >= InQueueOrder[It->second].GroundVersion)
        {
            It->second = I;
        }
    }
    for (size_t I = 0; I < InQueueOrder.size(); ++I)
    {
        if (Newest.at(InQueueOrder[I].Coord) == I && Claim(InQueueOrder[I]))
        {
            Out.push_back(std::move(InQueueOrder[I]));
        }
    }
}

void FZorvRemeshQueue::WaitForAll()
{
    for (const TSharedPtr<FJob>& Job : Jobs)
    {
        Job->Task.Wait();
    }
}

bool FZorvRemeshQueue::Claim(const FZorvBuiltChunkMesh& Mesh)
{
    const auto [Shown, bFirst] = ShownVersion.try_emplace(Mesh.Coord, Mesh.GroundVersion);
    if (bFirst)
    {
        return true;
    }
    if (Mesh.GroundVersion <= Shown->second)
    {
        return false;
    }
    Shown->second = Mesh.GroundVersion;
    return true;
}

void FZorvRemeshQueue::MarkShown(const FZorvBuiltChunkMesh& Mesh)
{
    uint64& Shown = ShownVersion[Mesh.Coord];
    Shown = std::max(Shown, Mesh.GroundVersion);
}
