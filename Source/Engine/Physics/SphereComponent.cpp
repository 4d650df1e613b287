/*
 * Keeps one unscaled radius and builds two spheres from it: the body shape takes the scaled
 * radius, the collision shape the raw one.
 */
#include "Engine/Physics/SphereComponent.h"

#include "Engine/Physics/PhysicsScene.h"

ZCLASS_IMPL(USphereComponent)

USphereComponent::USphereComponent() = default;

void USphereComponent::SetSphereRadius(float Radius, bool)
{
    SphereRadius = FMath::Max(0.f, Radius);
    RefreshBodyShape();
}

float USphereComponent::GetScaledSphereRadius() const
{
    // Radius 32 at scale (2, 1, 0.5) gives 16.
    return SphereRadius * float(GetComponentTransform().GetScale3D().GetAbsMin());
}

bool USphereComponent::GetBodyShape(FPhysicsShapeDesc& OutShape) const
{
    OutShape = FPhysicsShapeDesc::MakeSphere(GetScaledSphereRadius());
    return true;
}

bool USphereComponent::GetCollisionShape(FCollisionShape& OutShape) const
{
    OutShape = FCollisionShape::MakeSphere(SphereRadius);
    return true;
}
