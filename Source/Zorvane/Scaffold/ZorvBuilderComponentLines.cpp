// UZorvBuilderComponent's line kits: the line planner's view of the owner, the host's checked
// commit, undo and in-place upgrade of track and belt segments, and the answer back to the
// owning client. Every refused commit is answered, so the client puts its previous start back.

#include "Zorvane/Scaffold/ZorvBuilderComponent.h"

#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/World/World.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvSplinePlanner.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Scaffold/ZorvBuilderAccess.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

#define LOCTEXT_NAMESPACE "ZorvSpline"

// Commit, undo and upgrade go from the client to the host. ClientSplineResult is the way back, but
// only for commit and undo: a refused upgrade that has a reason reports it through ClientMessage
// instead.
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

// --- IZorvLineHost ---

const UZorvToolDef* UZorvBuilderComponent::GetLineKit() const { return HeldTool(OwnerOf(this)); }

// Sprinting doubles as the switch for a straight line. Without an owner the answer is false, so
// the planner can ask at any time.
bool UZorvBuilderComponent::IsLineStraightHeld() const
{
    const AZorvCharacter* Owner = OwnerOf(this);
    return Owner && Owner->bSprinting;
}

bool UZorvBuilderComponent::IsLineOwnerCrouching() const
{
    const AZorvCharacter* Owner = OwnerOf(this);
    return Owner && Owner->bIsCrouched;
}

AActor* UZorvBuilderComponent::GetLineGhostOwner() const { return OwnerOf(this); }

void UZorvBuilderComponent::SendLineUpgrade(AZorvSplineSegment* Segment) { ServerSplineUpgrade(Segment); }

// --- Host ---

void UZorvBuilderComponent::ServerSplineCommit_Implementation(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim,
                                                              bool bStraight)
{
    SplineCommit(StartPoint, StartDir, Aim, bStraight);
}

// Returns true only when a segment was laid. A missing owner, authority or planner ends the call
// with no answer; past that guard, each way out sends the client exactly one ClientSplineResult.
bool UZorvBuilderComponent::SplineCommit(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim, bool bStraight)
{
    AZorvCharacter* Owner = OwnerOf(this);
    UZorvSplinePlanner* Lines = Planner.Get();
    const UZorvToolDef* Kit = HeldTool(Owner);
    UZorvSplineKind* Kind = KindForTool(Kit);
    if (!Owner || !Owner->HasAuthority() || !Lines)
    {
        return false;
    }
    // Tested before rounding and normalising, because Start and Dir are echoed in a refusal: bad
    // input goes back as zero vectors and not as NaN.
    const bool bFinite = IsFiniteVector(StartPoint) && IsFiniteVector(StartDir) && IsFiniteVector(Aim);
    const FVector Start = bFinite ? WholeCm(StartPoint) : FVector::ZeroVector;
    const FVector Dir = bFinite ? StartDir.GetSafeNormal() : FVector::ZeroVector;
    // A refusal is always answered, so the client never keeps a start the host did not lay.
    const auto Refuse = [&](const FText& Why) {
        ClientSplineResult(false, Why, Start, Dir, false, 0);
        return false;
    };
    if (!bFinite)
    {
        UE_LOG(LogZorvane, Warning, "Line commit from %s refused: a point is not a finite number.", Owner->GetName().c_str());
        return Refuse(FText());
    }
    // The kind is checked here and not in the first guard, so a client whose held tool has no line
    // kind still gets its answer.
    if (!Kind)
    {
        return Refuse(FText());
    }
    const FVector At = Owner->GetActorLocation();
    // Both ends of the wanted segment are measured from where the host has the owner. A point at
    // exactly LineReachCm still passes.
    if (FVector::Dist(Aim, At) > LineReachCm || FVector::Dist(StartPoint, At) > LineReachCm)
    {
        return Refuse(LOCTEXT("TooFarToLay", "That's too far away to lay from here"));
    }
    const double T = Now();
    // The time is stored only after this test passes and before the planner runs. A commit that
    // comes too early therefore doesn't push the wait further out, while one the planner turns
    // down still uses up the interval.
    if (T - LastLineCommitTime < LineCommitIntervalSeconds)
    {
        return Refuse(FText());
    }
    LastLineCommitTime = T;
    FZorvLineStart Requested;
    Requested.bSet = true;
    Requested.Point = Start;
    Requested.Dir = Dir;
    FText Why;
    // Points, direction and the straight flag come from the client; kit, kind, owner and player
    // state are the host's own. Aim is rounded as the start was, so 120.6 becomes 121. On failure
    // the planner's reason in Why goes into the refusal.
    AZorvSplineSegment* Segment = Lines->Commit(GetWorld(), Kind, const_cast<UZorvToolDef*>(Kit), Requested, WholeCm(Aim), bStraight, Owner,
                                                Owner->GetPlayerState(), Why);
    if (!Segment)
    {
        return Refuse(Why);
    }
    const float Length = Segment->GetLength();
    // The end is read off the laid segment and not taken from Aim, so the next start sits where
    // the segment really stops.
    const FVector End = Segment->GetLocationAtDistance(Length);
    MulticastPlaced(WholeCm(End));
    // The next segment goes on from this one's end.
    ClientSplineResult(true, FText(), WholeCm(End), Segment->GetDirectionAtDistance(Length).GetSafeNormal(), false, 0);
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
    // Success and failure are both answered, with bUndo set so that HandleResult can tell this
    // from a commit. Start and Dir begin at zero, which is what is sent if Undo leaves them alone.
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
    // The reach grows with the segment, since the distance is taken to its actor location: a 1200
    // cm segment may be up to 5700 cm away. The finite test has to stand first, because a
    // comparison with a NaN length is false and would let the call through.
    if (!std::isfinite(Length) || FVector::Dist(Segment->GetActorLocation(), Owner->GetActorLocation()) > double(Length) + 4500.0)
    {
        return false;
    }
    int64 Cost = 0;
    // The price is taken while the segment is still as it was, before UpgradeInPlace runs. Its
    // result doesn't decide whether the upgrade goes ahead; it only says whether Cost may be noted
    // afterwards.
    const bool bPriced = Kind->CanUpgradeInPlace(Segment, Tool, Cost);
    FText Why;
    if (!Kind->UpgradeInPlace(Segment, Tool, Owner, Why))
    {
        if (!Why.IsEmpty())
        {
            Owner->ClientMessage(Why);
        }
        return false;
    }
    // What the upgrade cost goes onto the segment's record, so its undo refunds all that was paid.
    if (bPriced)
    {
        UZorvSplinePlanner::NoteUpgradePaid(Segment, Cost);
    }
    MulticastPlaced(WholeCm(Segment->GetLocationAtDistance(Length * 0.5f)));
    return true;
}

void UZorvBuilderComponent::ClientSplineResult_Implementation(bool bOk, const FText& Why, const FVector& NewStart, const FVector& NewDir,
                                                              bool bUndo, uint8 StartKind)
{
    // Without a planner the answer is dropped, as there is no line start to correct.
    if (UZorvSplinePlanner* Lines = Planner.Get())
    {
        Lines->HandleResult(bOk, Why, NewStart, NewDir, bUndo, StartKind);
    }
}

#undef LOCTEXT_NAMESPACE
