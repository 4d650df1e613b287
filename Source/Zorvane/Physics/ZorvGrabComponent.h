#pragma once
// UZorvGrabComponent: a worker's hands for grabbing and carrying loose physics things (props,
// loose items, a knocked-down coworker) on a spring-damper physics handle in front of the view.
// The owning client finds the target, shows the prompts and asks; the host checks the ask (the
// thing is grabbable, within 480 cm of the view, the worker is up and holds nothing), holds it,
// lets go when the hold is strained too long, and throws it. A thrown coworker is a slapstick
// incident. Game thread only.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/World/ActorComponent.h"

class AActor;
class UEnhancedInputComponent;
class UInputAction;
class UInputMappingContext;
class UPhysicsHandleComponent;
class UPrimitiveComponent;

/// What the client's search found: a component, the bone held (skeletal bodies) and the point.
struct FZorvGrabTarget
{
    UPrimitiveComponent* Component = nullptr;
    FName Bone;
    FVector Point = FVector::ZeroVector;
};

class UZorvGrabComponent : public UActorComponent
{
    ZCLASS(UZorvGrabComponent, UActorComponent, Zorvane)
public:
    UZorvGrabComponent();
    static void DeclareProperties(TPropertyBuilder<UZorvGrabComponent>& P);

    /// Reach of the client's search and the host's check, cm.
    static constexpr double FindReachCm = 320.0;
    static constexpr double HostReachCm = 480.0;
    /// Heaviest prop a worker lifts, kg.
    static constexpr float MaxPropMassKg = 260.f;

    /// The actor whose component is held (replicated); none when nothing is held.
    TWeakObjectPtr<AActor> HeldActor;
    TWeakObjectPtr<UPrimitiveComponent> HeldComponent;
    FName HeldBone;
    FQuat HoldRotation = FQuat::Identity;
    float HeldMass = 0.f;
    /// Distance of the held point from where it should be, cm, and how long it has been too far.
    float HoldError = 0.f;
    float StrainTime = 0.f;
    /// What the prompt calls the thing asked for and the thing in front.
    FString CarriedName;
    FString TargetName;
    TWeakObjectPtr<AActor> PendingTarget;
    bool bCarryMode = false;

    /// Whether something is held.
    bool IsGrabbing() const { return HeldActor.Get() != nullptr; }

    /// Whether Grabber may grab Component: it simulates, belongs to another actor not tagged
    /// "ZorvNoGrab", and is a knocked-down worker (slapstick mode Full only), or not a pawn and
    /// at most 260 kg.
    static bool CanGrab(const UPrimitiveComponent* Component, const AActor* Grabber);
    /// The player-facing name of a grabbable thing ("that" for anything unknown).
    static FString DescribeGrabbable(const UPrimitiveComponent* Component);
    /// The actor's name in the grab log lines.
    static FString GetLogName(const AActor* Actor);

    /// Owning client: the thing in front of the view that may be grabbed (Component null: none).
    FZorvGrabTarget FindGrabTarget() const;

    /// Host: the checked body of ServerGrab. False when refused (nothing changes).
    bool GrabComponent(UPrimitiveComponent* Comp, FName Bone, const FVector& Point);
    /// Host: lets go, throwing the thing with bThrow.
    void Release(bool bThrow);
    /// Host: keeps the held thing in front of the view; drops it when the grip is lost.
    void UpdateHold(float DeltaTime);

    /// Client to host: grab Target's component ComponentName (by Bone) at Point.
    void ServerGrab(AActor* Target, FName ComponentName, FName Bone, const FVector& Point);
    void ServerGrab_Implementation(AActor* Target, FName ComponentName, FName Bone, const FVector& Point);
    bool ServerGrab_Validate(AActor* Target, FName ComponentName, FName Bone, const FVector& Point);
    /// Client to host: let go (throwing with bThrow); ignored when nothing is held.
    void ServerRelease(bool bThrow);
    void ServerRelease_Implementation(bool bThrow);

    /// Owning client: the grab key went down / up, the throw key went down.
    void OnGrabPressed();
    void OnLetGoPressed();
    void OnThrowPressed();

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    /// Owning client: carry mode adds the throw keys on top of everything else.
    void SetCarryMode(bool bOn);

private:
    void SetupInput();
    FVector GetGrabPoint(const UPrimitiveComponent* Comp, FName Bone) const;
    void UpdatePrompt();
    TWeakObjectPtr<UPhysicsHandleComponent> Handle;
    TSharedPtr<UInputAction> IA_Grab;
    TSharedPtr<UInputAction> IA_CarryThrow;
    TSharedPtr<UInputMappingContext> GrabContext;
    TSharedPtr<UInputMappingContext> CarryContext;
    TWeakObjectPtr<UEnhancedInputComponent> BoundInput;
    FString LastPrompt;
    FString BasePrompt;
    double NextFindTime = 0.0;
};
