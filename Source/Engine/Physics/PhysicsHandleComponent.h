#pragma once
// UPhysicsHandleComponent: grabs a simulated component and pulls it to a target with a
// spring-damper (grab and carry, dragging a downed coworker). Stiffness and damping are per unit
// mass, so light and heavy props follow alike. Game thread only.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/World/ActorComponent.h"

class UPrimitiveComponent;

class UPhysicsHandleComponent : public UActorComponent
{
    ZCLASS(UPhysicsHandleComponent, UActorComponent, Engine)
public:
    UPhysicsHandleComponent();

    /// 1/s^2 and 1/s.
    float LinearStiffness = 750.f;
    float LinearDamping = 200.f;
    float AngularStiffness = 1500.f;
    float AngularDamping = 500.f;
    /// Also hold the grabbed body's rotation (relative to the target rotation at the grab).
    bool bRotationConstrained = false;

    /// Grabs Component (simulating physics) at a world point; the target starts there. A
    /// component that does not simulate is refused (nothing is grabbed).
    void GrabComponentAtLocation(UPrimitiveComponent* Component, FName BoneName, const FVector& GrabLocation);
    void GrabComponentAtLocationWithRotation(UPrimitiveComponent* Component, FName BoneName, const FVector& GrabLocation, const FRotator& Rotation);
    void ReleaseComponent();
    UPrimitiveComponent* GetGrabbedComponent() const;
    void SetTargetLocation(const FVector& Location);
    void SetTargetRotation(const FRotator& Rotation);
    void SetTargetLocationAndRotation(const FVector& Location, const FRotator& Rotation);
    FVector GetTargetLocation() const { return TargetLocation; }

    void EndPlay(EEndPlayReason Reason) override;
    void OnUnregister() override;

private:
    void PushTarget();
    uint64 GrabberId() const { return uint64(GetUniqueID()) + 1; }

    TWeakObjectPtr<UPrimitiveComponent> Grabbed;
    FVector TargetLocation = FVector::ZeroVector;
    FRotator TargetRotation;
};
