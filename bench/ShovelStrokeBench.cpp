// One shovel stroke on the host, end to end: the RPC body, its checks and traces, the cut
// through the terrain's one door (apply, re-mesh, collider update queued) and the spoil into
// the sack. The strokes walk along a row so that each one cuts fresh ground.

#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_ShovelStrokeOnTheHost(benchmark::State& State)
{
    UWorld* World = UWorld::CreateWorld(nullptr, "L_StrokeBench", NM_ListenServer);
    AZorvGameState* GS = World->SpawnActor<AZorvGameState>();
    World->SetGameState(GS);
    UZorvContentRegistry* Registry = NewObject<UZorvContentRegistry>();
    Registry->bLoaded = true;
    GS->ContentRegistry = Registry;
    GS->Unlocks.push_back(FName("Upgrade.Sack"));
    UZorvResourceDef* Soil = NewObject<UZorvResourceDef>(Registry);
    Soil->ResourceId = FName("Soil");
    for (int32 I = 0; I < 6; ++I)
    {
        UZorvGeoMaterial* Geo = NewObject<UZorvGeoMaterial>(Registry);
        Geo->BulkResource = Soil;
        Registry->GeoMaterials.push_back(Geo);
    }
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    Terrain->Config = ZorvTerrainTests::MakeFlatTestConfig(false);
    Terrain->Palette = ZorvTerrainTests::MakeTestPalette();
    Terrain->FinishSpawning(FTransform::Identity);
    AZorvPlayerController* PC = World->SpawnActor<AZorvPlayerController>();
    PC->SetIsLocalPlayerController(true);
    AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>(nullptr, FVector(-1500, 0, 93), FRotator());
    PC->Possess(Worker);
    World->BeginPlay();
    for (int32 I = 0; I < 20; ++I)
    {
        World->Tick(LEVELTICK_All, 0.05f);
    }
    UZorvToolDef* Shovel = NewObject<UZorvToolDef>(Registry);
    Shovel->ToolId = FName("Shovel");
    Shovel->ToolClass = EZorvToolClass::Shovel;
    Worker->Inventory->SetSlot(Worker->Inventory->ActiveSlot, FZorvItemInstance::MakeTool(Shovel));
    int64 Stroke = 0;
    for (auto _ : State)
    {
        // The worker steps along the row between strokes; each stroke bites fresh ground.
        const double X = -1500.0 + 25.0 * double(Stroke % 120);
        Worker->SetActorLocation(FVector(X, 0, 93), false, nullptr, ETeleportType::TeleportPhysics);
        Worker->NextPrimaryTime = 0.0;
        Worker->Sack.clear();
        const FVector Camera = Worker->GetServerCameraLocation();
        Worker->ServerPrimary(Camera, (FVector(X + 80.0, 0, 0) - Camera).GetSafeNormal());
        ++Stroke;
    }
    State.counters["ops"] = double(Terrain->LastSeq);
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
BENCHMARK(BM_ShovelStrokeOnTheHost)->Unit(benchmark::kMicrosecond)->Iterations(240);
} // namespace
