#pragma once
// FZorvColliderWait: at the start the ground nobody is near is shown without its colliders, so
// the first frame does not wait on the collision trees of the far hills; they cook on worker
// threads after it. A chunk waiting here is not ready yet: whatever comes near it, or traces
// through it, has its collider cooked at once.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <atomic>
#include <utility>

class FZorvColliderWait
{
public:
    FZorvColliderWait() = default;
    /// Waits for the cooks still running.
    ~FZorvColliderWait();
    FZorvColliderWait(const FZorvColliderWait&) = delete;
    FZorvColliderWait& operator=(const FZorvColliderWait&) = delete;

    using FCooked = std::pair<FIntVector, TSharedPtr<FPhysicsTriangleMesh>>;

    /// Game thread: the chunk's shown mesh has no collider yet; Positions and Triangles are its
    /// section's, which the collider is cooked from.
    void Add(const FIntVector& Coord, TArray<FVector3f> Positions, TArray<int32> Triangles);
    /// Game thread: the chunk's mesh was replaced (it brought its own collider, or has none).
    void Forget(const FIntVector& Coord);
    bool IsWaiting(const FIntVector& Coord) const { return Waiting.count(Coord) != 0; }
    int32 Num() const { return int32(Waiting.size()); }
    /// Game thread: starts cooking every chunk waiting now on the workers.
    void Launch();
    /// Game thread: the finished colliders of the chunks still waiting, in the order they were
    /// added; those chunks wait no more.
    void TakeCooked(TArray<FCooked>& Out);
    /// Game thread: cooks the listed chunks that wait now, the game thread helping, and hands
    /// them out as TakeCooked does.
    void CookNow(const TArray<FIntVector>& Coords, TArray<FCooked>& Out);
    /// The waiting chunks, in the order they were added.
    TArray<FIntVector> GetWaiting() const;

private:
    struct FEntry
    {
        FIntVector Coord;
        TArray<FVector3f> Positions;
        TArray<int32> Triangles;
        /// 0 waiting for a cook, 1 being cooked, 2 cooked.
        std::atomic<int32> State{0};
        TSharedPtr<FPhysicsTriangleMesh> Cooked;
    };
    /// Cooks the entry unless another thread has it; waits for that one when bWait.
    static void Cook(FEntry& Entry, bool bWait);

    TMap<FIntVector, TSharedPtr<FEntry>, FZorvChunkCoordHash> Waiting;
    /// Entries in the order they were added (forgotten ones included until taken or dropped).
    TArray<TSharedPtr<FEntry>> Order;
    TArray<FTask> Tasks;
};
