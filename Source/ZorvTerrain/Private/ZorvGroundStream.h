#pragma once
// FZorvGroundStream: the site's chunks that nobody can see or stand on at start (the deep rooms
// and caves) are generated on worker threads after the first frame, nearest the surface first;
// the terrain stores each one, meshes it and shows it. Until a chunk is shown it is pending:
// the terrain builds the pending chunks around anything that moves at once, and a query that
// needs the ground somewhere can ask for it to come next.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Tasks/Task.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <deque>
#include <mutex>

class FZorvTerrainGenerator;
struct FZorvVoxelChunk;

class FZorvGroundStream
{
public:
    /// Generator: read by the workers until the stream is destroyed (it waits for them).
    explicit FZorvGroundStream(const FZorvTerrainGenerator& InGenerator);
    ~FZorvGroundStream();
    FZorvGroundStream(const FZorvGroundStream&) = delete;
    FZorvGroundStream& operator=(const FZorvGroundStream&) = delete;

    /// Game thread: generates Coords in the given order on up to NumTasks workers at once; every
    /// one of them is pending until MarkShown.
    void Start(const TArray<FIntVector>& Coords, int32 NumTasks);
    /// Game thread: lines Coords up, pending from now on, for workers that Launch sets going.
    void LineUp(const TArray<FIntVector>& Coords);
    /// Game thread: sets up to NumTasks workers (at least one) generating the chunks lined up.
    void Launch(int32 NumTasks);
    /// Game thread: the chunks generated since the last call, in no particular order.
    void TakeGenerated(TArray<TUniquePtr<FZorvVoxelChunk>>& Out);
    /// Game thread: moves a chunk still waiting for a worker to the front of the line.
    void Hurry(const FIntVector& Coord);
    /// Game thread: takes a chunk out of the workers' line (the caller builds it itself); a
    /// chunk a worker already has is left to it, and its copy is simply not needed.
    void Withdraw(const FIntVector& Coord);
    /// Game thread: chunks whose meshes are being rebuilt elsewhere (a join snapshot's) count as
    /// pending until they are shown.
    void AddPending(const TArray<FIntVector>& Coords) { Pending.insert(Coords.begin(), Coords.end()); }
    /// Game thread: the chunk's mesh is in; it is no longer pending.
    void MarkShown(const FIntVector& Coord);
    bool IsPending(const FIntVector& Coord) const { return Pending.count(Coord) != 0; }
    int32 NumPending() const { return int32(Pending.size()); }
    /// The pending chunks, in no particular order.
    TArray<FIntVector> GetPending() const { return TArray<FIntVector>(Pending.begin(), Pending.end()); }
    /// Blocks until every worker has stopped (the line is dropped first).
    void Stop();

private:
    struct FShared
    {
        std::mutex Mutex;
        std::deque<FIntVector> Line;
        TArray<TUniquePtr<FZorvVoxelChunk>> Generated;
    };
    const FZorvTerrainGenerator& Generator;
    TSharedPtr<FShared> Shared;
    TArray<FTask> Tasks;
    TSet<FIntVector, FZorvChunkCoordHash> Pending;
};
