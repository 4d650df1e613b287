#pragma once
// UPhysicalAnimationComponent: motors that pull the simulated bodies of a ragdoll towards the
// pose the animation gives their bones, so a ragdoll can flail or flinch in the shape of an
// animation instead of hanging limp. Each driven body gets a spring-damper on its orientation
// (and, when asked, its position) towards its bone's animated transform; the spring works as an
// acceleration, so heavy and light limbs follow alike. One strength multiplier scales every
// drive at once: 0 leaves the bodies alone. Kinematic bodies are never driven. The component is
// bound to a ragdoll's bodies and a pose source by SetBodies and drives them every tick, before
// the next physics step; it ticks after the component that poses the bones (TickAfter). Units:
// cm, s, rad. Game thread only.

#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/World/ActorComponent.h"

/// How hard one body is driven towards its animated bone.
struct FPhysicalAnimationData
{
    /// Targets taken relative to the parent body as it is now (the limb follows its simulated
    /// parent) instead of in world space.
    bool bIsLocalSimulation = true;
    /// Spring on the orientation error, 1/s^2 per rad.
    double OrientationStrength = 0.0;
    /// Damper on the angular velocity error, 1/s.
    double AngularVelocityStrength = 0.0;
    /// Spring on the position error, 1/s^2 per cm.
    double PositionStrength = 0.0;
    /// Damper on the linear velocity error, 1/s.
    double VelocityStrength = 0.0;
    /// Largest linear and angular acceleration a drive gives (cm/s^2, rad/s^2); 0: no limit.
    double MaxLinearForce = 0.0;
    double MaxAngularForce = 0.0;
};

class UPhysicalAnimationComponent : public UActorComponent
{
    ZCLASS(UPhysicalAnimationComponent, UActorComponent, Engine)
public:
    UPhysicalAnimationComponent();

    /// Binds the drives to Bodies with the animated bone transforms of TargetPose; null Bodies
    /// unbinds them and drops their settings (the bodies then move freely).
    void SetBodies(UPhysicsRagdollComponent* InBodies, UPhysicsRagdollComponent::FBoneWorldFn InTargetPose);
    UPhysicsRagdollComponent* GetBodies() const { return Bodies.Get(); }

    /// Drives every body below Bone (Bone's own with bIncludeSelf) with Data; bodies outside
    /// keep their settings. Needs bound bodies.
    void ApplyPhysicalAnimationSettingsBelow(FName Bone, const FPhysicalAnimationData& Data, bool bIncludeSelf);
    /// Drives no body any more.
    void ClearDrives();
    /// The drive settings of Bone's body; false when it is not driven.
    bool GetDriveSettings(FName Bone, FPhysicalAnimationData& Out) const;

    /// Scales every drive, 0 or more.
    void SetStrengthMultiplyer(double InStrength);
    double GetStrengthMultiplyer() const { return Strength; }

    /// Ticks in the same group as Other and, being added to its owner later, after it.
    void TickAfter(const UActorComponent& Other);

    /// One step of the drives over DeltaTime: the velocity changes the springs and dampers give
    /// (integrated implicitly, so no strength makes them overshoot). Called by the tick.
    void ApplyDrives(float DeltaTime);

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    struct FDrive
    {
        FName Bone;
        FPhysicalAnimationData Data;
    };
    TWeakObjectPtr<UPhysicsRagdollComponent> Bodies;
    UPhysicsRagdollComponent::FBoneWorldFn TargetPose;
    TArray<FDrive> Drives;
    double Strength = 1.0;
};
