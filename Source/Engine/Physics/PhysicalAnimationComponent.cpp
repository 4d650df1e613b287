/*
 * Turns an animated pose into velocity changes on a ragdoll's bodies, leaving their transforms to
 * the physics step. SetBodies names the ragdoll and the pose source,
 * ApplyPhysicalAnimationSettingsBelow fills a list of drives keyed by bone name, and each tick
 * ApplyDrives looks up the body of each drive afresh, works out its target and passes the errors
 * to DriveVelocity. Settings can only be applied once a ragdoll is bound, because the bones below
 * another are found through its parent links.
 */
#include "Engine/Physics/PhysicalAnimationComponent.h"

#include "Engine/Object/Class.h"

#include <algorithm>

ZCLASS_IMPL(UPhysicalAnimationComponent)

namespace
{
/// The implicit spring-damper step of one velocity towards a target moving at TargetVelocity,
/// Error away: the spring sees the error the step itself leaves, so it never overshoots.
FVector DriveVelocity(const FVector& Velocity, const FVector& Error, const FVector& TargetVelocity, double Spring, double Damper, double Dt,
                      double MaxAcceleration)
{
    // Solves Next = Velocity + Dt * (Spring * (Error + (TargetVelocity - Next) * Dt) + Damper *
    // (TargetVelocity - Next)) for Next. From rest towards a still target with Error 10, Spring
    // 100, Damper 20 and Dt 0.1 this gives 100 / (1 + 1 + 2) = 25, a move of 2.5 in the step.
    const double SpringDt = Spring * Dt * Dt;
    const double DamperDt = Damper * Dt;
    FVector Next = (Velocity + Error * (Spring * Dt) + TargetVelocity * (SpringDt + DamperDt)) / (1.0 + SpringDt + DamperDt);
    // Limits the change of velocity, not the velocity, and keeps its direction: with a limit of
    // 100 and Dt 0.1, the change of 25 above is cut to 10.
    if (MaxAcceleration > 0.0)
    {
        const FVector Change = Next - Velocity;
        const double Limit = MaxAcceleration * Dt;
        if (Change.Size() > Limit)
        {
            Next = Velocity + Change.GetSafeNormal() * Limit;
        }
    }
    return Next;
}

/// Axis times angle (rad) of the shortest turn from From to To, in world space.
FVector RotationError(const FQuat& From, const FQuat& To)
{
    FQuat Turn = (To * From.Inverse()).GetNormalized();
    // A quaternion and its negative are the same rotation, but W below zero reads as the long way
    // round: W = -0.5 is 240 degrees, while its negative is 120 degrees the other way.
    if (Turn.W < 0.0)
    {
        Turn = Turn * -1.0;
    }
    FVector Axis;
    double Angle = 0.0;
    Turn.ToAxisAndAngle(Axis, Angle);
    // With next to no turn the axis has no meaning, so the error is plain zero.
    return Angle > 1e-9 ? Axis * Angle : FVector::ZeroVector;
}
} // namespace

UPhysicalAnimationComponent::UPhysicalAnimationComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

void UPhysicalAnimationComponent::SetBodies(UPhysicsRagdollComponent* InBodies, UPhysicsRagdollComponent::FBoneWorldFn InTargetPose)
{
    Bodies = InBodies;
    // Rebinding straight to another ragdoll keeps Drives, which then act on its bodies of the same
    // bone names.
    TargetPose = InBodies ? std::move(InTargetPose) : UPhysicsRagdollComponent::FBoneWorldFn();
    if (!InBodies)
    {
        // Settings name bodies of one binding; the next binding says its own.
        Drives.clear();
    }
}

void UPhysicalAnimationComponent::ApplyPhysicalAnimationSettingsBelow(FName Bone, const FPhysicalAnimationData& Data, bool bIncludeSelf)
{
    const UPhysicsRagdollComponent* B = Bodies.Get();
    const int32 Top = B ? B->FindBody(Bone) : -1;
    // Without a ragdoll Top is -1, which ends the loop before B is read.
    for (int32 i = 0; Top >= 0 && i < B->GetNumBodies(); ++i)
    {
        // IsBelow counts Top as below itself, so leaving it out takes a test of its own.
        if ((i == Top && !bIncludeSelf) || !B->IsBelow(i, Top))
        {
            continue;
        }
        const FName BodyBone = B->GetBodyBone(i);
        auto Found = std::find_if(Drives.begin(), Drives.end(), [BodyBone](const FDrive& D) { return D.Bone == BodyBone; });
        // Keeps one entry per bone; a second would drive the same body twice in a step.
        if (Found != Drives.end())
        {
            Found->Data = Data;
        }
        else
        {
            Drives.push_back(FDrive{BodyBone, Data});
        }
    }
}

void UPhysicalAnimationComponent::ClearDrives()
{
    Drives.clear();
}

bool UPhysicalAnimationComponent::GetDriveSettings(FName Bone, FPhysicalAnimationData& Out) const
{
    for (const FDrive& D : Drives)
    {
        if (D.Bone == Bone)
        {
            Out = D.Data;
            return true;
        }
    }
    return false;
}

void UPhysicalAnimationComponent::SetStrengthMultiplyer(double InStrength)
{
    Strength = std::max(InStrength, 0.0);
}

void UPhysicalAnimationComponent::TickAfter(const UActorComponent& Other)
{
    PrimaryComponentTick.TickGroup = Other.PrimaryComponentTick.TickGroup;
}

void UPhysicalAnimationComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    UActorComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    ApplyDrives(DeltaTime);
}

void UPhysicalAnimationComponent::ApplyDrives(float DeltaTime)
{
    UPhysicsRagdollComponent* B = Bodies.Get();
    if (!B || !TargetPose || Strength <= 0.0 || DeltaTime <= 0.f)
    {
        return;
    }
    const double Dt = double(DeltaTime);
    for (const FDrive& Drive : Drives)
    {
        const int32 Index = B->FindBody(Drive.Bone);
        FTransform Target;
        // A bone without a body has index -1, which counts as not simulating, so it is passed over
        // here.
        if (!B->IsBodySimulating(Index) || !TargetPose(Drive.Bone, Target))
        {
            continue;
        }
        const FPhysicalAnimationData& D = Drive.Data;
        FVector TargetAngular = FVector::ZeroVector;
        FVector TargetLinear = FVector::ZeroVector;
        const int32 Parent = B->GetParentBody(Index);
        FTransform ParentAnimated;
        // A body without a parent, or whose parent has no animated transform, keeps the
        // world-space target and zero target velocities.
        if (D.bIsLocalSimulation && Parent >= 0 && TargetPose(B->GetBodyBone(Parent), ParentAnimated))
        {
            // The animated pose of the bone relative to its parent, carried by the parent as it
            // is now: a limb keeps its animated bend however the simulated parent has turned.
            const FTransform ParentNow = B->GetBoneWorldTransform(Parent);
            Target = (Target * ParentAnimated.Inverse()) * ParentNow;
            TargetAngular = B->GetBodyAngularVelocityRadians(Parent);
            // The cross product adds the speed the parent's turn gives at the target: 2 rad/s at
            // an arm of 30 cm square to the axis adds 60 cm/s.
            TargetLinear = B->GetBodyVelocity(Parent) + FVector::CrossProduct(TargetAngular, Target.Translation - ParentNow.Translation);
        }
        const FTransform Now = B->GetBoneWorldTransform(Index);
        if (D.OrientationStrength > 0.0 || D.AngularVelocityStrength > 0.0)
        {
            const FVector W = B->GetBodyAngularVelocityRadians(Index);
            // Strength scales the spring and the damper but not the acceleration limit.
            const FVector Next = DriveVelocity(W, RotationError(Now.Rotation, Target.Rotation), TargetAngular, Strength * D.OrientationStrength,
                                               Strength * D.AngularVelocityStrength, Dt, D.MaxAngularForce);
            // Adding the difference also wakes the body, so a driven body is woken every tick.
            B->AddBodyAngularVelocityRadians(Index, Next - W);
        }
        if (D.PositionStrength > 0.0 || D.VelocityStrength > 0.0)
        {
            const FVector V = B->GetBodyVelocity(Index);
            const FVector Next = DriveVelocity(V, Target.Translation - Now.Translation, TargetLinear, Strength * D.PositionStrength,
                                               Strength * D.VelocityStrength, Dt, D.MaxLinearForce);
            B->AddBodyVelocity(Index, Next - V);
        }
    }
}
