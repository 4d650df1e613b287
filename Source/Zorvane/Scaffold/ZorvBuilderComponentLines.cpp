// UZorvBuilderComponent's line kits: the host's checked commit, undo and in-place upgrade of
// track and belt segments through the line planner, and the answer back to the owning client.

#include "Zorvane/Scaffold/ZorvBuilderComponent.h"

#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/World/World.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvSplinePlanner.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Scaffold/ZorvBuilderAccess.h"

#include <cmath>

ZNET_FUNCTION(UZorvBuilderComponent, ServerSplineCommit, Server, Reliable,
              (const FVector& StartPoint, const FVector& StartDir, const FVector& Aim, bool bStraight), StartPoint, StartDir, Aim, bStraight)
ZNET_FUNCTION(UZorvBuilderComponent, ServerSplineUndo, Server, Reliable, ())
ZNET_FUNCTION(UZorvBuilderComponent, ServerSplineUpgrade, Server, Reliable, (AActor * Seg), Seg)
ZNET_FUNCTION(UZorvBuilderComponent, ClientSplineResult, Client, Reliable,
              (bool bOk, const FText& Why, const FVector& NewStart, const FVector& NewDir, bool bUndo, uint8 StartKind), bOk, Why, NewStart,
              NewDir, bUndo, StartKind)

using namespace ZorvBuilderAccess;

namespace
{
/// Line points travel in whole centimetres.
FVector WholeCm(const FVector& V) { return FVector(std::round(V.X), std::round(V.Y), std::round(V.Z)); }
} // namespace

void UZorvBuilderComponent::ServerSplineCommit_Implementation(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim,
                                                              bool bStraight)
{
    SplineCommit(StartPoint, StartDir, Aim, bStraight);
}

bool UZorvBuilderComponent::SplineCommit(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim, bool bStraight)
{
    AZorvCharacter* Owner = OwnerOf(this);
    UZorvSplinePlanner* Lines = Planner.Get();
    UZorvSplineKind* Kind = KindForTool(HeldTool(Owner));
    if (!Owner || !Owner->HasAuthority() || !Lines || !Kind || !IsFiniteVector(StartPoint) || !IsFiniteVector(StartDir) ||
        !IsFiniteVector(Aim) || FVector::Dist(Aim, Owner->GetActorLocation()) > LineReachCm ||
        FVector::Dist(StartPoint, Owner->GetActorLocation()) > AZorvCharacter::MaxWorldCoordinateCm)
    {
        return false;
    }
    const FVector Start = WholeCm(StartPoint);
    const FVector Dir = StartDir.GetSafeNormal();
    FText Why;
    AZorvSplineSegment* Segment = Lines->Commit(GetWorld(), Kind, Owner->Inventory->GetActiveItem(), Start, Dir, WholeCm(Aim), bStraight, Owner, Why);
    if (!Segment)
    {
        ClientSplineResult(false, Why, Start, Dir, false, 0);
        return false;
    }
    const float Length = Segment->GetLength();
    const FVector End = Segment->GetLocationAtDistance(Length);
    MulticastPlaced(WholeCm(End));
    // The next segment goes on from this one's end.
    ClientSplineResult(true, Why, WholeCm(End), Segment->GetDirectionAtDistance(Length).GetSafeNormal(), false, 0);
    return true;
}

void UZorvBuilderComponent::ServerSplineUndo_Implementation()
{
    AZorvCharacter* Owner = OwnerOf(this);
    UZorvSplinePlanner* Lines = Planner.Get();
    if (!Owner || !Owner->HasAuthority() || !Lines)
    {
        return;
    }
    FText Why;
    FVector Start = FVector::ZeroVector, Dir = FVector::ZeroVector;
    uint8 StartKind = 0;
    const bool bOk = Lines->Undo(Owner, Why, Start, Dir, StartKind);
    ClientSplineResult(bOk, Why, WholeCm(Start), Dir.GetSafeNormal(), true, StartKind);
}

void UZorvBuilderComponent::ServerSplineUpgrade_Implementation(AActor* Seg) { SplineUpgrade(Cast<AZorvSplineSegment>(Seg)); }

bool UZorvBuilderComponent::SplineUpgrade(AZorvSplineSegment* Segment)
{
    AZorvCharacter* Owner = OwnerOf(this);
    const UZorvToolDef* Tool = HeldTool(Owner);
    UZorvSplineKind* Kind = KindForTool(Tool);
    if (!Owner || !Owner->HasAuthority() || !Kind || !Segment || Segment->IsActorBeingDestroyed())
    {
        return false;
    }
    const float Length = Segment->GetLength();
    if (!std::isfinite(Length) || FVector::Dist(Segment->GetActorLocation(), Owner->GetActorLocation()) > double(Length) + 4500.0)
    {
        return false;
    }
    FText Why;
    if (!Kind->UpgradeSegment(Segment, Tool, Owner, Why))
    {
        if (!Why.IsEmpty())
        {
            Owner->ClientMessage(Why);
        }
        return false;
    }
    MulticastPlaced(WholeCm(Segment->GetLocationAtDistance(Length * 0.5f)));
    return true;
}

void UZorvBuilderComponent::ClientSplineResult_Implementation(bool bOk, const FText& Why, const FVector& NewStart, const FVector& NewDir,
                                                              bool bUndo, uint8 StartKind)
{
    if (UZorvSplinePlanner* Lines = Planner.Get())
    {
        Lines->HandleResult(bOk, Why, NewStart, NewDir, bUndo, StartKind);
    }
}
