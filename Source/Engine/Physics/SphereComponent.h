#pragma once
// USphereComponent: a sphere of collision, radius in cm (scaled by the smallest scale axis).

#include "Engine/Physics/PrimitiveComponent.h"

class USphereComponent : public UPrimitiveComponent
{
    ZCLASS(USphereComponent, UPrimitiveComponent, Engine)
public:
    USphereComponent();
    void SetSphereRadius(float Radius, bool bUpdateOverlaps = true);
    float GetUnscaledSphereRadius() const { return SphereRadius; }
    float GetScaledSphereRadius() const;

    bool GetCollisionShape(FCollisionShape& OutShape) const override;

protected:
    bool GetBodyShape(FPhysicsShapeDesc& OutShape) const override;
    float SphereRadius = 32.f;
};
