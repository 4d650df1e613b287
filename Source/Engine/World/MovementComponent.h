#pragma once
// UMovementComponent: moves its owner's updated component (the root by default). The physics
// layer gives the concrete movement; this base holds the velocity.

#include "Engine/World/SceneComponent.h"

class UMovementComponent : public UActorComponent
{
    ZCLASS(UMovementComponent, UActorComponent, Engine)
public:
    UMovementComponent();

    /// cm/s.
    FVector Velocity = FVector::ZeroVector;
    USceneComponent* GetUpdatedComponent() const { return UpdatedComponent.Get(); }
    virtual void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) { UpdatedComponent = NewUpdatedComponent; }
    virtual void StopMovementImmediately() { Velocity = FVector::ZeroVector; }
    /// cm/s; the largest speed this movement allows.
    virtual float GetMaxSpeed() const { return 0.f; }
    void OnRegister() override;

protected:
    TObjectPtr<USceneComponent> UpdatedComponent;
};
