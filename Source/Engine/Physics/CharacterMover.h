#pragma once
// FCharacterMover: the movement of an upright capsule through a physics scene - walking on floors
// up to a walkable angle, stepping up ledges, falling, jumping, flying, crouching, riding moving
// bases and teleporting to a free spot. It works on plain data (the scene, a location, an input
// vector), so the world layer's character movement component and the tests drive it alike.
//
// The capsule is a kinematic body of the scene (object type Pawn by default), so traces and
// simulated bodies meet it; the mover's own sweeps ignore it. Centimetres, cm/s, seconds.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Physics/CollisionTypes.h"

class FPhysicsScene;

/// The mover's modes, in the same order as the character movement component's.
enum class EMoverMode : uint8
{
    None,
    Walking,
    NavWalking,
    Falling,
    Swimming,
    Flying,
    Custom,
};

/// The tunables. Defaults are a generic walker; the game sets its own when it makes a character.
struct FCharacterMoverSettings
{
    double CapsuleRadius = 34.0;
    /// Centre to top, standing.
    double CapsuleHalfHeight = 92.0;
    double CrouchedHalfHeight = 58.0;
    bool bCanCrouch = true;
    double MaxWalkSpeed = 600.0;
    double MaxWalkSpeedCrouched = 300.0;
    double MaxFlySpeed = 600.0;
    /// cm/s^2 the input can add.
    double MaxAcceleration = 2048.0;
    /// cm/s^2 of braking without input.
    double BrakingDecelerationWalking = 2048.0;
    double BrakingDecelerationFalling = 0.0;
    double BrakingDecelerationFlying = 0.0;
    /// How quickly walking velocity turns to the input and (times two) stops, 1/s.
    double GroundFriction = 8.0;
    /// Share of input acceleration while falling.
    double AirControl = 0.05;
    double JumpZVelocity = 420.0;
    double GravityScale = 1.0;
    /// The highest ledge the capsule walks up, cm.
    double MaxStepHeight = 45.0;
    /// Floors steeper than this are walls, degrees.
    double WalkableFloorAngleDegrees = 44.765;
    /// Fall speed cap, cm/s.
    double TerminalVelocity = 4000.0;
    /// Long frames are moved in slices no longer than this, s.
    double MaxSimulationTimeStep = 0.05;
    /// Make the capsule's own kinematic body. Off when the world layer already has one (a
    /// capsule component that follows the mover); the mover's queries ignore its owner either way.
    bool bCreateBody = true;
    /// The capsule's collision (object type and responses); its sweeps use them as well.
    FBodyCollisionSettings Collision = DefaultCollision();

    static FBodyCollisionSettings DefaultCollision();
};

/// The floor under the capsule as the last floor search found it.
struct FFindFloorResult
{
    /// Something is below within the search distance.
    bool bBlockingHit = false;
    /// ... and it is walkable.
    bool bWalkableFloor = false;
    /// Gap between the capsule's bottom and the floor, cm.
    double FloorDist = 0.0;
    FPhysicsHit HitResult;

    bool IsWalkableFloor() const { return bBlockingHit && bWalkableFloor; }
};

class FCharacterMover
{
public:
    /// Makes the capsule in Scene with its centre at Location. The scene must outlive the mover.
    FCharacterMover(FPhysicsScene& Scene, const FCharacterMoverSettings& Settings, const FVector& Location,
                    const FPhysicsBodyOwner& Owner = {});
    ~FCharacterMover();
    FCharacterMover(const FCharacterMover&) = delete;
    FCharacterMover& operator=(const FCharacterMover&) = delete;

    /// One frame of movement. Input: the wanted direction in world space, at most unit length
    /// (longer is clamped); walking ignores its Z, flying uses it.
    void Tick(double DeltaSeconds, const FVector& Input);

    /// Jumps on the next Tick when on the ground.
    void Jump() { bPressedJump = true; }
    /// Crouches at once (walking keeps the feet where they are).
    void Crouch();
    /// Stands up when there is room; false when the capsule stays crouched.
    bool UnCrouch();
    bool IsCrouching() const { return bCrouched; }

    void SetMovementMode(EMoverMode Mode);
    EMoverMode GetMovementMode() const { return Mode; }
    bool IsMovingOnGround() const { return Mode == EMoverMode::Walking || Mode == EMoverMode::NavWalking; }
    bool IsFalling() const { return Mode == EMoverMode::Falling; }
    bool IsFlying() const { return Mode == EMoverMode::Flying; }

    /// Capsule centre, cm.
    FVector GetLocation() const { return Location; }
    FVector GetVelocity() const { return Velocity; }
    void SetVelocity(const FVector& V);
    /// Adds to the velocity (a push, a stagger); an upward push lifts a walker off the ground.
    void Launch(const FVector& LaunchVelocity, bool bOverrideXY = false, bool bOverrideZ = false);
    const FFindFloorResult& GetCurrentFloor() const { return CurrentFloor; }
    double GetHalfHeight() const;
    double GetRadius() const { return Settings.CapsuleRadius; }
    FCharacterMoverSettings& GetSettings() { return Settings; }
    const FCharacterMoverSettings& GetSettings() const { return Settings; }
    FPhysicsBodyHandle GetBody() const { return Body; }
    /// The body the walker stands on (it is carried along when that body moves), or unset.
    FPhysicsBodyHandle GetMovementBase() const;

    /// Puts the capsule at Location. With bFindFreeSpot it searches nearby for room when the
    /// spot is blocked, and returns false (staying put) when none is found; without, it goes
    /// there regardless.
    bool TeleportTo(const FVector& Location, bool bFindFreeSpot = true);
    /// A spot near Desired where the capsule fits: Desired itself when free. False when none.
    bool FindTeleportSpot(const FVector& Desired, FVector& OutSpot) const;
    /// True when the capsule at Location would overlap something that blocks it.
    bool IsEncroached(const FVector& Location) const;

    /// Server check of a move the owning client reports: from the server's location the client
    /// may have moved at most as far as its speed allows in DeltaSeconds (plus a small slack)
    /// and never through blocking geometry or into it. Accepted: the server takes the client's
    /// location and returns true. Refused: the server keeps its own and returns false (the
    /// caller sends that back as a correction). A falling capsule the move puts on a walkable
    /// floor lands (OnLanded runs).
    bool ServerAcceptClientMove(const FVector& ClientLocation, double DeltaSeconds);

    /// Called after landing from a fall: the floor hit and the velocity just before landing.
    TFunction<void(const FPhysicsHit&, const FVector&)> OnLanded;

private:
    void SimulateSlice(double Dt, const FVector& Input);
    void PhysWalking(double Dt, const FVector& Accel);
    void PhysFalling(double Dt, const FVector& Accel);
    void PhysFlying(double Dt, const FVector& Accel);
    void CalcVelocity(double Dt, const FVector& Accel, double MaxSpeed, double Friction, double Braking);
    /// Sweeps the capsule by Delta; moves as far as it can. Returns true on a blocking hit.
    bool SafeMove(const FVector& Delta, FPhysicsHit& OutHit, bool bIgnoreBase = false);
    void SlideAlongSurface(const FVector& Delta, double Time, const FVector& Normal, bool bWalking);
    bool StepUp(const FVector& Delta, const FPhysicsHit& Hit);
    bool CanStepUp(const FPhysicsHit& Hit) const;
    void FindFloor(const FVector& At, FFindFloorResult& Out, double SearchDistance) const;
    bool IsWalkable(const FPhysicsHit& Hit) const;
    /// The floor normal's least Z for the walkable angle.
    double WalkableMinZ() const;
    /// True when no face of the ground meeting at Point (a contact) is walkable, with the
    /// first steep face's normal; false on walkable ground or where nothing is traced there.
    bool FindSteepGroundAt(const FVector& Point, FVector* OutSteepNormal) const;
    /// A short vertical trace through Probe, HalfSpan above and below it.
    bool TraceGroundAt(const FVector& Probe, double HalfSpan, FPhysicsHit& OutSurface) const;
    /// Whether a traced surface can be stood on at a contact of height ContactZ.
    bool IsWalkableSurfaceNear(const FPhysicsHit& Surface, double ContactZ) const;
    void AdjustFloorHeight();
    void ResolvePenetration();
    void ApplyBaseMovement();
    void SyncBody();
    void SetCapsuleHalfHeight(double HalfHeight);
    FCollisionShape CapsuleShape(double RadiusShrink = 0.0) const;
    FCollisionQueryParams QueryParams() const;
    FCollisionResponseParams ResponseParams() const;
    void ProcessLanded(const FPhysicsHit& Hit);
    double MaxSpeedForMode() const;

    FPhysicsScene& Scene;
    FCharacterMoverSettings Settings;
    FPhysicsBodyHandle Body;
    FPhysicsBodyOwner Owner;
    EMoverMode Mode = EMoverMode::Falling;
    FVector Location = FVector::ZeroVector;
    FVector Velocity = FVector::ZeroVector;
    FFindFloorResult CurrentFloor;
    bool bCrouched = false;
    bool bPressedJump = false;
    /// Something may have put the capsule inside geometry (a teleport, a size change, a moving
    /// base, a sweep that started inside): the next tick checks. Otherwise the check runs only
    /// every PenetrationCheckInterval ticks, since a walker that only ever sweeps stays clear.
    bool bPenetrationSuspect = true;
    int32 TicksSincePenetrationCheck = 0;
    static constexpr int32 PenetrationCheckInterval = 8;
    FPhysicsBodyHandle Base;
    FTransform BaseTransform;
};
