/*
 * Lets a worker grab a loose prop or a downed coworker, carry it ahead of his view, and drop or
 * throw it. On the wearer's own machine a frame tick binds the keys, writes the prompt and
 * searches for a target; key presses become requests to the host. The host checks each request
 * again, fixes the object to a physics handle and moves that handle's target in its own tick until
 * a release, a knockdown or too much strain ends the hold. HeldActor is replicated back, so the
 * client learns from it whether its grab took. Carry mode is the client's own guess, set before
 * that answer arrives.
 */
#include "Zorvane/Physics/ZorvGrabComponent.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/World/PlayerController.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/PhysicsHandleComponent.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Physics/ZorvGrabbable.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"
#include "Zorvane/Physics/ZorvRagdollBody.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(UZorvGrabComponent)

// Grabs and releases are orders a client must not lose or reorder.
ZNET_FUNCTION_VALIDATED(UZorvGrabComponent, ServerGrab, Server, Reliable, (AActor * Target, FName ComponentName, FName Bone, const FVector& Point),
                        Target, ComponentName, Bone, Point)
ZNET_FUNCTION(UZorvGrabComponent, ServerRelease, Server, Reliable, (bool bThrow), bThrow)

namespace
{
// TickComponent reads this after the host's hold update, so setting it to 0 stops input and prompt
// while a hold already running carries on.
TAutoConsoleVariable<int32> CVarGrab("zorv.Grab", 1, "Hold V to grab and carry (0 = off: no input, no prompt).");

// Judged by the component's type alone; its owner is not asked.
bool IsBodyOfWorker(const UPrimitiveComponent* Component)
{
    return Cast<UPhysicsRagdollComponent>(Component) != nullptr;
}

// A NaN or infinite coordinate would make the distance comparisons in GrabComponent meaningless.
bool IsFinite(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// Gives null for a null actor or one without the interface, so callers may pass GetOwner()
// unchecked. The const is cast away so that const and mutable callers share one lookup.
IZorvRagdollBody* AsWorker(const AActor* Actor)
{
    return dynamic_cast<IZorvRagdollBody*>(const_cast<AActor*>(Actor));
}

/// Only the slapstick mode Full lets a downed coworker be picked up.
bool IsSiteModeFull(const AActor* Actor)
{
    // The slapstick subsystem has the first word and the worker site is asked only without it.
    // Mode 0 is Full in both.
    if (const UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(Actor))
    {
        return Slapstick->GetSiteMode() == 0;
    }
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(Actor ? Actor->GetWorld() : nullptr);
    // With neither a subsystem nor a site to ask, the mode counts as Full.
    return !Site || Site->GetSlapstickModeIndex() == 0;
}
} // namespace

// The component must tick, for the hold on the host and for input and prompt on the client, and
// must replicate to carry HeldActor.
UZorvGrabComponent::UZorvGrabComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    SetIsReplicatedByDefault(true);
}

void UZorvGrabComponent::DeclareProperties(TPropertyBuilder<UZorvGrabComponent>& P)
{
    // HeldComponent and HeldBone are not declared here, so a remote client knows the held actor
    // but not which part of it is gripped; UpdatePrompt has a fallback for that.
    ZPROP(P, HeldActor).Replicated();
}

void UZorvGrabComponent::BeginPlay()
{
    // Components tick after their owner's actor tick, so the view the hold follows is this frame's.
    UActorComponent::BeginPlay();
}

// Drops the load without a throw when the component goes away in mid-carry, so the handle does not
// keep hold of it.
void UZorvGrabComponent::EndPlay(EEndPlayReason Reason)
{
    if (GetOwner() && GetOwner()->HasAuthority() && IsGrabbing())
    {
        Release(false);
    }
    // The carry context sits in the local player's subsystem rather than in this component, so it
    // has to be taken out here or its throw keys would stay mapped.
    SetCarryMode(false);
    UActorComponent::EndPlay(Reason);
}

// --- What may be grabbed ---

bool UZorvGrabComponent::CanGrab(const UPrimitiveComponent* Component, const AActor* Grabber)
{
    // FindGrabTarget on the client and GrabComponent on the host both ask this method, so a change
    // here moves the prompt and the host's ruling together.
    if (!Component || !Grabber || !Component->IsSimulatingPhysics())
    {
        return false;
    }
    const AActor* Owner = Component->GetOwner();
    if (!Owner || Owner == Grabber || Owner->IsActorBeingDestroyed() || Owner->ActorHasTag(FName("ZorvNoGrab")))
    {
        return false;
    }
    // Workers are settled before the pawn test below, which would otherwise turn away a downed
    // worker that is a pawn. No mass limit applies to them.
    if (const IZorvRagdollBody* Worker = AsWorker(Owner))
    {
        return Worker->IsKnockedDown() && IsSiteModeFull(Owner);
    }
    if (Cast<APawn>(Owner))
    {
        return false;
    }
    // The limit is inclusive: a prop of exactly MaxPropMassKg can still be lifted.
    return Component->GetMass() <= MaxPropMassKg;
}

// Builds the name shown in the prompt, from the most specific source to the least. An empty string
// means there is nothing to grab, and UpdatePrompt relies on that; an owner nobody can name gives
// "that" instead.
FString UZorvGrabComponent::DescribeGrabbable(const UPrimitiveComponent* Component)
{
    const AActor* Owner = Component ? Component->GetOwner() : nullptr;
    if (!Owner)
    {
        return FString();
    }
    if (AsWorker(Owner))
    {
        return ZorvCrew::GetDisplayName(Owner);
    }
    if (const AZorvItemActor* Item = Cast<AZorvItemActor>(Owner))
    {
        return Item->Item.DisplayName().ToString();
    }
    TArray<UZorvHangingLampComponent*> Lamps;
    Owner->GetComponents(Lamps);
    // Matches the lamp's own component, so another part of the same actor falls through to the
    // names below.
    if (std::any_of(Lamps.begin(), Lamps.end(), [Component](const UZorvHangingLampComponent* Lamp) { return Lamp->Lamp.Get() == Component; }))
    {
        return "work lamp";
    }
    if (const IZorvGrabbable* Named = dynamic_cast<const IZorvGrabbable*>(Owner))
    {
        if (FString Name = Named->GetGrabName(Component); !Name.empty())
        {
            return Name;
        }
    }
    // Things of higher floors the hands know by their class alone (handed in by those floors).
    const std::pair<UClass*, const char*> ByClass[] = {{TZorvHandedClass<FZorvFlyingHatSlot>::Get(), "hard hat"},
                                                       {TZorvHandedClass<FZorvStorageBinSlot>::Get(), "storage bin"},
                                                       {TZorvHandedClass<FZorvWheelbarrowSlot>::Get(), "wheelbarrow"}};
    for (const auto& [Class, Name] : ByClass)
    {
        // The class must match exactly, so a subclass is not recognised. A slot that holds no
        // class is skipped.
        if (Class && Owner->GetClass() == Class)
        {
            return Name;
        }
    }
    return "that";
}

// Names an actor for the log. Unlike DescribeGrabbable it falls back on the object's name, less a
// leading "Zorv" in any case: "ZorvCrate_3" becomes "Crate_3".
FString UZorvGrabComponent::GetLogName(const AActor* Actor)
{
    if (!Actor)
    {
        return "nothing";
    }
    if (const AZorvItemActor* Item = Cast<AZorvItemActor>(Actor))
    {
        return Item->Item.DisplayName().ToString();
    }
    if (AsWorker(Actor))
    {
        return ZorvCrew::GetDisplayName(Actor);
    }
    FString Name = Actor->GetName();
    if (Name.size() >= 4 && Str::EqualsIgnoreCase(FStringView(Name).substr(0, 4), "Zorv"))
    {
        Name = Name.substr(4);
    }
    return Name;
}

// --- The client's search ---

FZorvGrabTarget UZorvGrabComponent::FindGrabTarget() const
{
    FZorvGrabTarget Target;
    const AActor* Owner = GetOwner();
    const IZorvRagdollBody* Self = AsWorker(Owner);
    const UWorld* World = GetWorld();
    if (!Self || Self->IsKnockedDown() || !World)
    {
        return Target;
    }
    FVector Start;
    FVector Dir;
    Self->GetGrabView(Start, Dir);
    FCollisionQueryParams Params(FName("ZorvGrabFind"), false, uint64(Owner->GetUniqueID()) + 1);
    FHitResult Wall;
    double Reach = FindReachCm;
    if (World->LineTraceSingleByChannel(Wall, Start, Start + Dir * FindReachCm, ECC_Visibility, Params))
    {
        // The search goes 30 cm past the first visible surface, so that the thing the trace
        // struck, or one lying against it, is still within the sweep. A surface at 100 cm gives a
        // reach of 130 cm, capped at FindReachCm.
        Reach = std::min(double(Wall.Distance) + 30.0, FindReachCm);
    }
    FCollisionObjectQueryParams Objects;
    Objects.AddObjectTypesToQuery(ECC_WorldDynamic);
    Objects.AddObjectTypesToQuery(ECC_PhysicsBody);
    Objects.AddObjectTypesToQuery(ECC_Destructible);
    const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(World);
    TArray<FPhysicsHit> Hits;
    if (!Physics)
    {
        return Target;
    }
    // A sphere of 16 cm radius forgives aim that a thin line would miss.
    Physics->GetScene().SweepMultiByObjectType(Hits, Start, Start + Dir * Reach, FQuat::Identity, Objects, FCollisionShape::MakeSphere(16.f), Params);
    for (const FPhysicsHit& Raw : Hits)
    {
        FHitResult Hit;
        UPhysicsWorldSubsystem::ToHitResult(Raw, Hit);
        UPrimitiveComponent* Comp = Hit.GetComponent();
        // The first hit that passes wins; earlier hits that cannot be grabbed are stepped over
        // rather than ending the search.
        if (CanGrab(Comp, Owner))
        {
            Target.Component = Comp;
            Target.Bone = IsBodyOfWorker(Comp) ? Hit.BoneName : FName();
            Target.Point = Hit.ImpactPoint;
            return Target;
        }
    }
    return Target;
}

// --- The host ---

FVector UZorvGrabComponent::GetGrabPoint(const UPrimitiveComponent* Comp, FName Bone) const
{
    if (const UPhysicsRagdollComponent* Body = Cast<UPhysicsRagdollComponent>(Comp))
    {
        const int32 Index = Body->FindBody(Bone);
        return Index >= 0 ? Body->GetBodyLocation(Index) : Comp->GetComponentLocation();
    }
    const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld());
    return Physics && Comp->GetBodyHandle().IsSet() ? Physics->GetScene().GetCenterOfMass(Comp->GetBodyHandle()) : Comp->GetComponentLocation();
}

// Starts a hold on the host and returns false, with no Held field changed, when it is refused.
// Point serves only to choose a ragdoll body; the grip itself is worked out from the host's own
// positions.
bool UZorvGrabComponent::GrabComponent(UPrimitiveComponent* Comp, FName Bone, const FVector& Point)
{
    AActor* Owner = GetOwner();
    IZorvRagdollBody* Self = AsWorker(Owner);
    if (!Self || !Owner->HasAuthority() || Self->IsKnockedDown() || IsGrabbing() || !CanGrab(Comp, Owner) || !IsFinite(Point))
    {
        return false;
    }
    UPhysicsRagdollComponent* Body = Cast<UPhysicsRagdollComponent>(Comp);
    // A bone sent by the client is kept if the ragdoll has a body for it; otherwise the nearest
    // body takes its place.
    if (Body && (Bone.IsNone() || Body->FindBody(Bone) < 0))
    {
        // The body nearest the point the client saw.
        int32 Best = -1;
        double BestDist = 0.0;
        for (int32 i = 0; i < Body->GetNumBodies(); ++i)
        {
            const double D = FVector::DistSquared(Body->GetBodyLocation(i), Point);
            if (Best < 0 || D < BestDist)
            {
                Best = i;
                BestDist = D;
            }
        }
        Bone = Body->GetBodyBone(Best);
    }
    const FVector G = GetGrabPoint(Comp, Bone);
    FVector Start;
    FVector Dir;
    Self->GetGrabView(Start, Dir);
    // Reach is measured from the host's view of the grabber to the host's grip point, not to the
    // point the client sent.
    if (FVector::Dist(G, Start) > HostReachCm)
    {
        return false;
    }
    UPhysicsHandleComponent* H = Handle.Get();
    // One handle is made on the first grab and reused, which is why both branches below set the
    // stiffness, damping and rotation lock afresh each time.
    if (!H)
    {
        H = NewObject<UPhysicsHandleComponent>(Owner, nullptr, FName("GrabHandle"));
        H->RegisterComponent();
        Handle = H;
    }
    if (Body)
    {
        H->LinearStiffness = 3000.f;
        H->LinearDamping = 300.f;
        // With rotation left free, the body hangs and swings from the gripped bone.
        H->bRotationConstrained = false;
        H->GrabComponentAtLocation(Comp, Bone, G);
        Body->WakeAllBodies();
        HoldRotation = FQuat::Identity;
        // A set figure for the log line; Release scales only the throw of props by HeldMass.
        HeldMass = 75.f;
    }
    else
    {
        H->LinearStiffness = 1100.f;
        H->LinearDamping = 160.f;
        H->AngularStiffness = 1500.f;
        H->AngularDamping = 300.f;
        H->bRotationConstrained = true;
        const FQuat ViewYaw(FRotator(0.0, Dir.Rotation().Yaw, 0.0));
        // Stores the prop's turn relative to the view's yaw. Grabbed at view yaw 90 with the prop
        // at yaw 120, it keeps 30, so turning the view to 180 asks for 210. Pitch is left out, so
        // looking up or down does not tip the prop.
        HoldRotation = ViewYaw.Inverse() * Comp->GetComponentQuat();
        H->GrabComponentAtLocationWithRotation(Comp, FName(), G, Comp->GetComponentRotation());
        Comp->WakeRigidBody();
        HeldMass = Comp->GetMass();
    }
    // The handle may have taken nothing, so the hold is recorded only after this test.
    if (!H->GetGrabbedComponent())
    {
        return false;
    }
    HeldComponent = Comp;
    HeldBone = Bone;
    HeldActor = Comp->GetOwner();
    HoldError = StrainTime = 0.f;
    Owner->ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Grab] %s grabbed %s%s (%.0f kg)", ZorvCrew::GetDisplayName(Owner).c_str(), GetLogName(HeldActor.Get()).c_str(),
           Bone.IsNone() ? "" : Str::Printf(" by the %s", Bone.ToString().c_str()).c_str(), double(HeldMass));
    return true;
}

// Runs each host tick of a hold: ends it if either side no longer qualifies, else moves the
// handle's target and watches how far the load lags behind it.
void UZorvGrabComponent::UpdateHold(float DeltaTime)
{
    AActor* Owner = GetOwner();
    const IZorvRagdollBody* Self = AsWorker(Owner);
    UPrimitiveComponent* Comp = HeldComponent.Get();
    const AActor* Held = HeldActor.Get();
    UPhysicsHandleComponent* H = Handle.Get();
    const IZorvRagdollBody* HeldWorker = AsWorker(Held);
    // A held coworker who gets up ends the hold, as does the carrier being knocked down or the
    // load ceasing to simulate.
    if (!Self || !Comp || !Held || Held->IsActorBeingDestroyed() || Self->IsKnockedDown() || !Comp->IsSimulatingPhysics() || !H ||
        (HeldWorker && !HeldWorker->IsKnockedDown()))
    {
        Release(false);
        return;
    }
    const bool bBody = IsBodyOfWorker(Comp);
    FVector Start;
    FVector Dir;
    Self->GetGrabView(Start, Dir);
    FVector Target;
    if (bBody)
    {
        Target = Start + Dir * 130.0 + FVector(0, 0, 20);
    }
    else
    {
        const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld());
        const FBox Box = Physics ? Physics->GetScene().GetBodyBounds(Comp->GetBodyHandle()) : FBox();
        const double SphereRadius = Box.IsValid ? (Box.Max - Box.Min).Size() * 0.5 : 0.0;
        // Bigger props are held farther out so they do not fill the view. Bounds with a 100 cm
        // diagonal give a radius of 50 and a distance of 165 + 25 = 190 cm; the extra stops at 60
        // cm, and without valid bounds it is 0.
        Target = Start + Dir * (165.0 + std::clamp(SphereRadius * 0.5, 0.0, 60.0));
    }
    FHitResult Wall;
    FCollisionQueryParams Params(FName("ZorvGrabHold"), false, uint64(Owner->GetUniqueID()) + 1);
    // The load is ignored, or it could block the trace to its own target.
    Params.AddIgnoredActor(uint64(Held->GetUniqueID()) + 1);
    if (const UWorld* World = GetWorld(); World && World->LineTraceSingleByChannel(Wall, Start, Target, ECC_WorldStatic, Params))
    {
        // Stops the target 25 cm short of the wall, so the handle does not pull the load into it.
        Target = Wall.Location - Dir * 25.0;
    }
    const FQuat ViewYaw(FRotator(0.0, Dir.Rotation().Yaw, 0.0));
    H->SetTargetLocationAndRotation(Target, (ViewYaw * HoldRotation).Rotator());
    HoldError = float(FVector::Dist(Target, GetGrabPoint(Comp, HeldBone)));
    // Strain has to be unbroken: one frame within the limit sets the timer back to 0. A prop
    // lagging 240 cm at 0.25 s a frame counts 0.25, 0.5, 0.75 and is dropped on the third frame.
    // Ragdolls get more distance and more time.
    StrainTime = HoldError > (bBody ? 350.f : 230.f) ? StrainTime + DeltaTime : 0.f;
    if (StrainTime > (bBody ? 1.2f : 0.7f))
    {
        Release(false);
    }
}

// Ends the hold, with a throw if asked. The load is copied to locals and the fields cleared first,
// so whatever the throw calls finds nothing held; HeldMass is left alone because the throw still
// needs it.
void UZorvGrabComponent::Release(bool bThrow)
{
    AActor* Owner = GetOwner();
    UPrimitiveComponent* Comp = HeldComponent.Get();
    AActor* Held = HeldActor.Get();
    if (UPhysicsHandleComponent* H = Handle.Get())
    {
        H->ReleaseComponent();
    }
    HeldActor = nullptr;
    HeldComponent = nullptr;
    HeldBone = FName();
    if (Owner)
    {
        // Sends the cleared HeldActor promptly, for a plain let-go as well as for a throw.
        Owner->ForceNetUpdate();
    }
    IZorvRagdollBody* Self = AsWorker(Owner);
    if (!bThrow || !Self || !Comp || !Held || Held->IsActorBeingDestroyed())
    {
        return;
    }
    FVector Start;
    FVector Dir;
    Self->GetGrabView(Start, Dir);
    if (AsWorker(Held))
    {
        // The view's pitch is dropped, so a coworker flies 700 forward and 450 up wherever the
        // carrier looks. Looking straight up or down leaves only the upward part.
        const FVector I = FVector(Dir.X, Dir.Y, 0.0).GetSafeNormal() * 700.0 + FVector(0, 0, 450);
        UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(Owner);
        const bool bApplied =
            Slapstick && Slapstick->RecordIncident(Held, I, EZorvSlapCause::Toss, Owner, true, FString());
        // When the incident is not applied, or there is no subsystem, the ragdoll's bodies are
        // given half the toss directly: 350 forward and 225 up.
        if (!bApplied)
        {
            if (UPhysicsRagdollComponent* Body = Cast<UPhysicsRagdollComponent>(Comp))
            {
                for (int32 i = 0; i < Body->GetNumBodies(); ++i)
                {
                    Body->SetBodyVelocity(i, I * 0.5);
                }
            }
        }
    }
    else
    {
        // Props up to 25 kg get full speed and heavier ones less, down to a quarter from 100 kg.
        // At 50 kg K is 0.5, which gives 750 cm/s along the view plus 90 upward.
        const float K = std::clamp(25.f / std::max(HeldMass, 1.f), 0.25f, 1.f);
        Comp->SetPhysicsLinearVelocity((Dir * 1500.0 + FVector(0, 0, 180)) * double(K));
        // Seeded from the two object ids, so the same pair gives the same spin axis on each throw.
        FRandomStream Spin(int32(GetUniqueID()) + int32(Comp->GetUniqueID()));
        Comp->SetPhysicsAngularVelocityInDegrees(Spin.VRand() * (260.0 * double(K)));
        if (AZorvItemActor* Item = Cast<AZorvItemActor>(Held))
        {
            if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(Owner))
            {
                Slapstick->TrackFlyingItem(Item, Owner, false);
            }
        }
    }
    UE_LOG(LogZorvane, Log, "[Grab] %s threw %s", ZorvCrew::GetDisplayName(Owner).c_str(), GetLogName(Held).c_str());
}

// --- Requests ---

bool UZorvGrabComponent::ServerGrab_Validate(AActor*, FName, FName, const FVector& Point)
{
    return IsFinite(Point);
}

// The component arrives as an actor and a name and is looked up again here. If no name matches,
// Comp stays null and GrabComponent refuses it through CanGrab.
void UZorvGrabComponent::ServerGrab_Implementation(AActor* Target, FName ComponentName, FName Bone, const FVector& Point)
{
    UPrimitiveComponent* Comp = nullptr;
    if (Target)
    {
        TArray<UPrimitiveComponent*> Components;
        Target->GetComponents(Components);
        for (UPrimitiveComponent* C : Components)
        {
            if (C->GetFName() == ComponentName)
            {
                Comp = C;
                break;
            }
        }
    }
    if (!GrabComponent(Comp, Bone, Point))
    {
        UE_LOG(LogZorvane, Verbose, "[Grab] %s's grab of %s refused", ZorvCrew::GetDisplayName(GetOwner()).c_str(), GetLogName(Target).c_str());
    }
}

void UZorvGrabComponent::ServerRelease_Implementation(bool bThrow)
{
    // A release can arrive after the host has already ended the hold through strain or a
    // knockdown, and is then ignored.
    if (IsGrabbing())
    {
        Release(bThrow);
    }
}

void UZorvGrabComponent::OnGrabPressed()
{
    const IZorvRagdollBody* Self = AsWorker(GetOwner());
    if (!Self || Self->IsKnockedDown())
    {
        return;
    }
    // A press while something is still held lets it go instead of starting a second grab.
    if (IsGrabbing())
    {
        ServerRelease(false);
        return;
    }
    const FZorvGrabTarget Target = FindGrabTarget();
    if (!Target.Component)
    {
        return;
    }
    // The name is noted together with its actor, because the client still knows the exact
    // component now; UpdatePrompt uses it once HeldActor turns out to be that actor.
    CarriedName = DescribeGrabbable(Target.Component);
    PendingTarget = Target.Component->GetOwner();
    ServerGrab(Target.Component->GetOwner(), Target.Component->GetFName(), Target.Bone, Target.Point);
    // Switched on without waiting for the host, so the throw keys work at once.
    SetCarryMode(true);
}

void UZorvGrabComponent::OnLetGoPressed()
{
    // Carry mode counts too, because the key may come up before HeldActor has replicated. The
    // request is reliable and follows the grab, so the host handles them in that order.
    if (bCarryMode || IsGrabbing())
    {
        ServerRelease(false);
    }
    SetCarryMode(false);
}

void UZorvGrabComponent::OnThrowPressed()
{
    if (bCarryMode || IsGrabbing())
    {
        ServerRelease(true);
    }
    SetCarryMode(false);
}

// --- The frame ---

void UZorvGrabComponent::TickComponent(float DeltaTime, ELevelTick, FActorComponentTickFunction*)
{
    const APawn* Owner = Cast<APawn>(GetOwner());
    if (!Owner)
    {
        return;
    }
    // The hold comes before the local-control test, since the host must also move the loads of
    // players on other machines.
    if (Owner->HasAuthority() && IsGrabbing())
    {
        UpdateHold(DeltaTime);
    }
    static const bool bSwitchOff = FParse::Param(FCommandLine::Get(), "ZorvNoGrab");
    if (!Owner->IsLocallyControlled() || CVarGrab.GetValueOnGameThread() == 0 || bSwitchOff)
    {
        return;
    }
    // Called every frame because the input component may appear late or be replaced; it returns
    // early once bound to the current one.
    SetupInput();
    UpdatePrompt();
    // A refused grab leaves carry mode on only while the grab key is still held.
    if (bCarryMode && !IsGrabbing())
    {
        APlayerController* PC = Cast<APlayerController>(Owner->GetController());
        if (UEnhancedInputLocalPlayerSubsystem* Local = PC ? UEnhancedInputLocalPlayerSubsystem::Get(PC) : nullptr)
        {
            const FInputDeviceState& Keys = Local->GetDeviceState();
            // These are the two keys mapped to IA_Grab in SetupInput, and the lists must be
            // changed together. While one is down, the host's answer may still be on its way.
            if (!Keys.IsKeyDown(EKeys::V) && !Keys.IsKeyDown(EKeys::Gamepad_RightThumbstick))
            {
                SetCarryMode(false);
            }
        }
    }
}

void UZorvGrabComponent::SetupInput()
{
    const APawn* Owner = Cast<APawn>(GetOwner());
    const IZorvRagdollBody* Self = AsWorker(Owner);
    UEnhancedInputComponent* Input = Self ? Self->GetWorkerInput() : nullptr;
    APlayerController* PC = Owner ? Cast<APlayerController>(Owner->GetController()) : nullptr;
    UEnhancedInputLocalPlayerSubsystem* Local = PC ? UEnhancedInputLocalPlayerSubsystem::Get(PC) : nullptr;
    if (!Input || !Local || BoundInput.Get() == Input)
    {
        return;
    }
    // Actions and contexts are made once and kept for later input components; only the bindings
    // below are repeated.
    if (!GrabContext)
    {
        IA_Grab = std::make_shared<UInputAction>(FString("IA_Grab"), EInputActionValueType::Boolean);
        IA_CarryThrow = std::make_shared<UInputAction>(FString("IA_CarryThrow"), EInputActionValueType::Boolean);
        // While carrying, the throw keys go to the throw and not to the tool underneath.
        IA_CarryThrow->bConsumeInput = true;
        GrabContext = std::make_shared<UInputMappingContext>(FString("IMC_Grab"));
        GrabContext->MapKey(IA_Grab, EKeys::V);
        GrabContext->MapKey(IA_Grab, EKeys::Gamepad_RightThumbstick);
        CarryContext = std::make_shared<UInputMappingContext>(FString("IMC_Carry"));
        CarryContext->MapKey(IA_CarryThrow, EKeys::Q);
        CarryContext->MapKey(IA_CarryThrow, EKeys::LeftMouseButton);
        CarryContext->MapKey(IA_CarryThrow, EKeys::Gamepad_RightTrigger);
    }
    Local->AddMappingContext(GrabContext, 1);
    // Started grabs and Completed lets go, which makes carrying a matter of holding the key down.
    Input->BindAction(IA_Grab, ETriggerEvent::Started, this, &UZorvGrabComponent::OnGrabPressed);
    Input->BindAction(IA_Grab, ETriggerEvent::Completed, this, &UZorvGrabComponent::OnLetGoPressed);
    Input->BindAction(IA_CarryThrow, ETriggerEvent::Started, this, &UZorvGrabComponent::OnThrowPressed);
    BoundInput = Input;
    // SetCarryMode does nothing when the flag already matches, so it is set to true first to force
    // the removal of a carry context left from before.
    bCarryMode = true;
    SetCarryMode(false);
}

// Maps the throw keys only while carrying, so at other times Q, the left mouse button and the
// right trigger keep their usual jobs. The flag changes even when there is no local player to map
// them for.
void UZorvGrabComponent::SetCarryMode(bool bOn)
{
    if (bCarryMode == bOn)
    {
        return;
    }
    bCarryMode = bOn;
    const APawn* Owner = Cast<APawn>(GetOwner());
    APlayerController* PC = Owner ? Cast<APlayerController>(Owner->GetController()) : nullptr;
    UEnhancedInputLocalPlayerSubsystem* Local = PC ? UEnhancedInputLocalPlayerSubsystem::Get(PC) : nullptr;
    if (!Local || !CarryContext)
    {
        return;
    }
    if (bOn)
    {
        // Priority 50 puts these keys above the grab context, which is added at 1.
        Local->AddMappingContext(CarryContext, 50);
    }
    else
    {
        Local->RemoveMappingContext(CarryContext);
    }
}

// Shares one prompt line with whatever else writes to it, by remembering the foreign text in
// BasePrompt and the text last written here in LastPrompt.
void UZorvGrabComponent::UpdatePrompt()
{
    IZorvRagdollBody* Self = AsWorker(GetOwner());
    const UWorld* World = GetWorld();
    if (!Self || !World)
    {
        return;
    }
    const FString Cur = Self->GetFocusPromptText().ToString();
    // Text that differs from the last one written here came from elsewhere and becomes the new
    // base. Otherwise the base stays, so "Open door" turns into "Open door   [V] grab" once and
    // does not gain another hint each frame.
    if (Cur != LastPrompt)
    {
        BasePrompt = Cur;
    }
    FString X = BasePrompt;
    if (const AActor* Held = HeldActor.Get())
    {
        FString Name = CarriedName;
        // The name noted at the key press fits only if the host took that same actor; otherwise
        // the name is worked out again, from the root component when HeldComponent is not known on
        // this machine.
        if (PendingTarget.Get() != Held || Name.empty())
        {
            Name = DescribeGrabbable(HeldComponent.Get() ? HeldComponent.Get() : Cast<UPrimitiveComponent>(Held->GetRootComponent()));
        }
        X = Str::Printf("Carrying %s   [V] let go   [Q] throw", Name.c_str());
    }
    else if (!Self->IsKnockedDown())
    {
        // The search runs at most about ten times a second, and TargetName keeps its answer for
        // the frames between.
        if (World->GetTimeSeconds() >= NextFindTime)
        {
            NextFindTime = World->GetTimeSeconds() + 0.1;
            TargetName = DescribeGrabbable(FindGrabTarget().Component);
        }
        if (!TargetName.empty())
        {
            X = BasePrompt.empty() ? Str::Printf("[V] Grab %s", TargetName.c_str()) : BasePrompt + "   [V] grab";
        }
    }
    if (X != Cur)
    {
        Self->SetFocusPromptText(FText::FromString(X));
    }
    LastPrompt = X;
}
