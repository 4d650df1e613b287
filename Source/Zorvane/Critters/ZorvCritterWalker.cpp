/*
 * Walks a critter actor over uneven ground one frame at a time, using line traces. WalkTo keeps
 * the record of the walk and picks the target, either the goal or a detour point; StepToward
 * turns, probes and moves the actor toward it. Refused steps add up in BlockedSeconds, which
 * WalkTo reads to start or give up a detour, and an accepted step clears it.
 */
#include "Zorvane/Critters/ZorvCritterWalker.h"

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"
#include "Zorvane/Critters/ZorvCritterMotion.h"
#include "Zorvane/Critters/ZorvCritters.h"

#include <algorithm>
#include <cmath>

namespace
{
using ZorvCritters::NormaliseYaw;
using ZorvCritters::YawOf;

FCollisionQueryParams CritterParams(const char* Tag, const AActor& Critter)
{
    FCollisionQueryParams Params{FName(Tag)};
    ZorvCritters::IgnoreActor(&Critter, Params);
    ZorvCritters::IgnoreHiddenBlockers(Critter.GetWorld(), Params);
    return Params;
}

FVector FeetOf(const AActor& Critter, double FeetDrop) { return Critter.GetActorLocation() - FVector(0, 0, FeetDrop); }
} // namespace

bool FZorvCritterWalker::TraceGround(const AActor& Critter, const FVector& Point, float Up, float Down, FVector& OutGround) const
{
    const UWorld* World = Critter.GetWorld();
    if (!World)
    {
        return false;
    }
    const FCollisionQueryParams Params = CritterParams(Settings.GroundTag, Critter);
    FHitResult Hit;
    if (World->LineTraceSingleByObjectType(Hit, Point + FVector(0, 0, Up), Point - FVector(0, 0, Down), FCollisionObjectQueryParams::AllStaticObjects(), Params) &&
        Hit.bBlockingHit && Hit.ImpactNormal.Z > ZorvCritters::MinGroundNormalZ)
    {
        OutGround = Hit.ImpactPoint;
        return true;
    }
    return false;
}

bool FZorvCritterWalker::StepToward(AActor& Critter, float& Yaw, const FVector& Goal, float Speed, float Dt)
{
    const FVector Feet = FeetOf(Critter, Settings.FeetDrop);
    const double G = FVector::Dist2D(Feet, Goal);
    if (G < Settings.ArriveCm)
    {
        ClearBlocked();
        return true;
    }
    const float Turn = Settings.TurnDegreesPerSecond * Dt;
    // The difference is wrapped first so he turns the short way: from 170 to -170 it is +20, not
    // -340. At 300 degrees a second and a Dt of 0.02 he gets 6 of those, to 176.
    Yaw = NormaliseYaw(Yaw + std::clamp(NormaliseYaw(YawOf(Goal - Feet) - Yaw), -Turn, Turn));
    const FVector F = ZorvCritters::YawVector(Yaw);
    // The dot product of F and ToGoal scales the stride: 60 degrees off the goal he moves at half
    // speed. Capping the step at G keeps him from overshooting.
    const FVector ToGoal = FVector(Goal.X - Feet.X, Goal.Y - Feet.Y, 0) / G;
    // Facing away he shuffles round on the spot rather than striding off the wrong way.
    const double Step = std::min(std::clamp(double(F | ToGoal), 0.15, 1.0) * Speed * Dt, G);
    const FVector NewPoint = Feet + F * Step;
    const FVector Probe(0, 0, Settings.ProbeHeightCm);
    const UWorld* World = Critter.GetWorld();
    const FCollisionQueryParams Params = CritterParams(Settings.WalkTag, Critter);
    FHitResult Hit;
    bool bStuck = World &&
                  World->LineTraceSingleByObjectType(Hit, Feet + Probe, NewPoint + F * Settings.ProbeLeadCm + Probe, FCollisionObjectQueryParams::AllStaticObjects(), Params) &&
                  Hit.bBlockingHit;
    FVector Ground;
    // The ground is traced only when the wall probe was clear, and Ground is read only after
    // TraceGround has set it. Without a world the probe reports nothing, but TraceGround fails and
    // the step is still refused.
    if (!bStuck && (!TraceGround(Critter, NewPoint, 80.f, Settings.GroundDownCm, Ground) || Ground.Z - Feet.Z > Settings.MaxRise || Feet.Z - Ground.Z > Settings.MaxDrop))
    {
        bStuck = true;
    }
    if (bStuck)
    {
        bBlocked = true;
        BlockedSeconds += Dt;
        // A refused step still turns him, so he can swing away from a wall he is facing.
        Critter.SetActorRotation(FRotator(0, Yaw, 0));
        return false;
    }
    ClearBlocked();
    Critter.SetActorLocationAndRotation(Ground + FVector(0, 0, Settings.FeetDrop), FRotator(0, Yaw, 0));
    return FVector::Dist2D(Ground, Goal) < Settings.ArriveCm;
}

bool FZorvCritterWalker::WalkTo(AActor& Critter, float& Yaw, const FVector& InGoal, float Speed, float Dt)
{
    // Goal keeps the point where this walk began, so small moves add up: two shifts of 40 cm the
    // same way make 80 and start a new walk.
    if (FVector::Dist2D(InGoal, Goal) > 60.0)
    {
        Goal = InGoal;
        BestDistance = 1e9;
        bOnDetour = false;
        DetoursTried = 0;
    }
    const double L = FVector::Dist2D(Critter.GetActorLocation(), InGoal);
    // From a best of 500 cm, reaching 480 still counts as stuck; 474 becomes the new best.
    if (L >= BestDistance - 25.0)
    {
        StuckSeconds += Dt;
    }
    else
    {
        BestDistance = L;
        StuckSeconds = 0.f;
    }
    if (!bOnDetour)
    {
        if (StepToward(Critter, Yaw, InGoal, Speed, Dt))
        {
            return true;
        }
        if (BlockedSeconds > Settings.DetourAfterSeconds)
        {
            // The count goes up even when no point is found, so the next refused step tries the
            // next candidate.
            const int32 N = DetoursTried++;
            FVector Point;
            if (ZorvCritters::FindDetourPoint(Critter.GetWorld(), FeetOf(Critter, Settings.FeetDrop), InGoal, Settings.DetourRadiusCm, float(Settings.MaxRise),
                                              float(Settings.MaxDrop), &Critter, N, Point))
            {
                bOnDetour = true;
                DetourPoint = Point;
                ClearBlocked();
            }
        }
        return false;
    }
    // Ending a detour is not arrival. After giving up, BlockedSeconds is still high, so another
    // refusal on the direct way looks for the next detour at once.
    if (StepToward(Critter, Yaw, DetourPoint, Speed, Dt) || BlockedSeconds > Settings.DetourGiveUpSeconds)
    {
        bOnDetour = false;
    }
    return false;
}

void FZorvCritterWalker::Reset()
{
    // No ordinary goal lies within 60 cm of this, so the next WalkTo starts afresh.
    Goal = FVector(1e9, 1e9, 1e9);
    BestDistance = 1e9;
    StuckSeconds = 0.f;
    bOnDetour = false;
    DetoursTried = 0;
}

void FZorvCritterWalker::ClearBlocked()
{
    bBlocked = false;
    BlockedSeconds = 0.f;
}
