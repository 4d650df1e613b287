#pragma once
// FZorvPileGrid: the loose piles of a world bucketed by where they lie, in squares of CellCm
// on the ground, so that a machine looking for the piles inside a box (a belt sweeping what
// lies on it) looks only at those near it instead of walking every pile of the site. The
// buckets are made once and kept while no pile came, went or moved (the piles' balls count
// their moves); a look after any of that makes them again. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"

class AZorvPileActor;
class UWorld;

class FZorvPileGrid
{
public:
    /// Side (cm) of a square of the grid.
    static constexpr double CellCm = 400.0;

    /// Every pile of World not being destroyed that may lie strictly inside the box Min..Max,
    /// in the world's actor order (the order an actor walk visits them): all those that do, and
    /// others near them. The caller tests each as it would in a walk of all the piles.
    static void Candidates(UWorld* World, const FVector& Min, const FVector& Max, TArray<AZorvPileActor*>& Out);

private:
    struct FEntry
    {
        uint64 Cell = 0;
        /// Place in the world's actor order.
        uint32 Order = 0;
        AZorvPileActor* Pile = nullptr;
    };

    static FZorvPileGrid& Shared();
    static uint64 CellKey(int64 X, int64 Y);
    static int64 CellOf(double Cm);
    void Refresh(UWorld* World);

    TWeakObjectPtr<UWorld> BuiltFor;
    uint64 BuiltActorList = 0;
    uint64 BuiltMoves = 0;
    /// The piles sorted by cell, each cell's in actor order.
    TArray<FEntry> Entries;
};
