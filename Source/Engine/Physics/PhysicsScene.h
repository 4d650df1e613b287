#pragma once
// FPhysicsScene: one world's bodies, constraints and physics handles, its scene queries and its
// fixed-step simulation. It works on plain data (handles, transforms, collision settings), so the
// world layer's components and the tests drive it the same way.
//
// Units at this interface: centimetres, kilograms, seconds, cm/s, cm/s^2, degrees where a name
// says "Degrees", radians where it says "Radians". The simulation runs in metres inside.
// Game thread only (queries included); only FPhysicsTriangleMesh::Build may run elsewhere.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Box.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Physics/CollisionTypes.h"

class FPhysicsTriangleMesh;
struct FPhysicsSceneImpl;

/// The collision shape of a body, in the body's local space (centred on the body origin).
struct FPhysicsShapeDesc
{
    enum class EKind : uint8
    {
        Box,
        Sphere,
        /// Upright along local Z; HalfHeight from centre to tip.
        Capsule,
        /// The convex hull of ConvexPointsCm.
        Convex,
        /// A cooked triangle mesh (static or kinematic bodies only; a simulated body uses its
        /// bounding box instead).
        TriangleMesh,
    };

    EKind Kind = EKind::Box;
    FVector HalfExtentCm = FVector(50.0, 50.0, 50.0);
    double RadiusCm = 50.0;
    double HalfHeightCm = 50.0;
    TArray<FVector> ConvexPointsCm;
    TSharedPtr<FPhysicsTriangleMesh> Mesh;

    static FPhysicsShapeDesc MakeBox(const FVector& HalfExtentCm);
    static FPhysicsShapeDesc MakeSphere(double RadiusCm);
    static FPhysicsShapeDesc MakeCapsule(double RadiusCm, double HalfHeightCm);
    static FPhysicsShapeDesc MakeConvex(TArray<FVector> PointsCm);
    static FPhysicsShapeDesc MakeTriangleMesh(TSharedPtr<FPhysicsTriangleMesh> Mesh);
};

/// How a body starts. Defaults give a static, blocking, 1 m box at the origin.
struct FPhysicsBodyDesc
{
    FPhysicsShapeDesc Shape;
    /// World transform of the body; scale is ignored (give the shape its size).
    FTransform Transform;
    FBodyCollisionSettings Collision;
    /// Never moves (terrain, buildings): the cheapest kind. Its shape may still be swapped.
    bool bStatic = false;
    /// Simulated by the solver; otherwise a kinematic body moved by SetBodyTransform.
    bool bSimulatePhysics = false;
    /// Mass in kg; 0 = from the shape's volume at DensityKgPerCm3.
    double MassKg = 0.0;
    double DensityKgPerCm3 = 0.001;
    /// Centre of mass relative to the body origin, cm.
    FVector CenterOfMassOffsetCm = FVector::ZeroVector;
    /// Per-second damping of linear and angular velocity (0 = none; 1 halves it in about a second).
    double LinearDamping = 0.01;
    double AngularDamping = 0.0;
    bool bEnableGravity = true;
    /// Continuous collision: fast small bodies do not tunnel through thin ground.
    bool bUseCCD = false;
    /// Report this body's contacts in GetContactEvents.
    bool bNotifyRigidBodyCollision = false;
    /// A triangle mesh that is the skin of solid matter (the ground): each face's front (the
    /// side the renderer draws, from which its corners run clockwise in the world's left-handed
    /// frame) looks into the open, and behind every face is solid. A contact never pushes a body out through the back of such a face: a thin body
    /// that a hard landing left deep in a face is pushed back out into the open, not on into
    /// the rock behind it, which has no collider inside.
    bool bSolidBehindFaces = false;
    double Friction = 0.7;
    double Restitution = 0.3;
    bool bStartAwake = true;
    FPhysicsBodyOwner Owner;
};

/// A contact reported after a step for a body with bNotifyRigidBodyCollision.
struct FPhysicsContactEvent
{
    FPhysicsBodyHandle BodyA;
    FPhysicsBodyHandle BodyB;
    FPhysicsBodyOwner OwnerA;
    FPhysicsBodyOwner OwnerB;
    /// A contact point, cm.
    FVector Location = FVector::ZeroVector;
    /// Unit normal from B towards A.
    FVector Normal = FVector::ZeroVector;
    /// The largest normal impulse of the pair during the step, kg cm/s.
    double NormalImpulse = 0.0;
};

/// One body found by an overlap query.
struct FPhysicsOverlap
{
    FPhysicsBodyHandle Body;
    FPhysicsBodyOwner Owner;
    bool bBlockingHit = false;
};

enum class EConstraintKind : uint8
{
    /// Shares a point; rotation free.
    Ball,
    /// Turns about the frame's X axis only.
    Hinge,
    /// Swings about the frame's Y and Z within limits, twists about X within a limit.
    ConeTwist,
    /// Per-axis limits and drives.
    SixDof,
};

enum class EAxisMotion : uint8
{
    Free,
    Limited,
    Locked,
};

/// One joint between two bodies, or a body and the world (BodyB unset).
struct FPhysicsConstraintDesc
{
    EConstraintKind Kind = EConstraintKind::Ball;
    FPhysicsBodyHandle BodyA;
    FPhysicsBodyHandle BodyB;
    /// The joint's frame in world space when it is made: location cm, axes as described above.
    FTransform FrameWorld;
    /// Cone-twist and six-degree limits, degrees: swing about frame Y and Z, twist about X.
    double Swing1LimitDegrees = 45.0;
    double Swing2LimitDegrees = 45.0;
    double TwistLimitDegrees = 45.0;
    /// Hinge limits about X (degrees); equal values mean no limit.
    double HingeMinDegrees = 0.0;
    double HingeMaxDegrees = 0.0;
    /// Six-degree: linear axes X, Y, Z and angular (twist X, swing Y, swing Z).
    EAxisMotion LinearMotion[3] = {EAxisMotion::Locked, EAxisMotion::Locked, EAxisMotion::Locked};
    /// Half range of a limited linear axis, cm.
    double LinearLimitCm = 0.0;
    EAxisMotion AngularMotion[3] = {EAxisMotion::Free, EAxisMotion::Free, EAxisMotion::Free};
    /// Six-degree drives: a spring to the frame's rest pose (stiffness per axis, 0 = none).
    double LinearDriveStiffness = 0.0;
    double LinearDriveDamping = 0.0;
    double AngularDriveStiffness = 0.0;
    double AngularDriveDamping = 0.0;
    /// The joint's bodies never collide with each other.
    bool bDisableCollision = true;
};

/// A physics handle: a spring-damper that pulls a grabbed point of a body to a target (grab and
/// carry). Stiffness and damping are per unit mass (1/s^2 and 1/s), so every mass feels alike.
struct FPhysicsHandleDesc
{
    double LinearStiffness = 750.0;
    double LinearDamping = 200.0;
    /// Also turn the body towards TargetRotation.
    bool bRotationConstrained = false;
    double AngularStiffness = 1500.0;
    double AngularDamping = 500.0;
    /// The largest speed change the handle gives a second, cm/s^2 (0 = no cap).
    double MaxAccelerationCm = 0.0;
};

struct FPhysicsSceneSettings
{
    /// cm/s^2 along Z.
    double GravityZ = -980.0;
    /// The solver steps at this fixed rate; a frame runs as many steps as its time holds.
    double FixedStepSeconds = 1.0 / 60.0;
    /// At most this many steps a frame (time beyond is dropped so a hitch cannot snowball).
    int32 MaxSubSteps = 6;
    /// A body touching a triangle mesh keeps the mesh's triangles round it from step to step
    /// and walks the mesh's tree again only once it leaves them. The contacts, and so every
    /// motion, are the same either way; false walks the tree every step (for comparison).
    bool bKeepMeshTriangles = true;
    /// The step's contacts of pairs that share nothing run side by side on the engine's
    /// workers. The contacts, and so every motion, are the same either way; false runs them all
    /// on the stepping thread (for comparison).
    bool bConcurrentContacts = true;
    /// Shares them out on every step with enough pairs, even when the workers have been slower
    /// than the stepping thread alone (which otherwise keeps them there for a while).
    bool bAlwaysShareContacts = false;
    /// The step's islands of touching bodies are found walking only the bodies that are not
    /// static, and solved side by side on the engine's workers. Every motion is the same either
    /// way; false leaves both to the library's own passes (for comparison).
    bool bConcurrentIslands = true;
    /// Shares them out on every step with enough contacts, whatever each way has been costing.
    bool bAlwaysShareIslands = false;
};

class FPhysicsScene
{
public:
    explicit FPhysicsScene(const FPhysicsSceneSettings& Settings = {});
    ~FPhysicsScene();
    FPhysicsScene(const FPhysicsScene&) = delete;
    FPhysicsScene& operator=(const FPhysicsScene&) = delete;

    // --- Bodies ---
    FPhysicsBodyHandle CreateBody(const FPhysicsBodyDesc& Desc);
    /// Removes the body and every constraint and handle on it. A stale handle does nothing.
    void DestroyBody(FPhysicsBodyHandle Body);
    bool IsValid(FPhysicsBodyHandle Body) const;
    int32 GetNumBodies() const;

    /// Replaces the body's shape at once (for example a re-cooked chunk collider). Bodies
    /// resting on the old shape are woken so they settle on the new one.
    void SetBodyShape(FPhysicsBodyHandle Body, const FPhysicsShapeDesc& Shape);
    FPhysicsShapeDesc::EKind GetBodyShapeKind(FPhysicsBodyHandle Body) const;
    void SetCollisionSettings(FPhysicsBodyHandle Body, const FBodyCollisionSettings& Settings);
    FBodyCollisionSettings GetCollisionSettings(FPhysicsBodyHandle Body) const;
    void SetOwner(FPhysicsBodyHandle Body, const FPhysicsBodyOwner& Owner);
    /// Whether the two bodies may touch each other (a ragdoll's neighbouring limbs may not);
    /// every other pair keeps its channel rules. Stale handles do nothing.
    void SetPairCollisionEnabled(FPhysicsBodyHandle A, FPhysicsBodyHandle B, bool bEnabled);
    FPhysicsBodyOwner GetOwner(FPhysicsBodyHandle Body) const;

    /// Switches simulation on or off at run time; off leaves a kinematic body where it is.
    void SetSimulatePhysics(FPhysicsBodyHandle Body, bool bSimulate);
    bool IsSimulatingPhysics(FPhysicsBodyHandle Body) const;
    void SetMassOverrideKg(FPhysicsBodyHandle Body, double MassKg);
    double GetMassKg(FPhysicsBodyHandle Body) const;
    void SetCenterOfMassOffset(FPhysicsBodyHandle Body, const FVector& OffsetCm);
    /// World location of the centre of mass, cm.
    FVector GetCenterOfMass(FPhysicsBodyHandle Body) const;
    void SetDamping(FPhysicsBodyHandle Body, double Linear, double Angular);
    void SetEnableGravity(FPhysicsBodyHandle Body, bool bEnable);
    void SetUseCCD(FPhysicsBodyHandle Body, bool bEnable);
    /// See FPhysicsBodyDesc::bSolidBehindFaces.
    void SetSolidBehindFaces(FPhysicsBodyHandle Body, bool bSolid);
    void SetNotifyRigidBodyCollision(FPhysicsBodyHandle Body, bool bNotify);
    /// The fastest the body is pushed out of another it is found inside, cm/s; 0 (the default)
    /// leaves it to the solver.
    void SetMaxDepenetrationVelocity(FPhysicsBodyHandle Body, double CmPerSecond);

    FTransform GetBodyTransform(FPhysicsBodyHandle Body) const;
    /// Moves the body. A simulated body is teleported (velocities kept unless bResetVelocity);
    /// a kinematic body moves there and pushes simulated bodies in its way on the next step.
    void SetBodyTransform(FPhysicsBodyHandle Body, const FTransform& Transform, bool bResetVelocity = false);
    FBox GetBodyBounds(FPhysicsBodyHandle Body) const;

    FVector GetLinearVelocity(FPhysicsBodyHandle Body) const;
    /// cm/s of the body's material at a world point: the linear velocity plus the spin about
    /// the centre of mass carried out to that point (zero for an unknown body).
    FVector GetVelocityAtPoint(FPhysicsBodyHandle Body, const FVector& LocationCm) const;
    void SetLinearVelocity(FPhysicsBodyHandle Body, const FVector& VelocityCm);
    FVector GetAngularVelocityInDegrees(FPhysicsBodyHandle Body) const;
    void SetAngularVelocityInDegrees(FPhysicsBodyHandle Body, const FVector& DegreesPerSecond);
    /// kg cm/s at the centre of mass; with bVelChange the vector is a speed change (cm/s) and
    /// the mass does not matter.
    void AddImpulse(FPhysicsBodyHandle Body, const FVector& Impulse, bool bVelChange = false);
    void AddImpulseAtLocation(FPhysicsBodyHandle Body, const FVector& Impulse, const FVector& LocationCm);
    /// kg cm/s^2, applied through the next Step; with bAccelChange it is an acceleration.
    void AddForce(FPhysicsBodyHandle Body, const FVector& Force, bool bAccelChange = false);
    void AddForceAtLocation(FPhysicsBodyHandle Body, const FVector& Force, const FVector& LocationCm);
    /// kg cm^2/s^2, applied through the next Step; with bAccelChange it is rad/s^2.
    void AddTorqueInRadians(FPhysicsBodyHandle Body, const FVector& Torque, bool bAccelChange = false);
    /// kg cm^2/s; with bVelChange a change of angular velocity in rad/s.
    void AddAngularImpulseInRadians(FPhysicsBodyHandle Body, const FVector& Impulse, bool bVelChange = false);
    void WakeBody(FPhysicsBodyHandle Body);
    void PutBodyToSleep(FPhysicsBodyHandle Body);
    bool IsBodyAwake(FPhysicsBodyHandle Body) const;

    // --- Queries ---
    // By channel: a body is hit when its response to TraceChannel (and the query's own response
    // to the body's object type) is not Ignore. Single queries return the first block; multi
    // queries return every touch before the first block, then that block, nearest first.
    // By object type: every body of a listed type, as a block.
    bool LineTraceSingleByChannel(FPhysicsHit& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                  const FCollisionQueryParams& Params = {}, const FCollisionResponseParams& ResponseParams = {}) const;
    bool LineTraceMultiByChannel(TArray<FPhysicsHit>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                 const FCollisionQueryParams& Params = {}, const FCollisionResponseParams& ResponseParams = {}) const;
    bool LineTraceSingleByObjectType(FPhysicsHit& OutHit, const FVector& Start, const FVector& End,
                                     const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params = {}) const;
    bool LineTraceMultiByObjectType(TArray<FPhysicsHit>& OutHits, const FVector& Start, const FVector& End,
                                    const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params = {}) const;
    /// Sweeps Shape, turned by Rotation, from Start to End (its centre). A line shape traces.
    bool SweepSingleByChannel(FPhysicsHit& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
                              ECollisionChannel TraceChannel, const FCollisionShape& Shape, const FCollisionQueryParams& Params = {},
                              const FCollisionResponseParams& ResponseParams = {}) const;
    bool SweepMultiByChannel(TArray<FPhysicsHit>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rotation,
                             ECollisionChannel TraceChannel, const FCollisionShape& Shape, const FCollisionQueryParams& Params = {},
                             const FCollisionResponseParams& ResponseParams = {}) const;
    bool SweepSingleByObjectType(FPhysicsHit& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
                                 const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                 const FCollisionQueryParams& Params = {}) const;
    bool SweepMultiByObjectType(TArray<FPhysicsHit>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rotation,
                                const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                const FCollisionQueryParams& Params = {}) const;
    /// Bodies that Shape at Location overlaps (touching surfaces do not count).
    bool OverlapMultiByChannel(TArray<FPhysicsOverlap>& OutOverlaps, const FVector& Location, const FQuat& Rotation,
                               ECollisionChannel TraceChannel, const FCollisionShape& Shape, const FCollisionQueryParams& Params = {},
                               const FCollisionResponseParams& ResponseParams = {}) const;
    bool OverlapMultiByObjectType(TArray<FPhysicsOverlap>& OutOverlaps, const FVector& Location, const FQuat& Rotation,
                                  const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                  const FCollisionQueryParams& Params = {}) const;
    /// True when Shape at Location overlaps a body that blocks TraceChannel.
    bool OverlapBlockingTestByChannel(const FVector& Location, const FQuat& Rotation, ECollisionChannel TraceChannel,
                                      const FCollisionShape& Shape, const FCollisionQueryParams& Params = {},
                                      const FCollisionResponseParams& ResponseParams = {}) const;
    /// True when Shape at Location overlaps any body that does not ignore TraceChannel.
    bool OverlapAnyTestByChannel(const FVector& Location, const FQuat& Rotation, ECollisionChannel TraceChannel,
                                 const FCollisionShape& Shape, const FCollisionQueryParams& Params = {},
                                 const FCollisionResponseParams& ResponseParams = {}) const;

    // --- Constraints and handles ---
    /// Null handle when a body is invalid (BodyA must be set and not static).
    FPhysicsConstraintHandle CreateConstraint(const FPhysicsConstraintDesc& Desc);
    void DestroyConstraint(FPhysicsConstraintHandle Constraint);
    bool IsValid(FPhysicsConstraintHandle Constraint) const;
    /// Six-degree drives: moves the rest pose the drives pull towards, relative to the frame
    /// the joint was made with (cm and a rotation).
    void SetDriveTarget(FPhysicsConstraintHandle Constraint, const FVector& PositionCm, const FQuat& Orientation);

    /// Grabs Body at a world point; the handle pulls that point to the target. A simulated body
    /// only; returns false otherwise. One handle per grabber id (a new grab replaces the old).
    bool GrabBody(uint64 GrabberId, FPhysicsBodyHandle Body, const FVector& GrabLocationCm, const FQuat& TargetRotation,
                  const FPhysicsHandleDesc& Desc = {});
    void SetHandleTarget(uint64 GrabberId, const FVector& TargetLocationCm, const FQuat& TargetRotation);
    void ReleaseHandle(uint64 GrabberId);
    /// The grabbed body, or an unset handle.
    FPhysicsBodyHandle GetGrabbedBody(uint64 GrabberId) const;

    // --- Simulation ---
    /// Advances the simulation by DeltaSeconds of world time in fixed steps.
    void Step(double DeltaSeconds);
    /// Contacts of notifying bodies during the last Step.
    const TArray<FPhysicsContactEvent>& GetContactEvents() const;
    double GetGravityZ() const;
    const FPhysicsSceneSettings& GetSettings() const;
    /// How often the bodies' contacts with triangle meshes have walked a mesh's tree (each
    /// pair walks once and again only when its body leaves the triangles it kept).
    int64 GetNumMeshTreeWalks() const;
    /// How often a body's shape has been set anew (each takes it out of the world and back).
    int64 GetNumShapeChanges() const;
    /// How many rolling and spinning resistance rows the solver has been given, over all steps.
    int64 GetNumResistanceRows() const;
    /// How many contact manifolds without a contact point the solver has been handed, over all
    /// steps (the pair of a body near another, their bounds overlapping, has one).
    int64 GetNumEmptyManifoldsSolved() const;
    /// How many pairs' contacts have been shared out to run side by side, over all steps.
    int64 GetNumConcurrentContactPairs() const;
    /// How many islands (their parts joined by contacts or joints) have been shared out to be
    /// solved side by side, over all steps.
    int64 GetNumConcurrentIslands() const;

private:
    TUniquePtr<FPhysicsSceneImpl> Impl;
};
