/*
 * Runs one world's physics frame and keeps game objects and the physics scene in agreement.
 * Initialize installs two hooks, through which the world starts a step and asks whether a spawn
 * spot is free. A step takes in finished colliders, moves characters, advances the scene, copies
 * simulated transforms back to components and last broadcasts contacts, so hit handlers see the
 * finished step. A character's mover is kept with the location, velocity and mode last written
 * back, which is how a change made by game code is told from the mover's own. Components are held
 * weakly here, and the ones that are gone are skipped.
 */
#include "Engine/Physics/PhysicsWorldSubsystem.h"

#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/CharacterMover.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Physics/ProceduralMeshCollision.h"
#include "Engine/Physics/Character.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

ZCLASS_IMPL(UPhysicsWorldSubsystem)

UPhysicsWorldSubsystem::UPhysicsWorldSubsystem()
    : Scene(std::make_unique<FPhysicsScene>()), MeshColliders(std::make_unique<FProceduralMeshCollision>())
{
}

// Defaulted here because the header only forward-declares the scene, the mesh colliders and the
// mover, and their unique pointers need the full types to delete them.
UPhysicsWorldSubsystem::~UPhysicsWorldSubsystem() = default;

UPhysicsWorldSubsystem* UPhysicsWorldSubsystem::Get(const UWorld* World)
{
    return World ? World->GetSubsystem<UPhysicsWorldSubsystem>() : nullptr;
}

void UPhysicsWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    UWorldSubsystem::Initialize(Collection);
    if (UWorld* World = GetWorld())
    {
        // The hooks live on the world, so they capture a weak pointer: once the subsystem is gone,
        // a step does nothing and a spawn check lets the actor through.
        TWeakObjectPtr<UPhysicsWorldSubsystem> Self(this);
        World->Hooks.PhysicsStep = [Self](UWorld*, float DeltaSeconds) {
            if (UPhysicsWorldSubsystem* Physics = Self.Get())
            {
                Physics->StepPhysics(DeltaSeconds);
            }
        };
        World->Hooks.SpawnCollisionCheck = [Self](UWorld*, AActor* Actor, ESpawnActorCollisionHandlingMethod Handling, FTransform& Transform) {
            UPhysicsWorldSubsystem* Physics = Self.Get();
            return !Physics || Physics->CheckSpawn(Actor, Handling, Transform);
        };
    }
}

namespace
{
/// Spots near Desired, nearest first: a little up, then rings around at growing distances.
TArray<FVector> CandidateSpots(const FVector& Desired, const FCollisionShape& Shape)
{
    // For a capsule of radius 34 and half height 88, Size is 34 and Height 88. The spots are then
    // 44, 88 and 176 straight up, followed by rings of 70 and 140, 35 spots in all. The order is a
    // preference, not a strict sort: 176 up is tried before the ring at 70.
    const double Size = Shape.Kind == FCollisionShape::EKind::Box ? Shape.HalfExtent.GetAbsMax() : FMath::Max(Shape.Radius, 1.0);
    // Height is at least Size for round shapes, so a sphere whose half height is zero is still
    // raised by its radius.
    const double Height = Shape.Kind == FCollisionShape::EKind::Box ? Shape.HalfExtent.Z : FMath::Max(Shape.HalfHeight, Size);
    TArray<FVector> Spots;
    for (double Up : {0.5 * Height, Height, 2.0 * Height})
    {
        Spots.push_back(Desired + FVector(0, 0, Up));
    }
    // The inner ring is a full diameter plus 2 away, so a round shape clears another of its own
    // size standing at Desired.
    for (double Ring : {2.0 * Size + 2.0, 4.0 * Size + 4.0})
    {
        for (double Up : {0.0, Height})
        {
            for (int32 i = 0; i < 8; ++i)
            {
                // Eight directions 45 degrees apart: i = 0 is along +X, i = 2 along +Y.
                const double A = i * UE_PI / 4.0;
                Spots.push_back(Desired + FVector(std::cos(A) * Ring, std::sin(A) * Ring, Up));
            }
        }
    }
    return Spots;
}
} // namespace

// Tests the root's simple shape where the actor would stand, then, for the two adjusting methods,
// takes the first free spot of CandidateSpots. Only the translation is ever changed, and only when
// a free spot was found.
bool UPhysicsWorldSubsystem::CheckSpawn(AActor* Actor, ESpawnActorCollisionHandlingMethod Handling, FTransform& SpawnTransform) const
{
    using EHandling = ESpawnActorCollisionHandlingMethod;
    if (!Actor || Handling == EHandling::AlwaysSpawn || Handling == EHandling::Undefined)
    {
        return true;
    }
    const UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(Actor->GetRootComponent());
    FCollisionShape Shape;
    // GetCollisionShape fills Shape as part of this condition, so it must stay the last test. A
    // root that is no primitive, answers no queries or has no simple shape leaves nothing to test,
    // and the spawn passes.
    if (!Root || !ECollisionEnabled::HasQuery(Root->GetCollisionEnabled()) || !Root->GetCollisionShape(Shape))
    {
        return true;
    }
    FCollisionResponseParams Responses;
    Responses.CollisionResponse = Root->GetCollisionSettings().Responses;
    const FCollisionQueryParams Params(FName("SpawnCheck"));
    const FQuat Rotation = SpawnTransform.Rotation;
    auto Blocked = [&](const FVector& At) {
        return Scene->OverlapBlockingTestByChannel(At, Rotation, Root->GetCollisionObjectType(), Shape, Params, Responses);
    };
    if (!Blocked(SpawnTransform.Translation))
    {
        return true;
    }
    if (Handling == EHandling::AdjustIfPossibleButAlwaysSpawn || Handling == EHandling::AdjustIfPossibleButDontSpawnIfColliding)
    {
        for (const FVector& Spot : CandidateSpots(SpawnTransform.Translation, Shape))
        {
            if (!Blocked(Spot))
            {
                SpawnTransform.Translation = Spot;
                return true;
            }
        }
    }
    // Nothing was free: only the method that always spawns goes ahead, at the blocked spot it was
    // given.
    return Handling == EHandling::AdjustIfPossibleButAlwaysSpawn;
}

// The hooks are removed first, so the world cannot start a step on half-cleared state. The movers
// refer to Scene, which lives on until the destructor and so outlasts them. MeshColliders is
// replaced and not just reset, because GetMeshColliders hands out a reference and needs an object
// behind it.
void UPhysicsWorldSubsystem::Deinitialize()
{
    if (UWorld* World = GetWorld())
    {
        World->Hooks.PhysicsStep = nullptr;
        World->Hooks.SpawnCollisionCheck = nullptr;
    }
    Movers.clear();
    Simulated.clear();
    PendingCooks.clear();
    MeshColliders = std::make_unique<FProceduralMeshCollision>();
    UWorldSubsystem::Deinitialize();
}

void UPhysicsWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    UWorldSubsystem::OnWorldBeginPlay(InWorld);
    MeshColliders->Update(InWorld);
}

void UPhysicsWorldSubsystem::AddSimulatedComponent(UPrimitiveComponent* Component)
{
    TWeakObjectPtr<UPrimitiveComponent> Weak(Component);
    // A component may report more than once; a second entry would sync it twice a step.
    if (std::find(Simulated.begin(), Simulated.end(), Weak) == Simulated.end())
    {
        Simulated.push_back(Weak);
    }
}

void UPhysicsWorldSubsystem::RemoveSimulatedComponent(UPrimitiveComponent* Component)
{
    TWeakObjectPtr<UPrimitiveComponent> Weak(Component);
    Simulated.erase(std::remove(Simulated.begin(), Simulated.end(), Weak), Simulated.end());
}

void UPhysicsWorldSubsystem::AddPendingCook(UPrimitiveComponent* Component)
{
    TWeakObjectPtr<UPrimitiveComponent> Weak(Component);
    if (std::find(PendingCooks.begin(), PendingCooks.end(), Weak) == PendingCooks.end())
    {
        PendingCooks.push_back(Weak);
    }
}

FCharacterMover* UPhysicsWorldSubsystem::FindMover(const UCharacterMovementComponent* Movement) const
{
    if (!Movement)
    {
        return nullptr;
    }
    auto It = Movers.find(Movement->GetUniqueID());
    // The id alone is not enough: an entry may still hold the mover of another component under
    // that id until TickCharacters replaces or erases it, so the stored pointer must name this
    // very component.
    return It != Movers.end() && It->second.Movement.Get() == Movement ? It->second.Mover.get() : nullptr;
}

namespace
{
// Copies the values that may change while the character lives; capsule sizes, collision and the
// body flag are set only when the mover is made. TickCharacters calls this every frame, so a
// changed walk speed reaches the mover before its next tick. A new tunable has to be added here to
// reach it.
void CopySettings(const UCharacterMovementComponent& C, FCharacterMoverSettings& S)
{
    S.MaxWalkSpeed = C.MaxWalkSpeed;
    S.MaxWalkSpeedCrouched = C.MaxWalkSpeedCrouched;
    S.MaxFlySpeed = C.MaxFlySpeed;
    S.MaxAcceleration = C.MaxAcceleration;
    S.BrakingDecelerationWalking = C.BrakingDecelerationWalking;
    S.BrakingDecelerationFalling = C.BrakingDecelerationFalling;
    S.BrakingDecelerationFlying = C.BrakingDecelerationFlying;
    S.GroundFriction = C.GroundFriction;
    S.AirControl = C.AirControl;
    S.JumpZVelocity = C.JumpZVelocity;
    S.GravityScale = C.GravityScale;
    S.MaxStepHeight = C.MaxStepHeight;
    S.WalkableFloorAngleDegrees = C.WalkableFloorAngle;
    S.bCanCrouch = C.bCanCrouch;
}
} // namespace

// For each character this finds or makes the mover, hands it what the game changed, ticks it if
// this machine is the one that moves it, and writes the result back to the root and the movement
// component.
void UPhysicsWorldSubsystem::TickCharacters(float DeltaSeconds)
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    for (TActorIterator<ACharacter> It(World); It; ++It)
    {
        ACharacter* Character = *It;
        UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        USceneComponent* Root = Character->GetRootComponent();
        if (!Movement || !Root)
        {
            continue;
        }
        // Indexing makes an empty entry for a component seen for the first time; the test below
        // then fills it, and also replaces a mover that belonged to another component under the
        // same id.
        FMoverEntry& Entry = Movers[Movement->GetUniqueID()];
        if (!Entry.Mover || Entry.Movement.Get() != Movement)
        {
            FCharacterMoverSettings Settings;
            CopySettings(*Movement, Settings);
            // A capsule root gives the size and is the character's body in the scene; otherwise
            // the mover makes its own of the engine's default size.
            UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Root);
            Settings.CapsuleRadius = Capsule ? Capsule->GetScaledCapsuleRadius() : 34.0;
            Settings.CapsuleHalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 88.0;
            Settings.CrouchedHalfHeight = Movement->CrouchedHalfHeight;
            Settings.bCreateBody = !(Capsule && Capsule->GetBodyHandle().IsSet());
            if (Capsule)
            {
                Settings.Collision = Capsule->GetCollisionSettings();
            }
            FPhysicsBodyOwner Owner;
            // One is added so that a character with id 0 does not get the actor id 0, which
            // UPrimitiveComponent::CreateBody uses for a body without an owner.
            Owner.ActorId = uint64(Character->GetUniqueID()) + 1;
            Entry.Movement = Movement;
            Entry.Mover = std::make_unique<FCharacterMover>(*Scene, Settings, Root->GetComponentLocation(), Owner);
            // These start from the mover's state, not the component's, so a velocity or mode the
            // game set before the first frame shows up as a difference below and is passed on.
            Entry.LastLocation = Entry.Mover->GetLocation();
            Entry.LastVelocity = Entry.Mover->GetVelocity();
            Entry.LastMode = uint8(Entry.Mover->GetMovementMode());
            TWeakObjectPtr<ACharacter> WeakCharacter(Character);
            Entry.Mover->OnLanded = [WeakCharacter](const FPhysicsHit& Hit, const FVector& ImpactVelocity) {
                if (ACharacter* C = WeakCharacter.Get())
                {
                    FHitResult Result;
                    UPhysicsWorldSubsystem::ToHitResult(Hit, Result);
                    // Landed reads the speed the character hit the ground with (a hard fall is
                    // judged by it). The component's velocity is put back afterwards, unless
                    // Landed set one of its own, so the move goes on as the mover left it.
                    UCharacterMovementComponent* Movement = C->GetCharacterMovement();
                    if (!Movement)
                    {
                        C->Landed(Result);
                        return;
                    }
                    const FVector Kept = Movement->Velocity;
                    Movement->Velocity = ImpactVelocity;
                    C->Landed(Result);
                    if (Movement->Velocity == ImpactVelocity)
                    {
                        Movement->Velocity = Kept;
                    }
                }
            };
        }
        FCharacterMover& Mover = *Entry.Mover;
        CopySettings(*Movement, Mover.GetSettings());
        // Who moves this character: a client moves its own (and tells the server); the server
        // takes a remote player's character from that player's checked moves; copies of other
        // players' characters follow the transform the server sends.
        const ENetRole Role = Character->GetLocalRole();
        const bool bOwningClient = Role == ROLE_AutonomousProxy;
        const bool bFollowsServer = Role == ROLE_SimulatedProxy;
        // A character no player controls, and one controlled on this machine, both fall outside
        // this test, so the server still ticks them itself.
        const bool bMovedByRemoteClient = Character->HasAuthority() && World->GetNetMode() != NM_Standalone &&
                                          Character->IsPlayerControlled() && !Character->IsLocallyControlled();
        // What the game changed since the last frame wins over the mover's own state.
        bool bChangedByGame = false;
        // The tolerance keeps rounding from passing for a teleport. A smaller shift by the game is
        // not noticed and is overwritten by the write-back below.
        if (!Root->GetComponentLocation().Equals(Entry.LastLocation, 0.01))
        {
            Mover.TeleportTo(Root->GetComponentLocation(), false);
            bChangedByGame = true;
        }
        if (uint8(Movement->MovementMode) != Entry.LastMode)
        {
            Mover.SetMovementMode(EMoverMode(Movement->MovementMode));
            bChangedByGame = true;
        }
        if (!Movement->Velocity.Equals(Entry.LastVelocity, 0.01))
        {
            Mover.SetVelocity(Movement->Velocity);
            bChangedByGame = true;
        }
        ApplyCrouchWish(*Character, Mover);
        // Taken once and kept, because the vector that drives the mover is also the one
        // ClientMovedLocally reports.
        const FVector Input = Character->ConsumeMovementInputVector();
        if (!bFollowsServer && !bMovedByRemoteClient)
        {
            Mover.Tick(DeltaSeconds, Input);
        }

        // This also runs for movers that were not ticked: they took over the root's location
        // above, so they give the same place back.
        Root->SetWorldLocation(Mover.GetLocation(), false, nullptr, ETeleportType::TeleportPhysics);
        Movement->Velocity = Mover.GetVelocity();
        Movement->MovementMode = EMovementMode(uint8(Mover.GetMovementMode()));
        // Read back from the component and not from the mover, so that anything the setter rounds
        // is not mistaken for a change by the game next frame.
        Entry.LastLocation = Root->GetComponentLocation();
        Entry.LastVelocity = Movement->Velocity;
        Entry.LastMode = uint8(Movement->MovementMode);
        if (bOwningClient)
        {
            Movement->ClientMovedLocally(DeltaSeconds, Input);
        }
        else if (bMovedByRemoteClient && bChangedByGame)
        {
            // The owning client moves this character itself, so a teleport, velocity or mode set
            // by game code on the server has to be sent to it.
            Movement->ServerSendCorrection();
        }
    }
    // Movers of characters that are gone.
    for (auto It = Movers.begin(); It != Movers.end();)
    {
        // Erase returns the next iterator, so the loop must not advance again after it.
        It = It->second.Movement.Get() ? std::next(It) : Movers.erase(It);
    }
}

void UPhysicsWorldSubsystem::ApplyCrouchWish(ACharacter& Character, FCharacterMover& Mover)
{
    const UCharacterMovementComponent* Movement = Character.GetCharacterMovement();
    // When there is no room to stand, the mover stays crouched and still differs from the wish, so
    // standing up is tried again on the next call.
    if (!Movement || Movement->bWantsToCrouch == Mover.IsCrouching())
    {
        return;
    }
    if (Movement->bWantsToCrouch)
    {
        Mover.Crouch();
    }
    else
    {
        Mover.UnCrouch();
    }
    // Takes what the mover did, not what was wished, since either call may have been refused.
    Character.bIsCrouched = Mover.IsCrouching();
    // The capsule follows the new height only when the mover has no body of its own, which is when
    // the capsule is the character's body in the scene.
    if (UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Character.GetRootComponent()); Capsule && !Mover.GetBody().IsSet())
    {
        Capsule->SetCapsuleHalfHeight(float(Mover.GetHalfHeight()));
    }
}

// Tells both components of a contact, each from its own side. Validity is asked anew for every
// event, because a handler run for an earlier event may have destroyed a body.
void UPhysicsWorldSubsystem::DispatchHits()
{
    for (const FPhysicsContactEvent& E : Scene->GetContactEvents())
    {
        auto* A = static_cast<UPrimitiveComponent*>(E.OwnerA.UserData);
        auto* B = static_cast<UPrimitiveComponent*>(E.OwnerB.UserData);
        // The owner pointers are only trusted while their bodies still exist.
        if (!Scene->IsValid(E.BodyA) || !Scene->IsValid(E.BodyB))
        {
            continue;
        }
        FHitResult Hit;
        Hit.bBlockingHit = true;
        Hit.Time = 0.f;
        Hit.Location = E.Location;
        Hit.ImpactPoint = E.Location;
        for (int32 Side = 0; Side < 2; ++Side)
        {
            UPrimitiveComponent* Self = Side == 0 ? A : B;
            UPrimitiveComponent* Other = Side == 0 ? B : A;
            if (!Self)
            {
                continue;
            }
            // The normal is turned for the second side. With normal (0,0,1) and impulse 500, A is
            // told (0,0,500) and B (0,0,-500), each with the other's component and body.
            Hit.Normal = Side == 0 ? E.Normal : -E.Normal;
            Hit.ImpactNormal = Hit.Normal;
            Hit.Component = Other;
            Hit.HitActor = Other ? Other->GetOwner() : nullptr;
            Hit.Body = Side == 0 ? E.BodyB : E.BodyA;
            Self->OnComponentHit.Broadcast(Self, Other ? Other->GetOwner() : nullptr, Other, Hit.Normal * E.NormalImpulse, Hit);
        }
    }
}

void UPhysicsWorldSubsystem::FinishPendingCooks()
{
    // The list is emptied up front, and nothing has to go back on it: a waiting poll always
    // returns false.
    const TArray<TWeakObjectPtr<UPrimitiveComponent>> Cooks = std::exchange(PendingCooks, {});
    for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Cooks)
    {
        if (UPrimitiveComponent* Component = Weak.Get())
        {
            Component->PollCollisionCook(true);
        }
    }
}

void UPhysicsWorldSubsystem::StepPhysics(float DeltaSeconds)
{
    if (UWorld* World = GetWorld())
    {
        MeshColliders->Update(*World);
    }
    // Finished collider cooks go in between frames, never in the middle of a move.
    const TArray<TWeakObjectPtr<UPrimitiveComponent>> Cooks = PendingCooks;
    // The list is rebuilt from the cooks still running: with three waiting and one done, two go
    // back on it for the next step.
    PendingCooks.clear();
    for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Cooks)
    {
        UPrimitiveComponent* Component = Weak.Get();
        if (Component && Component->PollCollisionCook())
        {
            PendingCooks.push_back(Weak);
        }
    }
    TickCharacters(DeltaSeconds);
    Scene->Step(DeltaSeconds);
    // Copy first: a component's transform change may make or drop bodies.
    const TArray<TWeakObjectPtr<UPrimitiveComponent>> Components = Simulated;
    for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Components)
    {
        if (UPrimitiveComponent* Component = Weak.Get())
        {
            Component->SyncFromPhysics();
        }
    }
    DispatchHits();
}

void UPhysicsWorldSubsystem::ToHitResult(const FPhysicsHit& In, FHitResult& Out)
{
    // Starts from a fresh result, so a reused Out keeps nothing of an earlier hit, and a body
    // without a component leaves actor and component unset.
    Out = FHitResult();
    Out.bBlockingHit = In.bBlockingHit;
    Out.bStartPenetrating = In.bStartPenetrating;
    Out.Time = float(In.Time);
    Out.Distance = float(In.Distance);
    Out.Location = In.Location;
    Out.ImpactPoint = In.ImpactPoint;
    Out.Normal = In.Normal;
    Out.ImpactNormal = In.ImpactNormal;
    Out.TraceStart = In.TraceStart;
    Out.TraceEnd = In.TraceEnd;
    Out.PenetrationDepth = float(In.PenetrationDepth);
    Out.FaceIndex = In.FaceIndex;
    Out.BoneName = In.BoneName;
    Out.Body = In.Body;
    // UserData is an untyped pointer that CreateBody sets from a UPrimitiveComponent pointer;
    // whoever else sets it must store exactly that type for this cast to hold.
    if (auto* Component = static_cast<UPrimitiveComponent*>(In.Owner.UserData))
    {
        Out.Component = Component;
        Out.HitActor = Component->GetOwner();
    }
}
