#pragma once
// UPrimitiveComponent: a scene component with collision. It keeps a body in its world's physics
// scene while registered (when the world has one): queries find it, and with physics simulated
// the body moves the component. Collision settings come from a named profile ("BlockAll",
// "PhysicsActor", ...) and may be changed per channel. Subclasses give the shape. Game thread.

#include "Engine/Core/Delegate.h"
#include "Engine/Core/Tasks/Async.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/SceneComponent.h"

class FPhysicsTriangleMesh;
class UPhysicsWorldSubsystem;
struct FPhysicsShapeDesc;

class UPrimitiveComponent : public USceneComponent
{
    ZCLASS(UPrimitiveComponent, USceneComponent, Engine)
public:
    UPrimitiveComponent();

    // --- Collision settings ---
    /// Takes the named profile's settings; an unknown name logs a warning and changes nothing.
    void SetCollisionProfileName(FName ProfileName);
    FName GetCollisionProfileName() const { return CollisionProfileName; }
    void SetCollisionEnabled(ECollisionEnabled::Type NewType);
    ECollisionEnabled::Type GetCollisionEnabled() const { return Collision.CollisionEnabled; }
    void SetCollisionObjectType(ECollisionChannel Channel);
    ECollisionChannel GetCollisionObjectType() const { return Collision.ObjectType; }
    void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse Response);
    void SetCollisionResponseToAllChannels(ECollisionResponse Response);
    ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const { return Collision.Responses.GetResponse(Channel); }
    const FBodyCollisionSettings& GetCollisionSettings() const { return Collision; }

    // --- Rigid body (takes effect at once when the body exists, else when it is made) ---
    void SetSimulatePhysics(bool bSimulate);
    bool IsSimulatingPhysics() const { return bSimulatePhysics; }
    void SetMassOverrideInKg(FName BoneName, float MassKg, bool bOverride = true);
    /// kg (0 before the body exists and without an override).
    float GetMass() const;
    void SetCenterOfMass(const FVector& OffsetCm, FName BoneName = FName());
    void SetLinearDamping(float Damping);
    void SetAngularDamping(float Damping);
    void SetEnableGravity(bool bEnable);
    /// Continuous collision for fast small bodies.
    void SetUseCCD(bool bEnable, FName BoneName = FName());
    /// The body's triangles are the skin of solid matter (FPhysicsBodyDesc::bSolidBehindFaces).
    void SetSolidBehindFaces(bool bSolid);
    /// The surface of the body: friction (the solver multiplies both bodies') and bounce. Taken
    /// when the body is made; a live body is remade with it.
    void SetSurface(double Friction, double Restitution);
    double GetFriction() const { return SurfaceFriction; }
    double GetRestitution() const { return SurfaceRestitution; }
    void SetNotifyRigidBodyCollision(bool bNotify);
    void AddImpulse(const FVector& Impulse, FName BoneName = FName(), bool bVelChange = false);
    void AddImpulseAtLocation(const FVector& Impulse, const FVector& Location, FName BoneName = FName());
    void AddForce(const FVector& Force, FName BoneName = FName(), bool bAccelChange = false);
    void AddForceAtLocation(const FVector& Force, const FVector& Location, FName BoneName = FName());
    void AddTorqueInRadians(const FVector& Torque, FName BoneName = FName(), bool bAccelChange = false);
    FVector GetPhysicsLinearVelocity(FName BoneName = FName()) const;
    /// The world box around the body; an invalid box without one.
    FBox GetBodyBounds() const;
    /// cm/s of the body at a world point (its spin included); zero without a body.
    FVector GetPhysicsLinearVelocityAtPoint(const FVector& Point, FName BoneName = FName()) const;
    void SetPhysicsLinearVelocity(const FVector& Velocity, bool bAddToCurrent = false, FName BoneName = FName());
    FVector GetPhysicsAngularVelocityInDegrees(FName BoneName = FName()) const;
    void SetPhysicsAngularVelocityInDegrees(const FVector& Velocity, bool bAddToCurrent = false, FName BoneName = FName());
    void WakeRigidBody(FName BoneName = FName());
    void PutRigidBodyToSleep(FName BoneName = FName());
    bool RigidBodyIsAwake(FName BoneName = FName()) const;

    // --- Triangle-mesh collision (procedural mesh sections, terrain chunks) ---
    /// Collision from triangles: positions in cm in the component's space (its scale is not
    /// applied), three corner indices a triangle. With bAsync the collider is cooked on a worker
    /// and swapped in by the physics step once done; the previous collider serves until then, so
    /// nothing standing on it falls through. A newer call supersedes a cook still in flight. No
    /// valid triangle means no collision. Replaces any shape a subclass gives.
    void SetTriangleMeshCollision(const TArray<FVector>& PositionsCm, const TArray<int32>& Indices, bool bAsync);
    /// The same, cooked on a worker by Cook, which may also gather the triangles there (it must
    /// read nothing the game thread changes meanwhile); swapped in as an asynchronous cook is.
    void SetTriangleMeshCollisionCookedBy(TFunction<TSharedPtr<FPhysicsTriangleMesh>()> Cook);
    /// The same with a collider already cooked (null: no collision); drops a cook in flight.
    void SetCookedTriangleMeshCollision(TSharedPtr<FPhysicsTriangleMesh> Mesh);
    bool IsCollisionCookPending() const { return PendingCook.IsValid(); }
    /// Engine use: swaps in a finished cook (waiting for it with bWait); true while pending.
    bool PollCollisionCook(bool bWait = false);

    /// Another component's body hit this one's (this one notifies): this component, the other
    /// actor and component, the normal impulse (kg cm/s) and the contact.
    TMulticastDelegate<void(UPrimitiveComponent*, AActor*, UPrimitiveComponent*, FVector, const FHitResult&)> OnComponentHit;

    /// The component's simple shape for queries (spawn checks, overlaps), unscaled; false
    /// when it has none (a plain primitive or a triangle mesh).
    virtual bool GetCollisionShape(FCollisionShape& OutShape) const;

    /// The physics body, or an unset handle (no physics, not registered, no shape).
    FPhysicsBodyHandle GetBodyHandle() const { return Body; }
    /// The body that stands for BoneName (a ragdoll has one per bone); the one body otherwise.
    virtual FPhysicsBodyHandle GetBoneBody(FName BoneName) const
    {
        (void)BoneName;
        return Body;
    }

    // Engine use.
    void OnRegister() override;
    void OnUnregister() override;
    void EndPlay(EEndPlayReason Reason) override;
    void OnUpdateTransform(ETeleportType Teleport) override;
    /// After a physics step: takes the simulated body's transform.
    void SyncFromPhysics();

protected:
    /// The body's shape; false for no body (the default).
    virtual bool GetBodyShape(FPhysicsShapeDesc& OutShape) const;
    /// Rebuilds the body's shape after a size change.
    void RefreshBodyShape();
    void CreateBody();
    void DestroyBody();
    /// True when an attached child has a physics body of its own.
    bool HasChildBodies() const;

    FName CollisionProfileName = FName("BlockAllDynamic");
    FBodyCollisionSettings Collision;
    bool bSimulatePhysics = false;
    float MassOverrideKg = 0.f;
    FVector CenterOfMassOffset = FVector::ZeroVector;
    float LinearDamping = 0.01f;
    float AngularDamping = 0.f;
    bool bEnableGravity = true;
    bool bUseCCD = false;
    bool bSolidBehindFaces = false;
    bool bNotifyRigidBodyCollision = false;
    double SurfaceFriction = 0.7;
    double SurfaceRestitution = 0.3;
    FPhysicsBodyHandle Body;
    TWeakObjectPtr<UPhysicsWorldSubsystem> Physics;
    bool bMeshCollision = false;
    TSharedPtr<FPhysicsTriangleMesh> CollisionMesh;
    TFuture<TSharedPtr<FPhysicsTriangleMesh>> PendingCook;
    bool bSyncingFromPhysics = false;
    /// The body's transform the last sync took, and the component's world transform it made:
    /// while neither has changed (a body asleep between wakes) the next sync would only make
    /// the same transform again.
    FTransform SyncedBodyTransform;
    FTransform SyncedWorldTransform;
    bool bHasSynced = false;
};
