#include "Zorvane/Player/ZorvPlayerController.h"

#include "Engine/Net/NetFunction.h"
#include "ZorvTerrain/Private/ZorvTerrainActor.h"
#include "ZorvTerrain/Private/ZorvTerrainSyncComponent.h"

ZCLASS_IMPL(AZorvPlayerController)

ZNET_FUNCTION(AZorvPlayerController, ServerRequestTerrainSync, Server, Reliable, ())

AZorvPlayerController::AZorvPlayerController()
{
    PrimaryActorTick.bCanEverTick = true;
    TerrainSync = CreateDefaultSubobject<UZorvTerrainSyncComponent>("TerrainSync");
}

void AZorvPlayerController::Tick(float DeltaSeconds)
{
    APlayerController::Tick(DeltaSeconds);
    if (HasAuthority())
    {
        return;
    }
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain)
    {
        return;
    }
    if (!bTerrainSyncRequested && Terrain->VoxelWorld)
    {
        bTerrainSyncRequested = true;
        ServerRequestTerrainSync();
    }
    if (Terrain->bSynced && TerrainSync)
    {
        HashReportCountdown -= DeltaSeconds;
        if (HashReportCountdown <= 0.0f)
        {
            HashReportCountdown = HashReportIntervalSeconds;
            TerrainSync->ServerReportHash(Terrain->LastSeq, Terrain->GetTerrainHash());
        }
    }
}

void AZorvPlayerController::ServerRequestTerrainSync_Implementation()
{
    if (TerrainSync)
    {
        TerrainSync->StartSnapshot();
    }
}
