#pragma once
// UZorvScaffoldSubsystem: knows every scaffold piece of its world and answers the structure
// queries of the builder, the bolts and the looks. A structure is the set of pieces with one
// StructureId. Changes only mark the looks dirty; the next tick refreshes every piece once,
// since a hologram's colour depends on the pieces around it. It is also the site's dig guard:
// the ground under a built base jack and the rock holding a built wall tie cannot be dug.
// Game thread only.

#include "Engine/World/WorldSubsystem.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"

class AActor;
class AZorvScaffoldPiece;
class AZorvTerrainActor;
class UWorld;

/// The placement check's view of a real world: the site's terrain and one ground trace.
class FZorvScafWorldProbe : public IZorvScafWorld
{
public:
    explicit FZorvScafWorldProbe(const UWorld* InWorld);
    bool HasTerrain() const override { return Terrain != nullptr; }
    bool IsSolidAt(const FVector& WorldPoint) const override;
    bool TraceGround(const FVector& Start, const FVector& End, FVector& OutImpact, FVector& OutNormal, bool& bOnTerrain) const override;

private:
    const UWorld* World = nullptr;
    const AZorvTerrainActor* Terrain = nullptr;
};

class UZorvScaffoldSubsystem : public UTickableWorldSubsystem, public IZorvDigGuard
{
    ZCLASS(UZorvScaffoldSubsystem, UTickableWorldSubsystem, Zorvane)
public:
    static UZorvScaffoldSubsystem* Get(const UWorld* World);
    static UZorvScaffoldSubsystem* GetFor(const AActor* Actor);

    void RegisterPiece(AZorvScaffoldPiece* Piece);
    void UnregisterPiece(AZorvScaffoldPiece* Piece);
    void MarkDirty();
    void GatherStructure(int32 StructureId, TArray<FZorvScafEntry>& OutEntries, const AZorvScaffoldPiece* Excluded) const;
    bool FindFrame(int32 StructureId, FZorvScafFrame& OutFrame) const;
    int32 NextStructureId() const;
    void FindStructuresNear(const FVector& Point, double RadiusCm, TArray<int32>& OutIds) const;
    /// The live pieces, in registration order.
    TArray<AZorvScaffoldPiece*> GetPieces() const;

    FZorvScafCheck ValidatePiece(const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Entries, const FZorvScafEntry& Candidate,
                                 bool bBoltMode) const;
    bool CanRemove(const AZorvScaffoldPiece* Piece, FText* OutReason) const;
    /// True when the edit must not happen (its centre in the terrain actor's local space).
    bool CheckDigBlocked(const AZorvTerrainActor* Terrain, const FZorvOp& Op, FText* OutReason) const;
    bool IsDigBlocked(const AZorvTerrainActor* Terrain, const FZorvOp& Op, FText* OutReason) const override
    {
        return CheckDigBlocked(Terrain, Op, OutReason);
    }

    /// Construct credit: a credited piece taken down leaves a credit that the next completed
    /// piece uses up instead of counting again, so build and take-down cycles earn nothing.
    /// The credits are the game state's, which keeps them in the site save (nothing is
    /// counted on a world without one).
    void NoteTakenDownCredit();
    bool ConsumeTakenDownCredit();

    void Tick(float DeltaTime) override;

    int32 Revision = 0;
    bool bDirty = false;

private:
    TArray<TWeakObjectPtr<AZorvScaffoldPiece>> Pieces;
};
