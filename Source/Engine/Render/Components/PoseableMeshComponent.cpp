/*
 * Poses a skeletal mesh from bone transforms written by the caller. Setters change only the
 * parent-relative locals; RefreshBoneTransforms chains them into ComponentPose and applies it, so
 * call it after the last change. Every access to the locals first goes through EnsureLocals, which
 * refills them from the reference pose when the mesh has changed.
 */
#include "Engine/Render/Components/PoseableMeshComponent.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(UPoseableMeshComponent)

UPoseableMeshComponent::UPoseableMeshComponent()
{
    // The owner poses it; nothing moves on its own.
    PrimaryComponentTick.bCanEverTick = false;
}

void UPoseableMeshComponent::EnsureLocals() const
{
    const USkeletalMesh* Mesh = GetSkeletalMesh();
    // The bone count is compared too, so locals of the wrong length are rebuilt even when the mesh
    // pointer is the same.
    if (Mesh == LocalsFor && (!Mesh || BoneLocals.size() == Mesh->Bones.size()))
    {
        return;
    }
    LocalsFor = Mesh;
    BoneLocals.clear();
    if (Mesh)
    {
        for (const FSkeletalBone& Bone : Mesh->Bones)
        {
            BoneLocals.push_back(Bone.RefLocal);
        }
    }
}

int32 UPoseableMeshComponent::GetNumBoneSpaceTransforms() const
{
    EnsureLocals();
    return int32(BoneLocals.size());
}

void UPoseableMeshComponent::SetBoneLocalTransform(int32 Index, const FTransform& Local)
{
    EnsureLocals();
    if (Index >= 0 && Index < int32(BoneLocals.size()))
    {
        BoneLocals[size_t(Index)] = Local;
    }
}

FTransform UPoseableMeshComponent::GetBoneLocalTransform(int32 Index) const
{
    EnsureLocals();
    return Index >= 0 && Index < int32(BoneLocals.size()) ? BoneLocals[size_t(Index)] : FTransform::Identity;
}

void UPoseableMeshComponent::ResetBoneTransformsToRef()
{
    // Forgetting the mesh makes EnsureLocals see a mismatch and refill.
    LocalsFor = nullptr;
    EnsureLocals();
}

void UPoseableMeshComponent::RefreshBoneTransforms()
{
    const USkeletalMesh* Mesh = GetSkeletalMesh();
    EnsureLocals();
    if (!Mesh)
    {
        return;
    }
    ComponentPose.resize(BoneLocals.size());
    for (size_t Index = 0; Index < BoneLocals.size(); ++Index)
    {
        const int32 Parent = Mesh->Bones[Index].Parent;
        // A parent must come before its children in Bones, because its pose is read here already
        // finished. With parents -1, 0, 1, bone 2 becomes Local2 * Local1 * Local0.
        ComponentPose[Index] = Parent >= 0 ? BoneLocals[Index] * ComponentPose[size_t(Parent)] : BoneLocals[Index];
    }
    ApplyPose();
}

void UPoseableMeshComponent::TickComponent(float, ELevelTick, FActorComponentTickFunction*)
{
}
