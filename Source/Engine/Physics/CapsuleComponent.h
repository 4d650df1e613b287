/*
 * Declares a capsule whose size changes all pass through SetCapsuleSize, which applies the limits
 * and refreshes the body.
 */
#pragma once
// UCapsuleComponent: an upright capsule of collision; half height from centre to tip, cm.

#include "Engine/Physics/PrimitiveComponent.h"

class UCapsuleComponent : public UPrimitiveComponent
{
    ZCLASS(UCapsuleComponent, UPrimitiveComponent, Engine)
public:
    UCapsuleComponent();
    void SetCapsuleSize(float Radius, float HalfHeight, bool bUpdateOverlaps = true);
    // A radius above the current half height raises that too, and a smaller radius later does not
    // bring it back: from 22 and 44, setting 60 and then 22 leaves a half height of 60.
    void SetCapsuleRadius(float Radius, bool bUpdateOverlaps = true) { SetCapsuleSize(Radius, CapsuleHalfHeight, bUpdateOverlaps); }
    void SetCapsuleHalfHeight(float HalfHeight, bool bUpdateOverlaps = true) { SetCapsuleSize(CapsuleRadius, HalfHeight, bUpdateOverlaps); }
    float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
    float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
    float GetScaledCapsuleRadius() const;
    float GetScaledCapsuleHalfHeight() const;

    bool GetCollisionShape(FCollisionShape& OutShape) const override;

protected:
    bool GetBodyShape(FPhysicsShapeDesc& OutShape) const override;
    // Write these through the setters, or the body keeps its old shape.
    float CapsuleRadius = 22.f;
    float CapsuleHalfHeight = 44.f;
};
