/*
 * Holds one rigid body in the physics scene for a scene component and keeps the two in step.
 * Setters store their value on the component first and pass it on when there is a physics world,
 * so values set before registration reach the body through CreateBody. Triangle-mesh colliders are
 * built at once or by a worker, whose result PollCollisionCook swaps in when the physics step
 * asks. Transforms flow both ways: OnUpdateTransform pushes the component's moves to the body, and
 * SyncFromPhysics brings the simulated pose back, with a flag that keeps the second from setting
 * off the first.
 */
#include "Engine/Physics/PrimitiveComponent.h"

#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/World/Actor.h"

#include <cstring>

ZCLASS_IMPL(UPrimitiveComponent)

namespace
{
/// The same doubles to the bit (a zero's sign too), so that what is made from either is the same.
bool SameBits(const FTransform& A, const FTransform& B)
{
    // Comparing bytes tells 0.0 from -0.0, which == would call equal. The three members are
    // compared one by one, so any padding between them plays no part.
    return std::memcmp(&A.Rotation, &B.Rotation, sizeof(FQuat)) == 0 && std::memcmp(&A.Translation, &B.Translation, sizeof(FVector)) == 0 &&
           std::memcmp(&A.Scale3D, &B.Scale3D, sizeof(FVector)) == 0;
}
} // namespace

UPrimitiveComponent::UPrimitiveComponent()
{
    FCollisionProfile::Get().GetProfileSettings(CollisionProfileName, Collision);
}

// --- Collision settings ---

void UPrimitiveComponent::SetCollisionProfileName(FName ProfileName)
{
    FBodyCollisionSettings Settings;
    // Looked up into a local first, so an unknown name leaves the old profile and settings whole.
    if (!FCollisionProfile::Get().GetProfileSettings(ProfileName, Settings))
    {
        UE_LOG(LogPhysics, Warning, "Unknown collision profile \"%s\" on %s; collision unchanged.", ProfileName.ToString().c_str(),
               GetName().c_str());
        return;
    }
    CollisionProfileName = ProfileName;
    Collision = Settings;
    if (FPhysicsScene* Scene = Physics.Get() ? &Physics.Get()->GetScene() : nullptr; Scene && Scene->IsValid(Body))
    {
        Scene->SetCollisionSettings(Body, Collision);
    }
}

// Changes one part of the stored settings and sends the whole set to the scene, as the three
// setters after it do. CollisionProfileName keeps its value, so afterwards the name may no longer
// describe the settings.
void UPrimitiveComponent::SetCollisionEnabled(ECollisionEnabled::Type NewType)
{
    Collision.CollisionEnabled = NewType;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetCollisionSettings(Body, Collision);
    }
}

void UPrimitiveComponent::SetCollisionObjectType(ECollisionChannel Channel)
{
    Collision.ObjectType = Channel;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetCollisionSettings(Body, Collision);
    }
}

void UPrimitiveComponent::SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse Response)
{
    Collision.Responses.SetResponse(Channel, Response);
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetCollisionSettings(Body, Collision);
    }
}

void UPrimitiveComponent::SetCollisionResponseToAllChannels(ECollisionResponse Response)
{
    Collision.Responses.SetAllChannels(Response);
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetCollisionSettings(Body, Collision);
    }
}

// --- Body life ---

bool UPrimitiveComponent::GetBodyShape(FPhysicsShapeDesc&) const
{
    // The base has no shape of its own, so CreateBody makes no body for it unless it has mesh
    // collision.
    return false;
}

bool UPrimitiveComponent::GetCollisionShape(FCollisionShape&) const
{
    // With no simple shape to offer, a root of this kind passes UPhysicsWorldSubsystem::CheckSpawn
    // untested.
    return false;
}

void UPrimitiveComponent::SetTriangleMeshCollision(const TArray<FVector>& Positions, const TArray<int32>& Indices, bool bAsync)
{
    // No triangle before and none now changes nothing: a mesh drawn without collision (a rope
    // redrawn every frame) tells its collider at each change, which rebuilt the body for nothing.
    if (bMeshCollision && !PendingCook.IsValid() && Indices.size() < 3 && (!CollisionMesh || CollisionMesh->GetNumTriangles() == 0))
    {
        // Fewer than three indices make no triangle. A running cook rules out this shortcut,
        // because it may still bring triangles that the empty mesh has to replace. So does a first
        // call, which must still mark the component as a mesh collider.
        return;
    }
    bMeshCollision = true;
    if (!bAsync)
    {
        // Drops a cook still running, so that its older mesh cannot replace this one later.
        PendingCook = {};
        CollisionMesh = FPhysicsTriangleMesh::Build(Positions, Indices);
        // An existing body keeps its handle and only changes shape. Otherwise CreateBody is tried;
        // before registration it does nothing, and the mesh waits in CollisionMesh until
        // OnRegister.
        if (Body.IsSet() && Physics.Get())
        {
            Physics.Get()->GetScene().SetBodyShape(Body, FPhysicsShapeDesc::MakeTriangleMesh(CollisionMesh));
        }
        else
        {
            CreateBody();
        }
        return;
    }
    // The worker owns copies: the caller's arrays may change before the cook is done.
    SetTriangleMeshCollisionCookedBy([P = Positions, I = Indices] { return FPhysicsTriangleMesh::Build(P, I); });
}

// Cook runs on a pool thread, so it must own its data or share only what no one changes meanwhile.
// The old collider stays in place until a poll finds the new one ready.
void UPrimitiveComponent::SetTriangleMeshCollisionCookedBy(TFunction<TSharedPtr<FPhysicsTriangleMesh>()> Cook)
{
    bMeshCollision = true;
    // Overwriting the future also drops an earlier cook: only the result of the latest request is
    // ever taken in.
    PendingCook = Async(EAsyncExecution::ThreadPool, std::move(Cook));
    // Without a physics world there is no list to join yet; CreateBody adds the component once it
    // makes the body.
    if (UPhysicsWorldSubsystem* Subsystem = UPhysicsWorldSubsystem::Get(GetWorld()))
    {
        Subsystem->AddPendingCook(this);
    }
}

// Takes a mesh cooked elsewhere and puts it in at once, dropping any cook still running so that it
// cannot overwrite this mesh.
void UPrimitiveComponent::SetCookedTriangleMeshCollision(TSharedPtr<FPhysicsTriangleMesh> Mesh)
{
    bMeshCollision = true;
    PendingCook = {};
    CollisionMesh = std::move(Mesh);
    if (Body.IsSet() && Physics.Get())
    {
        Physics.Get()->GetScene().SetBodyShape(Body, FPhysicsShapeDesc::MakeTriangleMesh(CollisionMesh));
    }
    else
    {
        CreateBody();
    }
}

// Returns true only while the cook is still running, which tells StepPhysics to keep the component
// on its list. With bWait it blocks until the worker is done and so always returns false.
bool UPrimitiveComponent::PollCollisionCook(bool bWait)
{
    if (!PendingCook.IsValid())
    {
        return false;
    }
    if (!bWait && !PendingCook.IsReady())
    {
        return true;
    }
    CollisionMesh = PendingCook.Get();
    // Cleared before CreateBody, which would otherwise see a valid cook and list the component as
    // waiting again.
    PendingCook = {};
    if (Body.IsSet() && Physics.Get())
    {
        Physics.Get()->GetScene().SetBodyShape(Body, FPhysicsShapeDesc::MakeTriangleMesh(CollisionMesh));
    }
    else
    {
        CreateBody();
    }
    return false;
}

void UPrimitiveComponent::OnRegister()
{
    // The base call goes first because CreateBody does nothing unless IsRegistered is true.
    USceneComponent::OnRegister();
    CreateBody();
}

void UPrimitiveComponent::OnUnregister()
{
    DestroyBody();
    USceneComponent::OnUnregister();
}

void UPrimitiveComponent::EndPlay(EEndPlayReason Reason)
{
    // Unregistering destroys the body too. Whichever comes second finds Physics already null and
    // has nothing left to remove.
    DestroyBody();
    USceneComponent::EndPlay(Reason);
}

// Gathers the stored settings into a descriptor and makes the body from it. Callers need not check
// first: it does nothing when a body exists, when there is no physics world, when the component is
// not registered or when there is no shape. A new setting must be copied here as well as in its
// setter, or a body made later will lack it.
void UPrimitiveComponent::CreateBody()
{
    if (Body.IsSet())
    {
        return;
    }
    UPhysicsWorldSubsystem* Subsystem = UPhysicsWorldSubsystem::Get(GetWorld());
    FPhysicsBodyDesc Desc;
    if (!Subsystem || !IsRegistered())
    {
        return;
    }
    if (bMeshCollision)
    {
        Desc.Shape = FPhysicsShapeDesc::MakeTriangleMesh(CollisionMesh);
        // Ground never moves: the cheapest kind of body for the solver.
        Desc.bStatic = !bSimulatePhysics;
    }
    else if (!GetBodyShape(Desc.Shape))
    {
        return;
    }
    const FTransform& T = GetComponentTransform();
    // Scale is left out: the body gets only rotation and translation, so scale counts only if the
    // shape already includes it.
    Desc.Transform = FTransform(T.Rotation, T.Translation);
    Desc.Collision = Collision;
    Desc.bSimulatePhysics = bSimulatePhysics;
    Desc.MassKg = MassOverrideKg;
    Desc.CenterOfMassOffsetCm = CenterOfMassOffset;
    Desc.LinearDamping = LinearDamping;
    Desc.AngularDamping = AngularDamping;
    Desc.bEnableGravity = bEnableGravity;
    Desc.bUseCCD = bUseCCD;
    Desc.bSolidBehindFaces = bSolidBehindFaces;
    Desc.bNotifyRigidBodyCollision = bNotifyRigidBodyCollision;
    Desc.Friction = SurfaceFriction;
    Desc.Restitution = SurfaceRestitution;
    const AActor* Owner = GetOwner();
    // Ids are shifted by one so that 0 can mean no owner: an actor with id 0 is stored as 1.
    Desc.Owner.ActorId = Owner ? uint64(Owner->GetUniqueID()) + 1 : 0;
    Desc.Owner.ComponentId = uint64(GetUniqueID()) + 1;
    // Valid for as long as the body lives: the body goes before the component does.
    Desc.Owner.UserData = this;
    Physics = Subsystem;
    Body = Subsystem->GetScene().CreateBody(Desc);
    // A cook started before there was a physics world is on no list yet; without this its result
    // would never be polled. AddPendingCook ignores a component it already has.
    if (PendingCook.IsValid())
    {
        Subsystem->AddPendingCook(this);
    }
    if (bSimulatePhysics)
    {
        Subsystem->AddSimulatedComponent(this);
    }
}

// If the subsystem is gone, only the handle is cleared. Resetting Body is what lets CreateBody run
// again. CollisionMesh and a running cook are kept, so a later registration can use them.
void UPrimitiveComponent::DestroyBody()
{
    if (UPhysicsWorldSubsystem* Subsystem = Physics.Get())
    {
        Subsystem->GetScene().DestroyBody(Body);
        Subsystem->RemoveSimulatedComponent(this);
    }
    Body = FPhysicsBodyHandle();
    Physics = nullptr;
}

void UPrimitiveComponent::RefreshBodyShape()
{
    FPhysicsShapeDesc Shape;
    // Mesh colliders are left out because their shape comes from CollisionMesh and not from
    // GetBodyShape.
    if (Physics.Get() && Body.IsSet() && !bMeshCollision && GetBodyShape(Shape))
    {
        Physics.Get()->GetScene().SetBodyShape(Body, Shape);
    }
}

void UPrimitiveComponent::OnUpdateTransform(ETeleportType Teleport)
{
    USceneComponent::OnUpdateTransform(Teleport);
    // During SyncFromPhysics the new transform came from the body itself, so pushing it back would
    // only disturb the simulation.
    if (bSyncingFromPhysics || !Body.IsSet())
    {
        return;
    }
    UPhysicsWorldSubsystem* Subsystem = Physics.Get();
    if (!Subsystem)
    {
        return;
    }
    const FTransform& T = GetComponentTransform();
    Subsystem->GetScene().SetBodyTransform(Body, FTransform(T.Rotation, T.Translation), Teleport == ETeleportType::ResetPhysics);
}

void UPrimitiveComponent::SyncFromPhysics()
{
    // Every simulated body syncs every frame: its physics is looked up once.
    UPhysicsWorldSubsystem* Subsystem = bSimulatePhysics ? Physics.Get() : nullptr;
    if (!Subsystem)
    {
        return;
    }
    const FTransform T = Subsystem->GetScene().GetBodyTransform(Body);
    // The write is skipped only when neither side changed since the last sync. The component's
    // transform is checked too, because game code may have moved it while the body rested.
    // Comparing bits and not within a tolerance keeps a very slow drift from being lost.
    if (bHasSynced && SameBits(T, SyncedBodyTransform) && SameBits(GetComponentTransform(), SyncedWorldTransform) && !HasChildBodies())
    {
        return;
    }
    bSyncingFromPhysics = true;
    // The body's own rotation, as it is: a trip through a rotator costs a handful of sines and
    // arc tangents a body a frame, and every simulated body syncs every frame.
    FTransform World = GetComponentTransform();
    // World starts as the component's own transform, so its scale survives; only location and
    // rotation come from the body.
    World.SetLocation(T.Translation);
    World.SetRotation(T.Rotation);
    SetWorldTransform(World, false, nullptr, ETeleportType::TeleportPhysics);
    bSyncingFromPhysics = false;
    SyncedBodyTransform = T;
    // Read back and not copied from World: setting the transform may change the last bits, for
    // instance under a parent, and the test above would then never match.
    SyncedWorldTransform = GetComponentTransform();
    bHasSynced = true;
}

bool UPrimitiveComponent::HasChildBodies() const
{
    // A child's body is placed again whenever its parent moves; skipping the parent's sync
    // must not skip that.
    for (const TObjectPtr<USceneComponent>& Child : GetAttachChildren())
    {
        const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Child.Get());
        // Only a child that has a body forces the sync; children that are merely drawn do not.
        if (Primitive && Primitive->Body.IsSet())
        {
            return true;
        }
    }
    return false;
}

// --- Rigid body ---

void UPrimitiveComponent::SetSimulatePhysics(bool bSimulate)
{
    bSimulatePhysics = bSimulate;
    if (UPhysicsWorldSubsystem* Subsystem = Physics.Get())
    {
        Subsystem->GetScene().SetSimulatePhysics(Body, bSimulate);
        if (bSimulate)
        {
            // Being on this list is what gets SyncFromPhysics called after each step, so it has to
            // follow the flag. Without a physics world only the flag is stored, and CreateBody
            // does the listing.
            Subsystem->AddSimulatedComponent(this);
        }
        else
        {
            Subsystem->RemoveSimulatedComponent(this);
        }
    }
}

void UPrimitiveComponent::SetMassOverrideInKg(FName, float MassKg, bool bOverride)
{
    // Zero stands for no override, and a negative mass ends up there too: -5 is stored as 0.
    MassOverrideKg = bOverride ? FMath::Max(0.f, MassKg) : 0.f;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetMassOverrideKg(Body, MassOverrideKg);
    }
}

float UPrimitiveComponent::GetMass() const
{
    if (Physics.Get() && Body.IsSet())
    {
        return float(Physics.Get()->GetScene().GetMassKg(Body));
    }
    // Without a body there is no computed mass to ask for, so this gives the override, or 0 when
    // none is set.
    return MassOverrideKg;
}

void UPrimitiveComponent::SetCenterOfMass(const FVector& Offset, FName)
{
    CenterOfMassOffset = Offset;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetCenterOfMassOffset(Body, Offset);
    }
}

void UPrimitiveComponent::SetLinearDamping(float Damping)
{
    LinearDamping = Damping;
    if (Physics.Get())
    {
        // The scene takes both dampings in one call, so the unchanged one is sent along with its
        // stored value.
        Physics.Get()->GetScene().SetDamping(Body, LinearDamping, AngularDamping);
    }
}

void UPrimitiveComponent::SetAngularDamping(float Damping)
{
    AngularDamping = Damping;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetDamping(Body, LinearDamping, AngularDamping);
    }
}

void UPrimitiveComponent::SetEnableGravity(bool bEnable)
{
    bEnableGravity = bEnable;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetEnableGravity(Body, bEnable);
    }
}

void UPrimitiveComponent::SetSolidBehindFaces(bool bSolid)
{
    bSolidBehindFaces = bSolid;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetSolidBehindFaces(Body, bSolid);
    }
}

void UPrimitiveComponent::SetUseCCD(bool bEnable, FName)
{
    bUseCCD = bEnable;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetUseCCD(Body, bEnable);
    }
}

void UPrimitiveComponent::SetSurface(double Friction, double Restitution)
{
    SurfaceFriction = Friction;
    SurfaceRestitution = Restitution;
    // Friction and restitution reach a body only through the descriptor, so the body is made anew.
    // Its handle changes and its velocity is not carried over. A mesh collider keeps its body, and
    // the new values wait for the next CreateBody.
    if (Physics.Get() && Body.IsSet() && !bMeshCollision)
    {
        DestroyBody();
        CreateBody();
    }
}

void UPrimitiveComponent::SetNotifyRigidBodyCollision(bool bNotify)
{
    bNotifyRigidBodyCollision = bNotify;
    if (Physics.Get())
    {
        Physics.Get()->GetScene().SetNotifyRigidBodyCollision(Body, bNotify);
    }
}

void UPrimitiveComponent::AddImpulse(const FVector& Impulse, FName, bool bVelChange)
{
    // Without a physics world the impulse is dropped: unlike the settings above, nothing is stored
    // for a later body. The same goes for the forces, torque, velocities and wake and sleep calls
    // below.
    if (Physics.Get())
    {
        Physics.Get()->GetScene().AddImpulse(Body, Impulse, bVelChange);
    }
}

void UPrimitiveComponent::AddImpulseAtLocation(const FVector& Impulse, const FVector& Location, FName)
{
    if (Physics.Get())
    {
        Physics.Get()->GetScene().AddImpulseAtLocation(Body, Impulse, Location);
    }
}

void UPrimitiveComponent::AddForce(const FVector& Force, FName, bool bAccelChange)
{
    if (Physics.Get())
    {
        Physics.Get()->GetScene().AddForce(Body, Force, bAccelChange);
    }
}

void UPrimitiveComponent::AddForceAtLocation(const FVector& Force, const FVector& Location, FName)
{
    if (Physics.Get())
    {
        Physics.Get()->GetScene().AddForceAtLocation(Body, Force, Location);
    }
}

void UPrimitiveComponent::AddTorqueInRadians(const FVector& Torque, FName, bool bAccelChange)
{
    if (Physics.Get())
    {
        Physics.Get()->GetScene().AddTorqueInRadians(Body, Torque, bAccelChange);
    }
}

FVector UPrimitiveComponent::GetPhysicsLinearVelocity(FName) const
{
    return Physics.Get() ? Physics.Get()->GetScene().GetLinearVelocity(Body) : FVector::ZeroVector;
}

FBox UPrimitiveComponent::GetBodyBounds() const
{
    // Without a physics world this is a default-constructed box, so callers should be ready for
    // one that bounds nothing.
    return Physics.Get() ? Physics.Get()->GetScene().GetBodyBounds(Body) : FBox();
}

FVector UPrimitiveComponent::GetPhysicsLinearVelocityAtPoint(const FVector& Point, FName BoneName) const
{
    // BoneName counts here, through GetBoneBody, while the other velocity calls ignore their name
    // and use Body.
    return Physics.Get() ? Physics.Get()->GetScene().GetVelocityAtPoint(GetBoneBody(BoneName), Point) : FVector::ZeroVector;
}

void UPrimitiveComponent::SetPhysicsLinearVelocity(const FVector& Velocity, bool bAddToCurrent, FName)
{
    if (Physics.Get())
    {
        FPhysicsScene& Scene = Physics.Get()->GetScene();
        // Adding reads the current velocity first: (100,0,0) plus (0,0,50) sets (100,0,50), while
        // without bAddToCurrent the result is (0,0,50).
        Scene.SetLinearVelocity(Body, bAddToCurrent ? Scene.GetLinearVelocity(Body) + Velocity : Velocity);
    }
}

FVector UPrimitiveComponent::GetPhysicsAngularVelocityInDegrees(FName) const
{
    return Physics.Get() ? Physics.Get()->GetScene().GetAngularVelocityInDegrees(Body) : FVector::ZeroVector;
}

void UPrimitiveComponent::SetPhysicsAngularVelocityInDegrees(const FVector& Velocity, bool bAddToCurrent, FName)
{
    if (Physics.Get())
    {
        FPhysicsScene& Scene = Physics.Get()->GetScene();
        // The current value is read in degrees as well, so the sum never mixes units.
        Scene.SetAngularVelocityInDegrees(Body, bAddToCurrent ? Scene.GetAngularVelocityInDegrees(Body) + Velocity : Velocity);
    }
}

void UPrimitiveComponent::WakeRigidBody(FName)
{
    if (Physics.Get())
    {
        Physics.Get()->GetScene().WakeBody(Body);
    }
}

void UPrimitiveComponent::PutRigidBodyToSleep(FName)
{
    if (Physics.Get())
    {
        Physics.Get()->GetScene().PutBodyToSleep(Body);
    }
}

bool UPrimitiveComponent::RigidBodyIsAwake(FName) const
{
    // A component without a physics world counts as not awake.
    return Physics.Get() && Physics.Get()->GetScene().IsBodyAwake(Body);
}
