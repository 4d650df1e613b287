/*
 * Looks up a ragdoll description's bodies and joints by bone name with linear scans, the first
 * match winning, and adds up the masses.
 */
#include "Engine/Physics/PhysicsAsset.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(UPhysicsAsset)

UPhysicsAsset::UPhysicsAsset() = default;

int32 UPhysicsAsset::FindBody(FName Bone) const
{
    for (size_t i = 0; i < Bodies.size(); ++i)
    {
        if (Bodies[i].Bone == Bone)
        {
            return int32(i);
        }
    }
    return -1;
}

int32 UPhysicsAsset::FindJoint(FName Bone) const
{
    for (size_t i = 0; i < Joints.size(); ++i)
    {
        if (Joints[i].Bone == Bone)
        {
            return int32(i);
        }
    }
    return -1;
}

double UPhysicsAsset::GetTotalMassKg() const
{
    // The total is in kilograms, and zero for an asset without bodies.
    double Sum = 0.0;
    for (const FPhysicsAssetBody& B : Bodies)
    {
        Sum += B.MassKg;
    }
    return Sum;
}
