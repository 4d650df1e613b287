#include "Engine/Physics/CharacterMover.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsScene.h"

#include <cmath>

namespace
{
// A walker hovers this far above its floor: sweeps that start touching the ground would
// report it at every move, and a small gap costs nothing visible.
constexpr double MinFloorDist = 1.9;
constexpr double MaxFloorDist = 2.4;
constexpr double TargetFloorDist = 0.5 * (MinFloorDist + MaxFloorDist);
/// How far a blocked sweep stops short of the surface, cm.
constexpr double SweepBackoff = 0.1;
/// Extra push when leaving a penetration, cm.
constexpr double PenetrationPullback = 0.125;
/// The floor search sweeps a slightly thinner capsule so walls beside the walker are not floors.
constexpr double FloorSweepShrink = 1.0;

FVector Horizontal(const FVector& V)
{
    return FVector(V.X, V.Y, 0.0);
}
} // namespace

FBodyCollisionSettings FCharacterMoverSettings::DefaultCollision()
{
    FBodyCollisionSettings S;
    if (!FCollisionProfile::Get().GetProfileSettings(FName("Pawn"), S))
    {
        S.ObjectType = ECC_Pawn;
        S.Responses.SetResponse(ECC_Visibility, ECR_Ignore);
    }
    return S;
}

FCharacterMover::FCharacterMover(FPhysicsScene& InScene, const FCharacterMoverSettings& InSettings, const FVector& InLocation,
                                 const FPhysicsBodyOwner& InOwner)
    : Scene(InScene), Settings(InSettings), Owner(InOwner), Location(InLocation)
{
    Settings.CapsuleRadius = FMath::Max(1.0, Settings.CapsuleRadius);
    Settings.CapsuleHalfHeight = FMath::Max(Settings.CapsuleRadius, Settings.CapsuleHalfHeight);
    Settings.CrouchedHalfHeight = FMath::Clamp(Settings.CrouchedHalfHeight, Settings.CapsuleRadius, Settings.CapsuleHalfHeight);
    FPhysicsBodyDesc Desc;
    Desc.Shape = FPhysicsShapeDesc::MakeCapsule(Settings.CapsuleRadius, Settings.CapsuleHalfHeight);
    Desc.Transform = FTransform(Location);
    Desc.Collision = Settings.Collision;
    Desc.Owner = Owner;
    if (Settings.bCreateBody)
    {
        Body = Scene.CreateBody(Desc);
    }
    FindFloor(Location, CurrentFloor, Settings.MaxStepHeight);
    if (CurrentFloor.IsWalkableFloor())
    {
        Mode = EMoverMode::Walking;
        AdjustFloorHeight();
    }
}

FCharacterMover::~FCharacterMover()
{
    Scene.DestroyBody(Body);
}

double FCharacterMover::GetHalfHeight() const
{
    return bCrouched ? Settings.CrouchedHalfHeight : Settings.CapsuleHalfHeight;
}

FPhysicsBodyHandle FCharacterMover::GetMovementBase() const
{
    return IsMovingOnGround() && Scene.IsValid(Base) ? Base : FPhysicsBodyHandle{};
}

FCollisionShape FCharacterMover::CapsuleShape(double RadiusShrink) const
{
    const double R = FMath::Max(0.5, Settings.CapsuleRadius - RadiusShrink);
    return FCollisionShape::MakeCapsule(R, GetHalfHeight());
}

FCollisionQueryParams FCharacterMover::QueryParams() const
{
    FCollisionQueryParams P(FName("CharacterMovement"));
    // Ticks step out of anything the capsule may have been put into, so its sweeps need not
    // look for bodies they start inside (that test costs as much as the sweep).
    P.bFindInitialOverlaps = false;
    P.AddIgnoredBody(Body);
    if (Owner.ActorId != 0)
    {
        P.AddIgnoredActor(Owner.ActorId);
    }
    return P;
}

FCollisionResponseParams FCharacterMover::ResponseParams() const
{
    FCollisionResponseParams R;
    R.CollisionResponse = Settings.Collision.Responses;
    // Touches never stop a walker; only blocks matter to its sweeps.
    for (ECollisionResponse& Response : R.CollisionResponse.Responses)
    {
        if (Response == ECR_Overlap)
        {
            Response = ECR_Ignore;
        }
    }
    return R;
}

void FCharacterMover::SyncBody()
{
    if (Body.IsSet())
    {
        Scene.SetBodyTransform(Body, FTransform(Location));
    }
}

void FCharacterMover::SetCapsuleHalfHeight(double HalfHeight)
{
    bPenetrationSuspect = true;
    if (Body.IsSet())
    {
        Scene.SetBodyShape(Body, FPhysicsShapeDesc::MakeCapsule(Settings.CapsuleRadius, HalfHeight));
    }
}

bool FCharacterMover::IsWalkable(const FPhysicsHit& Hit) const
{
    if (!Hit.bBlockingHit)
    {
        return false;
    }
    const double MinZ = WalkableMinZ();
    if (Hit.ImpactNormal.Z >= MinZ - 1e-4)
    {
        // The rounded normal of a point or edge contact can look level on top of a spike: what
        // is stood on is the ground itself, so one face meeting at the contact must be walkable.
        return Hit.bStartPenetrating || !FindSteepGroundAt(Hit.ImpactPoint, nullptr);
    }
    // A capsule resting on an edge sees the edge's rounded normal; the surface it stands on
    // lies just beyond the edge, on the side away from the capsule's centre.
    if (Hit.bStartPenetrating || Hit.ImpactNormal.Z <= 0.0)
    {
        return false;
    }
    const FVector Centre = Hit.Location;
    const FVector Outward = Horizontal(Hit.ImpactPoint - Centre).GetSafeNormal();
    FPhysicsHit Surface;
    return TraceGroundAt(Hit.ImpactPoint + Outward * 1.0, 5.0, Surface) && IsWalkableSurfaceNear(Surface, Hit.ImpactPoint.Z);
}

bool FCharacterMover::TraceGroundAt(const FVector& Probe, double HalfSpan, FPhysicsHit& OutSurface) const
{
    return Scene.LineTraceSingleByChannel(OutSurface, Probe + FVector(0, 0, HalfSpan), Probe - FVector(0, 0, HalfSpan),
                                          Settings.Collision.ObjectType, QueryParams(), ResponseParams());
}

bool FCharacterMover::IsWalkableSurfaceNear(const FPhysicsHit& Surface, double ContactZ) const
{
    return Surface.ImpactNormal.Z >= WalkableMinZ() - 1e-4 && std::fabs(Surface.ImpactPoint.Z - ContactZ) < 2.0;
}

double FCharacterMover::WalkableMinZ() const
{
    return std::cos(FMath::Clamp(Settings.WalkableFloorAngleDegrees, 0.0, 90.0) * UE_PI / 180.0);
}

bool FCharacterMover::FindSteepGroundAt(const FVector& Point, FVector* OutSteepNormal) const
{
    // The contact point itself, then a little way round it: on a face the first trace meets
    // that face; on an edge or a point one of the faces meeting there.
    constexpr double Step = 1.5;
    const FVector Offsets[] = {FVector(0, 0, 0), FVector(Step, 0, 0), FVector(-Step, 0, 0), FVector(0, Step, 0), FVector(0, -Step, 0)};
    bool bSteep = false;
    for (const FVector& Offset : Offsets)
    {
        FPhysicsHit Surface;
        if (!TraceGroundAt(Point + Offset, 3.0, Surface))
        {
            continue;
        }
        if (IsWalkableSurfaceNear(Surface, Point.Z))
        {
            return false;
        }
        if (!bSteep && OutSteepNormal)
        {
            *OutSteepNormal = Surface.ImpactNormal;
        }
        bSteep = true;
    }
    // Nothing under the contact to trace (a rounded body touched on its side): its own
    // normal is the ground's.
    return bSteep;
}

void FCharacterMover::FindFloor(const FVector& At, FFindFloorResult& Out, double SearchDistance) const
{
    Out = FFindFloorResult();
    const double Down = FMath::Max(0.0, SearchDistance) + MaxFloorDist;
    // Moving straight down only the capsule's lower hemisphere can meet anything first, so the
    // search sweeps that sphere alone: the same first hit for a much smaller query (no tunnel
    // roof beside the head is ever looked at).
    const double R = FMath::Max(0.5, Settings.CapsuleRadius - FloorSweepShrink);
    const FVector Foot = At - FVector(0, 0, FMath::Max(0.0, GetHalfHeight() - R));
    FPhysicsHit Hit;
    if (!Scene.SweepSingleByChannel(Hit, Foot, Foot - FVector(0, 0, Down), FQuat::Identity, Settings.Collision.ObjectType,
                                    FCollisionShape::MakeSphere(R), QueryParams(), ResponseParams()))
    {
        return;
    }
    Hit.TraceStart = At;
    Hit.TraceEnd = At - FVector(0, 0, Down);
    Hit.Location = At - FVector(0, 0, Hit.Time * Down);
    Out.bBlockingHit = true;
    Out.HitResult = Hit;
    Out.FloorDist = Hit.bStartPenetrating ? 0.0 : Hit.Time * Down;
    Out.bWalkableFloor = IsWalkable(Hit);
}

void FCharacterMover::AdjustFloorHeight()
{
    if (!CurrentFloor.IsWalkableFloor() || CurrentFloor.HitResult.bStartPenetrating)
    {
        return;
    }
    const double Dist = CurrentFloor.FloorDist;
    if (Dist >= MinFloorDist && Dist <= MaxFloorDist)
    {
        return;
    }
    if (Dist > TargetFloorDist)
    {
        // The floor search just swept this stretch and found it clear down to the floor, so
        // settling onto the floor needs no sweep of its own.
        Location.Z -= Dist - TargetFloorDist;
        CurrentFloor.FloorDist = TargetFloorDist;
        SyncBody();
        return;
    }
    FPhysicsHit Hit;
    const FVector Before = Location;
    SafeMove(FVector(0, 0, TargetFloorDist - Dist), Hit);
    CurrentFloor.FloorDist = Dist + (Location.Z - Before.Z);
    if (Hit.bBlockingHit && (TargetFloorDist - Dist) < 0.0)
    {
        // Moving down we met the floor itself: it sits right under us.
        CurrentFloor.FloorDist = SweepBackoff;
    }
}

void FCharacterMover::ResolvePenetration()
{
    bPenetrationSuspect = false;
    TicksSincePenetrationCheck = 0;
    for (int32 Attempt = 0; Attempt < 4; ++Attempt)
    {
        FPhysicsHit Hit;
        FCollisionQueryParams Params = QueryParams();
        Params.bFindInitialOverlaps = true;
        if (!Scene.SweepSingleByChannel(Hit, Location, Location, FQuat::Identity, Settings.Collision.ObjectType, CapsuleShape(),
                                        Params, ResponseParams()) ||
            !Hit.bStartPenetrating)
        {
            return;
        }
        Location += Hit.Normal * (Hit.PenetrationDepth + PenetrationPullback);
        SyncBody();
    }
}

bool FCharacterMover::SafeMove(const FVector& Delta, FPhysicsHit& OutHit, bool bIgnoreBase)
{
    OutHit = FPhysicsHit();
    const double Size = Delta.Size();
    if (Size < 1e-4)
    {
        return false;
    }
    FCollisionQueryParams Params = QueryParams();
    if (bIgnoreBase && Base.IsSet())
    {
        Params.AddIgnoredBody(Base);
    }
    for (int32 Attempt = 0; Attempt < 2; ++Attempt)
    {
        const FVector Start = Location;
        FPhysicsHit Hit;
        if (!Scene.SweepSingleByChannel(Hit, Start, Start + Delta, FQuat::Identity, Settings.Collision.ObjectType, CapsuleShape(), Params,
                                        ResponseParams()))
        {
            Location = Start + Delta;
            SyncBody();
            return false;
        }
        if (Hit.bStartPenetrating)
        {
            bPenetrationSuspect = true;
            // Step out of what we are in, then try the move again once.
            Location += Hit.Normal * (Hit.PenetrationDepth + PenetrationPullback);
            SyncBody();
            if (Attempt == 0)
            {
                continue;
            }
            OutHit = Hit;
            return true;
        }
        const double Travel = FMath::Max(0.0, Hit.Time * Size - SweepBackoff);
        Location = Start + Delta * (Travel / Size);
        Hit.Time = Travel / Size;
        Hit.Location = Location;
        SyncBody();
        OutHit = Hit;
        return true;
    }
    return false;
}

void FCharacterMover::SlideAlongSurface(const FVector& Delta, double Time, const FVector& InNormal, bool bWalking)
{
    FVector N = InNormal;
    if (bWalking)
    {
        // A walker cannot slide up a wall or a steep slope, nor be pushed down by a ceiling.
        N = Horizontal(N).GetSafeNormal();
    }
    if (N.IsNearlyZero() || Time <= 0.0)
    {
        return;
    }
    FVector Slide = (Delta - N * (Delta | N)) * Time;
    if ((Slide | Delta) <= 0.0)
    {
        return;
    }
    FPhysicsHit Hit;
    if (!SafeMove(Slide, Hit))
    {
        return;
    }
    if (bWalking && CanStepUp(Hit) && StepUp(Horizontal(Slide) * (1.0 - Hit.Time), Hit))
    {
        return;
    }
    // Into a corner: follow the second surface too, never back against the first.
    FVector N2 = bWalking ? Horizontal(Hit.Normal).GetSafeNormal() : Hit.Normal;
    if (N2.IsNearlyZero())
    {
        return;
    }
    FVector Rest = Slide * (1.0 - Hit.Time);
    Rest = Rest - N2 * (Rest | N2);
    if ((Rest | N) < 0.0)
    {
        Rest = Rest - N * (Rest | N);
    }
    if ((Rest | Delta) > 0.0)
    {
        SafeMove(Rest, Hit);
    }
}

bool FCharacterMover::CanStepUp(const FPhysicsHit& Hit) const
{
    if (!Hit.bBlockingHit || Hit.bStartPenetrating || !IsMovingOnGround())
    {
        return false;
    }
    const double Bottom = Location.Z - GetHalfHeight();
    return Hit.ImpactPoint.Z - Bottom <= Settings.MaxStepHeight && !IsWalkable(Hit);
}

bool FCharacterMover::StepUp(const FVector& Delta, const FPhysicsHit& Hit)
{
    if (Delta.IsNearlyZero(1e-3))
    {
        return false;
    }
    const FVector Saved = Location;
    const double Bottom = Saved.Z - GetHalfHeight();
    auto Revert = [&] {
        Location = Saved;
        SyncBody();
        return false;
    };
    // Up by the step height (a ceiling may allow less), across, then back down onto the step.
    FPhysicsHit UpHit;
    SafeMove(FVector(0, 0, Settings.MaxStepHeight + MaxFloorDist), UpHit);
    if (UpHit.bStartPenetrating)
    {
        return Revert();
    }
    FPhysicsHit AcrossHit;
    if (SafeMove(Delta, AcrossHit) && (AcrossHit.bStartPenetrating || AcrossHit.Time <= 0.0))
    {
        return Revert();
    }
    FPhysicsHit DownHit;
    const double Down = (Location.Z - Saved.Z) + MaxFloorDist * 2.0;
    if (!SafeMove(FVector(0, 0, -Down), DownHit) || DownHit.bStartPenetrating)
    {
        return Revert();
    }
    const double NewBottom = Location.Z - GetHalfHeight();
    if (NewBottom - Bottom > Settings.MaxStepHeight + MaxFloorDist || !IsWalkable(DownHit))
    {
        return Revert();
    }
    // The ledge is climbed only when it was higher than where we stood; otherwise we simply
    // walked onto something lower and the floor search will settle us.
    (void)Hit;
    return true;
}

void FCharacterMover::CalcVelocity(double Dt, const FVector& Accel, double MaxSpeed, double Friction, double Braking)
{
    const bool bZeroAccel = Accel.IsNearlyZero();
    const double OldSpeed = Velocity.Size();
    if (bZeroAccel || OldSpeed > MaxSpeed)
    {
        const FVector Old = Velocity;
        const FVector Reverse = -Velocity.GetSafeNormal() * Braking;
        Velocity += (Velocity * (-2.0 * Friction) + Reverse) * Dt;
        if ((Velocity | Old) <= 0.0 || (bZeroAccel && Velocity.Size() < 1.0))
        {
            Velocity = FVector::ZeroVector;
        }
        if (!bZeroAccel && Velocity.Size() < MaxSpeed && OldSpeed > MaxSpeed)
        {
            Velocity = Velocity.GetSafeNormal() * MaxSpeed;
        }
    }
    if (!bZeroAccel)
    {
        const double Speed = Velocity.Size();
        const FVector Dir = Accel.GetSafeNormal();
        Velocity = Velocity - (Velocity - Dir * Speed) * FMath::Min(Dt * Friction, 1.0);
        Velocity += Accel * Dt;
        Velocity = Velocity.GetClampedToMaxSize(FMath::Max(MaxSpeed, FMath::Min(OldSpeed, Velocity.Size())));
        if (OldSpeed <= MaxSpeed)
        {
            Velocity = Velocity.GetClampedToMaxSize(MaxSpeed);
        }
    }
}

double FCharacterMover::MaxSpeedForMode() const
{
    switch (Mode)
    {
    case EMoverMode::Walking:
    case EMoverMode::NavWalking:
        return bCrouched ? Settings.MaxWalkSpeedCrouched : Settings.MaxWalkSpeed;
    case EMoverMode::Flying:
        return Settings.MaxFlySpeed;
    case EMoverMode::Falling:
        return Settings.MaxWalkSpeed;
    default:
        return 0.0;
    }
}

void FCharacterMover::PhysWalking(double Dt, const FVector& InAccel)
{
    if (!CurrentFloor.IsWalkableFloor())
    {
        FindFloor(Location, CurrentFloor, Settings.MaxStepHeight);
    }
    const FVector Accel = Horizontal(InAccel);
    Velocity.Z = 0.0;
    CalcVelocity(Dt, Accel, MaxSpeedForMode(), Settings.GroundFriction, Settings.BrakingDecelerationWalking);
    Velocity.Z = 0.0;
    const FVector OldLocation = Location;

    FVector Delta = Velocity * Dt;
    auto OnRamp = [](FVector D, const FVector& N) {
        if (N.Z > 0.01 && N.Z < 0.9999)
        {
            D.Z = -(N.X * D.X + N.Y * D.Y) / N.Z;
        }
        return D;
    };
    if (!Delta.IsNearlyZero(1e-4))
    {
        if (CurrentFloor.IsWalkableFloor())
        {
            Delta = OnRamp(Delta, CurrentFloor.HitResult.ImpactNormal);
        }
        FPhysicsHit Hit;
        if (SafeMove(Delta, Hit))
        {
            double Remaining = 1.0 - Hit.Time;
            FVector Rest = Horizontal(Delta) * Remaining;
            if (Hit.Time > 0.0 && !Hit.bStartPenetrating && IsWalkable(Hit) && Hit.ImpactNormal.Z > 0.01)
            {
                // Onto a ramp: carry on up (or down) its surface.
                FPhysicsHit RampHit;
                if (SafeMove(OnRamp(Rest, Hit.ImpactNormal), RampHit))
                {
                    Hit = RampHit;
                    Remaining *= 1.0 - RampHit.Time;
                    Rest = Horizontal(Delta) * Remaining;
                }
                else
                {
                    Remaining = 0.0;
                }
            }
            if (Remaining > 0.0 && Hit.bBlockingHit)
            {
                if (!(CanStepUp(Hit) && StepUp(Rest, Hit)))
                {
                    SlideAlongSurface(Delta, Remaining, Hit.Normal, true);
                }
            }
        }
    }

    FindFloor(Location, CurrentFloor, Settings.MaxStepHeight);
    if (CurrentFloor.IsWalkableFloor())
    {
        AdjustFloorHeight();
        const FPhysicsBodyHandle FloorBody = CurrentFloor.HitResult.Body;
        if (FloorBody != Base)
        {
            Base = FloorBody;
            BaseTransform = Scene.GetBodyTransform(Base);
        }
    }
    else
    {
        // Walked off an edge or onto something too steep: fall from here.
        Base = FPhysicsBodyHandle();
        Mode = EMoverMode::Falling;
    }
    if (Dt > 0.0)
    {
        const FVector Moved = Horizontal(Location - OldLocation) / Dt;
        // Never faster than we asked to go; blocked moves slow us down.
        Velocity = Moved.SizeSquared() < Velocity.SizeSquared() ? Moved : Velocity;
        Velocity.Z = 0.0;
    }
}

void FCharacterMover::ProcessLanded(const FPhysicsHit& Hit)
{
    const FVector Before = Velocity;
    Mode = EMoverMode::Walking;
    Velocity.Z = 0.0;
    FindFloor(Location, CurrentFloor, Settings.MaxStepHeight);
    AdjustFloorHeight();
    if (CurrentFloor.IsWalkableFloor())
    {
        Base = CurrentFloor.HitResult.Body;
        BaseTransform = Scene.GetBodyTransform(Base);
    }
    if (OnLanded)
    {
        OnLanded(Hit, Before);
    }
}

void FCharacterMover::PhysFalling(double Dt, const FVector& InAccel)
{
    const FVector OldVelocity = Velocity;
    const double Vz = Velocity.Z;
    Velocity.Z = 0.0;
    CalcVelocity(Dt, Horizontal(InAccel) * Settings.AirControl, Settings.MaxWalkSpeed, 0.0, Settings.BrakingDecelerationFalling);
    Velocity.Z = FMath::Max(Vz + Scene.GetGravityZ() * Settings.GravityScale * Dt, -Settings.TerminalVelocity);
    const FVector Delta = (OldVelocity + Velocity) * (0.5 * Dt);

    FPhysicsHit Hit;
    if (SafeMove(Delta, Hit))
    {
        const bool bLowerHemisphere = Hit.ImpactPoint.Z <= Location.Z - GetHalfHeight() + Settings.CapsuleRadius;
        if (Velocity.Z <= 0.0 && bLowerHemisphere && IsWalkable(Hit))
        {
            ProcessLanded(Hit);
            return;
        }
        FVector SteepNormal;
        FVector Away = FVector::ZeroVector;
        if (bLowerHemisphere && !Hit.bStartPenetrating && Hit.Normal.Z >= WalkableMinZ() - 1e-4 && FindSteepGroundAt(Hit.ImpactPoint, &SteepNormal))
        {
            Away = Horizontal(Hit.Normal).IsNearlyZero(1e-3) ? Horizontal(SteepNormal) : Horizontal(Hit.Normal);
            Away = Away.GetSafeNormal();
        }
        if (!Away.IsNearlyZero())
        {
            // Resting on the point or edge of ground too steep to stand on, the slide along the
            // level-looking contact goes nowhere: slip off sideways as fast as the fall had got.
            Velocity = Away * Velocity.Size();
            FPhysicsHit Slip;
            SafeMove(Away * FMath::Max(Delta.Size(), 0.5), Slip);
        }
        else
        {
            if ((Velocity | Hit.Normal) < 0.0)
            {
                Velocity -= Hit.Normal * (Velocity | Hit.Normal);
            }
            SlideAlongSurface(Delta, 1.0 - Hit.Time, Hit.Normal, false);
        }
    }
    if (Velocity.Z <= 0.0)
    {
        FFindFloorResult Floor;
        FindFloor(Location, Floor, 0.0);
        if (Floor.IsWalkableFloor() && Floor.FloorDist <= MaxFloorDist)
        {
            ProcessLanded(Floor.HitResult);
        }
    }
}

void FCharacterMover::PhysFlying(double Dt, const FVector& Accel)
{
    CalcVelocity(Dt, Accel, Settings.MaxFlySpeed, 0.0, Settings.BrakingDecelerationFlying);
    const FVector Delta = Velocity * Dt;
    FPhysicsHit Hit;
    if (SafeMove(Delta, Hit))
    {
        if ((Velocity | Hit.Normal) < 0.0)
        {
            Velocity -= Hit.Normal * (Velocity | Hit.Normal);
        }
        SlideAlongSurface(Delta, 1.0 - Hit.Time, Hit.Normal, false);
    }
}

void FCharacterMover::ApplyBaseMovement()
{
    if (!IsMovingOnGround() || !Base.IsSet())
    {
        return;
    }
    if (!Scene.IsValid(Base))
    {
        Base = FPhysicsBodyHandle();
        return;
    }
    const FTransform Now = Scene.GetBodyTransform(Base);
    if (Now.Equals(BaseTransform, 1e-4))
    {
        return;
    }
    const FVector Target = Now.TransformPositionNoScale(BaseTransform.InverseTransformPositionNoScale(Location));
    BaseTransform = Now;
    bPenetrationSuspect = true;
    FPhysicsHit Hit;
    SafeMove(Target - Location, Hit, true);
}

void FCharacterMover::SimulateSlice(double Dt, const FVector& Input)
{
    const FVector Accel = Input.GetClampedToMaxSize(1.0) * Settings.MaxAcceleration;
    switch (Mode)
    {
    case EMoverMode::Walking:
    case EMoverMode::NavWalking:
        PhysWalking(Dt, Accel);
        break;
    case EMoverMode::Falling:
        PhysFalling(Dt, Accel);
        break;
    case EMoverMode::Flying:
    case EMoverMode::Swimming:
        PhysFlying(Dt, Accel);
        break;
    default:
        break;
    }
}

void FCharacterMover::Tick(double DeltaSeconds, const FVector& Input)
{
    if (Mode == EMoverMode::None || !(DeltaSeconds > 0.0) || !std::isfinite(DeltaSeconds) || Input.ContainsNaN())
    {
        bPressedJump = false;
        return;
    }
    if (bPenetrationSuspect || ++TicksSincePenetrationCheck >= PenetrationCheckInterval)
    {
        ResolvePenetration();
    }
    ApplyBaseMovement();
    if (bPressedJump && IsMovingOnGround())
    {
        Velocity.Z = Settings.JumpZVelocity;
        Mode = EMoverMode::Falling;
        Base = FPhysicsBodyHandle();
    }
    bPressedJump = false;
    double Remaining = FMath::Min(DeltaSeconds, 1.0);
    const double Slice = FMath::Max(Settings.MaxSimulationTimeStep, 0.001);
    while (Remaining > 1e-6)
    {
        const double Dt = FMath::Min(Remaining, Slice);
        SimulateSlice(Dt, Input);
        Remaining -= Dt;
    }
}

void FCharacterMover::SetMovementMode(EMoverMode NewMode)
{
    if (NewMode == Mode)
    {
        return;
    }
    Mode = NewMode;
    if (IsMovingOnGround())
    {
        Velocity.Z = 0.0;
        FindFloor(Location, CurrentFloor, Settings.MaxStepHeight);
        AdjustFloorHeight();
    }
    else
    {
        Base = FPhysicsBodyHandle();
        CurrentFloor = FFindFloorResult();
    }
    if (Mode == EMoverMode::None)
    {
        Velocity = FVector::ZeroVector;
    }
}

void FCharacterMover::SetVelocity(const FVector& V)
{
    if (!V.ContainsNaN())
    {
        Velocity = V;
    }
}

void FCharacterMover::Launch(const FVector& LaunchVelocity, bool bOverrideXY, bool bOverrideZ)
{
    if (LaunchVelocity.ContainsNaN())
    {
        return;
    }
    FVector V = Velocity;
    V.X = bOverrideXY ? LaunchVelocity.X : V.X + LaunchVelocity.X;
    V.Y = bOverrideXY ? LaunchVelocity.Y : V.Y + LaunchVelocity.Y;
    V.Z = bOverrideZ ? LaunchVelocity.Z : V.Z + LaunchVelocity.Z;
    Velocity = V;
    if (Velocity.Z > 0.0 && IsMovingOnGround())
    {
        SetMovementMode(EMoverMode::Falling);
    }
}

void FCharacterMover::Crouch()
{
    if (!Settings.bCanCrouch || bCrouched)
    {
        return;
    }
    const double Shrink = Settings.CapsuleHalfHeight - Settings.CrouchedHalfHeight;
    bCrouched = true;
    SetCapsuleHalfHeight(Settings.CrouchedHalfHeight);
    if (IsMovingOnGround())
    {
        Location.Z -= Shrink;
        CurrentFloor.FloorDist = TargetFloorDist;
    }
    SyncBody();
}

bool FCharacterMover::UnCrouch()
{
    if (!bCrouched)
    {
        return true;
    }
    const double Grow = Settings.CapsuleHalfHeight - Settings.CrouchedHalfHeight;
    const FVector Standing = IsMovingOnGround() ? Location + FVector(0, 0, Grow) : Location;
    bCrouched = false;
    if (IsEncroached(Standing))
    {
        bCrouched = true;
        return false;
    }
    SetCapsuleHalfHeight(Settings.CapsuleHalfHeight);
    Location = Standing;
    SyncBody();
    return true;
}

bool FCharacterMover::IsEncroached(const FVector& At) const
{
    return Scene.OverlapBlockingTestByChannel(At, FQuat::Identity, Settings.Collision.ObjectType, CapsuleShape(), QueryParams(),
                                              ResponseParams());
}

bool FCharacterMover::FindTeleportSpot(const FVector& Desired, FVector& OutSpot) const
{
    if (Desired.ContainsNaN())
    {
        return false;
    }
    if (!IsEncroached(Desired))
    {
        OutSpot = Desired;
        return true;
    }
    // Nearest first: straight up a little, then rings around the spot at growing distances.
    const double R = Settings.CapsuleRadius, H = GetHalfHeight();
    TArray<FVector> Candidates;
    for (double Up : {0.25 * H, 0.5 * H, H})
    {
        Candidates.push_back(Desired + FVector(0, 0, Up));
    }
    for (double Ring : {2.0 * R + 2.0, 4.0 * R + 4.0, 6.0 * R + 6.0})
    {
        for (double Up : {0.0, 0.5 * H, H})
        {
            for (int32 i = 0; i < 8; ++i)
            {
                const double A = i * UE_PI / 4.0;
                Candidates.push_back(Desired + FVector(std::cos(A) * Ring, std::sin(A) * Ring, Up));
            }
        }
    }
    for (const FVector& C : Candidates)
    {
        if (!IsEncroached(C))
        {
            OutSpot = C;
            return true;
        }
    }
    return false;
}

bool FCharacterMover::TeleportTo(const FVector& Target, bool bFindFreeSpot)
{
    FVector Spot = Target;
    if (Target.ContainsNaN() || (bFindFreeSpot && !FindTeleportSpot(Target, Spot)))
    {
        return false;
    }
    Location = Spot;
    Base = FPhysicsBodyHandle();
    bPenetrationSuspect = true;
    SyncBody();
    if (Mode != EMoverMode::None && Mode != EMoverMode::Flying)
    {
        FindFloor(Location, CurrentFloor, Settings.MaxStepHeight);
        Mode = CurrentFloor.IsWalkableFloor() && CurrentFloor.FloorDist <= MaxFloorDist * 2.0 ? EMoverMode::Walking : EMoverMode::Falling;
        if (IsMovingOnGround())
        {
            AdjustFloorHeight();
        }
    }
    return true;
}

bool FCharacterMover::ServerAcceptClientMove(const FVector& ClientLocation, double DeltaSeconds)
{
    if (ClientLocation.ContainsNaN() || !(DeltaSeconds > 0.0) || !std::isfinite(DeltaSeconds))
    {
        return false;
    }
    const FVector Delta = ClientLocation - Location;
    // A little slack for timing and for the client's own floor snapping. The horizontal slack
    // shrinks with short moves, so many tiny moves cannot add up to a higher speed.
    constexpr double SlackCm = 10.0;
    const double AllowedSpeed = FMath::Max(MaxSpeedForMode(), Horizontal(Velocity).Size());
    const double HorizontalSpeed = AllowedSpeed * 1.1;
    const double HorizontalSlack = FMath::Min(SlackCm, AllowedSpeed * DeltaSeconds * 0.1);
    if (Horizontal(Delta).Size() > HorizontalSpeed * DeltaSeconds + HorizontalSlack)
    {
        return false;
    }
    const double MaxUp = FMath::Max(Settings.JumpZVelocity, Velocity.Z) * DeltaSeconds + Settings.MaxStepHeight + SlackCm;
    const double MaxDown = Settings.TerminalVelocity * DeltaSeconds + Settings.MaxStepHeight + SlackCm;
    if (Delta.Z > MaxUp || -Delta.Z > MaxDown)
    {
        return false;
    }
    if (IsEncroached(ClientLocation))
    {
        return false;
    }
    // The client may have gone straight there, or stepped up and across: either path must be
    // clear of blocking geometry.
    auto PathClear = [&](const TArray<FVector>& Points) {
        for (size_t i = 0; i + 1 < Points.size(); ++i)
        {
            FPhysicsHit Hit;
            if (Scene.SweepSingleByChannel(Hit, Points[i], Points[i + 1], FQuat::Identity, Settings.Collision.ObjectType, CapsuleShape(),
                                           QueryParams(), ResponseParams()) &&
                (Hit.bStartPenetrating || Hit.Time * (Points[i + 1] - Points[i]).Size() + 1.0 < (Points[i + 1] - Points[i]).Size()))
            {
                return false;
            }
        }
        return true;
    };
    const double TopZ = FMath::Max(Location.Z, ClientLocation.Z) + Settings.MaxStepHeight;
    const bool bClear = PathClear({Location, ClientLocation}) ||
                        PathClear({Location, FVector(Location.X, Location.Y, TopZ), FVector(ClientLocation.X, ClientLocation.Y, TopZ), ClientLocation});
    if (!bClear)
    {
        return false;
    }
    // The speed kept for the next check never exceeds the one allowed for this move, or the
    // tolerance would compound from move to move.
    Velocity = Delta / DeltaSeconds;
    const FVector Flat = Horizontal(Velocity);
    if (Flat.Size() > AllowedSpeed)
    {
        const FVector Capped = Flat.GetSafeNormal() * AllowedSpeed;
        Velocity = FVector(Capped.X, Capped.Y, Velocity.Z);
    }
    Location = ClientLocation;
    bPenetrationSuspect = true;
    SyncBody();
    if (Mode != EMoverMode::Flying && Mode != EMoverMode::None)
    {
        const bool bWasFalling = Mode == EMoverMode::Falling;
        FindFloor(Location, CurrentFloor, Settings.MaxStepHeight);
        Mode = CurrentFloor.IsWalkableFloor() && CurrentFloor.FloorDist <= MaxFloorDist * 2.0 ? EMoverMode::Walking : EMoverMode::Falling;
        if (IsMovingOnGround())
        {
            // The server's copy lands with the client's move, so landing reactions run here too.
            const FVector Before = Velocity;
            Velocity.Z = 0.0;
            if (bWasFalling && OnLanded)
            {
                OnLanded(CurrentFloor.HitResult, Before);
            }
        }
    }
    return true;
}
