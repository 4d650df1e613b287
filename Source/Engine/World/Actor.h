#pragma once
// AActor: a thing placed or spawned in a world, with a root scene component and any number of
// components. Actors are spawned only through UWorld::SpawnActor and destroyed with Destroy(),
// which ends their play at once and frees them at the end of the frame.
//
// Life cycle, driven by the world: constructor (defaults, default subobjects), components
// registered, PostActorCreated, then at FinishSpawning: OnConstruction(transform),
// PostInitializeComponents, and BeginPlay as soon as the world plays (at once for actors
// spawned during play). Tick every frame while enabled (PrimaryActorTick), EndPlay(reason)
// when destroyed or when the world ends, Destroyed.
//
// Net hooks: bReplicates, roles and ForceNetUpdate are read by the net layer; standalone
// worlds give every actor the authority role. Game thread only.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/World/SceneComponent.h"

class AController;
class APawn;
class UWorld;
class ULevel;

/// How the net layer treats an actor that has nothing new to say.
enum ENetDormancy : uint8
{
    DORM_Awake,     ///< sent at its update rate
    DORM_DormantAll ///< sent once, then not again until flushed or woken
};

class AActor : public UObject
{
    ZCLASS(AActor, UObject, Engine)
public:
    AActor();

    static void DeclareProperties(TPropertyBuilder<AActor>& P);

    FActorTickFunction PrimaryActorTick;
    TArray<FName> Tags;
    /// Replicated to clients (the net layer reads it). Set in constructors or with SetReplicates.
    bool bReplicates = false;
    bool bAlwaysRelevant = false;
    bool bOnlyRelevantToOwner = false;
    bool bReplicateMovement = false;
    /// Updates per second the net layer sends at most.
    float NetUpdateFrequency = 100.f;
    /// Whether the net layer keeps sending this actor (see SetNetDormancy).
    ENetDormancy NetDormancy = DORM_Awake;
    float MinNetUpdateFrequency = 2.f;
    /// How a spawn of this class handles overlap when the spawn parameters leave it Undefined.
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingMethod = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    /// Seconds of world time before the actor destroys itself; 0 lives forever.
    float InitialLifeSpan = 0.f;

    UWorld* GetWorld() const override;

    // --- Life cycle (overridable) ---
    virtual void PostActorCreated() {}
    /// Runs at FinishSpawning and when a map places the actor, before BeginPlay.
    virtual void OnConstruction(const FTransform& Transform) { (void)Transform; }
    virtual void PreInitializeComponents() {}
    virtual void PostInitializeComponents() {}
    virtual void BeginPlay();
    virtual void EndPlay(EEndPlayReason Reason);
    virtual void Tick(float DeltaSeconds);
    /// Called once when the actor is destroyed, after EndPlay.
    virtual void Destroyed() {}

    /// Finishes a deferred spawn: construction, component initialisation, then BeginPlay when
    /// the world plays. Does nothing when the actor is already finished.
    void FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform = false);
    /// Ends play (reason Destroyed) and marks the actor and its components for destruction at
    /// the end of the frame. Returns true when the actor is (now) being destroyed.
    virtual bool Destroy(bool bNetForce = false, bool bShouldModifyLevel = true);
    bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed || IsGarbage(); }
    bool HasActorBegunPlay() const { return bHasBegunPlay; }
    bool IsActorInitialized() const { return bActorInitialized; }
    void SetLifeSpan(float InLifespan);
    float GetLifeSpan() const;

    // --- Ticking ---
    void SetActorTickEnabled(bool bEnabled) { PrimaryActorTick.SetTickFunctionEnable(bEnabled); }
    bool IsActorTickEnabled() const { return PrimaryActorTick.IsTickFunctionEnabled(); }
    void SetActorTickInterval(float Seconds) { PrimaryActorTick.TickInterval = Seconds; }
    float GetActorTickInterval() const { return PrimaryActorTick.TickInterval; }
    /// Engine: runs Tick when the tick is due.
    virtual void TickActor(float DeltaSeconds, ELevelTick TickType, FActorTickFunction& ThisTickFunction);

    // --- Components ---
    USceneComponent* GetRootComponent() const { return RootComponent.Get(); }
    bool SetRootComponent(USceneComponent* NewRoot);
    /// Every component of the actor, in creation order.
    const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }
    template <typename T> void GetComponents(TArray<T*>& Out) const;
    template <typename T> T* FindComponentByClass() const;
    template <typename T> T* GetComponentByClass() const { return FindComponentByClass<T>(); }
    UActorComponent* FindComponentByClass(const UClass* Class) const;
    UActorComponent* FindComponentByName(FName Name) const;
    /// Registers every component made in the constructor (engine use at spawn).
    void RegisterAllComponents();
    void AddOwnedComponent(UActorComponent* Component);
    void RemoveOwnedComponent(UActorComponent* Component);

    // --- Transform (through the root component; identity without one) ---
    FTransform GetActorTransform() const;
    FVector GetActorLocation() const;
    FRotator GetActorRotation() const;
    FQuat GetActorQuat() const;
    FVector GetActorScale3D() const;
    FVector GetActorForwardVector() const;
    FVector GetActorRightVector() const;
    FVector GetActorUpVector() const;
    bool SetActorLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    bool SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport = ETeleportType::None);
    bool SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport = ETeleportType::None);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false, FHitResult* OutHit = nullptr,
                                     ETeleportType Teleport = ETeleportType::None);
    bool SetActorTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetActorScale3D(const FVector& NewScale);
    void AddActorWorldOffset(const FVector& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddActorWorldRotation(const FRotator& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddActorLocalOffset(const FVector& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddActorLocalRotation(const FRotator& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    /// Distance in cm between the two actors' locations.
    double GetDistanceTo(const AActor* Other) const;

    // --- Attachment ---
    bool AttachToActor(AActor* Parent, const FAttachmentTransformRules& Rules, FName SocketName = FName());
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules, FName SocketName = FName());
    void DetachFromActor(const FDetachmentTransformRules& Rules);
    AActor* GetAttachParentActor() const;
    void GetAttachedActors(TArray<AActor*>& OutActors, bool bResetArray = true) const;

    // --- Visibility, collision flag, tags ---
    void SetActorHiddenInGame(bool bNewHidden);
    bool IsHidden() const { return bHidden; }
    void SetActorEnableCollision(bool bNewEnable) { bActorEnableCollision = bNewEnable; }
    bool GetActorEnableCollision() const { return bActorEnableCollision; }
    bool ActorHasTag(FName Tag) const;

    // --- Ownership ---
    AActor* GetOwner() const { return Owner.Get(); }
    template <typename T> T* GetOwner() const { return Cast<T>(GetOwner()); }
    virtual void SetOwner(AActor* NewOwner);
    APawn* GetInstigator() const { return Instigator.Get(); }
    AController* GetInstigatorController() const;
    void SetInstigator(APawn* NewInstigator);

    // --- Networking ---
    ENetMode GetNetMode() const;
    ENetRole GetLocalRole() const { return Role; }
    ENetRole GetRemoteRole() const { return RemoteRole; }
    bool HasAuthority() const { return Role == ROLE_Authority; }
    void SetReplicates(bool bInReplicates);
    void SetReplicateMovement(bool bInReplicateMovement) { bReplicateMovement = bInReplicateMovement; }
    /// Client: a replicated movement arrived. The base takes it at once; an actor that smooths
    /// its movement keeps it as a target instead.
    virtual void PostNetReceiveTransform(const FTransform& Replicated);
    bool GetIsReplicated() const { return bReplicates; }
    /// Asks the net layer to send this actor's changes with its next update.
    void ForceNetUpdate();
    /// Server. A dormant actor (DORM_DormantAll) is sent once more, and then no longer, to each
    /// client until it is flushed or woken: resting things cost nothing on the wire.
    void SetNetDormancy(ENetDormancy Dormancy);
    /// Server. Sends a dormant actor's current state once more (then it stays dormant).
    void FlushNetDormancy();
    /// True when the actor is controlled from this machine (for pawns: locally controlled).
    virtual bool IsNetRelevantFor(const AActor* Viewer) const { (void)Viewer; return true; }
    /// The net layer sets the roles of actors it creates on clients.
    void SetRole(ENetRole InRole) { Role = InRole; }
    void SetRemoteRoleForBackwardsCompat(ENetRole InRemoteRole) { RemoteRole = InRemoteRole; }
    void SetAutonomousProxy(bool bInAutonomousProxy) { RemoteRole = bInAutonomousProxy ? ROLE_AutonomousProxy : ROLE_SimulatedProxy; }

    /// Time dilation is not used by the game: always 1.
    float CustomTimeDilation = 1.f;

    // Engine use.
    void DispatchBeginPlay();
    void RouteEndPlay(EEndPlayReason Reason);
    void InitializeComponents();
    void ExecuteConstruction(const FTransform& Transform);
    bool bDeferredSpawnPending = false;

protected:
    TObjectPtr<USceneComponent> RootComponent;
    bool bHidden = false;
    bool bActorEnableCollision = true;

private:
    friend class UWorld;
    TArray<UActorComponent*> OwnedComponents;
    TObjectPtr<AActor> Owner;
    TObjectPtr<APawn> Instigator;
    ENetRole Role = ROLE_Authority;
    ENetRole RemoteRole = ROLE_None;
    bool bHasBegunPlay = false;
    bool bActorInitialized = false;
    bool bActorIsBeingDestroyed = false;
    bool bHasEndedPlay = false;
    double LifeSpanExpiresAt = 0.0;
};

template <typename T> void AActor::GetComponents(TArray<T*>& Out) const
{
    Out.clear();
    for (UActorComponent* Component : OwnedComponents)
    {
        if (T* Typed = Cast<T>(Component); Typed && !Typed->IsGarbage())
        {
            Out.push_back(Typed);
        }
    }
}

template <typename T> T* AActor::FindComponentByClass() const
{
    return static_cast<T*>(FindComponentByClass(T::StaticClass()));
}
