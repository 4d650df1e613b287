#include "Zorvane/Camp/ZorvCamp.h"

#include "Engine/Core/RandomStream.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Building/ZorvLocker.h"
#include "Zorvane/Physics/ZorvBreakable.h"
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

TArray<FBreakableSpot> PlanBreakables(int32 Seed)
{
    // Past the office's back corner on the store side: out of the crew's way from the door, the
    // dispenser and the hopper, where a camp keeps what it has no room for inside.
    TArray<FBreakableSpot> Spots = {
        {EZorvBreakableKind::Crate, -5480.0, 940.0},
        {EZorvBreakableKind::Crate, -5370.0, 1010.0},
        {EZorvBreakableKind::Barrel, -5560.0, 820.0},
        // Where the meadow starts to rise, well off the dig and the shaft.
        {EZorvBreakableKind::Boulder, -3100.0, -2700.0},
        {EZorvBreakableKind::Boulder, 900.0, -2300.0},
    };
    FRandomStream Stream(Seed);
    for (FBreakableSpot& Spot : Spots)
    {
        Spot.X += (Stream.GetFraction() * 2.0 - 1.0) * BreakableStrayCm;
        Spot.Y += (Stream.GetFraction() * 2.0 - 1.0) * BreakableStrayCm;
        Spot.Yaw = Stream.GetFraction() * 360.f;
    }
    return Spots;
}

bool PlaceBreakables(UWorld* World, int32 Seed, TArray<AZorvBreakable*>* OutPlaced, bool bLastTry)
{
    if (!World || World->GetNetMode() == NM_Client)
    {
        return false;
    }
    struct FStand
    {
        const FBreakableSpot* Spot;
        FVector Ground;
    };
    const TArray<FBreakableSpot> Spots = PlanBreakables(Seed);
    // Far from everyone the ground's colliders come in after the start: wait for those under
    // every spot (asking for them moves them to the front of the line).
    AZorvTerrainActor* Terrain = nullptr;
    for (AZorvTerrainActor* Found : TActorRange<AZorvTerrainActor>(World))
    {
        Terrain = Found;
        break;
    }
    bool bReady = Terrain != nullptr;
    for (const FBreakableSpot& Spot : Spots)
    {
        bReady = Terrain && Terrain->IsGroundReadyBetween(FVector(Spot.X, Spot.Y, 3000.0), FVector(Spot.X, Spot.Y, -1000.0)) && bReady;
    }
    if (!bReady && !bLastTry)
    {
        return false;
    }
    TArray<FStand> Stands;
    for (const FBreakableSpot& Spot : Spots)
    {
        FHitResult Hit;
        FCollisionQueryParams Params(FName("ZorvCampBreakableGround"), false, 0);
        if (!World->LineTraceSingleByChannel(Hit, FVector(Spot.X, Spot.Y, 3000.0), FVector(Spot.X, Spot.Y, -1000.0), ECC_WorldStatic, Params))
        {
            // Ready yet not in the physics scene: its collider goes in on the next step.
            if (!bLastTry)
            {
                return false;
            }
            continue;
        }
        // Only the site's own ground: a roof, a machine or a prop above it keeps the spot empty.
        if (!Cast<AZorvTerrainActor>(Hit.GetActor()))
        {
            UE_LOG(LogZorvane, Log, "Camp: no %s at (%.0f, %.0f), the ground there is covered.", AZorvBreakable::KindInfo(Spot.Kind).GrabName, Spot.X,
                   Spot.Y);
            continue;
        }
        Stands.push_back({&Spot, Hit.ImpactPoint});
    }
    for (const FStand& Stand : Stands)
    {
        // Spawned a little above the ground; the breakable settles onto it as it begins play.
        const FTransform At(FRotator(0.f, Stand.Spot->Yaw, 0.f), Stand.Ground + FVector(0.0, 0.0, 60.0));
        AZorvBreakable* Placed = AZorvBreakable::SpawnBreakable(World, Stand.Spot->Kind, At);
        if (Placed && OutPlaced)
        {
            OutPlaced->push_back(Placed);
        }
    }
    UE_LOG(LogZorvane, Log, "Camp: %d breakables stand about the new site.", int32(Stands.size()));
    return true;
}
} // namespace ZorvCamp
