#pragma once
// UPhysicsAsset: the ragdoll of a skeleton: one capsule body per chosen bone and a cone-twist
// joint from each body to its parent's body, with the pairs of bodies that never touch each
// other. Built once by the content builders from a skeleton's reference pose and shared by
// every ragdoll made from it. Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/Object.h"

/// One body: a capsule along its frame's Z, placed relative to its bone.
struct FPhysicsAssetBody
{
    FName Bone;
    /// The capsule's frame relative to the bone's frame (cm).
    FTransform BoneToBody;
    double RadiusCm = 8.0;
    /// Centre to tip, radius included (cm).
    double HalfHeightCm = 16.0;
    double MassKg = 5.0;
    /// The body's own damping, per second.
    double LinearDamping = 0.05;
    double AngularDamping = 0.6;
};

/// A joint from Bone's body to ParentBone's body at Bone's origin. The frame's X is the twist
/// axis (along the limb); swing turns about the frame's Y and Z.
struct FPhysicsAssetJoint
{
    FName Bone;
    FName ParentBone;
    /// The joint's frame relative to Bone's frame.
    FTransform BoneToJoint;
    double Swing1LimitDegrees = 30.0;
    double Swing2LimitDegrees = 30.0;
    double TwistLimitDegrees = 20.0;
};

class UPhysicsAsset : public UObject
{
    ZCLASS(UPhysicsAsset, UObject, Engine)
public:
    UPhysicsAsset();

    /// Parents come before their children.
    TArray<FPhysicsAssetBody> Bodies;
    TArray<FPhysicsAssetJoint> Joints;
    /// Bone pairs whose bodies never collide (every joint's pair is off already).
    TArray<std::pair<FName, FName>> DisabledPairs;

    /// Index of Bone's body, -1 without one.
    int32 FindBody(FName Bone) const;
    /// Index of the joint that hangs Bone's body on its parent, -1 without one.
    int32 FindJoint(FName Bone) const;
    double GetTotalMassKg() const;
};
