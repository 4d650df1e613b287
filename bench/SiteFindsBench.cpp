// The site's finds and depth survey: placing one chunk's resource nodes on the default site,
// the survey's update for one shovel stroke, and its full rebuild over 1000 dug chunks.

#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <benchmark/benchmark.h>

namespace
{
FZorvOp Scoop(const FVector& Center, float Radius)
{
    FZorvOp Op;
    Op.Center = Center;
    Op.Radius = Radius;
    Op.Strength = 254.f;
    Op.Power = 1000.f;
    Op.Tier = 99;
    return Op;
}

void BM_NodesPlaceOneChunk(benchmark::State& State)
{
    UZorvContentRegistry* Registry = NewObject<UZorvContentRegistry>();
    Registry->EnsureLoaded();
    UWorld* World = UWorld::CreateWorld(nullptr, FName("SiteFindsBench"));
    World->BeginPlay();
    AZorvSiteTerrain* Terrain = World->SpawnActorDeferred<AZorvSiteTerrain>(nullptr, FTransform::Identity);
    Terrain->ContentRegistry = Registry;
    Terrain->Config.Seed = 42;
    Terrain->Config.SiteMinVoxel = FIntVector(-96, -96, -400);
    Terrain->Config.SiteMaxVoxel = FIntVector(96, 96, 32);
    Terrain->Config.BorderChunks = 0;
    Terrain->FinishSpawning(FTransform::Identity);
    int32 Next = 0;
    for (auto _ : State)
    {
        // Chunks the initial meshing never placed: deep in the claim.
        const FIntVector Chunk(Next % 6 - 3, (Next / 6) % 6 - 3, -12 - Next / 36 % 4);
        State.PauseTiming();
        Terrain->NodeChunks.erase(Chunk);
        State.ResumeTiming();
        Terrain->PlaceChunkNodes(Chunk);
        ++Next;
    }
    World->EndWorld(EEndPlayReason::Quit, true);
}
BENCHMARK(BM_NodesPlaceOneChunk)->Unit(benchmark::kMicrosecond);

FZorvTerrainConfig BenchConfig()
{
    FZorvTerrainConfig Config;
    Config.SiteMinVoxel = FIntVector(-256, -256, -400);
    Config.SiteMaxVoxel = FIntVector(256, 256, 32);
    return Config;
}

void BM_SurveyShovelStroke(benchmark::State& State)
{
    FZorvVoxelWorld World(BenchConfig(), {});
    const float Surface = ZorvGroundQueries::GetSurfaceHeightAtColumn(World, 0, 0);
    // A pit dug a stroke at a time; each update is timed after its stroke.
    TArray<FZorvOp> Strokes;
    for (int32 I = 0; I < 400; ++I)
    {
        Strokes.push_back(Scoop(FVector((I % 20) * 20.0, (I / 20) * 20.0, Surface - 10.0 - (I % 7) * 15.0), 22.f));
        World.ApplyOp(Strokes.back());
    }
    FZorvDepthSurvey Survey;
    size_t Next = 0;
    for (auto _ : State)
    {
        Survey.UpdateForOp(&World, Strokes[Next]);
        Next = (Next + 1) % Strokes.size();
    }
    benchmark::DoNotOptimize(Survey.NumCells());
}
BENCHMARK(BM_SurveyShovelStroke)->Unit(benchmark::kMicrosecond);

void BM_SurveyRebuild1000Chunks(benchmark::State& State)
{
    FZorvVoxelWorld World(BenchConfig(), {});
    const float Surface = ZorvGroundQueries::GetSurfaceHeightAtColumn(World, 0, 0);
    // A hollow in each of 10 x 10 x 10 chunks below the ground.
    for (int32 Z = 0; Z < 10; ++Z)
        for (int32 Y = 0; Y < 10; ++Y)
            for (int32 X = 0; X < 10; ++X)
            {
                FZorvOp Op = Scoop(FVector(-4000 + X * 800 + 400, -4000 + Y * 800 + 400, Surface - 200 - Z * 800.0), 250.f);
                World.ApplyOp(Op);
            }
    State.counters["chunks"] = World.CountModifiedChunks();
    FZorvDepthSurvey Survey;
    for (auto _ : State)
    {
        Survey.RebuildFromWorld(&World);
    }
    State.counters["cells"] = Survey.NumCells();
}
BENCHMARK(BM_SurveyRebuild1000Chunks)->Unit(benchmark::kMillisecond);
} // namespace
