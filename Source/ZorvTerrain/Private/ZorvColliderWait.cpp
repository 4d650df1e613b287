/*
 * Builds collision meshes in the background while letting the game thread demand particular chunks
 * at once. Add files an entry in both the Waiting map and the Order array, Launch gives a worker
 * task its own snapshot of Order, and TakeCooked or CookNow moves finished meshes out and drops
 * their entries from both containers. Each entry's atomic State settles which thread cooks it,
 * since a worker and CookNow may reach the same one.
 */
#include "ZorvTerrain/Private/ZorvColliderWait.h"

#include "Engine/Core/Tasks/ParallelFor.h"

#include <algorithm>
#include <thread>

FZorvColliderWait::~FZorvColliderWait()
{
    for (const FTask& Task : Tasks)
    {
        Task.Wait();
    }
}

void FZorvColliderWait::Add(const FIntVector& Coord, TArray<FVector3f> Positions, TArray<int32> Triangles)
{
    // Drops an earlier entry for the same chunk from Order as well, so a late cook of its old
    // geometry is never handed out.
    Forget(Coord);
    TSharedPtr<FEntry> Entry = std::make_shared<FEntry>();
    Entry->Coord = Coord;
    Entry->Positions = std::move(Positions);
    Entry->Triangles = std::move(Triangles);
    Waiting[Coord] = Entry;
    Order.push_back(std::move(Entry));
}

void FZorvColliderWait::Forget(const FIntVector& Coord)
{
    const auto Found = Waiting.find(Coord);
    if (Found == Waiting.end())
    {
        return;
    }
    const TSharedPtr<FEntry> Entry = Found->second;
    Waiting.erase(Found);
    std::erase(Order, Entry);
}

void FZorvColliderWait::Cook(FEntry& Entry, bool bWait)
{
    int32 Expected = 0;
    // Only one thread can move State from 0 to 1, so entries launched twice are still cooked once.
    if (Entry.State.compare_exchange_strong(Expected, 1))
    {
        Entry.Cooked = FPhysicsTriangleMesh::Build(Entry.Positions, Entry.Triangles);
        Entry.Positions = TArray<FVector3f>();
        Entry.Triangles = TArray<int32>();
        // Stored last with release: a thread that reads 2 with acquire also sees Cooked complete.
        Entry.State.store(2, std::memory_order_release);
        return;
    }
    while (bWait && Entry.State.load(std::memory_order_acquire) != 2)
    {
        std::this_thread::yield(); // a worker has it; one chunk's cook is well under a millisecond
    }
}

void FZorvColliderWait::Launch()
{
    if (Order.empty())
    {
        return;
    }
    // One task that fans out on the workers; the entries stay alive with it whatever is
    // forgotten meanwhile.
    Tasks.push_back(LaunchTask("TerrainColliderWait", [Entries = Order] {
        ParallelFor(int32(Entries.size()), [&Entries](int32 I) { Cook(*Entries[size_t(I)], false); });
    }));
}

void FZorvColliderWait::TakeCooked(TArray<FCooked>& Out)
{
    size_t Kept = 0;
    for (size_t I = 0; I < Order.size(); ++I)
    {
        TSharedPtr<FEntry>& Entry = Order[I];
        if (Entry->State.load(std::memory_order_acquire) == 2)
        {
            Out.emplace_back(Entry->Coord, std::move(Entry->Cooked));
            Waiting.erase(Entry->Coord);
            continue;
        }
        // Compacts Order in place, keeping its sequence: with A cooked, B waiting and C cooked, B
        // moves to slot 0 and Kept ends at 1.
        Order[Kept++] = std::move(Entry);
    }
    Order.resize(Kept);
    std::erase_if(Tasks, [](const FTask& Task) { return Task.IsCompleted(); });
}

void FZorvColliderWait::CookNow(const TArray<FIntVector>& Coords, TArray<FCooked>& Out)
{
    TArray<TSharedPtr<FEntry>> Now;
    for (const FIntVector& Coord : Coords)
    {
        // A coordinate listed twice is taken once; a second pass would hand out an already
        // moved-from pointer.
        if (const auto Found = Waiting.find(Coord); Found != Waiting.end() && std::find(Now.begin(), Now.end(), Found->second) == Now.end())
        {
            Now.push_back(Found->second);
        }
    }
    if (Now.empty())
    {
        return;
    }
    ParallelFor(int32(Now.size()), [&Now](int32 I) { Cook(*Now[size_t(I)], true); });
    for (const TSharedPtr<FEntry>& Entry : Now)
    {
        Out.emplace_back(Entry->Coord, std::move(Entry->Cooked));
        Waiting.erase(Entry->Coord);
        std::erase(Order, Entry);
    }
}

TArray<FIntVector> FZorvColliderWait::GetWaiting() const
{
    TArray<FIntVector> Coords;
    Coords.reserve(Order.size());
    for (const TSharedPtr<FEntry>& Entry : Order)
    {
        Coords.push_back(Entry->Coord);
    }
    return Coords;
}
