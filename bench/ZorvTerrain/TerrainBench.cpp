#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Core/Tasks/TaskPool.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <benchmark/benchmark.h>

namespace
{
// A site with the layers and veins a real one has, for comparison with the bare default.
FZorvTerrainConfig MakeLayeredSiteConfig()
{
    FZorvTerrainConfig Config;
    Config.SurfaceMaterial = 1;
    Config.Strata = {{1, 1.0f, 1000.0f}, {2, 4.0f, 1000.0f}, {3, 12.0f, 1000.0f}, {4, 40.0f, 1000.0f}};
    Config.DeepMaterial = 5;
    FZorvVein Vein;
    Vein.PaletteIndex = 6;
    Vein.MinDepthM = 0;
    Vein.MaxDepthM = 30;
    Config.Veins = {Vein, Vein};
    Config.Veins[1].SeedOffset = 3;
    Config.Veins[1].PaletteIndex = 7;
    return Config;
}

void GenerateOneChunk(benchmark::State& State, const FZorvTerrainConfig& Config, const FIntVector& Chunk)
{
    const FZorvTerrainGenerator Generator(Config);
    TArray<int8> Density(FZorvVoxelChunk::NumVoxels);
    TArray<uint8> Material(FZorvVoxelChunk::NumVoxels);
    for (auto _ : State)
    {
        Generator.FillChunk(Chunk, Density.data(), Material.data());
        benchmark::DoNotOptimize(Density.data());
        benchmark::DoNotOptimize(Material.data());
    }
}
} // namespace

// One chunk holding the ground surface of the default site, on one core.
static void BM_TerrainGenerateSurfaceChunk(benchmark::State& State) { GenerateOneChunk(State, FZorvTerrainConfig(), FIntVector(2, 3, -1)); }
BENCHMARK(BM_TerrainGenerateSurfaceChunk)->Unit(benchmark::kMicrosecond);

static void BM_TerrainGenerateSurfaceChunkAbove(benchmark::State& State) { GenerateOneChunk(State, FZorvTerrainConfig(), FIntVector(2, 3, 0)); }
BENCHMARK(BM_TerrainGenerateSurfaceChunkAbove)->Unit(benchmark::kMicrosecond);

// The same chunk of a site with a top layer, four folded strata and two veins.
static void BM_TerrainGenerateLayeredSurfaceChunk(benchmark::State& State) { GenerateOneChunk(State, MakeLayeredSiteConfig(), FIntVector(2, 3, -1)); }
BENCHMARK(BM_TerrainGenerateLayeredSurfaceChunk)->Unit(benchmark::kMicrosecond);

// Every chunk CollectSiteChunks lists for the default configuration, generated in parallel
// on all cores (one chunk per iteration, as the terrain actor does it).
static void BM_TerrainGenerateSite(benchmark::State& State)
{
    FTaskPool::Get().Start(FTaskPool::DefaultNumWorkers());
    const FZorvVoxelWorld World(FZorvTerrainConfig(), {});
    TArray<FIntVector> Coords;
    World.CollectSiteChunks(Coords);
    TArray<TUniquePtr<FZorvVoxelChunk>> Slots(Coords.size());
    for (auto _ : State)
    {
        ParallelFor(static_cast<int32>(Coords.size()), [&](int32 I) {
            Slots[I] = std::make_unique<FZorvVoxelChunk>(Coords[I]);
            World.Generator.FillChunk(*Slots[I]);
        });
        benchmark::DoNotOptimize(Slots.data());
    }
    State.counters["chunks"] = static_cast<double>(Coords.size());
    State.counters["workers"] = FTaskPool::Get().GetNumWorkers();
}
BENCHMARK(BM_TerrainGenerateSite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Listing the site's chunks, with its uniform-chunk proofs.
static void BM_TerrainCollectSiteChunks(benchmark::State& State)
{
    const FZorvVoxelWorld World(FZorvTerrainConfig(), {});
    for (auto _ : State)
    {
        TArray<FIntVector> Coords;
        World.CollectSiteChunks(Coords);
        benchmark::DoNotOptimize(Coords.data());
    }
}
BENCHMARK(BM_TerrainCollectSiteChunks)->Unit(benchmark::kMicrosecond);

// A shovel-sized dig (sphere of radius 40 cm) into stored ground at the surface; each
// iteration digs a fresh spot.
static void BM_TerrainSubtract40cm(benchmark::State& State)
{
    FTaskPool::Get().Start(FTaskPool::DefaultNumWorkers());
    FZorvVoxelWorld World(MakeLayeredSiteConfig(), {});
    TArray<FIntVector> Coords;
    World.CollectSiteChunks(Coords);
    TArray<TUniquePtr<FZorvVoxelChunk>> Slots(Coords.size());
    ParallelFor(static_cast<int32>(Coords.size()), [&](int32 I) {
        Slots[I] = std::make_unique<FZorvVoxelChunk>(Coords[I]);
        World.Generator.FillChunk(*Slots[I]);
    });
    for (TUniquePtr<FZorvVoxelChunk>& Slot : Slots)
    {
        World.InsertChunk(std::move(Slot));
    }
    FZorvOp Op;
    Op.Radius = 40;
    Op.Strength = 48;
    Op.Power = 20;
    uint32 Spot = 1;
    double Litres = 0;
    for (auto _ : State)
    {
        Spot = Spot * 1664525u + 1013904223u;
        const float X = static_cast<float>(Spot % 12000) - 6000.0f;
        const float Y = static_cast<float>((Spot >> 16) % 12000) - 6000.0f;
        Op.Center = FVector(X, Y, World.Generator.GetSurfaceHeightCm(X, Y) - 10.0f);
        const FZorvOpResult Result = World.ApplyOp(Op);
        Litres += Result.TotalLitres;
    }
    State.counters["litres_per_dig"] = Litres / static_cast<double>(State.iterations());
}
BENCHMARK(BM_TerrainSubtract40cm)->Unit(benchmark::kMicrosecond);
