/*
 * Generates chunks on worker tasks. Coordinates wait in a line under a mutex; workers take them
 * from the front and add finished chunks to a list that the game thread drains. The pending set is
 * separate, has no lock and stays with the game thread.
 */
#include "ZorvTerrain/Private/ZorvGroundStream.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"

#include <algorithm>

FZorvGroundStream::FZorvGroundStream(const FZorvTerrainGenerator& InGenerator)
    : Generator(InGenerator), Shared(std::make_shared<FShared>())
{
}

FZorvGroundStream::~FZorvGroundStream() { Stop(); }

void FZorvGroundStream::Start(const TArray<FIntVector>& Coords, int32 NumTasks)
{
    LineUp(Coords);
    Launch(NumTasks);
}

void FZorvGroundStream::LineUp(const TArray<FIntVector>& Coords)
{
    {
        std::lock_guard<std::mutex> Lock(Shared->Mutex);
        for (const FIntVector& Coord : Coords)
        {
            Shared->Line.push_back(Coord);
        }
    }
    // The set drops duplicates but the line keeps them, so a coordinate passed twice is pending
    // once and generated twice.
    Pending.insert(Coords.begin(), Coords.end());
}

void FZorvGroundStream::Launch(int32 NumTasks)
{
    size_t Lined = 0;
    {
        std::lock_guard<std::mutex> Lock(Shared->Mutex);
        Lined = Shared->Line.size();
    }
    // Besides saving a useless task, this return keeps the upper bound of the clamp below at 1 or
    // more.
    if (Lined == 0)
    {
        return;
    }
    // A few workers, not all of them: the meshes of what they make, and everything else the
    // game hands the pool, keep running beside them.
    const int32 Count = std::clamp(NumTasks, 1, int32(Lined));
    // With 2 chunks lined up, a NumTasks of 4 starts 2 workers, and 0 still starts 1.
    for (int32 T = 0; T < Count; ++T)
    {
        // Each task shares ownership of the line and results, but holds the generator by plain
        // pointer, so the generator must outlive the tasks.
        Tasks.push_back(LaunchTask("TerrainGroundStream", [S = Shared, Gen = &Generator] {
            for (;;)
            {
                FIntVector Coord;
                {
                    std::lock_guard<std::mutex> Lock(S->Mutex);
                    if (S->Line.empty())
                    {
                        return;
                    }
                    Coord = S->Line.front();
                    S->Line.pop_front();
                }
                TUniquePtr<FZorvVoxelChunk> Chunk = std::make_unique<FZorvVoxelChunk>(Coord);
                // Filling runs without the lock, so workers generate side by side and the game
                // thread is not held up.
                Gen->FillChunk(*Chunk);
                std::lock_guard<std::mutex> Lock(S->Mutex);
                S->Generated.push_back(std::move(Chunk));
            }
        }));
    }
}

void FZorvGroundStream::TakeGenerated(TArray<TUniquePtr<FZorvVoxelChunk>>& Out)
{
    std::lock_guard<std::mutex> Lock(Shared->Mutex);
    for (TUniquePtr<FZorvVoxelChunk>& Chunk : Shared->Generated)
    {
        Out.push_back(std::move(Chunk));
    }
    Shared->Generated.clear();
}

void FZorvGroundStream::Hurry(const FIntVector& Coord)
{
    std::lock_guard<std::mutex> Lock(Shared->Mutex);
    const auto Found = std::find(Shared->Line.begin(), Shared->Line.end(), Coord);
    if (Found != Shared->Line.end() && Found != Shared->Line.begin())
    {
        Shared->Line.erase(Found);
        Shared->Line.push_front(Coord);
    }
}

// The chunk stays pending; only MarkShown ends that.
void FZorvGroundStream::Withdraw(const FIntVector& Coord)
{
    std::lock_guard<std::mutex> Lock(Shared->Mutex);
    const auto Found = std::find(Shared->Line.begin(), Shared->Line.end(), Coord);
    if (Found != Shared->Line.end())
    {
        Shared->Line.erase(Found);
    }
}

void FZorvGroundStream::MarkShown(const FIntVector& Coord) { Pending.erase(Coord); }

void FZorvGroundStream::Stop()
{
    {
        std::lock_guard<std::mutex> Lock(Shared->Mutex);
        Shared->Line.clear();
    }
    // The wait comes after the lock is released, because a worker needs the mutex to hand over its
    // last chunk and would otherwise never finish.
    for (const FTask& Task : Tasks)
    {
        Task.Wait();
    }
    Tasks.clear();
}
