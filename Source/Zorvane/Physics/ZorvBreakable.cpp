/*
 * Wears crates, barrels and boulders down hit by hit and breaks them. On the server, tool strokes,
 * body contacts and the two scans run from Tick each turn what they met into an amount of hits for
 * DealDamage, which lowers Health and calls Break when none is left. The break reaches clients by
 * two routes that may arrive in either order: the multicast brings the fragments, the replicated
 * bBroken hides the intact mesh. Watched joins one frame to the next: the flying item scan fills
 * it, and the next scan and OnMeshHit read it.
 */
#include "Zorvane/Physics/ZorvBreakable.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Text.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentEnums.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Physics/ZorvBreakDebris.h"
#include "Zorvane/Physics/ZorvSlapstickMover.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvBreakable)

// The break is seen by everyone and must not be lost: it hides the intact mesh.
ZNET_FUNCTION(AZorvBreakable, MulticastBreak, Multicast, Reliable, (const FVector& From, float Strength), From, Strength)

namespace
{
// Indexed by the value of EZorvBreakableKind, so the rows must stay in the enum's order. KindInfo
// also caps its index at 2, the last row.
const FZorvBreakableKindInfo KindTable[] = {
    {"/Game/Zorvane/Art/Props/SM_Crate.SM_Crate", 2.f, true, 22.f, FLinearColor(0.45f, 0.32f, 0.18f, 1.f), "crate"},
    {"/Game/Zorvane/Art/Props/SM_Barrel.SM_Barrel", 3.f, true, 35.f, FLinearColor(0.35f, 0.25f, 0.15f, 1.f), "barrel"},
    {"/Game/Zorvane/Art/Nature/SM_Boulder_A.SM_Boulder_A", 4.f, false, AZorvBreakable::BoulderMassKg, FLinearColor(0.42f, 0.40f, 0.37f, 1.f),
     "boulder"},
};

/// Item speeds of the watch (cm/s) and the reach of the look around the breakable (cm).
constexpr float WatchSpeed = 400.f;
constexpr float HitSpeed = 650.f;
constexpr double ItemReach = 500.0;

/// Whether the segment A-B passes through Box (slab test).
bool SegmentCrossesBox(const FVector& A, const FVector& B, const FBox& Box)
{
    // T0 to T1 is the share of the segment still inside every slab looked at so far. On one axis,
    // going from -100 to 100 through a box from -40 to 40 leaves 0.3 to 0.7; an empty share means
    // a miss.
    double T0 = 0.0;
    double T1 = 1.0;
    const FVector D = B - A;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        const double Start = A[Axis];
        const double Delta = D[Axis];
        const double Lo = Box.Min[Axis];
        const double Hi = Box.Max[Axis];
        // A segment that does not move along this axis cannot be divided by its delta: it is
        // either between the two faces all the way or misses the box.
        if (std::fabs(Delta) < 1e-9)
        {
            if (Start < Lo || Start > Hi)
            {
                return false;
            }
            continue;
        }
        double Near = (Lo - Start) / Delta;
        double Far = (Hi - Start) / Delta;
        // A segment running towards lower coordinates reaches the Max face first, so entry and
        // exit change places.
        if (Near > Far)
        {
            std::swap(Near, Far);
        }
        T0 = std::max(T0, Near);
        T1 = std::min(T1, Far);
        if (T0 > T1)
        {
            return false;
        }
    }
    return true;
}

// Zero for a missing component and for one that does not simulate, so callers can subtract
// velocities without checking.
FVector BodyVelocity(const UPrimitiveComponent* Comp)
{
    return Comp && Comp->IsSimulatingPhysics() ? Comp->GetPhysicsLinearVelocity() : FVector::ZeroVector;
}

float ItemWeight(const AActor* Actor)
{
    const AZorvItemActor* Item = Cast<AZorvItemActor>(const_cast<AActor*>(Actor));
    return Item ? Item->Item.Weight() : 0.f;
}
} // namespace

const FZorvBreakableKindInfo& AZorvBreakable::KindInfo(EZorvBreakableKind InKind)
{
    return KindTable[std::min<uint8>(uint8(InKind), 2)];
}

float AZorvBreakable::ToolDamage(uint8 ToolClass, EZorvBreakableKind InKind)
{
    switch (EZorvToolClass(ToolClass))
    {
    // With half a hit a stroke, a crate of 2 hits takes four shovel strokes and a barrel of 3
    // takes six. The 0 for a boulder is what makes TakeToolHit refuse the stroke.
    case EZorvToolClass::Shovel: return uint8(InKind) >= uint8(EZorvBreakableKind::Boulder) ? 0.f : 0.5f;
    case EZorvToolClass::Pickaxe:
    case EZorvToolClass::Drill: return 1.f;
    case EZorvToolClass::Jackhammer: return 2.f;
    default: return 0.f;
    }
}

AZorvBreakable::AZorvBreakable()
{
    bReplicates = true;
    bReplicateMovement = true;
    PrimaryActorTick.bCanEverTick = true;
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    SetRootComponent(Body.Get());
    Body->SetBoxExtent(FVector(40, 40, 40), false);
    Body->SetCollisionProfileName(FName("PhysicsActor"));
    // OnMeshHit hangs on the body's hit event, which needs these notifications. The body alone
    // collides; the mesh below is only for show.
    Body->SetNotifyRigidBodyCollision(true);
    Body->SetUseCCD(true);
    Body->SetLinearDamping(0.3f);
    Body->SetAngularDamping(0.8f);
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Body.Get());
    Mesh->SetCollisionProfileName(FName("NoCollision"));
}

void AZorvBreakable::DeclareProperties(TPropertyBuilder<AZorvBreakable>& P)
{
    ZPROP(P, Kind).RepNotify(&AZorvBreakable::OnRep_Kind).Edit();
    ZPROP(P, Health).Replicated();
    // The notify hides the mesh on a client that receives the flag without having run the
    // multicast, such as one that joins after the break.
    ZPROP(P, bBroken).RepNotify(&AZorvBreakable::OnRep_Broken);
    ZPROP(P, bSitOnGround).Edit();
}

AZorvBreakable* AZorvBreakable::SpawnBreakable(UWorld* World, EZorvBreakableKind InKind, const FTransform& Transform)
{
    if (!World)
    {
        return nullptr;
    }
    // Spawning is deferred so that Kind is in place before construction and BeginPlay read it to
    // choose the mesh, size, hits and physics.
    AZorvBreakable* Actor = World->SpawnActorDeferred<AZorvBreakable>(AZorvBreakable::StaticClass(), Transform, nullptr, nullptr,
                                                                      ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (Actor)
    {
        Actor->Kind = InKind;
        Actor->FinishSpawning(Transform);
    }
    return Actor;
}

UStaticMesh* AZorvBreakable::LoadKindMesh(EZorvBreakableKind InKind)
{
    return Cast<UStaticMesh>(FSoftObjectPath(KindInfo(InKind).MeshPath).TryLoad());
}

// --- The kind ---

void AZorvBreakable::ApplyKind(bool bFull)
{
    const FZorvBreakableKindInfo& Info = KindInfo(Kind);
    if (UStaticMesh* KindMesh = LoadKindMesh(Kind); KindMesh && KindMesh->GetRenderMesh())
    {
        Mesh->SetStaticMesh(KindMesh);
        FRenderVec3 Min;
        FRenderVec3 Max;
        KindMesh->GetRenderMesh()->GetLocalBounds(Min, Max);
        const FVector Lo(Min.X, Min.Y, Min.Z);
        const FVector Hi(Max.X, Max.Y, Max.Z);
        // At least 5 cm a side, so a flat mesh still gets a solid body. When the mesh cannot be
        // loaded, the body keeps the size it had.
        const FVector Half = ((Hi - Lo) * 0.5).ComponentMax(FVector(5.0));
        Body->SetBoxExtent(Half);
        // Moves the middle of the mesh's bounds onto the body's centre, wherever its pivot lies:
        // bounds from 0 to 80 in Z shift it down by 40.
        Mesh->SetRelativeLocation((Lo + Hi) * -0.5);
    }
    // Construction needs only the look and the size; hits and physics wait for BeginPlay or a
    // replicated change of kind.
    if (!bFull)
    {
        return;
    }
    // Health starts at 1, which here stands for not yet filled. A larger value set before
    // BeginPlay is kept.
    if (HasAuthority() && !bBroken && Health <= 1.f)
    {
        Health = Info.Hits;
    }
    if (bBroken)
    {
        return;
    }
    if (Info.bSimulates)
    {
        Body->SetCollisionProfileName(FName("PhysicsActor"));
        Body->SetMassOverrideInKg(FName(), Info.MassKg);
        // Only the server simulates; clients follow the replicated movement, and a second
        // simulation there would pull against it.
        Body->SetSimulatePhysics(HasAuthority());
    }
    else
    {
        Body->SetSimulatePhysics(false);
        Body->SetCollisionProfileName(FName("BlockAll"));
    }
}

void AZorvBreakable::OnConstruction(const FTransform& Transform)
{
    AActor::OnConstruction(Transform);
    ApplyKind(false);
}

void AZorvBreakable::OnRep_Kind() { ApplyKind(true); }

void AZorvBreakable::BeginPlay()
{
    AActor::BeginPlay();
    ApplyKind(true);
    // Must follow ApplyKind, because the resting height is worked out from the body's final
    // extent.
    if (HasAuthority() && bSitOnGround)
    {
        SitOnGround();
    }
    // The lambda holds a weak pointer, so a hit reported after the actor is gone does nothing.
    TWeakObjectPtr<AZorvBreakable> Self(this);
    Body->OnComponentHit.AddLambda([Self](UPrimitiveComponent* HitComp, AActor* Other, UPrimitiveComponent* OtherComp, FVector Impulse,
                                          const FHitResult& Hit) {
        if (AZorvBreakable* Me = Self.Get())
        {
            Me->OnMeshHit(HitComp, Other, OtherComp, Impulse, Hit);
        }
    });
}

void AZorvBreakable::SitOnGround()
{
    UWorld* World = GetWorld();
    const FVector At = GetActorLocation();
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvBreakableSit"), false, uint64(GetUniqueID()) + 1);
    if (!World || !World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 150), At - FVector(0, 0, 400), ECC_WorldStatic, Params))
    {
        return;
    }
    // Half the height. At 50, a crate's centre comes to rest 51 above the ground hit, and a
    // boulder's 40 above it, which puts its lowest 10 cm underground.
    const double H = Body->GetScaledBoxExtent().Z;
    // A boulder sinks a fifth of its height into the ground; a prop stands just clear of it.
    const double Z = KindInfo(Kind).bSimulates ? Hit.ImpactPoint.Z + H + 1.0 : Hit.ImpactPoint.Z + 0.8 * H;
    SetActorLocation(FVector(Hit.ImpactPoint.X, Hit.ImpactPoint.Y, Z), false, nullptr, ETeleportType::TeleportPhysics);
}

FString AZorvBreakable::GetGrabName(const UPrimitiveComponent* Component) const
{
    (void)Component;
    return KindInfo(Kind).GrabName;
}

// --- What hits it ---

void AZorvBreakable::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (!HasAuthority() || bBroken)
    {
        return;
    }
    // Runs every frame because it compares an item's place with that of the look before. The
    // movers are looked at ten times a second, and not at all if this scan has just broken the
    // breakable.
    ScanFlyingItems();
    ScanTimer -= DeltaSeconds;
    if (ScanTimer <= 0.f && !bBroken)
    {
        ScanTimer = 0.1f;
        ScanMovers();
    }
}

void AZorvBreakable::ScanFlyingItems()
{
    UWorld* World = GetWorld();
    const FVector Centre = GetActorLocation();
    const FVector Extent = Body->GetScaledBoxExtent();
    const FBox Near = FBox(Centre - Extent, Centre + Extent).ExpandBy(12.0);
    // The overlap below meets only bodies whose boxes reach into the box round its sphere:
    // with no item's body there (most frames, wherever the site's piles lie), it would find no
    // item, and the watch empties without asking the scene.
    const double Reach = ItemReach + 150.0;
    if (!AnyItemBodyIn(FBox(Centre, Centre).ExpandBy(Reach + 10.0)))
    {
        Watched.clear();
        return;
    }
    // Only the loose bodies around this one are looked at: an overlap of the scene near it.
    TArray<FOverlapResult> Overlaps;
    FCollisionQueryParams Params(FName("ZorvBreakableItems"), false, uint64(GetUniqueID()) + 1);
    World->OverlapMultiByObjectType(Overlaps, Centre, FQuat::Identity, FCollisionObjectQueryParams(ECC_PhysicsBody),
                                    FCollisionShape::MakeSphere(Reach), Params);
    // Items that left the neighbourhood leave the watch.
    TArray<FWatchedItem> Seen;
    for (const FOverlapResult& Overlap : Overlaps)
    {
        AZorvItemActor* Item = Cast<AZorvItemActor>(Overlap.GetActor());
        // An item can come back once for each of its bodies; one already in Seen is not entered
        // again.
        if (!Item || Item->IsActorBeingDestroyed() || std::any_of(Seen.begin(), Seen.end(), [Item](const FWatchedItem& W) { return W.Item.Get() == Item; }))
        {
            continue;
        }
        const FVector X = Item->GetActorLocation();
        const float S = float(BodyVelocity(Item->Box.Get()).Size());
        auto Was = std::find_if(Watched.begin(), Watched.end(), [Item](const FWatchedItem& W) { return W.Item.Get() == Item; });
        // Damage needs an item that was already watched, so that there is a last position to draw
        // the segment from. The segment catches an item that went right through between two
        // frames: at 3000 cm/s and 30 frames a second it moves 100 cm a frame, more than a crate's
        // 80 cm default width.
        if (Was != Watched.end() && S > HitSpeed && FVector::Dist(X, Centre) <= ItemReach &&
            (Near.IsInsideOrOn(X) || SegmentCrossesBox(Was->LastPosition, X, Near.ExpandBy(8.0))))
        {
            DealDamage(Item->Item.Weight() >= 4.f ? 2.f : 1.f, X, 320.f, Item);
            if (bBroken)
            {
                return;
            }
            // The item is left out of Seen and so drops off the watch. It has to be picked up
            // again by a later look before this scan can count another hit from it.
            continue;
        }
        if (S > WatchSpeed)
        {
            Seen.push_back({Item, X, S});
        }
    }
    Watched = std::move(Seen);
}

bool AZorvBreakable::AnyItemBodyIn(const FBox& Box) const
{
    // Compares boxes and stops at the first that meets Box. It may say yes to an item in a corner
    // of the box outside the sphere; the overlap then simply finds nothing.
    for (const AZorvItemActor* Item : TActorRange<AZorvItemActor>(GetWorld()))
    {
        for (const UActorComponent* Component : Item->GetComponents())
        {
            const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
            if (!Primitive)
            {
                continue;
            }
            // A part without a body (the item's mesh) is never met by an overlap.
            const FBox Bounds = Primitive->GetBodyBounds();
            if (Bounds.IsValid && Bounds.Intersect(Box))
            {
                return true;
            }
        }
    }
    return false;
}

void AZorvBreakable::ScanMovers()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    const FVector Centre = GetActorLocation();
    const FVector Extent = Body->GetScaledBoxExtent();
    const FBox Near = FBox(Centre - Extent, Centre + Extent).ExpandBy(25.0);
    // False once the breakable broke: the scan stops there.
    const auto Meet = [&](AActor* Actor) {
        // Distance comes first because it rules out most candidates before the cast and the walk
        // over components.
        if (FVector::DistSquared(Actor->GetActorLocation(), Centre) > 600.0 * 600.0)
        {
            return true;
        }
        const IZorvSlapstickMover* Mover = dynamic_cast<const IZorvSlapstickMover*>(Actor);
        if (!Mover || !Mover->IsSlapstickMoving())
        {
            return true;
        }
        const FVector Velocity = Mover->GetSlapstickVelocity();
        const double Speed = Velocity.Size();
        if (Speed < (Mover->IsSlapstickCart() ? 140.0 : 250.0))
        {
            return true;
        }
        FBox Box;
        for (const UActorComponent* Component : Actor->GetComponents())
        {
            const UPrimitiveComponent* Prim = Cast<UPrimitiveComponent>(const_cast<UActorComponent*>(Component));
            const UBoxComponent* Shape = Cast<UBoxComponent>(const_cast<UActorComponent*>(Component));
            if (!Prim || Prim->GetCollisionEnabled() == ECollisionEnabled::NoCollision)
            {
                continue;
            }
            // A part that is not a box counts as a cube of 100 cm a side round its component. The
            // parts are then merged into one world box for the actor.
            const FVector Half = Shape ? Shape->GetScaledBoxExtent() : FVector(50.0);
            const FBox Part = FBox(-Half, Half).TransformBy(FTransform(Prim->GetComponentQuat(), Prim->GetComponentLocation()));
            Box = Box.IsValid ? FBox(Box.Min.ComponentMin(Part.Min), Box.Max.ComponentMax(Part.Max)) : Part;
        }
        if (!Box.IsValid || !Box.Intersect(Near))
        {
            return true;
        }
        // 100 is more than any kind's hits, so one collision breaks it. The kick starts 60 cm back
        // along the mover's path, which throws the fragments the way it was going; at 500 cm/s the
        // strength is 600, and it stops growing at 1300.
        DealDamage(100.f, Centre - Velocity.GetSafeNormal() * 60.0, float(std::min(1.2 * Speed, 1300.0)), Actor);
        return !bBroken;
    };
    // The site's hundreds of piles and props are never movers: only the places of the actors
    // that can be are looked at, in the world's order. Should the actors change during the
    // scan, every one after the last looked at is, as a walk of the whole list would.
    const TArray<AActor*>& Actors = World->GetActors();
    // First actor the plain walk below has to look at. Without the subsystem it stays 0 and the
    // whole list is walked.
    size_t From = 0;
    if (UZorvSlapstickSubsystem* Slapstick = World->GetSubsystem<UZorvSlapstickSubsystem>())
    {
        const uint64 Version = World->GetActorListVersion();
        const TArray<uint32> Places = Slapstick->GetMoverPlaces();
        for (const uint32 Place : Places)
        {
            // Places are indices into the actor list and mean nothing once it changes. If that
            // happens while place 9 is handled, From is 10 and the plain walk goes on from there.
            if (World->GetActorListVersion() != Version)
            {
                break;
            }
            From = size_t(Place) + 1;
            AActor* Actor = Actors[Place];
            if (Actor && !Actor->IsActorBeingDestroyed() && !Meet(Actor))
            {
                return;
            }
        }
        // Tested again because the last Meet may have changed the list after the check in the
        // loop.
        if (World->GetActorListVersion() == Version)
        {
            return;
        }
    }
    for (size_t I = From; I < Actors.size(); ++I)
    {
        AActor* Actor = Actors[I];
        if (Actor && !Actor->IsActorBeingDestroyed() && !Meet(Actor))
        {
            return;
        }
    }
}

double AZorvBreakable::GetKnockMassKg() const
{
    const double Own = Body && Body->IsSimulatingPhysics() ? double(Body->GetMass()) : 0.0;
    // A mass of zero or less is not used, so a body that does not simulate falls back to the
    // table.
    return Own > 0.0 ? Own : double(KindInfo(Kind).MassKg);
}

float AZorvBreakable::KnockDamage(double Impulse, double MassKg, bool bItem, double RelativeSpeed, double WatchedSpeed, float ItemWeightKg)
{
    // The speed change the knock would give the body. For a 22 kg crate, the 1100 below means an
    // impulse above 24200 kg cm/s; for a boulder at 1500 kg it means above 1650000.
    const double A = Impulse / std::max(MassKg, 1.0);
    if (bItem)
    {
        // Passing any one of the three limits is enough. An unwatched item comes with -1, which
        // can never pass the last.
        if (RelativeSpeed <= 800.0 && A <= 500.0 && WatchedSpeed <= HitSpeed)
        {
            return 0.f;
        }
        return ItemWeightKg >= 4.f ? 2.f : 1.f;
    }
    return A > 1100.0 ? 1.f : 0.f;
}

void AZorvBreakable::OnMeshHit(UPrimitiveComponent* HitComp, AActor* Other, UPrimitiveComponent* OtherComp, FVector NormalImpulse,
                               const FHitResult& Hit)
{
    const UWorld* World = GetWorld();
    // One contact can report many hits in a row, so knocks within a quarter second of the last
    // damage are dropped. DealDamage sets that time for every source, so a tool stroke holds
    // knocks off too.
    if (!HasAuthority() || bBroken || !World || World->GetTimeSeconds() - LastHitTime < 0.25)
    {
        return;
    }
    const bool bItem = Cast<AZorvItemActor>(Other) != nullptr;
    const double Relative = OtherComp ? (BodyVelocity(OtherComp) - BodyVelocity(HitComp)).Size() : 0.0;
    auto Was = std::find_if(Watched.begin(), Watched.end(), [Other](const FWatchedItem& W) { return W.Item.Get() == Other; });
    // The speed at the last look still counts a fast item whose own speed was lost in the contact.
    const double WatchedSpeed = Was != Watched.end() ? double(Was->LastSpeed) : -1.0;
    const float Amount = KnockDamage(NormalImpulse.Size(), GetKnockMassKg(), bItem, Relative, WatchedSpeed, ItemWeight(Other));
    if (Amount > 0.f)
    {
        DealDamage(Amount, Hit.ImpactPoint, bItem ? 300.f : 250.f, Other);
    }
}

bool AZorvBreakable::TakeToolHit(const FVector& Point, AActor* Character, const UZorvToolDef* ToolDef)
{
    if (bBroken || !ToolDef)
    {
        return false;
    }
    const float Amount = ToolDamage(uint8(ToolDef->ToolClass), Kind);
    if (Amount <= 0.f)
    {
        if (IZorvWorker* Worker = dynamic_cast<IZorvWorker*>(Character))
        {
            Worker->ClientMessage(NSLOCTEXT("ZorvBreakable", "TooHard", "Clang. Too hard for that - try a pickaxe."));
        }
        return true;
    }
    const FVector D = Character ? (Point - Character->GetActorLocation()).GetSafeNormal(UE_SMALL_NUMBER, FVector::UpVector) : FVector::UpVector;
    // The kick starts 30 cm back towards the worker, so fragments fly away from whoever struck.
    // Without a character it starts below the point and throws them up.
    DealDamage(Amount, Point - D * 30.0, 420.f, Character);
    return true;
}

void AZorvBreakable::DealDamage(float Amount, const FVector& Point, float Strength, AActor* Instigator)
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || bBroken || Amount <= 0.f || !World)
    {
        return;
    }
    Health -= Amount;
    LastHitTime = World->GetTimeSeconds();
    if (Health > 0.f)
    {
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->SpawnDebris(Point, (Point - GetActorLocation()).GetSafeNormal(), KindInfo(Kind).DebrisColor, 8, 220.f, 0.5f);
        }
        return;
    }
    Break(Point, Strength);
    UE_LOG(LogZorvane, Log, "[Breakable] %s broken by %s", GetName().c_str(), Instigator ? Instigator->GetName().c_str() : "-");
}

// --- The break ---

void AZorvBreakable::Break(const FVector& From, float Strength)
{
    if (!HasAuthority() || bBroken)
    {
        return;
    }
    // Set before anything else so that a second call returns at the top, and so that the multicast
    // finds it already set on the server. Collision goes off before the fragments are spawned in
    // the body's place.
    bBroken = true;
    Health = 0.f;
    HideIntact();
    MulticastBreak(From, Strength);
    ForceNetUpdate();
    // Longer than the 7 s the fragments live, and time for the flag to reach the clients before
    // the actor goes.
    SetLifeSpan(10.f);
}

void AZorvBreakable::HideIntact()
{
    Body->SetSimulatePhysics(false);
    Body->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Mesh->SetHiddenInGame(true);
}

void AZorvBreakable::MulticastBreak_Implementation(const FVector& From, float Strength)
{
    const UWorld* World = GetWorld();
    if (World && !World->IsNetMode(NM_DedicatedServer))
    {
        SpawnBreakDebris(From, Strength);
    }
    // On a client the flag may not have arrived yet; OnRep_Broken then hides the mesh when it
    // does. HideIntact can run twice without harm.
    if (bBroken)
    {
        HideIntact();
    }
}

void AZorvBreakable::OnRep_Broken()
{
    if (bBroken)
    {
        HideIntact();
    }
}

void AZorvBreakable::SpawnBreakDebris(const FVector& From, float Strength)
{
    // One set of fragments a machine, however often this is called.
    if (bDebrisSpawned)
    {
        return;
    }
    bDebrisSpawned = true;
    const FZorvBreakableKindInfo& Info = KindInfo(Kind);
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->SpawnDebris(Mesh->GetComponentLocation(), FVector::UpVector, Info.DebrisColor, 18, 380.f, 0.8f);
    }
    // The origin is lowered by 40 cm so that the kick also lifts the fragments. The clamp gives a
    // weak last blow, or a Break called with 0, still 150 to scatter them.
    Debris = AZorvBreakDebris::SpawnPieces(GetWorld(), Body->GetComponentTransform(), Body->GetScaledBoxExtent(), Info.DebrisColor,
                                          From - FVector(0, 0, 40), std::clamp(Strength, 150.f, 1400.f), DebrisLifeSeconds,
                                          Kind == EZorvBreakableKind::Crate    ? "plank"
                                          : Kind == EZorvBreakableKind::Barrel ? "barrel stave"
                                                                               : "chunk of rock");
    // Keeps the number spawned, while the weak pointers in Debris go null as fragments expire.
    DebrisPieces = int32(Debris.size());
}
