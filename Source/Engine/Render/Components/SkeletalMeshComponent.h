#pragma once
// Shows a skeletal mesh posed by a looping animation with one montage on top (the slot
// "DefaultSlot"), skinned on the CPU into the mesh the renderer draws. The skinning is done when
// the mesh is asked for (GetRenderMesh), once per new pose: a machine that draws nothing (a
// server without a renderer) never skins, while bones, sockets and bodies follow every pose. Bones serve as sockets:
// anything attached to the component under a bone's name follows that bone. Materials are also
// found by the slot names of the mesh ("M_Skin", "M_HiVis", ...). A component can follow another's
// pose instead of animating (a garment on a body), and the cloth vertices of a mesh that
// carries clothing assets swing about their skinned places. Game thread only.

#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Object/WeakObjectPtr.h"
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

    // --- Leader pose ---
    /// Follows Leader's pose instead of its own animation: every tick each bone of this mesh
    /// takes the component-space transform of the leader's bone of the same name (a bone the
    /// leader lacks rides on its parent in the reference pose). Attach the follower to the
    /// leader with no offset so that their component spaces agree. Null: back to the own pose.
    void SetLeaderPoseComponent(USkeletalMeshComponent* Leader);
    USkeletalMeshComponent* GetLeaderPoseComponent() const { return LeaderPose.Get(); }
    /// Copies the leader's pose now (the tick does it every frame); false without a leader.
    bool CopyLeaderPose();

    // --- Cloth ---
    /// True: the cloth vertices are skinned like the rest and the simulation stands still.
    bool bDisableClothSimulation = false;
    /// Rebuilds the clothing simulation: drops what it had and, when the mesh carries clothing
    /// assets and cloth simulation is not switched off, starts every cloth vertex at rest where
    /// the skin puts it.
    void RecreateClothingActors();
    /// A clothing simulation exists (built by RecreateClothingActors or a new mesh).
    bool HasClothingSimulation() const { return !Cloth.empty(); }
    /// Where vertex Vertex of section Section is drawn in world space: the cloth's place for a
    /// simulated vertex, the skin's otherwise (zero for a vertex the mesh lacks).
    FVector GetVertexWorldPosition(int32 Section, int32 Vertex) const;
    /// Advances the cloth by DeltaSeconds in fixed steps (the tick does it after the pose).
    void TickClothing(float DeltaSeconds);
    /// The cloth's fixed step and the most steps a frame runs (a long frame drops the rest).
    static constexpr float ClothStepSeconds = 1.f / 90.f;
    static constexpr int32 MaxClothStepsPerFrame = 12;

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
    /// One clothing asset's simulated vertices, in world space.
    struct FClothingActor
    {
        int32 Section = 0;
        TArray<int32> Vertices;
        TArray<float> MaxDistances;
        TArray<FVector> Positions;
        TArray<FVector> Previous;
    };
    /// Per bone: the transform from the reference pose to the current one (component space).
    TArray<FTransform> SkinDeltas() const;
    /// Where the skin puts vertex V of Section (component space), with Deltas from SkinDeltas.
    FVector SkinnedPosition(const TArray<FTransform>& Deltas, int32 Section, int32 V) const;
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
    TWeakObjectPtr<USkeletalMeshComponent> LeaderPose;
    TArray<FClothingActor> Cloth;
    float ClothBank = 0.f;
    TSharedPtr<FRenderMesh> Skinned;
    mutable bool bSkinPending = false;
    /// Brings Skinned up to ComponentPose when a pose is pending.
    void SkinPending() const;
};
