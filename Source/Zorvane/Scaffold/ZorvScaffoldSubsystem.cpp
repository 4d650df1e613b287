/*
 * Keeps a weak list of the scaffold pieces in a world and answers questions about them by walking
 * that list afresh on each call. The structure queries, the dig check and the look refresh go
 * through GetPieces, so they share one rule for which pieces count. Placement and removal checks
 * gather entries here, then hand them to the ZorvScaffold rules with a probe for terrain and
 * ground. RegisterPiece and UnregisterPiece mark the looks dirty, and Tick does the refresh later,
 * so many changes in one frame cost one pass.
 */
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>

ZCLASS_IMPL(UZorvScaffoldSubsystem)

// Terrain edits, many floors below, ask this subsystem whether they may go ahead.
static const bool GDigGuardHandedIn = (TZorvHandedClass<FZorvDigGuardSlot>::Set(&UZorvScaffoldSubsystem::StaticClass), true);

FZorvScafWorldProbe::FZorvScafWorldProbe(const UWorld* InWorld) : World(InWorld), Terrain(AZorvTerrainActor::FindTerrainActor(InWorld)) {}

// Without a terrain actor no point counts as solid.
bool FZorvScafWorldProbe::IsSolidAt(const FVector& WorldPoint) const { return Terrain && Terrain->IsSolidAt(WorldPoint); }

bool FZorvScafWorldProbe::TraceGround(const FVector& Start, const FVector& End, FVector& OutImpact, FVector& OutNormal, bool& bOnTerrain) const
{
    // Cleared before the early returns, so a miss never leaves a stale true. OutImpact and
    // OutNormal are written on a hit only.
    bOnTerrain = false;
    if (!World)
    {
        return false;
    }
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvScafGround"), false);
    if (!World->LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic, Params) || !Hit.bBlockingHit)
    {
        return false;
    }
    OutImpact = Hit.ImpactPoint;
    OutNormal = Hit.ImpactNormal;
    // Anything else that blocks the trace still counts as ground, but is reported as not terrain.
    bOnTerrain = dynamic_cast<const AZorvTerrainActor*>(Hit.GetActor()) != nullptr;
    return true;
}

UZorvScaffoldSubsystem* UZorvScaffoldSubsystem::Get(const UWorld* World) { return World ? World->GetSubsystem<UZorvScaffoldSubsystem>() : nullptr; }

UZorvScaffoldSubsystem* UZorvScaffoldSubsystem::GetFor(const AActor* Actor) { return Actor ? Get(Actor->GetWorld()) : nullptr; }

void UZorvScaffoldSubsystem::RegisterPiece(AZorvScaffoldPiece* Piece)
{
    if (!Piece)
    {
        return;
    }
    // Registering the same piece twice keeps one entry, yet still marks the looks dirty.
    if (std::none_of(Pieces.begin(), Pieces.end(), [Piece](const TWeakObjectPtr<AZorvScaffoldPiece>& P) { return P.Get() == Piece; }))
    {
        Pieces.push_back(Piece);
    }
    MarkDirty();
}

void UZorvScaffoldSubsystem::UnregisterPiece(AZorvScaffoldPiece* Piece)
{
    // Expired entries are swept out along with the piece itself.
    std::erase_if(Pieces, [Piece](const TWeakObjectPtr<AZorvScaffoldPiece>& P) { return !P.Get() || P.Get() == Piece; });
    MarkDirty();
}

void UZorvScaffoldSubsystem::MarkDirty()
{
    // Tick clears bDirty but leaves Revision alone, so a caller can compare it with a remembered
    // value to notice a change.
    ++Revision;
    bDirty = true;
}

TArray<AZorvScaffoldPiece*> UZorvScaffoldSubsystem::GetPieces() const
{
    TArray<AZorvScaffoldPiece*> Out;
    for (const TWeakObjectPtr<AZorvScaffoldPiece>& P : Pieces)
    {
        // A piece can still resolve while it is being destroyed. Skipping it here stops it from
        // supporting its neighbours in the checks.
        if (AZorvScaffoldPiece* Piece = P.Get(); Piece && !Piece->IsActorBeingDestroyed())
        {
            Out.push_back(Piece);
        }
    }
    return Out;
}

void UZorvScaffoldSubsystem::GatherStructure(int32 StructureId, TArray<FZorvScafEntry>& OutEntries, const AZorvScaffoldPiece* Excluded) const
{
    OutEntries.clear();
    for (AZorvScaffoldPiece* Piece : GetPieces())
    {
        // A null Excluded leaves nothing out.
        if (Piece->StructureId == StructureId && Piece != Excluded)
        {
            OutEntries.push_back(Piece->MakeEntry());
        }
    }
}

bool UZorvScaffoldSubsystem::FindFrame(int32 StructureId, FZorvScafFrame& OutFrame) const
{
    for (AZorvScaffoldPiece* Piece : GetPieces())
    {
        if (Piece->StructureId == StructureId)
        {
            // The first registered piece speaks for the whole structure. OutFrame stays untouched
            // when the id is not found.
            OutFrame = Piece->Frame;
            return true;
        }
    }
    return false;
}

int32 UZorvScaffoldSubsystem::NextStructureId() const
{
    // With ids 2 and 5 in use the result is 6, and with no pieces it is 1. Gaps are not filled,
    // but the highest id comes round again once its last piece is gone.
    int32 Max = 0;
    for (AZorvScaffoldPiece* Piece : GetPieces())
    {
        Max = std::max(Max, Piece->StructureId);
    }
    return Max + 1;
}

void UZorvScaffoldSubsystem::FindStructuresNear(const FVector& Point, double RadiusCm, TArray<int32>& OutIds) const
{
    for (AZorvScaffoldPiece* Piece : GetPieces())
    {
        // OutIds is added to, not cleared, and each id found goes in once. A centre exactly at
        // RadiusCm is outside.
        if (FVector::Dist(Piece->GetCentre(), Point) < RadiusCm && std::find(OutIds.begin(), OutIds.end(), Piece->StructureId) == OutIds.end())
        {
            OutIds.push_back(Piece->StructureId);
        }
    }
}

FZorvScafCheck UZorvScaffoldSubsystem::ValidatePiece(const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Entries,
                                                     const FZorvScafEntry& Candidate, bool bBoltMode) const
{
    const FZorvScafWorldProbe Probe(GetWorld());
    return ZorvScaffold::Validate(Probe, Frame, Entries, Candidate, bBoltMode);
}

bool UZorvScaffoldSubsystem::CanRemove(const AZorvScaffoldPiece* Piece, FText* OutReason) const
{
    if (!Piece)
    {
        return false;
    }
    TArray<FZorvScafEntry> Others;
    // The piece is left out of Others and passed separately, so the rules can judge the structure
    // without it.
    GatherStructure(Piece->StructureId, Others, Piece);
    const FZorvScafWorldProbe Probe(GetWorld());
    return ZorvScaffold::CanRemove(Probe, Piece->Frame, Others, Piece->MakeEntry(), OutReason);
}

bool UZorvScaffoldSubsystem::CheckDigBlocked(const AZorvTerrainActor* Terrain, const FZorvOp& Op, FText* OutReason) const
{
    if (!GetWorld() || !Terrain || !Terrain->GetRootComponent())
    {
        return false;
    }
    // Noise widens the guarded zone: a NoiseCm of 20 gives a margin of 50 cm.
    const double Margin = 30.0 + double(Op.NoiseCm);
    const FTransform& ToWorld = Terrain->GetRootComponent()->GetComponentTransform();
    for (AZorvScaffoldPiece* Piece : GetPieces())
    {
        // Holograms and half-tightened pieces do not hold up digging.
        if (!Piece->AreAllBoltsTight())
        {
            continue;
        }
        FVector Anchor;
        const FVector Node = ZorvScaffold::CellToWorld(Piece->Frame, Piece->Cell);
        if (Piece->Type == EZorvScafPiece::WallTie)
        {
            // Rot counts quarter turns on top of the frame's yaw, and the mask wraps it: Rot 1 or
            // 5 with a yaw of 30 points to 120 degrees. The anchor lies ExtentCm out that way.
            Anchor = Node + ZorvScaffold::YawDir(double(Piece->Rot & 3) * 90.0 + double(Piece->Frame.Yaw)) * double(Piece->ExtentCm);
        }
        else if (Piece->Type == EZorvScafPiece::BaseJack)
        {
            // The point tested is 10 cm below the jack's foot, inside the ground: an extent of 40
            // puts it 50 cm under the node.
            Anchor = Node - FVector(0.0, 0.0, double(Piece->ExtentCm) + 10.0);
        }
        else
        {
            continue;
        }
        // Op is in the terrain actor's local space, so the world anchor must be converted before
        // the two are compared.
        if (ZorvDigGuard::AnchorInsideOp(ZorvScaffold::WorldToLocalSafe(ToWorld, Anchor), Op, Margin))
        {
            if (OutReason)
            {
                *OutReason = Piece->Type == EZorvScafPiece::WallTie
                                 ? NSLOCTEXT("ZorvScaffold", "TieInWay", "A scaffold wall tie is anchored here. Take it down first, or dig somewhere else.")
                                 : NSLOCTEXT("ZorvScaffold", "JackInWay",
                                             "A scaffold base jack stands on this ground. Take the tower down first, or dig somewhere else.");
            }
            return true;
        }
    }
    return false;
}

void UZorvScaffoldSubsystem::NoteTakenDownCredit()
{
    if (AZorvGameState* GS = GetWorld() ? GetWorld()->GetGameState<AZorvGameState>() : nullptr)
    {
        ++GS->BuildCreditsTakenDown;
    }
}

bool UZorvScaffoldSubsystem::ConsumeTakenDownCredit()
{
    AZorvGameState* GS = GetWorld() ? GetWorld()->GetGameState<AZorvGameState>() : nullptr;
    // The count is never taken below zero here, and false tells the caller that no credit was
    // used.
    if (!GS || GS->BuildCreditsTakenDown <= 0)
    {
        return false;
    }
    --GS->BuildCreditsTakenDown;
    return true;
}

void UZorvScaffoldSubsystem::Tick(float DeltaTime)
{
    (void)DeltaTime;
    if (!bDirty)
    {
        return;
    }
    // Cleared before the refresh, so a MarkDirty raised by UpdateLook is kept for the next tick.
    bDirty = false;
    std::erase_if(Pieces, [](const TWeakObjectPtr<AZorvScaffoldPiece>& P) { return !P.Get(); });
    // GetPieces returns a copy, so the loop does not depend on Pieces staying unchanged.
    for (AZorvScaffoldPiece* Piece : GetPieces())
    {
        if (Piece->HasActorBegunPlay())
        {
            Piece->UpdateLook();
        }
    }
}
