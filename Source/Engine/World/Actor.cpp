/*
 * Runs an actor from spawn to destruction and passes its transform and attachment calls on to its
 * root component. FinishSpawning constructs and initialises the actor, then calls
 * DispatchBeginPlay if the world already plays; RouteEndPlay closes play once. State flags such as
 * bActorInitialized and bHasBegunPlay guard these steps, so their order matters. OwnedComponents
 * is filled as components register, and the life cycle loops work on copies of it because the
 * hooks they call may change the list. The world is looked up through the outer chain on each use,
 * and methods that need it handle its absence.
 */
#include "Engine/World/Actor.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/Controller.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogActor, Log, All)

ZCLASS_IMPL(AActor)

AActor::AActor()
{
}

void AActor::DeclareProperties(TPropertyBuilder<AActor>& P)
{
    ZPROP(P, Tags).Edit();
    ZPROP(P, bHidden).Edit();
    ZPROP(P, bActorEnableCollision).Edit();
    ZPROP(P, InitialLifeSpan).Edit();
}

// Searches the chain of outers, so the result is null for an actor that is not inside a world.
// Callers here test for that.
UWorld* AActor::GetWorld() const
{
    return GetTypedOuter<UWorld>();
}

void AActor::BeginPlay()
{
}

void AActor::EndPlay(EEndPlayReason)
{
}

void AActor::Tick(float)
{
}

void AActor::TickActor(float DeltaSeconds, ELevelTick, FActorTickFunction&)
{
    // An actor destroyed earlier in the same frame may still be due for a tick; this check stops
    // Tick from running on it.
    if (!IsActorBeingDestroyed())
    {
        Tick(DeltaSeconds);
    }
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
    // A component that is unregistered and registered again is still in the list, so the search
    // prevents a second entry. The tick candidates are told only about a real change.
    if (Component && std::find(OwnedComponents.begin(), OwnedComponents.end(), Component) == OwnedComponents.end())
    {
        OwnedComponents.push_back(Component);
        FTickCandidates::Changed();
    }
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
    if (std::erase(OwnedComponents, Component) > 0)
    {
        FTickCandidates::Changed();
    }
    // Checked even if the list did not hold the component, so the root never keeps pointing at a
    // component that was just removed.
    if (RootComponent.Get() == Component)
    {
        RootComponent = nullptr;
    }
}

// Refuses a component owned by another actor and leaves the current root as it was. Null is
// accepted and clears the root, after which the actor reports the identity transform.
bool AActor::SetRootComponent(USceneComponent* NewRoot)
{
    if (NewRoot && NewRoot->GetOwner() != this)
    {
        return false;
    }
    RootComponent = NewRoot;
    return true;
}

void AActor::RegisterAllComponents()
{
    // The root first, so children attached with SetupAttachment find it registered.
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->RegisterComponent();
    }
    // The root turns up here a second time, which is harmless because RegisterComponent returns at
    // once for a registered component. The loop runs over a local array, so objects created by
    // OnRegister do not disturb it.
    const TArray<UObject*> Inners = GetInnerObjects();
    for (UObject* Inner : Inners)
    {
        if (UActorComponent* Component = Cast<UActorComponent>(Inner); Component && !Component->IsGarbage())
        {
            Component->RegisterComponent();
        }
    }
}

// Returns the first match in list order, skipping components already marked for destruction. The
// template version in the header casts the result statically and relies on the IsA test made here.
UActorComponent* AActor::FindComponentByClass(const UClass* Class) const
{
    for (UActorComponent* Component : OwnedComponents)
    {
        if (Component && !Component->IsGarbage() && Component->IsA(Class))
        {
            return Component;
        }
    }
    return nullptr;
}

// Compares names without regard to case, so "Mesh" also finds "mesh". If several match, the first
// in the list wins.
UActorComponent* AActor::FindComponentByName(FName Name) const
{
    for (UActorComponent* Component : OwnedComponents)
    {
        if (Component && !Component->IsGarbage() && Str::EqualsIgnoreCase(Component->GetName(), Name.ToString()))
        {
            return Component;
        }
    }
    return nullptr;
}

void AActor::ExecuteConstruction(const FTransform& Transform)
{
    OnConstruction(Transform);
}

void AActor::InitializeComponents()
{
    // Works on a copy, since InitializeComponent may add or remove components.
    const TArray<UActorComponent*> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // RegisterComponent uses the same bHasBeenInitialized flag for components added during
        // play, so whichever path comes first initialises the component and the other skips it.
        if (Component->IsRegistered() && Component->bWantsInitializeComponent && !Component->bHasBeenInitialized)
        {
            Component->InitializeComponent();
            Component->bHasBeenInitialized = true;
        }
    }
}

void AActor::FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform)
{
    if (!bDeferredSpawnPending || IsActorBeingDestroyed())
    {
        return;
    }
    // Cleared before any hook runs, so a nested FinishSpawning call from OnConstruction returns at
    // the check above instead of constructing twice.
    bDeferredSpawnPending = false;
    if (!bIsDefaultTransform)
    {
        if (USceneComponent* Root = RootComponent.Get())
        {
            // Placed without a sweep and as a teleport, so the actor starts at the given transform
            // rather than travelling to it.
            Root->SetWorldTransform(Transform, false, nullptr, ETeleportType::TeleportPhysics);
        }
    }
    // Passes the transform the root really has. With bIsDefaultTransform set, or without a root,
    // that can differ from the Transform argument.
    ExecuteConstruction(GetActorTransform());
    PreInitializeComponents();
    InitializeComponents();
    PostInitializeComponents();
    // Must be set before DispatchBeginPlay, which returns without doing anything for an
    // uninitialised actor.
    bActorInitialized = true;
    // Read after construction and initialisation, so a value assigned in those hooks still counts.
    if (InitialLifeSpan > 0.f)
    {
        SetLifeSpan(InitialLifeSpan);
    }
    UWorld* World = GetWorld();
    // The hooks above may have destroyed the actor. If the world is not playing yet, the actor
    // stays initialised and waits for a later DispatchBeginPlay.
    if (World && World->HasBegunPlay() && !IsActorBeingDestroyed())
    {
        DispatchBeginPlay();
    }
}

void AActor::DispatchBeginPlay()
{
    if (bHasBegunPlay || IsActorBeingDestroyed() || !bActorInitialized)
    {
        return;
    }
    // Set before BeginPlay so that a component registered inside it sees a live owner and begins
    // at once. The loop below then meets that component again, and InternalBeginPlay ignores the
    // repeat.
    bHasBegunPlay = true;
    PrimaryActorTick.SetTickFunctionEnable(PrimaryActorTick.bStartWithTickEnabled);
    // Starts the countdown at a full interval: with a TickInterval of 0.5 it begins at 0.5, not 0.
    PrimaryActorTick.TimeUntilNextTick = PrimaryActorTick.TickInterval;
    BeginPlay();
    // Components begin after their actor, as long as the actor did not destroy itself.
    const TArray<UActorComponent*> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // Tested for each component, because one component's BeginPlay can destroy the actor or
        // another component in the copied list.
        if (!IsActorBeingDestroyed() && IsValid(Component) && Component->IsRegistered())
        {
            Component->InternalBeginPlay();
        }
    }
}

// Runs once per actor, whatever the reason. An actor that never began play gets no EndPlay call,
// but its timers are still cleared.
void AActor::RouteEndPlay(EEndPlayReason Reason)
{
    if (bHasEndedPlay)
    {
        return;
    }
    bHasEndedPlay = true;
    if (bHasBegunPlay)
    {
        EndPlay(Reason);
        const TArray<UActorComponent*> Components = OwnedComponents;
        for (UActorComponent* Component : Components)
        {
            if (Component)
            {
                // Components that never began, or already ended, return from InternalEndPlay
                // without a call to EndPlay.
                Component->InternalEndPlay(Reason);
            }
        }
    }
    if (UWorld* World = GetWorld())
    {
        // Comes last, so timers that the EndPlay hooks set on this actor are removed as well.
        World->GetTimerManager().ClearAllTimersForObject(this);
    }
}

// A repeated call returns true without doing the work again. Inside a world the world carries out
// the destruction and its answer is returned; without one the actor is just flagged and marked as
// garbage.
bool AActor::Destroy(bool bNetForce, bool)
{
    if (IsActorBeingDestroyed())
    {
        return true;
    }
    if (UWorld* World = GetWorld())
    {
        return World->DestroyActor(this, bNetForce);
    }
    bActorIsBeingDestroyed = true;
    MarkAsGarbage();
    return true;
}

// Counts from now and replaces any earlier life span; zero or less cancels it. Without a world
// there is no clock, so the call has no effect.
void AActor::SetLifeSpan(float InLifespan)
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    if (InLifespan <= 0.f)
    {
        LifeSpanExpiresAt = 0.0;
        return;
    }
    LifeSpanExpiresAt = World->GetTimeSeconds() + InLifespan;
    FTimerHandle Handle;
    World->GetTimerManager().SetTimer(
        Handle, this,
        [this, Expected = LifeSpanExpiresAt] {
            // Earlier timers are not cancelled; they find a different expiry and do nothing. A
            // span of 5 set at time 10 expects 15; a span of 10 set at time 12 changes the expiry
            // to 22, so the timer firing at 15 is ignored. The values are copies of one double, so
            // exact comparison works.
            if (LifeSpanExpiresAt == Expected)
            {
                Destroy();
            }
        },
        InLifespan, false);
}

// Returns the seconds left, never below zero. Zero also means that no life span is set or that
// there is no world.
float AActor::GetLifeSpan() const
{
    const UWorld* World = GetWorld();
    if (!World || LifeSpanExpiresAt <= 0.0)
    {
        return 0.f;
    }
    return static_cast<float>(std::max(0.0, LifeSpanExpiresAt - World->GetTimeSeconds()));
}

FTransform AActor::GetActorTransform() const
{
    const USceneComponent* Root = RootComponent.Get();
    return Root ? Root->GetComponentTransform() : FTransform::Identity;
}

FVector AActor::GetActorLocation() const
{
    return GetActorTransform().GetLocation();
}

FRotator AActor::GetActorRotation() const
{
    return GetActorTransform().Rotator();
}

FQuat AActor::GetActorQuat() const
{
    return GetActorTransform().GetRotation();
}

FVector AActor::GetActorScale3D() const
{
    return GetActorTransform().GetScale3D();
}

// The local X axis is forward, Y is right and Z is up, each turned by the actor's rotation.
FVector AActor::GetActorForwardVector() const
{
    return GetActorTransform().GetUnitAxisX();
}

FVector AActor::GetActorRightVector() const
{
    return GetActorTransform().GetUnitAxisY();
}

FVector AActor::GetActorUpVector() const
{
    return GetActorTransform().GetUnitAxisZ();
}

// True means that a root existed to move, not that a sweep reached NewLocation; inspect OutHit for
// that. Without a root OutHit is left untouched. The other setters that return bool follow the
// same rule.
bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->SetWorldLocation(NewLocation, bSweep, OutHit, Teleport);
        return true;
    }
    return false;
}

bool AActor::SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->SetWorldRotation(NewRotation, false, nullptr, Teleport);
        return true;
    }
    return false;
}

bool AActor::SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->SetWorldRotation(NewRotation, false, nullptr, Teleport);
        return true;
    }
    return false;
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->SetWorldLocationAndRotation(NewLocation, NewRotation, bSweep, OutHit, Teleport);
        return true;
    }
    return false;
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->SetWorldTransform(NewTransform, bSweep, OutHit, Teleport);
        return true;
    }
    return false;
}

void AActor::SetActorScale3D(const FVector& NewScale)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->SetWorldScale3D(NewScale);
    }
}

void AActor::AddActorWorldOffset(const FVector& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->AddWorldOffset(Delta, bSweep, OutHit, Teleport);
    }
}

void AActor::AddActorWorldRotation(const FRotator& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->AddWorldRotation(Delta, bSweep, OutHit, Teleport);
    }
}

void AActor::AddActorLocalOffset(const FVector& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->AddLocalOffset(Delta, bSweep, OutHit, Teleport);
    }
}

void AActor::AddActorLocalRotation(const FRotator& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->AddLocalRotation(Delta, bSweep, OutHit, Teleport);
    }
}

// A null Other gives 0, the same as two actors in one place, so check for null first if that
// matters. From (0,0,0) to (300,400,0) the result is 500.
double AActor::GetDistanceTo(const AActor* Other) const
{
    return Other ? FVector::Dist(GetActorLocation(), Other->GetActorLocation()) : 0.0;
}

bool AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules, FName SocketName)
{
    USceneComponent* Root = RootComponent.Get();
    return Root && Parent && Root->AttachToComponent(Parent, Rules, SocketName);
}

// A parent without a root passes null on to AttachToComponent, which then returns false.
bool AActor::AttachToActor(AActor* Parent, const FAttachmentTransformRules& Rules, FName SocketName)
{
    return Parent && AttachToComponent(Parent->GetRootComponent(), Rules, SocketName);
}

void AActor::DetachFromActor(const FDetachmentTransformRules& Rules)
{
    if (USceneComponent* Root = RootComponent.Get())
    {
        Root->DetachFromComponent(Rules);
    }
}

AActor* AActor::GetAttachParentActor() const
{
    const USceneComponent* Root = RootComponent.Get();
    const USceneComponent* Parent = Root ? Root->GetAttachParent() : nullptr;
    return Parent ? Parent->GetOwner() : nullptr;
}

// Looks at the children of each scene component, not just the root, but goes one level deep:
// actors attached to the found actors are not listed.
void AActor::GetAttachedActors(TArray<AActor*>& OutActors, bool bResetArray) const
{
    if (bResetArray)
    {
        OutActors.clear();
    }
    for (UActorComponent* Component : OwnedComponents)
    {
        USceneComponent* Scene = Cast<USceneComponent>(Component);
        if (!Scene)
        {
            continue;
        }
        for (const TObjectPtr<USceneComponent>& Child : Scene->GetAttachChildren())
        {
            AActor* ChildOwner = Child ? Child->GetOwner() : nullptr;
            // Skips the actor's own components and lists an owner once even if several of its
            // components are attached. With bResetArray false, entries already in the array count
            // as duplicates too.
            if (ChildOwner && ChildOwner != this && std::find(OutActors.begin(), OutActors.end(), ChildOwner) == OutActors.end())
            {
                OutActors.push_back(ChildOwner);
            }
        }
    }
}

void AActor::SetActorHiddenInGame(bool bNewHidden)
{
    bHidden = bNewHidden;
}

bool AActor::ActorHasTag(FName Tag) const
{
    return std::find(Tags.begin(), Tags.end(), Tag) != Tags.end();
}

void AActor::SetOwner(AActor* NewOwner)
{
    // An owner chain that loops back would make every "who owns this" walk endless.
    for (AActor* Current = NewOwner; Current; Current = Current->GetOwner())
    {
        if (Current == this)
        {
            UE_LOG(LogActor, Warning, "SetOwner: %s cannot own itself through %s.", GetName().c_str(), NewOwner->GetName().c_str());
            return;
        }
    }
    Owner = NewOwner;
}

AController* AActor::GetInstigatorController() const
{
    APawn* Pawn = Instigator.Get();
    return Pawn ? Pawn->GetController() : nullptr;
}

ENetMode AActor::GetNetMode() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetNetMode() : NM_Standalone;
}

void AActor::SetReplicates(bool bInReplicates)
{
    bReplicates = bInReplicates;
    // Only the authority derives the remote role here; on a proxy the role set by the net layer
    // stays. Turning replication on resets the role to simulated, so call SetAutonomousProxy
    // afterwards.
    if (Role == ROLE_Authority)
    {
        RemoteRole = bInReplicates ? ROLE_SimulatedProxy : ROLE_None;
    }
}

// Stores the setting even for an actor that does not replicate, but the net hook is called only
// for one that does. The hook's second argument is false for a changed setting and true for a
// flush.
void AActor::SetNetDormancy(ENetDormancy Dormancy)
{
    NetDormancy = Dormancy;
    UWorld* World = GetWorld();
    if (World && World->Hooks.OnNetDormancyChanged && bReplicates)
    {
        World->Hooks.OnNetDormancyChanged(this, false);
    }
}

// Leaves NetDormancy as it is and just notifies the net hook.
void AActor::FlushNetDormancy()
{
    UWorld* World = GetWorld();
    if (World && World->Hooks.OnNetDormancyChanged && bReplicates)
    {
        World->Hooks.OnNetDormancyChanged(this, true);
    }
}

void AActor::PostNetReceiveTransform(const FTransform& Replicated)
{
    SetActorTransform(Replicated, false, nullptr, ETeleportType::TeleportPhysics);
}

void AActor::ForceNetUpdate()
{
    UWorld* World = GetWorld();
    if (World && World->Hooks.OnForceNetUpdate && bReplicates)
    {
        World->Hooks.OnForceNetUpdate(this);
    }
}

void AActor::SetInstigator(APawn* NewInstigator)
{
    Instigator = NewInstigator;
}
