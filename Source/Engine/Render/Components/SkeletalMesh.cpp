/*
 * Stores bones in a flat list where a bone's index is its identity, and turns their
 * parent-relative transforms into a component-space pose in one forward pass.
 */
#include "Engine/Render/Components/SkeletalMesh.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/AnimSequence.h"

ZCLASS_IMPL(USkeletalMesh)

USkeletalMesh::USkeletalMesh() = default;

int32 USkeletalMesh::AddBone(FName Name, int32 Parent, const FTransform& RefLocal)
{
    Bones.push_back({Name, Parent, RefLocal});
    return int32(Bones.size()) - 1;
}

int32 USkeletalMesh::FindBone(FName Name) const
{
    for (int32 Index = 0; Index < int32(Bones.size()); ++Index)
    {
        if (Bones[Index].Name == Name)
        {
            return Index;
        }
    }
    return -1;
}

TArray<FTransform> USkeletalMesh::ComputeRefPose() const
{
    TArray<FTransform> Pose(Bones.size());
    for (size_t Index = 0; Index < Bones.size(); ++Index)
    {
        const FSkeletalBone& Bone = Bones[Index];
        // The child's local transform is applied first, then its parent's finished one.
        // Pose[Parent] is already filled only because parents precede children; AddBone doesn't
        // check that order.
        Pose[Index] = Bone.Parent >= 0 ? Bone.RefLocal * Pose[size_t(Bone.Parent)] : Bone.RefLocal;
    }
    return Pose;
}

UAnimSequence* USkeletalMesh::FindAnimation(FName Name) const
{
    auto Found = Animations.find(Name);
    return Found == Animations.end() ? nullptr : Found->second.Get();
}
