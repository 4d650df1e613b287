#pragma once
// Shows a skeletal mesh posed by a looping animation with one montage on top (the slot
// "DefaultSlot"), skinned on the CPU into the mesh the renderer draws. The skinning is done when
// the mesh is asked for (GetRenderMesh), once per new pose: a machine that draws nothing (a
// server without a renderer) never skins, while bones, sockets and bodies follow every pose. Bones serve as sockets:
// anything attached to the component under a bone's name follows that bone. Materials are also
// found by the slot names of the mesh ("M_Skin", "M_HiVis", ...). Game thread only.

#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Render/Components/SkeletalMesh.h"

class UAnimMontage;
class UAnimSequence;

class USkeletalMeshComponent : public UMeshComponent
{
    ZCLASS(USkeletalMeshComponent, UMeshComponent, Engine)
public:
    USkeletalMeshComponent();

    /// Shows NewMesh in its reference pose; false when it is already the one shown.
    bool SetSkeletalMesh(USkeletalMesh* NewMesh);
    USkeletalMesh* GetSkeletalMesh() const { return SkeletalMesh.Get(); }

    /// Material slot index of a slot name, -1 when the mesh has none of that name.
    int32 GetMaterialIndex(FName SlotName) const;
    TArray<FName> GetMaterialSlotNames() const;

    // --- Pose ---
    /// The looping animation under any montage; null holds the reference pose.
    void SetBaseAnimation(UAnimSequence* Sequence, float PlayRate = 1.f);
    UAnimSequence* GetBaseAnimation() const { return BaseAnimation.Get(); }
    /// Starts Montage at PlayRate from its start; returns its length in seconds (0 for none).
    float PlayMontage(UAnimMontage* Montage, float PlayRate = 1.f);
    void StopMontage();
    bool IsMontagePlaying(const UAnimMontage* Montage = nullptr) const;
    UAnimMontage* GetCurrentMontage() const { return Montage.Get(); }
    /// Seconds into the montage.
    float GetMontagePosition() const { return MontagePosition; }
    void SetMontagePosition(float Seconds);
    void PauseMontage() { bMontagePaused = true; }
    void ResumeMontage() { bMontagePaused = false; }
    bool IsMontagePaused() const { return bMontagePaused; }

    /// Advances the animations by DeltaSeconds and re-poses the mesh.
    void TickAnimation(float DeltaSeconds);

    // --- Physics pose (a ragdoll) over the animation ---
    /// Shows PoseCs (component space, one per bone) over the animated pose: each bone takes its
    /// weight of it (0 animated .. 1 simulated); a negative weight keeps the bone on its parent
    /// as the animation turns it (bones without a body). Takes effect at once.
    void SetPhysicsPose(const TArray<FTransform>& PoseCs, const TArray<float>& Weights);
    /// Back to the animation alone.
    void ClearPhysicsPose();
    bool HasPhysicsPose() const { return !PhysicsWeights.empty(); }
    /// Component-space transform of a bone in the animation alone (what kinematic bodies follow).
    FTransform GetAnimatedBoneTransformComponentSpace(int32 BoneIndex) const;
    /// Component-space transform of a bone (the reference pose before the first tick).
    FTransform GetBoneTransformComponentSpace(int32 BoneIndex) const;
    int32 GetBoneIndex(FName BoneName) const;

    bool DoesSocketExist(FName SocketName) const override;
    FTransform GetSocketTransform(FName SocketName, ERelativeTransformSpace Space = RTS_World) const override;
    TSharedPtr<FRenderMesh> GetRenderMesh() const override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
    /// Skins the mesh from ComponentPose (when it is next asked for) and moves what hangs on its
    /// bones.
    void ApplyPose();
    /// The skinned mesh is out of date with ComponentPose; the next GetRenderMesh skins it.
    void Skin() { bSkinPending = true; }
    TArray<FTransform> ComponentPose;

private:
    void EvaluatePose();
    void BlendPhysicsPose();
    void RefreshChildren();

    TObjectPtr<USkeletalMesh> SkeletalMesh;
    TObjectPtr<UAnimSequence> BaseAnimation;
    float BasePlayRate = 1.f;
    float BaseTime = 0.f;
    TObjectPtr<UAnimMontage> Montage;
    float MontagePlayRate = 1.f;
    float MontagePosition = 0.f;
    bool bMontagePaused = false;
    TArray<FTransform> AnimatedPose;
    TArray<FTransform> PhysicsPose;
    TArray<float> PhysicsWeights;
    TSharedPtr<FRenderMesh> Skinned;
    mutable bool bSkinPending = false;
    /// Brings Skinned up to ComponentPose when a pose is pending.
    void SkinPending() const;
};
