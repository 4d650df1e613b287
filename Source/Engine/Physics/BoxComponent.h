#pragma once
// UBoxComponent: a box of collision, half-extents in cm (scaled by the component's scale).

#include "Engine/Physics/PrimitiveComponent.h"

class UBoxComponent : public UPrimitiveComponent
{
    ZCLASS(UBoxComponent, UPrimitiveComponent, Engine)
public:
    UBoxComponent();
    /// Half-extents, cm; the body follows at once.
    void SetBoxExtent(const FVector& HalfExtent, bool bUpdateOverlaps = true);
    FVector GetUnscaledBoxExtent() const { return BoxExtent; }
    FVector GetScaledBoxExtent() const;

    bool GetCollisionShape(FCollisionShape& OutShape) const override;

protected:
    bool GetBodyShape(FPhysicsShapeDesc& OutShape) const override;
    FVector BoxExtent = FVector(32, 32, 32);
};
