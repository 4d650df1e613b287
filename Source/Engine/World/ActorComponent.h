#pragma once
// UActorComponent: a piece of behaviour owned by an actor (inventory, terrain sync, movement).
// Life cycle, driven by the engine: OnRegister when the owner is spawned (or when
// RegisterComponent is called on a component made at run time), InitializeComponent (when
// bWantsInitializeComponent), BeginPlay with its owner, TickComponent every frame while its
// tick is enabled, EndPlay with its owner or when destroyed, OnUnregister. Game thread only.

#include "Engine/Object/Class.h"
#include "Engine/World/EngineTypes.h"

class AActor;
class UWorld;

class UActorComponent : public UObject
{
    ZCLASS(UActorComponent, UObject, Engine)
public:
    UActorComponent();

    FActorComponentTickFunction PrimaryComponentTick;
    /// Calls InitializeComponent after registration, before BeginPlay.
    bool bWantsInitializeComponent = false;
    bool bAutoActivate = true;
    TArray<FName> ComponentTags;

    /// The actor this component belongs to (its outer).
    AActor* GetOwner() const;
    template <typename T> T* GetOwner() const { return Cast<T>(GetOwner()); }
    UWorld* GetWorld() const override;

    /// Registers a component created at run time (with NewObject<T>(Actor)); components made
    /// in constructors are registered when their actor spawns.
    void RegisterComponent();
    void UnregisterComponent();
    bool IsRegistered() const { return bRegistered; }
    /// Ends play and marks the component for destruction at the end of the frame.
    virtual void DestroyComponent(bool bPromoteChildren = false);
    bool IsBeingDestroyed() const { return IsGarbage(); }

    virtual void OnRegister() {}
    virtual void OnUnregister() {}
    virtual void InitializeComponent() {}
    virtual void UninitializeComponent() {}
    virtual void BeginPlay();
    virtual void EndPlay(EEndPlayReason Reason);
    /// Called every frame (or every TickInterval) while the tick is enabled.
    virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction);

    bool HasBegunPlay() const { return bHasBegunPlay; }
    bool IsComponentTickEnabled() const { return PrimaryComponentTick.IsTickFunctionEnabled(); }
    void SetComponentTickEnabled(bool bEnabled) { PrimaryComponentTick.SetTickFunctionEnable(bEnabled); }
    void SetComponentTickInterval(float Seconds) { PrimaryComponentTick.TickInterval = Seconds; }

    virtual void Activate(bool bReset = false);
    virtual void Deactivate();
    bool IsActive() const { return bIsActive; }
    void SetActive(bool bNewActive, bool bReset = false);

    /// Replication of the component (with its owner); the net layer reads these.
    void SetIsReplicated(bool bShouldReplicate) { bReplicates = bShouldReplicate; }
    void SetIsReplicatedByDefault(bool bShouldReplicate) { bReplicates = bShouldReplicate; }
    bool GetIsReplicated() const { return bReplicates; }
    bool ComponentHasTag(FName Tag) const;
    /// The owner's role and net mode.
    ENetMode GetNetMode() const;
    ENetRole GetOwnerRole() const;
    bool HasAuthority() const;

    // Engine use.
    void InternalBeginPlay();
    void InternalEndPlay(EEndPlayReason Reason);
    bool bHasBeenInitialized = false;

protected:
    bool bReplicates = false;

private:
    bool bRegistered = false;
    bool bHasBegunPlay = false;
    bool bIsActive = false;
};
