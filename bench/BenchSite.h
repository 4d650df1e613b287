#pragma once
// The game's shipped content for the benchmarks, loaded once on first use, and the whole start
// of a site terrain timed as a new site makes it.

#include "Engine/Core/Tasks/TaskPool.h"
#include "Engine/Object/Object.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <benchmark/benchmark.h>

inline UZorvContentRegistry* BenchShippedContent()
{
    static UZorvContentRegistry* Registry = [] {
        UZorvContentRegistry* Loaded = NewObject<UZorvContentRegistry>();
        Loaded->EnsureLoaded();
        return Loaded;
    }();
    return Registry;
}

/// Times a site terrain's start on all cores, every iteration in a world of its own: its
/// palette and layout, the generation and meshing of every listed chunk, and the colliders of
/// the first tick. Place(World) spawns the terrain deferred (null skips the bench).
template <typename FPlace> void BenchSiteInit(benchmark::State& State, const FPlace& Place)
{
    int32 Components = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        UWorld* World = UWorld::CreateWorld(nullptr, FName("SiteInitBench"));
        World->BeginPlay();
        AZorvSiteTerrain* Terrain = Place(World);
        if (!Terrain)
        {
            World->EndWorld(EEndPlayReason::Quit, true);
            return;
        }
        State.ResumeTiming();
        Terrain->FinishSpawning(FTransform::Identity); // PrepareGeneration, generation and meshing
        World->Tick(LEVELTICK_All, 1.f / 60.f);        // the colliders of every chunk
        State.PauseTiming();
        Components = Terrain->GetNumChunkComponents();
        World->EndWorld(EEndPlayReason::Quit, true);
        State.ResumeTiming();
    }
    State.counters["components"] = Components;
    State.counters["workers"] = FTaskPool::Get().GetNumWorkers();
}
