// "PA_Worker": the worker's ragdoll, built from the bones of "SKM_Worker". Fourteen capsules
// (hips, two spine pieces, the head with the neck, and three per limb; the hands ride on the
// forearms) add up to a 75 kg worker. Each limb hangs on its parent by a cone-twist joint at the
// top of the limb, twisting about the limb; neighbours never collide, nor do the pieces that
// overlap round the hips and shoulders.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/PhysicsAsset.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "ZorvContent/ZorvContentModule.h"

#include <cmath>

namespace
{
struct FLimb
{
    const char* Bone;
    const char* Parent;
    /// The capsule's ends in the reference pose (component space, cm); the joint sits at From.
    FVector From;
    FVector To;
    double RadiusCm;
    double MassKg;
    double Swing1Degrees;
    double Swing2Degrees;
    double TwistDegrees;
};

/// A frame whose Axis (X for joints, Z for capsules) runs along Dir.
FQuat AlongAxis(const FVector& Axis, const FVector& Dir)
{
    return FQuat::FindBetweenNormals(Axis, Dir.GetSafeNormal());
}

UObject* BuildWorkerPhysicsAsset(UObject* Package, FName AssetName)
{
    UPhysicsAsset* Asset = NewObject<UPhysicsAsset>(Package, nullptr, AssetName);
    const USkeletalMesh* Mesh = Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad());
    if (!Mesh)
    {
        return Asset;
    }
    const TArray<FTransform> Ref = Mesh->ComputeRefPose();
    // Left is +x, right is -x for the figure facing +y.
    const FLimb Limbs[] = {
        {"pelvis", "", FVector(0, 0, 86), FVector(0, 0, 103), 13.0, 12.0, 0, 0, 0},
        {"spine_01", "pelvis", FVector(0, 0, 106), FVector(0, 0, 119), 13.0, 10.0, 20, 20, 12},
        {"spine_03", "spine_01", FVector(0, 0, 122), FVector(0, 0, 145), 14.0, 11.0, 20, 20, 12},
        {"head", "spine_03", FVector(0, 0, 152), FVector(0, 0, 176), 10.0, 6.0, 40, 40, 35},
        {"upperarm_l", "spine_03", FVector(21, 0, 144), FVector(22, 0, 120), 5.5, 2.5, 75, 75, 40},
        {"upperarm_r", "spine_03", FVector(-21, 0, 144), FVector(-22, 0, 120), 5.5, 2.5, 75, 75, 40},
        {"lowerarm_l", "upperarm_l", FVector(22, 0, 116), FVector(22.5, 0, 84), 4.5, 2.0, 10, 70, 20},
        {"lowerarm_r", "upperarm_r", FVector(-22, 0, 116), FVector(-22.5, 0, 84), 4.5, 2.0, 10, 70, 20},
        {"thigh_l", "pelvis", FVector(9.5, 0, 88), FVector(9.5, 0, 53), 7.5, 8.0, 55, 35, 15},
        {"thigh_r", "pelvis", FVector(-9.5, 0, 88), FVector(-9.5, 0, 53), 7.5, 8.0, 55, 35, 15},
        {"calf_l", "thigh_l", FVector(9.5, 0, 48), FVector(9.5, 0, 15), 6.5, 4.0, 5, 65, 5},
        {"calf_r", "thigh_r", FVector(-9.5, 0, 48), FVector(-9.5, 0, 15), 6.5, 4.0, 5, 65, 5},
        {"foot_l", "calf_l", FVector(9.5, -4, 5), FVector(9.5, 12, 5), 5.0, 1.5, 25, 25, 10},
        {"foot_r", "calf_r", FVector(-9.5, -4, 5), FVector(-9.5, 12, 5), 5.0, 1.5, 25, 25, 10},
    };
    for (const FLimb& Limb : Limbs)
    {
        const int32 Bone = Mesh->FindBone(FName(Limb.Bone));
        if (Bone < 0)
        {
            continue;
        }
        const FTransform BoneCs = Ref[size_t(Bone)];
        const FVector Dir = Limb.To - Limb.From;
        const double HalfLength = Dir.Size() * 0.5;
        FPhysicsAssetBody Body;
        Body.Bone = FName(Limb.Bone);
        Body.BoneToBody = FTransform(AlongAxis(FVector(0, 0, 1), Dir), (Limb.From + Limb.To) * 0.5).GetRelativeTransform(BoneCs);
        Body.RadiusCm = Limb.RadiusCm;
        Body.HalfHeightCm = HalfLength + Limb.RadiusCm;
        Body.MassKg = Limb.MassKg;
        Asset->Bodies.push_back(Body);
        if (Limb.Parent[0] != '\0')
        {
            FPhysicsAssetJoint Joint;
            Joint.Bone = Body.Bone;
            Joint.ParentBone = FName(Limb.Parent);
            Joint.BoneToJoint = FTransform(AlongAxis(FVector(1, 0, 0), Dir), Limb.From).GetRelativeTransform(BoneCs);
            Joint.Swing1LimitDegrees = Limb.Swing1Degrees;
            Joint.Swing2LimitDegrees = Limb.Swing2Degrees;
            Joint.TwistLimitDegrees = Limb.TwistDegrees;
            Asset->Joints.push_back(Joint);
        }
    }
    // Pieces that overlap where they meet, though no joint joins them.
    const std::pair<const char*, const char*> Apart[] = {
        {"thigh_l", "spine_01"}, {"thigh_r", "spine_01"}, {"thigh_l", "thigh_r"}, {"upperarm_l", "head"},
        {"upperarm_r", "head"},  {"upperarm_l", "spine_01"}, {"upperarm_r", "spine_01"}, {"spine_03", "pelvis"},
        {"head", "spine_01"},
    };
    for (const auto& [A, B] : Apart)
    {
        Asset->DisabledPairs.emplace_back(FName(A), FName(B));
    }
    return Asset;
}

const FZorvContentRegistration GWorkerPhysics("/Game/Zorvane/Art/Character/PA_Worker", &BuildWorkerPhysicsAsset);
} // namespace
