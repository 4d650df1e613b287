/*
 * Decides when a moving machine, a blast or a thrown item bowls a worker over, and turns that into
 * one logged incident. Tick looks for machine hits first and flying items second, while ApplyBlast
 * runs when called; all three detect a contact, work out a launch and hand it to RecordIncident.
 * RecordIncident alone settles whether the worker is knocked down, merely staggered or left as is,
 * from the site's mode and the worker's own state, and only then writes reports, flags and feed
 * lines. Items must be handed to TrackFlyingItem before Tick can follow them. Clients do none of
 * the detection.
 */
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"

#include "Engine/Core/Math/Box.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Physics/ZorvIncidentSite.h"
#include "Zorvane/Physics/ZorvRagdollBody.h"
#include "Zorvane/Physics/ZorvSlapstick.h"
#include "Zorvane/Physics/ZorvSlapstickMover.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

ZCLASS_IMPL(UZorvSlapstickSubsystem)

namespace
{
// Null for a null actor or one that isn't a ragdoll body, so it doubles as the test for being a
// worker. The const is cast away so that both const and mutable callers can share it.
IZorvRagdollBody* AsWorker(const AActor* Actor) { return dynamic_cast<IZorvRagdollBody*>(const_cast<AActor*>(Actor)); }

/// The worker's capsule: scaled radius and the half length of its axis (cm).
void CapsuleOf(const AActor* Worker, double& OutRadius, double& OutAxisHalf)
{
    const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Worker->GetRootComponent());
    // Without a capsule root a worker counts as 34 cm in radius with an axis of 58 cm either way,
    // 92 cm from centre to tip.
    if (!Capsule)
    {
        OutRadius = 34.0;
        OutAxisHalf = 58.0;
        return;
    }
    const FVector Scale = Capsule->GetComponentScale();
    OutRadius = double(Capsule->GetUnscaledCapsuleRadius()) * std::min(Scale.X, Scale.Y);
    // The half height includes the round cap, so the radius comes off: 92 less 34 leaves 58. A
    // capsule squashed flatter than its radius gives 0 and acts as a sphere.
    OutAxisHalf = std::max(double(Capsule->GetUnscaledCapsuleHalfHeight()) * Scale.Z - OutRadius, 0.0);
}

/// The actor's colliding components' bounds in its root's frame (invalid without any).
FBox LocalCollisionBox(const AActor* Actor)
{
    FBox Box;
    const USceneComponent* Root = Actor->GetRootComponent();
    const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(Actor->GetWorld());
    if (!Root || !Physics)
    {
        return Box;
    }
    const FTransform& RootToWorld = Root->GetComponentTransform();
    for (const UActorComponent* Component : Actor->GetComponents())
    {
        const UPrimitiveComponent* Prim = Cast<UPrimitiveComponent>(const_cast<UActorComponent*>(Component));
        // Components that don't collide or have no body in the scene would add bounds nothing can
        // touch.
        if (!Prim || Prim->GetCollisionEnabled() == ECollisionEnabled::NoCollision || !Physics->GetScene().IsValid(Prim->GetBodyHandle()))
        {
            continue;
        }
        const FBox World = Physics->GetScene().GetBodyBounds(Prim->GetBodyHandle());
        if (!World.IsValid)
        {
            continue;
        }
        // The three bits of Corner pick max or min on X, Y and Z: corner 5 (binary 101) is Max.X,
        // Min.Y, Max.Z. All eight are needed because a rotated root can make any of them the
        // extreme one in its frame.
        for (int32 Corner = 0; Corner < 8; ++Corner)
        {
            const FVector P((Corner & 1) ? World.Max.X : World.Min.X, (Corner & 2) ? World.Max.Y : World.Min.Y,
                            (Corner & 4) ? World.Max.Z : World.Min.Z);
            const FVector L = RootToWorld.InverseTransformPosition(P);
            // The first corner seeds the box; merging with an unset one would have no meaningful
            // Min and Max.
            Box = Box.IsValid ? FBox(Box.Min.ComponentMin(L), Box.Max.ComponentMax(L)) : FBox(L, L);
        }
    }
    return Box;
}

// An actor that isn't a pawn itself is credited to the pawn it is directly attached to; the search
// goes one level up and no further. Null in, null out.
APlayerState* PlayerStateOf(const AActor* Actor)
{
    const APawn* Pawn = dynamic_cast<const APawn*>(Actor);
    if (!Pawn && Actor)
    {
        Pawn = dynamic_cast<const APawn*>(Actor->GetAttachParentActor());
    }
    return Pawn ? Pawn->GetPlayerState() : nullptr;
}

/// The flags a knock-down earns.
void GrantFlags(IZorvIncidentSite& Site, EZorvSlapCause Cause, bool bOther)
{
    // Cart and HeldBlast count whoever is to blame; the latter is given to the instigator himself,
    // so asking for somebody else would rule it out. The remaining cases need another person, and
    // a ReturnBlast earns the ordinary blast flag as well as its own.
    switch (Cause)
    {
    case EZorvSlapCause::Cart: Site.GrantIncidentFlag(FName("Slap.Express")); break;
    case EZorvSlapCause::Vehicle:
        if (bOther)
        {
            Site.GrantIncidentFlag(FName("Slap.RunOver"));
        }
        break;
    case EZorvSlapCause::Blast:
        if (bOther)
        {
            Site.GrantIncidentFlag(FName("Slap.Blast"));
        }
        break;
    case EZorvSlapCause::ReturnBlast:
        if (bOther)
        {
            Site.GrantIncidentFlag(FName("Slap.Blast"));
            Site.GrantIncidentFlag(FName("Slap.ReturnToSender"));
        }
        break;
    case EZorvSlapCause::HeldBlast: Site.GrantIncidentFlag(FName("Slap.HeldTooLong")); break;
    case EZorvSlapCause::Thrown:
        if (bOther)
        {
            Site.GrantIncidentFlag(FName("Slap.Incoming"));
        }
        break;
    default: break;
    }
}

UPrimitiveComponent* RootBody(const AActor* Actor) { return Actor ? Cast<UPrimitiveComponent>(Actor->GetRootComponent()) : nullptr; }

// A simulating root body knows its real speed, so it is asked first; a pawn's own velocity comes
// next, and anything else counts as standing still.
FVector VelocityOf(const AActor* Actor)
{
    if (const UPrimitiveComponent* Body = RootBody(Actor); Body && Body->IsSimulatingPhysics())
    {
        return Body->GetPhysicsLinearVelocity();
    }
    const APawn* Pawn = dynamic_cast<const APawn*>(Actor);
    return Pawn ? Pawn->GetVelocity() : FVector::ZeroVector;
}
} // namespace

UZorvSlapstickSubsystem* UZorvSlapstickSubsystem::Get(const AActor* Actor)
{
    UWorld* World = Actor ? Actor->GetWorld() : nullptr;
    return World ? World->GetSubsystem<UZorvSlapstickSubsystem>() : nullptr;
}

// 0 is full, 1 friendly, 2 off. Without a site it is full, and a larger stored value such as 7
// reads as 2.
uint8 UZorvSlapstickSubsystem::GetSiteMode() const
{
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    const uint8 Mode = Site ? Site->GetSlapstickModeIndex() : 0;
    return Mode > 2 ? 2 : Mode;
}

FString UZorvSlapstickSubsystem::GetModeName(uint8 Mode)
{
    // A stored value above Off is read as Off, so it is named so too.
    switch (Mode)
    {
    case 0: return "FULL";
    case 1: return "FRIENDLY";
    default: return "OFF";
    }
}

// With bWithGrace a worker still in his grace time is passed over. Machines ask for that; thrown
// items don't, so they can still reach such a worker, whom RecordIncident then staggers instead of
// knocking down.
bool UZorvSlapstickSubsystem::IsCandidate(const AActor* Worker, bool bWithGrace)
{
    const IZorvRagdollBody* Body = AsWorker(Worker);
    if (!Body || Worker->IsActorBeingDestroyed() || Body->IsKnockedDown() || Worker->IsHidden() || Worker->GetAttachParentActor())
    {
        return false;
    }
    return !bWithGrace || !Body->HasIncidentGrace();
}

// --- Recording ---

bool UZorvSlapstickSubsystem::RecordIncident(AActor* Victim, const FVector& Impulse, EZorvSlapCause Cause, AActor* Instigator, bool bKnock,
                                             const FString& What)
{
    IZorvRagdollBody* Body = AsWorker(Victim);
    // Hidden or attached workers are left alone, and only the authority may change a worker's
    // state.
    if (!Body || !IsValid(Victim) || Victim->IsActorBeingDestroyed() || !Victim->HasAuthority() || Victim->GetAttachParentActor() ||
        Victim->IsHidden())
    {
        return false;
    }
    // Blame on nobody and blame on oneself both count as not other, so the mode limits below don't
    // touch them: a fall or one's own charge still works when the mode is off.
    const bool bOther = Instigator && Instigator != Victim;
    const bool bBlastLike = Cause == EZorvSlapCause::Blast || Cause == EZorvSlapCause::HeldBlast || Cause == EZorvSlapCause::ReturnBlast;
    const uint8 Mode = GetSiteMode();
    bool bStagger = !bKnock;
    if (bOther && Mode == 2)
    {
        return false;
    }
    // Friendly mode turns another's knock into a stagger, and skips the whole knock-down branch
    // below.
    if (bOther && Mode == 1)
    {
        bStagger = true;
    }
    bool bKnocked = false;
    if (!bStagger)
    {
        bool bFling = true;
        if (Body->IsKnockedDown())
        {
            // A downed worker can be tossed once; the mark makes a second toss fail. The toss
            // doesn't fling, unlike a blast, which may launch a downed worker again. Other causes
            // are refused, so a cart can't hit the same body frame after frame.
            if (Cause == EZorvSlapCause::Toss)
            {
                if (Body->WasTossedWhileDown())
                {
                    return false;
                }
                Body->MarkTossedWhileDown();
                bFling = false;
            }
            else if (!bBlastLike)
            {
                return false;
            }
        }
        else if (Cause == EZorvSlapCause::Toss)
        {
            return false;
        }
        else if (Body->HasIncidentGrace())
        {
            bStagger = true;
        }
        else
        {
            // A fall knocks the worker down without a fling; every other cause reaching this point
            // flings.
            bFling = Cause != EZorvSlapCause::Fall;
        }
        if (!bStagger)
        {
            // Between 2.5 and 3.4 seconds down; a roll of 16384 gives about 2.95.
            const float Seconds = 2.5f + 0.9f * float(Random.RandRange(0, 32767)) / 32767.f;
            Body->KnockDown(Impulse, Seconds, bFling);
            bKnocked = true;
        }
    }
    if (bStagger)
    {
        // Returning here keeps a refused stagger out of the log: no number is used up and no line
        // is posted.
        if (!Body->CanBeStaggered())
        {
            return false;
        }
        // The push is limited first, because Impulse may be a full knock-down launch that was only
        // downgraded to a stagger.
        Body->Stagger(ZorvSlapstick::StaggerPush(Impulse));
    }

    IZorvIncidentSite* Site = IZorvIncidentSite::Find(GetWorld());
    if (bKnocked && Site)
    {
        // A self-inflicted or blameless knock-down is noted with no culprit.
        Site->NoteKnockDown(PlayerStateOf(Victim), bOther ? PlayerStateOf(Instigator) : nullptr);
    }
    const FString VictimName = ZorvCrew::GetDisplayName(Victim);
    const FString InstigatorName = Instigator ? ZorvCrew::GetDisplayName(Instigator) : FString();
    // Victim is known to be set here, so a null instigator never counts as self.
    const bool bSelf = Instigator == Victim;
    if (Site)
    {
        // Raised once and shared, so that the report and the feed line carry the same number.
        const int32 Number = Site->RaiseIncidentNumber();
        Site->AnnounceIncident(Number, ZorvSlapstick::MakeIncidentReport(Number, Cause, bKnocked, bSelf, VictimName, InstigatorName, What));
        const FString Line = ZorvSlapstick::MakeIncidentLine(Cause, bKnocked, bSelf, VictimName, InstigatorName, What);
        Site->PostIncidentLine(Str::Printf("INCIDENT #%d: %s", Number, Line.c_str()));
        if (bKnocked)
        {
            GrantFlags(*Site, Cause, bOther);
        }
        // Comes after the count, the number and the flags, so the state pushed already includes
        // them.
        Site->PushIncidentState();
    }
    if (IZorvComedyLink* Comedy = IZorvComedyLink::Find(Victim))
    {
        Comedy->OnIncident(Victim, Cause, bKnocked, Impulse, Instigator);
    }
    UE_LOG(LogZorvane, Log, "[Slapstick] %s %s (cause %d, by %s, %s) launch X=%3.3f Y=%3.3f Z=%3.3f", VictimName.c_str(),
           bKnocked ? "knocked down" : "staggered", int32(Cause), InstigatorName.empty() ? "-" : InstigatorName.c_str(), What.c_str(),
           Impulse.X, Impulse.Y, Impulse.Z);
    return true;
}

// --- Blasts ---

void UZorvSlapstickSubsystem::ApplyBlast(const FVector& Location, float Radius, AActor* Instigator, const FVector& Direction,
                                         const FString& What, AActor* Lighter, bool bInHand)
{
    UWorld* World = GetWorld();
    if (!World || World->IsNetMode(NM_Client))
    {
        return;
    }
    // Told of the blast even when it reaches no worker.
    if (IZorvComedyLink* Comedy = IZorvComedyLink::Find(World))
    {
        Comedy->NoteBlast(Location, Radius);
    }
    // The blast is measured from 25 cm along Direction; a near-zero direction leaves it at
    // Location.
    const FVector Origin = Direction.SizeSquared() < 1e-8 ? Location : Location + Direction.GetSafeNormal() * 25.0;
    // Gathered before any trace, since Params must ignore every worker first: otherwise one worker
    // could shield another. It also means RecordIncident runs after the walk over the world's
    // actors has ended.
    TArray<AActor*> Workers;
    FCollisionQueryParams Params(FName("ZorvBlastLOS"));
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        if (AsWorker(Actor))
        {
            Workers.push_back(Actor);
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    FCollisionObjectQueryParams Sight;
    Sight.AddObjectTypesToQuery(ECC_WorldStatic);
    Sight.AddObjectTypesToQuery(ECC_WorldDynamic);
    const FString Name = What.empty() ? FString("mining charge") : What;
    for (AActor* Worker : Workers)
    {
        if (Worker->IsActorBeingDestroyed() || Worker->IsHidden() || Worker->GetAttachParentActor())
        {
            continue;
        }
        const FVector BodyAt = AsWorker(Worker)->GetBodyLocation();
        // The one to blame has a shorter reach than everybody else: a radius of 400 cm gets him
        // within 480 cm and others within 800.
        const double Reach = double(Radius) * (Worker == Instigator ? 1.2 : 2.0);
        const double D = FVector::Dist(Origin, BodyAt);
        if (D > Reach)
        {
            continue;
        }
        FHitResult Hit;
        // Sight ends 30 cm above the body's location, so low clutter is less likely to cover a
        // worker; anything static or dynamic in between spares him.
        if (World->LineTraceSingleByObjectType(Hit, Origin, BodyAt + FVector(0, 0, 30), Sight, Params))
        {
            continue;
        }
        FVector Dir = FVector(BodyAt.X - Origin.X, BodyAt.Y - Origin.Y, 0.0).GetSafeNormal();
        // Right above or below the blast there is no horizontal way out, so a random heading
        // stands in for it.
        if (Dir.IsNearlyZero(1e-4))
        {
            const double Yaw = double(Random.FRandRange(0.f, 360.f)) * UE_PI / 180.0;
            Dir = FVector(std::cos(Yaw), std::sin(Yaw), 0.0);
        }
        EZorvSlapCause Cause = EZorvSlapCause::Blast;
        // Checked first, so a charge going off in hand is HeldBlast for its holder. ReturnBlast is
        // for the lighter when somebody else is to blame: A lights it, B is the instigator, and A
        // is caught. Everyone else gets Blast.
        if (bInHand && Worker == Instigator)
        {
            Cause = EZorvSlapCause::HeldBlast;
        }
        else if (Lighter && Instigator && Lighter != Instigator && Worker == Lighter)
        {
            Cause = EZorvSlapCause::ReturnBlast;
        }
        // Downed workers and those in grace weren't filtered out above; RecordIncident relaunches
        // the former and staggers the latter.
        RecordIncident(Worker, ZorvSlapstick::BlastLaunch(D, Reach, Dir), Cause, Instigator, true, Name);
    }
}

// --- Frame by frame ---

void UZorvSlapstickSubsystem::Tick(float DeltaSeconds)
{
    UWorld* World = GetWorld();
    if (!World || World->IsNetMode(NM_Client) || !World->HasBegunPlay() || DeltaSeconds <= 0.f)
    {
        return;
    }
    UpdateVehicleHits();
    UpdateFlyingItems(DeltaSeconds);
}

const TArray<uint32>& UZorvSlapstickSubsystem::GetMoverPlaces()
{
    // Whether an actor can be a mover is a matter of its type alone; a dug site's hundreds of
    // piles and chunks of the same few types are cast once per type, and the world's actors
    // are looked through again only when some came or went.
    const UWorld* World = GetWorld();
    // Places are indices into the world's actor list, so they hold only while its version stays
    // the same. Call this before using them.
    if (World && MoverPlacesVersion != World->GetActorListVersion())
    {
        // Keyed by the actor's dynamic type and shared by all worlds; the answer for a type can't
        // change while the program runs.
        static std::unordered_map<const std::type_info*, bool> MoverTypes;
        const TArray<AActor*>& Actors = World->GetActors();
        MoverPlaces.clear();
        for (size_t I = 0; I < Actors.size(); ++I)
        {
            if (const AActor* Actor = Actors[I])
            {
                // Inserts only for a type not seen before, so the cast below runs once per type.
                auto [Known, bNew] = MoverTypes.try_emplace(&typeid(*Actor), false);
                if (bNew)
                {
                    Known->second = dynamic_cast<const IZorvSlapstickMover*>(Actor) != nullptr;
                }
                if (Known->second)
                {
                    MoverPlaces.push_back(uint32(I));
                }
            }
        }
        MoverPlacesVersion = World->GetActorListVersion();
    }
    return MoverPlaces;
}

void UZorvSlapstickSubsystem::UpdateVehicleHits()
{
    UWorld* World = GetWorld();
    // Most frames nothing drives: the moving vehicles and carts are found first, and only when
    // there is one are the workers they could hit gathered. A site with hundreds of piles and
    // props pays one cast an actor a frame instead of three.
    const TArray<AActor*>& Actors = World->GetActors();
    // Called for its refresh of MoverPlaces, which must match the Actors list read just above.
    GetMoverPlaces();
    TArray<AActor*> Movers;
    for (const uint32 Place : MoverPlaces)
    {
        AActor* Actor = Actors[Place];
        if (!Actor || Actor->IsActorBeingDestroyed())
        {
            continue;
        }
        // A mover that is itself a worker ready to be hit is left out, so it can't run itself
        // over.
        if (const IZorvSlapstickMover* Mover = dynamic_cast<IZorvSlapstickMover*>(Actor); Mover && Mover->IsSlapstickMoving() && !IsCandidate(Actor, true))
        {
            Movers.push_back(Actor);
        }
    }
    if (Movers.empty())
    {
        return;
    }
    TArray<AActor*> Candidates;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        if (IsCandidate(Actor, true))
        {
            Candidates.push_back(Actor);
        }
    }
    if (Candidates.empty())
    {
        return;
    }
    for (AActor* Actor : Movers)
    {
        const IZorvSlapstickMover* Mover = dynamic_cast<IZorvSlapstickMover*>(Actor);
        const bool bCart = Mover->IsSlapstickCart();
        CheckVehicleHit(Actor, Mover->GetSlapstickVelocity(), bCart ? CartMinSpeed : VehicleMinSpeed,
                        bCart ? EZorvSlapCause::Cart : EZorvSlapCause::Vehicle, Mover->GetSlapstickInstigator(), Mover->GetSlapstickName(),
                        Candidates);
    }
}

void UZorvSlapstickSubsystem::CheckVehicleHit(AActor* Vehicle, const FVector& Velocity, double MinSpeed, EZorvSlapCause Cause,
                                              AActor* Instigator, const FString& Name, const TArray<AActor*>& Candidates)
{
    const double Speed = Velocity.Size();
    const USceneComponent* Root = Vehicle->GetRootComponent();
    if (Speed < MinSpeed || !Root)
    {
        return;
    }
    const FBox Box = LocalCollisionBox(Vehicle);
    if (!Box.IsValid)
    {
        return;
    }
    // A cheap first test: half the box's diagonal plus 250 cm. A box of 400 by 200 by 200 cm gives
    // about 495 cm, and workers beyond that skip the capsule test.
    const double Reach = Box.GetSize().Size() * 0.5 + 250.0;
    const FVector VehicleAt = Root->GetComponentLocation();
    for (AActor* Worker : Candidates)
    {
        const IZorvRagdollBody* Body = AsWorker(Worker);
        // The candidates were gathered before any hit, and another machine may have floored this
        // one since.
        if (Body->IsKnockedDown())
        {
            continue;
        }
        const FVector At = Worker->GetActorLocation();
        if (FVector::Dist(VehicleAt, At) > Reach)
        {
            continue;
        }
        double Radius = 0.0;
        double AxisHalf = 0.0;
        CapsuleOf(Worker, Radius, AxisHalf);
        FVector Contact;
        const double Gap = ZorvSlapstick::CapsuleAxisToBoxDistance(At - FVector(0, 0, AxisHalf), At + FVector(0, 0, AxisHalf),
                                                                   Root->GetComponentTransform(), Box, Contact);
        // The margin grows with speed, so a fast machine touches before it has passed through: at
        // 500 cm/s a worker of radius 34 is hit within 34 + 12 + 40 = 86 cm.
        if (Gap > Radius + 12.0 + 0.08 * Speed)
        {
            continue;
        }
        FVector Away(At.X - Contact.X, At.Y - Contact.Y, 0.0);
        // With the contact on the worker's own axis there is no sideways direction to take from
        // it, so the line from the machine's origin is used.
        if (Away.Size() < 1.0)
        {
            Away = FVector(At.X - VehicleAt.X, At.Y - VehicleAt.Y, 0.0);
        }
        Away = Away.GetSafeNormal();
        // The speed at which the machine gains on the worker along Away. With a minimum of 300, a
        // machine at 600 cm/s hits one fleeing at 400 (closing 200, at least 150) but not one
        // fleeing at 500 (closing 100). Brushing past or backing off doesn't count either.
        const double Closing = (Velocity - VelocityOf(Worker)) | Away;
        if (Closing < MinSpeed * 0.5)
        {
            continue;
        }
        RecordIncident(Worker, ZorvSlapstick::MoverLaunch(Velocity, Away), Cause, Instigator, true, Name);
    }
}

// --- Thrown items ---

void UZorvSlapstickSubsystem::TrackFlyingItem(AActor* Item, AActor* Thrower, bool bLitCharge)
{
    if (!Item)
    {
        return;
    }
    FZorvFlyingItem Record;
    Record.Item = Item;
    Record.Thrower = Thrower;
    // The first update sweeps from here, so a worker right in front of the thrower isn't skipped.
    Record.LastLocation = Item->GetRootComponent() ? Item->GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
    Record.bLitCharge = bLitCharge;
    if (const AZorvItemActor* Loose = Cast<AZorvItemActor>(Item))
    {
        const FZorvItemInstance& Stack = Loose->Item;
        Record.WeightKg = Stack.Weight();
        Record.Name = Stack.DisplayName().ToString();
        // A filled container is named with its load, such as "Bucket of Coal"; an empty one keeps
        // its plain name.
        if (Stack.Tool && Stack.Tool->ToolClass == EZorvToolClass::Container && Stack.Resource && Stack.Amount > 0.f)
        {
            Record.Name = Str::Printf("%s of %s", Stack.Tool->DisplayName.ToString().c_str(), Stack.Resource->DisplayName.ToString().c_str());
        }
    }
    FlyingItems.push_back(Record);
}

void UZorvSlapstickSubsystem::UpdateFlyingItems(float DeltaSeconds)
{
    UWorld* World = GetWorld();
    // Runs backwards because removal moves the last record into the freed slot, and that record
    // has had its turn already or was added during this pass.
    for (int32 Index = int32(FlyingItems.size()) - 1; Index >= 0; --Index)
    {
        FZorvFlyingItem& Record = FlyingItems[size_t(Index)];
        Record.AgeSeconds += DeltaSeconds;
        AActor* Item = Record.Item.Get();
        bool bKeep = Item && !Item->IsActorBeingDestroyed() && Record.AgeSeconds <= ItemMaxAgeSeconds;
        if (bKeep)
        {
            const FVector Now = Item->GetRootComponent() ? Item->GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
            const FVector Velocity = VelocityOf(Item);
            const double Speed = Velocity.Size();
            bool bHit = false;
            if (Speed * Speed > ItemHitSpeed * ItemHitSpeed)
            {
                double ItemRadius = 5.0;
                if (const UPrimitiveComponent* Root = RootBody(Item))
                {
                    if (const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(World);
                        Physics && Physics->GetScene().IsValid(Root->GetBodyHandle()))
                    {
                        const FVector Extent = Physics->GetScene().GetBodyBounds(Root->GetBodyHandle()).GetExtent();
                        // Half the thinnest side, held to 5..25 cm: half extents of 30, 20 and 12
                        // give 12.
                        ItemRadius = std::clamp(std::min({Extent.X, Extent.Y, Extent.Z}), 5.0, 25.0);
                    }
                }
                const AActor* Thrower = Record.Thrower.Get();
                for (AActor* Worker : TActorRange<AActor>(World))
                {
                    // The thrower can't be hit by his own throw, however it flies.
                    if (Worker == Thrower || !IsCandidate(Worker, false))
                    {
                        continue;
                    }
                    double Radius = 0.0;
                    double AxisHalf = 0.0;
                    CapsuleOf(Worker, Radius, AxisHalf);
                    const FVector At = Worker->GetActorLocation();
                    // Measured against the whole path since the last update, not just the current
                    // spot: at 1500 cm/s and 30 frames a second an item covers 50 cm a frame and
                    // could otherwise jump past a worker.
                    const double Gap = ZorvSlapstick::SegmentDistance(At - FVector(0, 0, AxisHalf), At + FVector(0, 0, AxisHalf),
                                                                      Record.LastLocation, Now);
                    if (Gap > Radius + ItemRadius + 6.0)
                    {
                        continue;
                    }
                    // Copied out before RecordIncident, during which the list may grow and leave
                    // Record dangling.
                    const bool bLit = Record.bLitCharge;
                    const bool bKnock = ZorvSlapstick::ThrownKnocks(Record.WeightKg, bLit);
                    const FString Name = Record.Name;
                    RecordIncident(Worker, ZorvSlapstick::ThrownImpulse(Velocity, bKnock, bLit), EZorvSlapCause::Thrown, Record.Thrower.Get(),
                                   bKnock, Name);
                    if (UPrimitiveComponent* Root = RootBody(Item); Root && Root->IsSimulatingPhysics())
                    {
                        // The item bounces back weakly with a hop: an unlit one at (1000, 0, -100)
                        // leaves at (-200, 0, 170), a lit charge at (-50, 0, 65), so the charge
                        // drops close to the worker.
                        const double K = bLit ? 0.05 : 0.2;
                        const double Up = bLit ? 60.0 : 150.0;
                        Root->SetPhysicsLinearVelocity(FVector(-K * Velocity.X, -K * Velocity.Y, Up - K * Velocity.Z));
                    }
                    bHit = true;
                    // One item hits one worker at most; bHit then ends its tracking.
                    break;
                }
            }
            // The record may have moved if RecordIncident tracked something: look it up again.
            FZorvFlyingItem& Same = FlyingItems[size_t(Index)];
            Same.LastLocation = Now;
            // For the first 0.3 s a slow item is still followed, since it may not have picked up
            // its speed yet; after that, falling below 150 cm/s ends it.
            bKeep = !bHit && (Same.AgeSeconds <= 0.3f || Speed >= 150.0);
        }
        if (!bKeep)
        {
            FlyingItems[size_t(Index)] = FlyingItems.back();
            FlyingItems.pop_back();
        }
    }
}
