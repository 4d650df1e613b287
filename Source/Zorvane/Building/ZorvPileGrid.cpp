/*
 * Keeps one list of piles sorted by ground square and answers box lookups from it. Candidates has
 * Refresh bring the list up to date, picks the entries of the squares the box covers, then returns
 * their piles in actor order. Entries hold plain pointers, so Refresh must run before one is read.
 * The list holds one world at a time, and a lookup for another world rebuilds it.
 */
#include "Zorvane/Building/ZorvPileGrid.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Far enough for any site; a place beyond it shares the outermost square.
constexpr double FarthestCell = 1 << 30;
} // namespace

FZorvPileGrid& FZorvPileGrid::Shared()
{
    static FZorvPileGrid Grid;
    return Grid;
}

// Rounds down, so -1 cm falls in square -1 and 400 cm in square 1. The clamp comes before the cast
// because a huge or infinite double does not fit an int64.
int64 FZorvPileGrid::CellOf(double Cm) { return int64(std::clamp(std::floor(Cm / CellCm), -FarthestCell, FarthestCell)); }

// Adding 2^31 makes negative squares sort before positive ones. With X in the high half, the
// squares of one X from Y0 to Y1 form one unbroken key range.
uint64 FZorvPileGrid::CellKey(int64 X, int64 Y) { return (uint64(X + (int64(1) << 31)) << 32) | uint64(Y + (int64(1) << 31)); }

void FZorvPileGrid::Refresh(UWorld* World)
{
    if (BuiltFor.Get() == World && BuiltActorList == World->GetActorListVersion() && BuiltMoves == USceneComponent::GetWatchedMoves())
    {
        return;
    }
    BuiltFor = World;
    BuiltActorList = World->GetActorListVersion();
    BuiltMoves = USceneComponent::GetWatchedMoves();
    Entries.clear();
    uint32 Order = 0;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        const FVector At = Pile->GetActorLocation();
        // A place that is not a number lies inside no box.
        if (std::isfinite(At.X) && std::isfinite(At.Y))
        {
            Entries.push_back(FEntry{CellKey(CellOf(At.X), CellOf(At.Y)), Order, Pile});
        }
        ++Order;
    }
    std::sort(Entries.begin(), Entries.end(), [](const FEntry& A, const FEntry& B) { return A.Cell != B.Cell ? A.Cell < B.Cell : A.Order < B.Order; });
}

void FZorvPileGrid::Candidates(UWorld* World, const FVector& Min, const FVector& Max, TArray<AZorvPileActor*>& Out)
{
    Out.clear();
    if (!World || !(Min.X <= Max.X) || !(Min.Y <= Max.Y))
    {
        return;
    }
    FZorvPileGrid& Grid = Shared();
    Grid.Refresh(World);
    // A place strictly inside the box lies in a square between the squares of its corners.
    const int64 X0 = CellOf(Min.X), X1 = CellOf(Max.X), Y0 = CellOf(Min.Y), Y1 = CellOf(Max.Y);
    TArray<const FEntry*> Found;
    if (double(X1 - X0 + 1) * double(Y1 - Y0 + 1) > double(Grid.Entries.size()))
    {
        // A box over more squares than there are piles: every pile is looked at.
        for (const FEntry& Entry : Grid.Entries)
        {
            Found.push_back(&Entry);
        }
    }
    else
    {
        for (int64 X = X0; X <= X1; ++X)
        {
            const auto First = std::lower_bound(Grid.Entries.begin(), Grid.Entries.end(), CellKey(X, Y0),
                                                [](const FEntry& Entry, uint64 Key) { return Entry.Cell < Key; });
            const uint64 Last = CellKey(X, Y1);
            for (auto It = First; It != Grid.Entries.end() && It->Cell <= Last; ++It)
            {
                Found.push_back(&*It);
            }
        }
    }
    // The entries were gathered square by square, so Order puts them back in actor order.
    std::sort(Found.begin(), Found.end(), [](const FEntry* A, const FEntry* B) { return A->Order < B->Order; });
    for (const FEntry* Entry : Found)
    {
        // A pile can start being destroyed while the list still holds it, so this is asked at each
        // lookup.
        if (!Entry->Pile->IsActorBeingDestroyed())
        {
            Out.push_back(Entry->Pile);
        }
    }
}
