// The site terrain: PrepareGeneration of the default site (palette from the shipped materials,
// layout, ground signature, lake and site zero) on one core, and the default site's whole
// initialisation (generation, meshing and the colliders of every listed chunk) on all cores.

#include "Engine/Core/Tasks/TaskPool.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include "BenchSite.h"

#include <benchmark/benchmark.h>

namespace
{
/// The site terrain as L_Site places it, seed 42 (the default size and the authored grotto).
AZorvSiteTerrain* PlaceDefaultSite(UWorld* World)
{
    AZorvSiteTerrain* Terrain = World->SpawnActorDeferred<AZorvSiteTerrain>(nullptr, FTransform::Identity);
    Terrain->ContentRegistry = BenchShippedContent();
    Terrain->Config.Seed = 42;
    FZorvChamber Grotto;
    Grotto.Center = FVector(1800, 1400, -6850);
    Grotto.HalfExtents = FVector(700, 560, 360);
    Grotto.Shape = 1;
    Grotto.Roughness = 60.f;
    Grotto.Tag = FName("Grotto");
    Terrain->Config.Chambers = {Grotto};
    return Terrain;
}

void BM_SitePrepareGeneration(benchmark::State& State)
{
    FTaskPool::Get().Start(1);
    UWorld* World = UWorld::CreateWorld(nullptr, FName("SitePrepareBench"));
    for (auto _ : State)
    {
        State.PauseTiming();
        AZorvSiteTerrain* Terrain = PlaceDefaultSite(World);
        State.ResumeTiming();
        Terrain->PrepareGeneration();
        State.PauseTiming();
        benchmark::DoNotOptimize(Terrain->SiteGen.Signature);
        Terrain->Destroy();
        State.ResumeTiming();
    }
    World->EndWorld(EEndPlayReason::Quit, true);
    FTaskPool::Get().Start(FTaskPool::DefaultNumWorkers());
}
BENCHMARK(BM_SitePrepareGeneration)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SiteInitDefault(benchmark::State& State) { BenchSiteInit(State, [](UWorld* World) { return PlaceDefaultSite(World); }); }
BENCHMARK(BM_SiteInitDefault)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
