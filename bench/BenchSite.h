#pragma once
// The game's shipped content for the benchmarks, loaded once on first use, and the whole start
// of a site terrain timed as a new site makes it.

#include "Engine/Core/Tasks/TaskPool.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/PropertyJson.h"
#include "Engine/World/MapLoader.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <benchmark/benchmark.h>

#include <algorithm>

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
/// palette and layout, the generation and meshing of what the first frame shows, and the
/// colliders of the first tick; with bWholeGround also the rooms below the surface that stream
/// in afterwards, built to the last. Place(World) spawns the terrain deferred (null skips the
/// bench).
template <typename FPlace> void BenchSiteInit(benchmark::State& State, const FPlace& Place, bool bWholeGround = false)
{
    int32 Components = 0;
    int32 Streaming = 0;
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
        World->Tick(LEVELTICK_All, 1.f / 60.f);        // the colliders of every chunk shown
        Streaming = Terrain->GetNumStreamingChunks();
        if (bWholeGround)
        {
            Terrain->FinishStreaming();
            World->Tick(LEVELTICK_All, 1.f / 60.f);
        }
        State.PauseTiming();
        Components = Terrain->GetNumChunkComponents();
        World->EndWorld(EEndPlayReason::Quit, true);
        State.ResumeTiming();
    }
    State.counters["components"] = Components;
    State.counters["streaming_after_first_tick"] = Streaming;
    State.counters["workers"] = FTaskPool::Get().GetNumWorkers();
}

/// The site terrain with the properties L_Site gives it, on a site of seed 42 as the game mode
/// rolls it for "L_Site?new?seed=42"; null (and the bench skipped) when the map cannot be
/// read.
inline AZorvSiteTerrain* PlaceShippedSite(UWorld* World, benchmark::State& State)
{
    // The site's ground takes its seed and traits from the game state, as in the game.
    AZorvGameState* Site = World->SpawnActor<AZorvGameState>();
    Site->SiteGen = FZorvSiteGen::FromSeed(42);
    World->SetGameState(Site);

    FMapData Map;
    FString Error;
    if (!FMapLoader::ReadMapFile(FMapLoader::ResolveMapFile("L_Site"), Map, Error))
    {
        State.SkipWithError(("L_Site: " + Error).c_str());
        return nullptr;
    }
    const auto Placed = std::find_if(Map.Actors.begin(), Map.Actors.end(),
                                     [](const FPlacedActor& A) { return A.ClassPath == "/Script/Zorvane.ZorvSiteTerrain"; });
    if (Placed == Map.Actors.end())
    {
        State.SkipWithError("L_Site places no site terrain");
        return nullptr;
    }
    AZorvSiteTerrain* Terrain = World->SpawnActorDeferred<AZorvSiteTerrain>(nullptr, FTransform::Identity);
    if (!Placed->PropertiesJson.empty() && !FJsonObjectConverter::JsonStringToObject(Placed->PropertiesJson, Terrain, Error))
    {
        State.SkipWithError(("L_Site's site terrain: " + Error).c_str());
        return nullptr;
    }
    Terrain->ContentRegistry = BenchShippedContent();
    return Terrain;
}
