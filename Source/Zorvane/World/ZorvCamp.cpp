/*
 * Puts the camp's fixed things on the ground by tracing lines down to it. EnsureLocker spawns the
 * locker once at the spot PlaceLocker finds, while FZorvGroundSettle retries SettleOnGround for an
 * actor until the ground is there or the time is up.
 */
#include "Zorvane/World/ZorvCamp.h"

#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/World/ZorvLocker.h"
#include "Zorvane/ZorvLog.h"

bool FZorvGroundSettle::Update(AActor& Actor, double LiftCm)
{
    if (!bDone)
    {
        const UWorld* World = Actor.GetWorld();
        // The limit is the world's clock, not the time waited: an actor that first updates after
        // 120 seconds gets a single try.
        bDone = ZorvCamp::SettleOnGround(Actor, LiftCm) || (World && World->GetTimeSeconds() > 120.0);
    }
    return bDone;
}

namespace ZorvCamp
{
FTransform PlaceLocker(UWorld* World)
{
    double Z = 20.0;
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvLockerGround"), false, 0);
    if (World && World->LineTraceSingleByChannel(Hit, FVector(-4825.0, -403.0, 140.0), FVector(-4825.0, -403.0, -380.0), ECC_WorldStatic, Params))
    {
        Z = Hit.ImpactPoint.Z;
    }
    return FTransform(FRotator::ZeroRotator, FVector(-4825.0, -403.0, Z));
}

bool SettleOnGround(AActor& Actor, double LiftCm)
{
    UWorld* World = Actor.GetWorld();
    if (!World)
    {
        return false;
    }
    const FVector At = Actor.GetActorLocation();
    FHitResult Hit;
    // The plus one keeps an actor whose ID is 0 apart from the 0 that PlaceLocker passes when it
    // has no actor to ignore.
    FCollisionQueryParams Params(FName("ZorvCampGround"), false, uint64(Actor.GetUniqueID()) + 1);
    if (!World->LineTraceSingleByChannel(Hit, At + FVector(0.0, 0.0, 3000.0), At - FVector(0.0, 0.0, 3000.0), ECC_WorldStatic, Params))
    {
        return false;
    }
    Actor.SetActorLocation(FVector(At.X, At.Y, Hit.ImpactPoint.Z + LiftCm), false, nullptr, ETeleportType::TeleportPhysics);
    UE_LOG(LogZorvane, Log, "Camp: %s stands on the ground at (%.0f, %.0f, %.0f)", Actor.GetName().c_str(), At.X, At.Y, Hit.ImpactPoint.Z);
    return true;
}

AZorvLocker* EnsureLocker(UWorld* World)
{
    if (!World || World->GetNetMode() == NM_Client)
    {
        return nullptr;
    }
    // The first locker found is returned, so calling again spawns no second one.
    for (AZorvLocker* Locker : TActorRange<AZorvLocker>(World))
    {
        return Locker;
    }
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    return World->SpawnActor<AZorvLocker>(AZorvLocker::StaticClass(), PlaceLocker(World), Params);
}
} // namespace ZorvCamp
