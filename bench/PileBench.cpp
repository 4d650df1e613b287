// Loose piles on a crowded site: the server frame with 600 resting piles (they neither tick nor
// simulate), and one spill merged into a nearby pile once the site holds 600.
#include "Engine/Core/Log.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Building/ZorvPileActor.h"

#include <benchmark/benchmark.h>

namespace
{
struct FPileWorld
{
    UWorld* World = nullptr;
    UZorvResourceDef* Dirt = nullptr;

    FPileWorld()
    {
        FLog::SetConsoleEnabled(false);
        World = UWorld::CreateWorld(nullptr, FName("PileBench"), NM_ListenServer);
        World->BeginPlay();
        Dirt = NewObject<UZorvResourceDef>();
        Dirt->ResourceId = "Dirt";
        // 600 resting piles on a 25 x 24 grid, 3 m apart.
        for (int32 I = 0; I < 600; ++I)
        {
            AZorvPileActor::SpawnOrTopUp(World, Dirt, 60.f, FVector(300.0 * (I % 25), 300.0 * (I / 25), 0.0), false);
        }
    }
    ~FPileWorld()
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        FLog::SetConsoleEnabled(true);
    }
};

void BM_ServerFrameWith600RestingPiles(benchmark::State& State)
{
    FPileWorld Site;
    for (auto _ : State)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    State.counters["piles"] = double(AZorvPileActor::CountPiles(Site.World));
}
BENCHMARK(BM_ServerFrameWith600RestingPiles)->Unit(benchmark::kMicrosecond);

void BM_EmptyServerFrame(benchmark::State& State)
{
    FLog::SetConsoleEnabled(false);
    UWorld* World = UWorld::CreateWorld(nullptr, FName("PileBenchEmpty"), NM_ListenServer);
    World->BeginPlay();
    for (auto _ : State)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    World->EndWorld(EEndPlayReason::Quit, true);
    FLog::SetConsoleEnabled(true);
}
BENCHMARK(BM_EmptyServerFrame)->Unit(benchmark::kMicrosecond);

void BM_MergeIntoANearbyPileAt600(benchmark::State& State)
{
    FPileWorld Site;
    // A pile near the spill point with room for every spill of the run.
    AZorvPileActor* Near = AZorvPileActor::SpawnOrTopUp(Site.World, Site.Dirt, 0.5f, FVector(150.0, 150.0, 0.0), false);
    for (auto _ : State)
    {
        Near->Litres = 0.5f;
        benchmark::DoNotOptimize(AZorvPileActor::SpawnOrTopUp(Site.World, Site.Dirt, 1.f, FVector(160.0, 150.0, 0.0), true));
    }
}
BENCHMARK(BM_MergeIntoANearbyPileAt600)->Unit(benchmark::kMicrosecond);
} // namespace
