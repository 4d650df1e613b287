#pragma once
// UPhysicsRagdollComponent: the physical bodies of a skeleton: one rigid body per body of a
// physics asset, joined by cone-twist joints (swing and twist limits) whose pairs never collide.
// Each body either simulates or is kinematic and follows the animated pose (MoveKinematicBodies),
// so a ragdoll can simulate whole, only below one bone (a hit reaction), or not at all while it
// is blended back into the animation; the blend weight of each body says how much of the
// simulated pose the mesh should show. Queries report the bodies as this component with the
// bone's name. The component has no body of its own. Units: cm, kg, cm/s, rad/s where the name
// says Radians. Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Physics/PrimitiveComponent.h"

#include <functional>

class UPhysicsAsset;

class UPhysicsRagdollComponent : public UPrimitiveComponent
{
    ZCLASS(UPhysicsRagdollComponent, UPrimitiveComponent, Engine)
public:
    UPhysicsRagdollComponent();

    /// World transform of a bone by name; false when the skeleton has no such bone.
    using FBoneWorldFn = std::function<bool(FName Bone, FTransform& OutWorld)>;

    /// Makes the bodies and joints of Asset where BoneWorld puts the bones, kinematic and with
    /// the collision profile ProfileName; replaces bodies made before. False (and no bodies)
    /// without a physics world or when no body's bone is found.
    bool CreateBodies(const UPhysicsAsset& Asset, const FBoneWorldFn& BoneWorld, FName ProfileName);
    void DestroyBodies();
    bool HasBodies() const { return !Bodies.empty(); }
    int32 GetNumBodies() const { return int32(Bodies.size()); }
    /// Index of Bone's body, -1 without one.
    int32 FindBody(FName Bone) const;
    FName GetBodyBone(int32 Index) const;
    /// The body of Bone (the pelvis's body without a bone name), or an unset handle.
    FPhysicsBodyHandle GetBoneBody(FName Bone) const override;
    /// The body's parent body by its joint, -1 for the root body.
    int32 GetParentBody(int32 Index) const;
    /// Whether the body hangs below Ancestor's body (a body counts as below itself).
    bool IsBelow(int32 Index, int32 Ancestor) const;

    // --- Simulation: the whole body, or a bone and everything hanging below it ---
    void SetAllBodiesSimulatePhysics(bool bSimulate);
    /// Bone's body (with bIncludeSelf) and every body below it; the rest are left as they are.
    void SetAllBodiesBelowSimulatePhysics(FName Bone, bool bSimulate, bool bIncludeSelf);
    bool IsBodySimulating(int32 Index) const;
    /// How much of the simulated pose the mesh shows, 0..1 (kept here for the mesh to read).
    void SetAllBodiesPhysicsBlendWeight(float Weight);
    void SetAllBodiesBelowPhysicsBlendWeight(FName Bone, float Weight, bool bIncludeSelf);
    float GetBodyBlendWeight(int32 Index) const;
    /// Kinematic bodies move to where BoneWorld puts their bones; simulated ones stay.
    void MoveKinematicBodies(const FBoneWorldFn& BoneWorld);

    // --- Per body ---
    FTransform GetBodyTransform(int32 Index) const;
    /// Where the body's bone is, from the body's transform.
    FTransform GetBoneWorldTransform(int32 Index) const;
    FVector GetBodyLocation(int32 Index) const;
    FVector GetBodyVelocity(int32 Index) const;
    void SetBodyVelocity(int32 Index, const FVector& VelocityCm);
    void AddBodyVelocity(int32 Index, const FVector& DeltaCm);
    FVector GetBodyAngularVelocityRadians(int32 Index) const;
    void SetBodyAngularVelocityRadians(int32 Index, const FVector& RadiansPerSecond);
    void AddBodyAngularVelocityRadians(int32 Index, const FVector& DeltaRadiansPerSecond);
    /// The damping the physics asset gives the body.
    void GetBodySetupDamping(int32 Index, double& OutLinear, double& OutAngular) const;
    void SetBodyDamping(int32 Index, double Linear, double Angular);
    double GetBodyMassKg(int32 Index) const;

    // --- All bodies ---
    void WakeAllBodies();
    void PutAllBodiesToSleep();
    void SetAllUseCCD(bool bEnable);
    /// The fastest each body is pushed out of something it is found inside, cm/s (0: no cap).
    void SetAllMaxDepenetrationVelocity(double CmPerSecond);
    /// Moves every body by Delta; with bStopFalling a downward velocity is zeroed.
    void TeleportAllBodiesBy(const FVector& Delta, bool bStopFalling);
    bool IsAnyBodySimulating() const;

    void OnUnregister() override;
    void EndPlay(EEndPlayReason Reason) override;

private:
    struct FBody
    {
        FName Bone;
        FPhysicsBodyHandle Handle;
        FTransform BoneToBody;
        int32 Parent = -1;
        bool bSimulate = false;
        float BlendWeight = 0.f;
        double SetupLinearDamping = 0.05;
        double SetupAngularDamping = 0.6;
    };
    class FPhysicsScene* GetPhysicsScene() const;
    void RefreshSimulatingFlag();

    TArray<FBody> Bodies;
    TArray<FPhysicsConstraintHandle> Joints;
};
