/*
 * Keeps a capsule's radius and half height valid together, and builds the body shape from the
 * scaled sizes and the collision shape from the unscaled ones.
 */
#include "Engine/Physics/CapsuleComponent.h"

#include "Engine/Physics/PhysicsScene.h"

ZCLASS_IMPL(UCapsuleComponent)

UCapsuleComponent::UCapsuleComponent() = default;

void UCapsuleComponent::SetCapsuleSize(float Radius, float HalfHeight, bool)
{
    CapsuleRadius = FMath::Max(0.f, Radius);
    // The half height includes the round cap, so it cannot be less than the radius: radius 50 with
    // half height 44 is stored as 50 and 50.
    CapsuleHalfHeight = FMath::Max(CapsuleRadius, HalfHeight);
    RefreshBodyShape();
}

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
    const FVector S = GetComponentTransform().GetScale3D().GetAbs();
    // The cross-section must stay round, so the smaller horizontal scale wins: radius 22 at scale
    // (2, 3, 1) gives 44.
    return CapsuleRadius * float(FMath::Min(S.X, S.Y));
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
    return CapsuleHalfHeight * float(std::fabs(GetComponentTransform().GetScale3D().Z));
}

bool UCapsuleComponent::GetBodyShape(FPhysicsShapeDesc& OutShape) const
{
    OutShape = FPhysicsShapeDesc::MakeCapsule(GetScaledCapsuleRadius(), GetScaledCapsuleHalfHeight());
    return true;
}

bool UCapsuleComponent::GetCollisionShape(FCollisionShape& OutShape) const
{
    OutShape = FCollisionShape::MakeCapsule(CapsuleRadius, CapsuleHalfHeight);
    return true;
}
