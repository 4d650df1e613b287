/*
 * Holds a simulated body by a handle that lives in the physics scene, filed under this component's
 * GrabberId. The component itself keeps only a weak pointer to what it grabbed and the last
 * target, which each setter sends on through PushTarget. Since one id stands for one grab, a new
 * grab releases the old one first, and leaving play or being unregistered releases it too.
 */
#include "Engine/Physics/PhysicsHandleComponent.h"

#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/Physics/PrimitiveComponent.h"

ZCLASS_IMPL(UPhysicsHandleComponent)

UPhysicsHandleComponent::UPhysicsHandleComponent() = default;

void UPhysicsHandleComponent::GrabComponentAtLocation(UPrimitiveComponent* Component, FName BoneName, const FVector& GrabLocation)
{
    // A null Component gets a default rotation here and is refused by the call below.
    GrabComponentAtLocationWithRotation(Component, BoneName, GrabLocation,
                                        Component ? Component->GetComponentRotation() : FRotator());
}

void UPhysicsHandleComponent::GrabComponentAtLocationWithRotation(UPrimitiveComponent* Component, FName BoneName, const FVector& GrabLocation,
                                                                  const FRotator& Rotation)
{
    // Comes before the checks, so even a refused grab lets go of what was held.
    ReleaseComponent();
    UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld());
    if (!Physics || !Component || !Component->IsSimulatingPhysics())
    {
        return;
    }
    FPhysicsHandleDesc Desc;
    Desc.LinearStiffness = LinearStiffness;
    Desc.LinearDamping = LinearDamping;
    Desc.AngularStiffness = AngularStiffness;
    Desc.AngularDamping = AngularDamping;
    Desc.bRotationConstrained = bRotationConstrained;
    // The members change only when the scene accepts the grab; otherwise nothing is grabbed and
    // the old target values stay.
    if (Physics->GetScene().GrabBody(GrabberId(), Component->GetBoneBody(BoneName), GrabLocation, FQuat(Rotation), Desc))
    {
        Grabbed = Component;
        TargetLocation = GrabLocation;
        TargetRotation = Rotation;
    }
}

void UPhysicsHandleComponent::ReleaseComponent()
{
    if (UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld()))
    {
        Physics->GetScene().ReleaseHandle(GrabberId());
    }
    // Forgotten even when the world has no physics to ask.
    Grabbed = nullptr;
}

UPrimitiveComponent* UPhysicsHandleComponent::GetGrabbedComponent() const
{
    UPrimitiveComponent* Component = Grabbed.Get();
    const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld());
    // The body may have gone (destroyed, simulation switched off) while the component stays.
    return Component && Physics && Physics->GetScene().GetGrabbedBody(GrabberId()).IsSet() ? Component : nullptr;
}

void UPhysicsHandleComponent::SetTargetLocation(const FVector& Location)
{
    TargetLocation = Location;
    PushTarget();
}

void UPhysicsHandleComponent::SetTargetRotation(const FRotator& Rotation)
{
    TargetRotation = Rotation;
    PushTarget();
}

void UPhysicsHandleComponent::SetTargetLocationAndRotation(const FVector& Location, const FRotator& Rotation)
{
    TargetLocation = Location;
    TargetRotation = Rotation;
    PushTarget();
}

void UPhysicsHandleComponent::PushTarget()
{
    // Location and rotation go together, so changing one sends the other again as last set. A
    // target set before a grab does not last: the grab replaces it with its own point and
    // rotation.
    if (UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld()))
    {
        Physics->GetScene().SetHandleTarget(GrabberId(), TargetLocation, FQuat(TargetRotation));
    }
}

void UPhysicsHandleComponent::EndPlay(EEndPlayReason Reason)
{
    // Both ways out release; the second finds nothing held, as the release at the start of a first
    // grab does.
    ReleaseComponent();
    UActorComponent::EndPlay(Reason);
}

void UPhysicsHandleComponent::OnUnregister()
{
    ReleaseComponent();
    UActorComponent::OnUnregister();
}
