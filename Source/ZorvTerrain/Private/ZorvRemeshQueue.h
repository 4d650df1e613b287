#pragma once
// FZorvRemeshQueue: re-meshes edited chunks on worker threads, so an edit costs the game thread
// only the voxel change, and hands the finished meshes back to be swapped in a later frame.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Render/RenderMesh.h"
#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvGroundGate.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <atomic>

/// One chunk's mesh ready to be shown: the render sections already built, so the game thread
/// only moves them into the chunk's component.
struct FZorvBuiltChunkMesh
{
    FIntVector Coord = FIntVector(0, 0, 0);
    /// The gate's edit count when the chunk's voxels were read: which ground the mesh shows.
    uint64 GroundVersion = 0;
    /// The mesh has triangles (an empty one clears the chunk's component).
    bool bHasTriangles = false;
    /// The chunk's look (see FZorvChunkMeshData::Look).
    uint8 Look[4] = {1, 1, 1, 1};
    /// The full-detail section; bSectionBuilt false when the builder refused the mesh.
    FRenderMeshSection Section;
    bool bSectionBuilt = false;
    /// The section's collider, cooked from its positions and triangles (null: none to cook).
    TSharedPtr<FPhysicsTriangleMesh> Collision;
    /// Built without cooking its collider: what to cook it from (the section's positions and
    /// triangles) travels with the mesh instead.
    bool bColliderDeferred = false;
    TArray<FVector3f> ColliderPositions;
    TArray<int32> ColliderTriangles;
    /// The distant view's coarse section; bLodBuilt false when there is none.
    FRenderMeshSection LodSection;
    bool bLodBuilt = false;
    /// The farthest view's quarter-resolution section; bFarLodBuilt false when there is none.
    FRenderMeshSection FarLodSection;
    bool bFarLodBuilt = false;
};

/// The terrain actor's meshing of one voxel world. Every change of the world goes through an
/// FZorvGroundEditScope on Gate; chunk voxels are read under the shared gate and meshed after
/// it is released. Results carry the ground version they show; a chunk's component only ever
/// takes a mesh of newer ground than the one it shows (see Claim), so a slow mesh of an older
/// edit never replaces a newer one. The queue must be destroyed before the world; its
/// destructor waits for the jobs still running.
class FZorvRemeshQueue
{
public:
    /// Context: what every chunk of this world is meshed with (ChunkCoord is set per chunk).
    FZorvRemeshQueue(const FZorvVoxelWorld& InWorld, FZorvMeshContext InContext);
    ~FZorvRemeshQueue();
    FZorvRemeshQueue(const FZorvRemeshQueue&) = delete;
    FZorvRemeshQueue& operator=(const FZorvRemeshQueue&) = delete;

    /// Held alone by the game thread around every change of the world.
    mutable FZorvGroundGate Gate;
    /// False in a process that draws nothing: its chunks then come with their colliders and
    /// empty sections (only the renderer and the look's grass and dressing read one), and no
    /// distant-view stand-in is built. Set before the first chunk is built.
    bool bBuildsDrawnStreams = true;

    /// Reads and meshes one chunk now, on the calling thread. Any thread but one holding the
    /// gate alone. Without bCookCollider the collider's inputs are kept in Out for a later cook.
    void BuildChunk(const FIntVector& Coord, FZorvBuiltChunkMesh& Out, bool bCookCollider = true) const;

    /// Game thread: re-meshes the chunks on worker threads. A chunk whose earlier job has not
    /// begun reading yet gets no second job: that job will read the newer ground.
    void Queue(const TArray<FIntVector>& Coords);
    /// Game thread: appends the finished meshes, in the order they were queued, that show
    /// newer ground than their chunks show (claimed for them), and forgets the rest.
    void TakeFinished(TArray<FZorvBuiltChunkMesh>& Out);
    /// Game thread: of finished meshes in the order their jobs were queued, appends to Out in
    /// that order, claimed, the one of each chunk that shows the newest ground, when it is newer
    /// than the chunk shows; the others are left behind.
    void ClaimNewest(TArray<FZorvBuiltChunkMesh>& InQueueOrder, TArray<FZorvBuiltChunkMesh>& Out);
    /// Game thread: waits until every queued job has finished (their results wait for
    /// TakeFinished).
    void WaitForAll();
    /// Jobs queued whose result has not been taken yet.
    int32 NumPending() const { return int32(Jobs.size()); }
    /// Game thread: whether a job for the chunk is queued and its result not taken yet.
    bool HasJobFor(const FIntVector& Coord) const
    {
        const auto Found = NewestJob.find(Coord);
        return Found != NewestJob.end() && !Found->second.expired();
    }

    /// Game thread: the ground version of the newest mesh taken for the chunk (0: none yet).
    uint64 GetShownVersion(const FIntVector& Coord) const
    {
        const auto Found = ShownVersion.find(Coord);
        return Found != ShownVersion.end() ? Found->second : 0;
    }

    /// Game thread: true, recording it, when Mesh shows newer ground than its chunk's
    /// component; false for a mesh of the same or older ground, which must not be shown.
    bool Claim(const FZorvBuiltChunkMesh& Mesh);
    /// Game thread: records that Mesh, read just now, is shown whatever its chunk showed (a
    /// rebuild on the game thread always shows the newest ground).
    void MarkShown(const FZorvBuiltChunkMesh& Mesh);

private:
    struct FJob
    {
        FIntVector Coord;
        /// Set by the worker before it reads a voxel.
        std::atomic<bool> bStarted{false};
        /// Set by the worker once Result is complete.
        std::atomic<bool> bDone{false};
        FZorvBuiltChunkMesh Result;
        /// The task of the edit's batch the job belongs to.
        FTask Task;
    };

    const FZorvVoxelWorld& World;
    const FZorvMeshContext Context;
    /// Queued jobs in queue order (game thread).
    TArray<TSharedPtr<FJob>> Jobs;
    /// The newest job of each chunk (game thread), to skip a second job that could not see
    /// newer ground.
    TMap<FIntVector, TWeakPtr<FJob>, FZorvChunkCoordHash> NewestJob;
    /// The ground version each chunk's component shows (game thread).
    TMap<FIntVector, uint64, FZorvChunkCoordHash> ShownVersion;
};
