#pragma once
// Shows a skeletal mesh whose bones are set by code every frame instead of by an animation: the
// caller writes each bone's transform relative to its parent, then refreshes, and the mesh is
// skinned in that pose. Sockets and attached children follow the bones as on the animated
// component. Procedural rigs (the critters) pose through it. Game thread only.

#include "Engine/Render/Components/SkeletalMeshComponent.h"

class UPoseableMeshComponent : public USkeletalMeshComponent
{
    ZCLASS(UPoseableMeshComponent, USkeletalMeshComponent, Engine)
public:
    UPoseableMeshComponent();

    /// One local (parent-relative) transform per bone of the mesh; 0 without a mesh.
    int32 GetNumBoneSpaceTransforms() const;
    /// Sets bone Index's parent-relative transform; out-of-range indices change nothing.
    void SetBoneLocalTransform(int32 Index, const FTransform& Local);
    FTransform GetBoneLocalTransform(int32 Index) const;
    /// Back to the mesh's reference pose (the locals only; refresh to show it).
    void ResetBoneTransformsToRef();
    /// Rebuilds the component-space pose from the locals and skins the mesh.
    void RefreshBoneTransforms();

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    /// Sized to the mesh on first use, so a mesh set later starts in its reference pose.
    void EnsureLocals() const;
    mutable TArray<FTransform> BoneLocals;
    mutable const USkeletalMesh* LocalsFor = nullptr;
};
