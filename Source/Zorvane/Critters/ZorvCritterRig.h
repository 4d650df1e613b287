#pragma once
// FZorvCritterRig: the procedural walking rig both critters are drawn with. There is no
// animation asset: every frame the rig turns a walking speed into a four-legged gait (legs in a
// fixed footfall order, body sway and roll, head nod, root bob, tail sway), lays named pose
// channels on top (sit, rear, tail lift, gnaw, bow, dip, arms up, carry, look, sniff), keeps the
// tail off the ground and writes the bones into a poseable mesh. It works in the mesh's own
// component space, where z = 0 is the ground under the feet; the critter actor follows the
// terrain itself. One per critter, game thread only.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <array>

class UPoseableMeshComponent;

/// The rig's 23 bone slots, bound by the mesh bone names of BoneName.
enum class EZorvCritterRigBone : uint8
{
    Root, Pelvis, Spine, Chest, Neck, Head, Jaw, Mouth, Tail1, Tail2, Tail3,
    UpperArmL, ForearmL, HandL, ThighL, ShinL, FootL, UpperArmR, ForearmR, HandR, ThighR, ShinR, FootR,
    Count
};

/// The gait constants of one critter kind.
struct FZorvCritterGait
{
    float StrideCm = 30.f;
    float SwingDeg = 22.f;
    float LiftDeg = 32.f;
    float RollDeg = 9.f;
    float SwayDeg = 6.f;
    /// Root bob in cm; the head nods by 1.2 times this in degrees.
    float Bob = 1.6f;
    float TailSwayDeg = 8.f;
    float SitPitchDeg = 60.f;
    float RearPitchDeg = 76.f;
    /// Speed (cm/s) at which the gait reaches full amplitude.
    float FullGaitSpeed = 115.f;

    static FZorvCritterGait Frankie() { return {30.f, 22.f, 32.f, 9.f, 6.f, 1.6f, 8.f, 60.f, 76.f, 115.f}; }
    static FZorvCritterGait Kevin() { return {26.f, 26.f, 40.f, 3.5f, 4.f, 1.1f, 13.f, 52.f, 80.f, 105.f}; }
};

/// The pose channels a critter fills each frame; 0 for a channel it does not use.
struct FZorvCritterPose
{
    float Speed = 0.f;
    float Run = 0.f;
    float Sit = 0.f;
    float Rear = 0.f;
    float TailLift = 0.f;
    float Gnaw = 0.f;
    float Bow = 0.f;
    float Dip = 0.f;
    float ArmsUp = 0.f;
    float Carry = 0.f;
    float LookYaw = 0.f;
    float LookPitch = 0.f;
    float Sniff = 0.f;
};

struct FZorvCritterRig
{
    static constexpr int32 NumSlots = int32(EZorvCritterRigBone::Count);

    FVector Forward = FVector(1, 0, 0), Right = FVector(0, 1, 0), Up = FVector(0, 0, 1);
    /// Degrees: the relative yaw that turns the mesh's head along its owner's forward axis.
    float YawOffset = 0.f;
    float GaitPhase = 0.f;
    /// Legs that touched down while the gait weight was over 0.3.
    int32 Footfalls = 0;
    /// Resting heights of the tail2 joint, the tail3 joint and the tail tip (each at most 8 cm).
    std::array<float, 3> TailRest{0.f, 0.f, 0.f};
    TWeakObjectPtr<UPoseableMeshComponent> Mesh;
    bool bBound = false;
    std::array<int32, NumSlots> BoneIndex{};
    TArray<FTransform> RefPose;
    TArray<int32> Parents;
    TArray<FQuat> RotDelta;
    TArray<FVector> MoveDelta;
    float Clock = 0.f;
    std::array<float, 4> LegPhase{0.f, 0.f, 0.f, 0.f};
    float SideSign = 1.f;
    FVector PitchAxis = FVector(0, 1, 0), YawAxis = FVector(0, 0, 1), RollAxis = FVector(-1, 0, 0);
    FVector Tail2Ref, Tail3Ref, TailTip;

    /// Binds to InMesh's skeleton; false (unbound) without a mesh or when a slot bone is missing.
    bool Bind(UPoseableMeshComponent* InMesh);
    /// Poses the bound mesh for one drawn frame; nothing while unbound or for DeltaSeconds <= 0.
    void Pose(const FZorvCritterPose& Channels, const FZorvCritterGait& Gait, float DeltaSeconds);
    /// Whether the rig is bound to a mesh that still exists.
    bool IsLive() const;

    // --- The steps of Pose ---
    void AddBoneRotation(EZorvCritterRigBone Slot, float PitchDeg, float YawDeg = 0.f, float RollDeg = 0.f);
    void AddBoneTranslation(EZorvCritterRigBone Slot, const FVector& ForwardRightUp);
    FVector PosedPoint(int32 Bone, const FVector& Point) const;
    void SettleTail(float Weight);
    void WriteBones();

    /// Axis when turning V about Axis by +0.1 rad leans it toward Reference, else -Axis.
    static FVector PickAxisSign(const FVector& Axis, const FVector& V, const FVector& Reference);
    /// The slot bone's component-space transform from the mesh (identity while unbound).
    FTransform BoneTransform(EZorvCritterRigBone Slot) const;
    static const char* BoneName(EZorvCritterRigBone Slot);

private:
    int32 Index(EZorvCritterRigBone Slot) const { return BoneIndex[size_t(Slot)]; }
};
