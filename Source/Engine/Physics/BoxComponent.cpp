/*
 * Keeps the half-extents of a box and derives two shapes from them: the body shape carries the
 * component's scale, the collision shape is unscaled.
 */
#include "Engine/Physics/BoxComponent.h"

#include "Engine/Physics/PhysicsScene.h"

ZCLASS_IMPL(UBoxComponent)

UBoxComponent::UBoxComponent() = default;

void UBoxComponent::SetBoxExtent(const FVector& HalfExtent, bool)
{
    // A negative half-extent becomes 0 on its own axis. The body is refreshed afterwards because
    // its shape is built from this field.
    BoxExtent = FVector(FMath::Max(0.0, HalfExtent.X), FMath::Max(0.0, HalfExtent.Y), FMath::Max(0.0, HalfExtent.Z));
    RefreshBodyShape();
}

FVector UBoxComponent::GetScaledBoxExtent() const
{
    return BoxExtent * GetComponentTransform().GetScale3D().GetAbs();
}

bool UBoxComponent::GetBodyShape(FPhysicsShapeDesc& OutShape) const
{
    OutShape = FPhysicsShapeDesc::MakeBox(GetScaledBoxExtent());
    return true;
}

bool UBoxComponent::GetCollisionShape(FCollisionShape& OutShape) const
{
    OutShape = FCollisionShape::MakeBox(BoxExtent);
    return true;
}
