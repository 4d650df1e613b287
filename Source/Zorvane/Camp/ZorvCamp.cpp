#include "Zorvane/Camp/ZorvCamp.h"

#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvLocker.h"
#include "Zorvane/ZorvLog.h"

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

AZorvLocker* EnsureLocker(UWorld* World)
{
    if (!World || World->GetNetMode() == NM_Client)
    {
        return nullptr;
    }
    for (AZorvLocker* Locker : TActorRange<AZorvLocker>(World))
    {
        return Locker;
    }
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    return World->SpawnActor<AZorvLocker>(AZorvLocker::StaticClass(), PlaceLocker(World), Params);
}
} // namespace ZorvCamp
