/*
 * Builds a ragdoll's capsules and joints in the physics scene from an asset and a pose, and keeps
 * one record per body with its handle, parent index, simulation switch and blend weight. Bodies
 * start kinematic and are placed by MoveKinematicBodies until their simulation is switched on;
 * GetBoneWorldTransform then turns a body's place back into its bone's. Indices count the bodies
 * really made, so they can differ from the asset's, and they hold only until the next CreateBodies
 * or DestroyBodies. The scene is looked up on each call, and without one the calls that need it do
 * nothing or return neutral values.
 */
#include "Engine/Physics/PhysicsRagdollComponent.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsAsset.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/World/Actor.h"

ZCLASS_IMPL(UPhysicsRagdollComponent)

UPhysicsRagdollComponent::UPhysicsRagdollComponent()
{
    CollisionProfileName = FName("Ragdoll");
}

FPhysicsScene* UPhysicsRagdollComponent::GetPhysicsScene() const
{
    UPhysicsWorldSubsystem* Subsystem = UPhysicsWorldSubsystem::Get(GetWorld());
    return Subsystem ? &Subsystem->GetScene() : nullptr;
}

bool UPhysicsRagdollComponent::CreateBodies(const UPhysicsAsset& Asset, const FBoneWorldFn& BoneWorld, FName ProfileName)
{
    // Comes before any check, so the earlier ragdoll is gone even when this call fails.
    DestroyBodies();
    FPhysicsScene* Scene = GetPhysicsScene();
    if (!Scene)
    {
        return false;
    }
    // Set ahead of the loop, because each body's description copies Collision as it stands then.
    SetCollisionProfileName(ProfileName);
    const AActor* OwnerActor = GetOwner();
    for (const FPhysicsAssetBody& Setup : Asset.Bodies)
    {
        FTransform Bone;
        // A bone without a transform gets no body, and later ones move up: of pelvis, spine and
        // head without the spine, the head has index 1, not 2. Joints and pairs are therefore
        // matched by name.
        if (!BoneWorld(Setup.Bone, Bone))
        {
            continue;
        }
        // The left transform applies first: a capsule frame 20 cm up from an unrotated, unscaled
        // bone at Z 100 lands at Z 120.
        const FTransform At = Setup.BoneToBody * Bone;
        FPhysicsBodyDesc Desc;
        Desc.Shape = FPhysicsShapeDesc::MakeCapsule(Setup.RadiusCm, Setup.HalfHeightCm);
        // Rebuilt from rotation and translation alone to drop the bone's scale; the capsule keeps
        // the asset's radius and half height.
        Desc.Transform = FTransform(At.Rotation, At.Translation);
        Desc.Collision = Collision;
        Desc.bSimulatePhysics = false;
        Desc.MassKg = Setup.MassKg;
        Desc.LinearDamping = Setup.LinearDamping;
        Desc.AngularDamping = Setup.AngularDamping;
        Desc.Friction = 0.8;
        Desc.Restitution = 0.05;
        // One is added to the id so that 0 is left to mean no owner.
        Desc.Owner.ActorId = OwnerActor ? uint64(OwnerActor->GetUniqueID()) + 1 : 0;
        Desc.Owner.ComponentId = uint64(GetUniqueID()) + 1;
        // Valid for as long as the bodies live: they go before the component does.
        Desc.Owner.UserData = this;
        Desc.Owner.BoneName = Setup.Bone;
        FBody Body;
        Body.Bone = Setup.Bone;
        Body.Handle = Scene->CreateBody(Desc);
        Body.BoneToBody = Setup.BoneToBody;
        Body.SetupLinearDamping = Setup.LinearDamping;
        Body.SetupAngularDamping = Setup.AngularDamping;
        Bodies.push_back(Body);
    }
    // Runs once all bodies exist, since a joint needs both handles. If either end was skipped, the
    // child gets neither a joint nor a Parent here.
    for (const FPhysicsAssetJoint& Setup : Asset.Joints)
    {
        const int32 Child = FindBody(Setup.Bone);
        const int32 Parent = FindBody(Setup.ParentBone);
        FTransform Bone;
        if (Child < 0 || Parent < 0 || !BoneWorld(Setup.Bone, Bone))
        {
            continue;
        }
        // The parent links come from the joints alone; IsBelow and the calls on part of the body
        // depend on them.
        Bodies[size_t(Child)].Parent = Parent;
        FPhysicsConstraintDesc Desc;
        Desc.Kind = EConstraintKind::ConeTwist;
        Desc.BodyA = Bodies[size_t(Child)].Handle;
        Desc.BodyB = Bodies[size_t(Parent)].Handle;
        // BoneWorld is asked a second time for this bone, so it must give the same pose as in the
        // loop above, or the joint would not sit where its bodies were placed.
        const FTransform Frame = Setup.BoneToJoint * Bone;
        Desc.FrameWorld = FTransform(Frame.Rotation, Frame.Translation);
        Desc.Swing1LimitDegrees = Setup.Swing1LimitDegrees;
        Desc.Swing2LimitDegrees = Setup.Swing2LimitDegrees;
        Desc.TwistLimitDegrees = Setup.TwistLimitDegrees;
        Desc.bDisableCollision = true;
        Joints.push_back(Scene->CreateConstraint(Desc));
    }
    // These are pairs without a joint between them, as each joint turns off its own pair. A pair
    // with a missing body is skipped.
    for (const auto& [A, B] : Asset.DisabledPairs)
    {
        const int32 IA = FindBody(A);
        const int32 IB = FindBody(B);
        if (IA >= 0 && IB >= 0)
        {
            Scene->SetPairCollisionEnabled(Bodies[size_t(IA)].Handle, Bodies[size_t(IB)].Handle, false);
        }
    }
    RefreshSimulatingFlag();
    // True as soon as one body was made, even if other bones were skipped.
    return !Bodies.empty();
}

void UPhysicsRagdollComponent::DestroyBodies()
{
    if (FPhysicsScene* Scene = GetPhysicsScene())
    {
        // Joints go before the bodies they refer to.
        for (const FPhysicsConstraintHandle& Joint : Joints)
        {
            Scene->DestroyConstraint(Joint);
        }
        for (const FBody& Body : Bodies)
        {
            Scene->DestroyBody(Body.Handle);
        }
    }
    // Emptied even without a scene, so a second call, as when both EndPlay and OnUnregister run,
    // has nothing left to destroy.
    Joints.clear();
    Bodies.clear();
    bSimulatePhysics = false;
}

void UPhysicsRagdollComponent::OnUnregister()
{
    // The bodies hold a plain pointer to this component as their UserData, so they must not
    // outlive it.
    DestroyBodies();
    UPrimitiveComponent::OnUnregister();
}

void UPhysicsRagdollComponent::EndPlay(EEndPlayReason Reason)
{
    DestroyBodies();
    UPrimitiveComponent::EndPlay(Reason);
}

int32 UPhysicsRagdollComponent::FindBody(FName Bone) const
{
    for (size_t i = 0; i < Bodies.size(); ++i)
    {
        if (Bodies[i].Bone == Bone)
        {
            return int32(i);
        }
    }
    return -1;
}

FName UPhysicsRagdollComponent::GetBodyBone(int32 Index) const
{
    return Index >= 0 && Index < GetNumBodies() ? Bodies[size_t(Index)].Bone : FName();
}

FPhysicsBodyHandle UPhysicsRagdollComponent::GetBoneBody(FName Bone) const
{
    // No bone name means the first body, which is the top of the ragdoll when the asset lists
    // parents before children. An unknown name gives an empty handle.
    const int32 Index = Bone.IsNone() ? 0 : FindBody(Bone);
    return Index >= 0 && Index < GetNumBodies() ? Bodies[size_t(Index)].Handle : FPhysicsBodyHandle{};
}

int32 UPhysicsRagdollComponent::GetParentBody(int32 Index) const
{
    return Index >= 0 && Index < GetNumBodies() ? Bodies[size_t(Index)].Parent : -1;
}

bool UPhysicsRagdollComponent::IsBelow(int32 Index, int32 Ancestor) const
{
    // Climbs the parent links from Index, itself included: with parents -1, 0 and 1, body 2 is
    // below 0 by way of 1, and body 2 is below 2. The walk ends at a negative parent, so the
    // joints must form no loop, and Index must be less than the number of bodies.
    for (int32 At = Index; At >= 0; At = Bodies[size_t(At)].Parent)
    {
        if (At == Ancestor)
        {
            return true;
        }
    }
    return false;
}

void UPhysicsRagdollComponent::RefreshSimulatingFlag()
{
    // One simulating body is enough to set the flag for the whole component. Needed after each
    // change to a body's bSimulate, or the two would disagree.
    bSimulatePhysics = IsAnyBodySimulating();
}

void UPhysicsRagdollComponent::SetAllBodiesSimulatePhysics(bool bSimulate)
{
    FPhysicsScene* Scene = GetPhysicsScene();
    for (FBody& Body : Bodies)
    {
        // The switch is recorded even without a scene, because IsBodySimulating reads this record
        // and does not ask the scene.
        Body.bSimulate = bSimulate;
        if (Scene)
        {
            Scene->SetSimulatePhysics(Body.Handle, bSimulate);
        }
    }
    RefreshSimulatingFlag();
}

void UPhysicsRagdollComponent::SetAllBodiesBelowSimulatePhysics(FName Bone, bool bSimulate, bool bIncludeSelf)
{
    const int32 Top = FindBody(Bone);
    FPhysicsScene* Scene = GetPhysicsScene();
    if (Top < 0)
    {
        return;
    }
    for (int32 i = 0; i < GetNumBodies(); ++i)
    {
        // IsBelow is true for Top itself, so only the first test can leave it out.
        if ((i != Top || bIncludeSelf) && IsBelow(i, Top))
        {
            Bodies[size_t(i)].bSimulate = bSimulate;
            if (Scene)
            {
                Scene->SetSimulatePhysics(Bodies[size_t(i)].Handle, bSimulate);
            }
        }
    }
    RefreshSimulatingFlag();
}

bool UPhysicsRagdollComponent::IsBodySimulating(int32 Index) const
{
    return Index >= 0 && Index < GetNumBodies() && Bodies[size_t(Index)].bSimulate;
}

bool UPhysicsRagdollComponent::IsAnyBodySimulating() const
{
    for (const FBody& Body : Bodies)
    {
        if (Body.bSimulate)
        {
            return true;
        }
    }
    return false;
}

void UPhysicsRagdollComponent::SetAllBodiesPhysicsBlendWeight(float Weight)
{
    for (FBody& Body : Bodies)
    {
        // Only stored here, within 0 to 1, for GetBodyBlendWeight to hand out; it does not touch
        // the body in the scene.
        Body.BlendWeight = FMath::Clamp(Weight, 0.f, 1.f);
    }
}

void UPhysicsRagdollComponent::SetAllBodiesBelowPhysicsBlendWeight(FName Bone, float Weight, bool bIncludeSelf)
{
    const int32 Top = FindBody(Bone);
    // An unknown bone gives Top -1 and the loop never starts.
    for (int32 i = 0; Top >= 0 && i < GetNumBodies(); ++i)
    {
        if ((i != Top || bIncludeSelf) && IsBelow(i, Top))
        {
            Bodies[size_t(i)].BlendWeight = FMath::Clamp(Weight, 0.f, 1.f);
        }
    }
}

float UPhysicsRagdollComponent::GetBodyBlendWeight(int32 Index) const
{
    return Index >= 0 && Index < GetNumBodies() ? Bodies[size_t(Index)].BlendWeight : 0.f;
}

void UPhysicsRagdollComponent::MoveKinematicBodies(const FBoneWorldFn& BoneWorld)
{
    FPhysicsScene* Scene = GetPhysicsScene();
    if (!Scene)
    {
        return;
    }
    for (const FBody& Body : Bodies)
    {
        FTransform Bone;
        // Simulating bodies are left to physics, and their bones are not even asked for. A
        // kinematic body whose bone has no transform stays where it was.
        if (!Body.bSimulate && BoneWorld(Body.Bone, Bone))
        {
            const FTransform At = Body.BoneToBody * Bone;
            Scene->SetBodyTransform(Body.Handle, FTransform(At.Rotation, At.Translation));
        }
    }
}

FTransform UPhysicsRagdollComponent::GetBodyTransform(int32 Index) const
{
    const FPhysicsScene* Scene = GetPhysicsScene();
    // A bad index gives the identity, which looks the same as a body at the origin.
    return Scene && Index >= 0 && Index < GetNumBodies() ? Scene->GetBodyTransform(Bodies[size_t(Index)].Handle) : FTransform::Identity;
}

FTransform UPhysicsRagdollComponent::GetBoneWorldTransform(int32 Index) const
{
    if (Index < 0 || Index >= GetNumBodies())
    {
        return FTransform::Identity;
    }
    // Undoes the placing in CreateBodies: a body at Z 120 with an offset of 20 gives its bone back
    // at Z 100. The body was made without scale, so the bone's own scale does not return.
    return Bodies[size_t(Index)].BoneToBody.Inverse() * GetBodyTransform(Index);
}

FVector UPhysicsRagdollComponent::GetBodyLocation(int32 Index) const
{
    return GetBodyTransform(Index).GetLocation();
}

FVector UPhysicsRagdollComponent::GetBodyVelocity(int32 Index) const
{
    const FPhysicsScene* Scene = GetPhysicsScene();
    return Scene && Index >= 0 && Index < GetNumBodies() ? Scene->GetLinearVelocity(Bodies[size_t(Index)].Handle) : FVector::ZeroVector;
}

void UPhysicsRagdollComponent::SetBodyVelocity(int32 Index, const FVector& VelocityCm)
{
    if (FPhysicsScene* Scene = GetPhysicsScene(); Scene && Index >= 0 && Index < GetNumBodies())
    {
        Scene->SetLinearVelocity(Bodies[size_t(Index)].Handle, VelocityCm);
    }
}

void UPhysicsRagdollComponent::AddBodyVelocity(int32 Index, const FVector& DeltaCm)
{
    if (FPhysicsScene* Scene = GetPhysicsScene(); Scene && Index >= 0 && Index < GetNumBodies())
    {
        const FPhysicsBodyHandle H = Bodies[size_t(Index)].Handle;
        Scene->SetLinearVelocity(H, Scene->GetLinearVelocity(H) + DeltaCm);
        // Woken here explicitly, so that the added velocity is not left on a sleeping body;
        // SetBodyVelocity makes no such call.
        Scene->WakeBody(H);
    }
}

FVector UPhysicsRagdollComponent::GetBodyAngularVelocityRadians(int32 Index) const
{
    const FPhysicsScene* Scene = GetPhysicsScene();
    // The scene works in degrees per second and this component in radians: 180 from the scene
    // comes out as pi.
    return Scene && Index >= 0 && Index < GetNumBodies()
               ? Scene->GetAngularVelocityInDegrees(Bodies[size_t(Index)].Handle) * (UE_PI / 180.0)
               : FVector::ZeroVector;
}

void UPhysicsRagdollComponent::SetBodyAngularVelocityRadians(int32 Index, const FVector& RadiansPerSecond)
{
    if (FPhysicsScene* Scene = GetPhysicsScene(); Scene && Index >= 0 && Index < GetNumBodies())
    {
        Scene->SetAngularVelocityInDegrees(Bodies[size_t(Index)].Handle, RadiansPerSecond * (180.0 / UE_PI));
    }
}

void UPhysicsRagdollComponent::AddBodyAngularVelocityRadians(int32 Index, const FVector& DeltaRadiansPerSecond)
{
    // With a bad index the read gives zero and the write does nothing, so the call has no effect.
    SetBodyAngularVelocityRadians(Index, GetBodyAngularVelocityRadians(Index) + DeltaRadiansPerSecond);
    if (FPhysicsScene* Scene = GetPhysicsScene(); Scene && Index >= 0 && Index < GetNumBodies())
    {
        Scene->WakeBody(Bodies[size_t(Index)].Handle);
    }
}

void UPhysicsRagdollComponent::GetBodySetupDamping(int32 Index, double& OutLinear, double& OutAngular) const
{
    // Both outputs are always written; a bad index gives the same values as the defaults of
    // FPhysicsAssetBody.
    OutLinear = 0.05;
    OutAngular = 0.6;
    if (Index >= 0 && Index < GetNumBodies())
    {
        OutLinear = Bodies[size_t(Index)].SetupLinearDamping;
        OutAngular = Bodies[size_t(Index)].SetupAngularDamping;
    }
}

void UPhysicsRagdollComponent::SetBodyDamping(int32 Index, double Linear, double Angular)
{
    if (FPhysicsScene* Scene = GetPhysicsScene(); Scene && Index >= 0 && Index < GetNumBodies())
    {
        // Changes the scene's body only. The asset's values stay in the record, so
        // GetBodySetupDamping can be used to put them back.
        Scene->SetDamping(Bodies[size_t(Index)].Handle, Linear, Angular);
    }
}

double UPhysicsRagdollComponent::GetBodyMassKg(int32 Index) const
{
    const FPhysicsScene* Scene = GetPhysicsScene();
    return Scene && Index >= 0 && Index < GetNumBodies() ? Scene->GetMassKg(Bodies[size_t(Index)].Handle) : 0.0;
}

void UPhysicsRagdollComponent::WakeAllBodies()
{
    if (FPhysicsScene* Scene = GetPhysicsScene())
    {
        for (const FBody& Body : Bodies)
        {
            Scene->WakeBody(Body.Handle);
        }
    }
}

void UPhysicsRagdollComponent::PutAllBodiesToSleep()
{
    if (FPhysicsScene* Scene = GetPhysicsScene())
    {
        for (const FBody& Body : Bodies)
        {
            Scene->PutBodyToSleep(Body.Handle);
        }
    }
}

void UPhysicsRagdollComponent::SetAllUseCCD(bool bEnable)
{
    // Reaches only the bodies that exist now. CreateBodies does not carry the setting over, so it
    // has to be made again after a rebuild; the same goes for the depenetration limit below.
    if (FPhysicsScene* Scene = GetPhysicsScene())
    {
        for (const FBody& Body : Bodies)
        {
            Scene->SetUseCCD(Body.Handle, bEnable);
        }
    }
}

void UPhysicsRagdollComponent::SetAllMaxDepenetrationVelocity(double CmPerSecond)
{
    if (FPhysicsScene* Scene = GetPhysicsScene())
    {
        for (const FBody& Body : Bodies)
        {
            Scene->SetMaxDepenetrationVelocity(Body.Handle, CmPerSecond);
        }
    }
}

void UPhysicsRagdollComponent::TeleportAllBodiesBy(const FVector& Delta, bool bStopFalling)
{
    FPhysicsScene* Scene = GetPhysicsScene();
    if (!Scene)
    {
        return;
    }
    // Kinematic and simulating bodies all move by the same Delta, so their places relative to each
    // other, and with them the joints, stay as they were.
    for (const FBody& Body : Bodies)
    {
        FTransform At = Scene->GetBodyTransform(Body.Handle);
        At.Translation += Delta;
        Scene->SetBodyTransform(Body.Handle, At);
        if (bStopFalling)
        {
            FVector V = Scene->GetLinearVelocity(Body.Handle);
            // Takes away downward speed only: -500 becomes 0 and 300 stays 300. Sideways speed is
            // kept, and the spin is not touched here.
            V.Z = std::max(V.Z, 0.0);
            Scene->SetLinearVelocity(Body.Handle, V);
        }
    }
}
