/*
 * Drops an actor onto the ground below it, trying again on each Update until a trace succeeds or
 * time runs out. bDone ends the attempts, so the actor is moved at most once this way.
 */
#include "Zorvane/Building/ZorvGroundSettle.h"

#include "Engine/Physics/HitResult.h"
#include "Engine/World/World.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

bool FZorvGroundSettle::Update(AActor& Actor, double LiftCm)
{
    if (!bDone)
    {
        const UWorld* World = Actor.GetWorld();
        // After 120 seconds of world time it gives up and also returns true, so true does not
        // prove the actor was moved.
        bDone = SettleOnGround(Actor, LiftCm, ReachAboveCm) || (World && World->GetTimeSeconds() > 120.0);
    }
    return bDone;
}

bool FZorvGroundSettle::SettleOnGround(AActor& Actor, double LiftCm, double ReachAboveCm)
{
    UWorld* World = Actor.GetWorld();
    if (!World)
    {
        return false;
    }
    const FVector At = Actor.GetActorLocation();
    // Under the surface the rooms stream in after the start: the trace has to meet the real
    // floor, not pass through a room still coming to the one below it.
    if (AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
        Terrain && !Terrain->IsGroundReadyBetween(At + FVector(0.0, 0.0, ReachAboveCm), At - FVector(0.0, 0.0, 3000.0)))
    {
        return false;
    }
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvCampGround"), false, uint64(Actor.GetUniqueID()) + 1);
    // A miss returns false without moving the actor, which leaves the next Update free to try
    // again.
    if (!World->LineTraceSingleByChannel(Hit, At + FVector(0.0, 0.0, ReachAboveCm), At - FVector(0.0, 0.0, 3000.0), ECC_WorldStatic, Params))
    {
        return false;
    }
    // Only the height changes: ground at 120 with a lift of 5 gives 125.
    Actor.SetActorLocation(FVector(At.X, At.Y, Hit.ImpactPoint.Z + LiftCm), false, nullptr, ETeleportType::TeleportPhysics);
    UE_LOG(LogZorvane, Log, "%s: %s stands on the ground at (%.0f, %.0f, %.0f)", ReachAboveCm < DefaultReachAboveCm ? "Set piece" : "Camp",
           Actor.GetName().c_str(), At.X, At.Y, Hit.ImpactPoint.Z);
    return true;
}
