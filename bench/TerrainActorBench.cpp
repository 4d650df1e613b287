// The terrain actor: initialising the default-size site (generation, meshing and the colliders of
// every listed chunk on all cores), one shovel stroke through ApplyOpAuthority to re-meshed
// chunks and a world tick that hands them to the collider cook, and the
// bytes the synchronisation sends for a 100-edit batch and for a 200-chunk join snapshot.

#include "../Tests/ZorvTerrain/ZorvGroundFixtures.h"

#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvOpWire.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <benchmark/benchmark.h>

using namespace ZorvGroundFixtures;

namespace
{
FZorvTerrainConfig DefaultSizeSite()
{
    // Only the extent of the test configuration is replaced: 512 by 512 voxels across and 448
    // high.
    FZorvTerrainConfig Config = MakeTestConfig();
    Config.SiteMinVoxel = FIntVector(-256, -256, -384);
    Config.SiteMaxVoxel = FIntVector(256, 256, 64);
    return Config;
}

// A world with one terrain actor, ready to dig once constructed. It ends the world on destruction,
// so Terrain must not be used after the FSite is gone.
struct FSite
{
    UWorld* World = nullptr;
    AZorvTerrainActor* Terrain = nullptr;

    explicit FSite(ENetMode NetMode = NM_Standalone)
    {
        World = UWorld::CreateWorld(nullptr, FName("TerrainBench"), NetMode);
        World->BeginPlay();
        // Spawning is deferred because the configuration and palette have to be in place before
        // FinishSpawning starts generation.
        Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
        Terrain->Config = DefaultSizeSite();
        Terrain->Palette = MakeTestPalette();
        Terrain->FinishSpawning(FTransform::Identity);
    }
    ~FSite() { World->EndWorld(EEndPlayReason::Quit, true); }
};

void BM_TerrainActorInitDefaultSite(benchmark::State& State)
{
    int32 Components = 0;
    for (auto _ : State)
    {
        // Creating the world and filling in the configuration stay out of the timing, which covers
        // only FinishSpawning and the first tick.
        State.PauseTiming();
        UWorld* World = UWorld::CreateWorld(nullptr, FName("TerrainInitBench"));
        World->BeginPlay();
        AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
        Terrain->Config = DefaultSizeSite();
        Terrain->Palette = MakeTestPalette();
        State.ResumeTiming();
        Terrain->FinishSpawning(FTransform::Identity); // BeginPlay: generation and meshing
        World->Tick(LEVELTICK_All, 1.f / 60.f);        // the physics subsystem cooks every chunk's collider
        State.PauseTiming();
        // Read before EndWorld, while the actor is still there; the counter reports the last pass.
        Components = Terrain->GetNumChunkComponents();
        World->EndWorld(EEndPlayReason::Quit, true);
        // The timer has to be running again when the pass ends, because the library stops it
        // itself after the last one.
        State.ResumeTiming();
    }
    State.counters["components"] = Components;
}
BENCHMARK(BM_TerrainActorInitDefaultSite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TerrainActorShovelStroke(benchmark::State& State)
{
    FSite Site;
    int32 I = 0;
    for (auto _ : State)
    {
        // Strokes walk along X in steps of 37 and move 25 along Y after every 160, so successive
        // strokes meet fresh ground: stroke 161 lands at X -2963, Y 25. The second argument wraps
        // at 256, so stroke 7 passes 287 as 31.
        FZorvOp Scoop = MakeScoopOp(FVector(-3000.0 + 37.0 * (I % 160), 25.0 * (I / 160), 0), uint8(I * 41));
        ++I;
        benchmark::DoNotOptimize(Site.Terrain->ApplyOpAuthority(Scoop));
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f); // swaps in the re-meshed chunks that are ready
    }
}
BENCHMARK(BM_TerrainActorShovelStroke)->Unit(benchmark::kMillisecond);

void BM_TerrainOpBatchBytes(benchmark::State& State)
{
    TArray<FZorvOp> Ops;
    for (int32 I = 0; I < 100; ++I)
    {
        Ops.push_back(MakeScoopOp(FVector(10.0 * I, 0, 0), uint8(I)));
        // Sequence numbers run from 1 to 100 in batch order, set by hand because these operations
        // never pass through a terrain actor.
        Ops.back().Seq = uint32(I + 1);
    }
    TArray<uint8> Bytes;
    for (auto _ : State)
    {
        ZorvOpWire::EncodeOps(Ops, Bytes);
        benchmark::DoNotOptimize(Bytes.data());
    }
    State.counters["bytes"] = double(Bytes.size());
}
BENCHMARK(BM_TerrainOpBatchBytes);

void BM_TerrainSnapshot200Chunks(benchmark::State& State)
{
    FSite Site(NM_ListenServer);
    int32 Made = 0;
    // Made advances with Cx, and both loops test it, so digging stops at exactly 200. That is
    // twelve full rows of 16 (192) and the first 8 columns of the row at Cy 4.
    for (int32 Cy = -8; Cy < 8 && Made < 200; ++Cy)
    {
        for (int32 Cx = -8; Cx < 8 && Made < 200; ++Cx, ++Made)
        {
            // The added 400 centres each dig in its 800-unit square; Cx -8 gives X -6000.
            // Neighbouring digs are therefore 800 units apart.
            FZorvOp Dig = MakeToolDigOp(FVector(800.0 * Cx + 400, 800.0 * Cy + 400, -200.0), 90.f, 100.f);
            Dig.Strength = 254;
            Site.Terrain->ApplyOpAuthority(Dig);
        }
    }
    TArray<TArray<uint8>> Parts;
    // Filled in by BuildSnapshotParts along with Parts; the benchmark itself does not read it.
    uint32 Seq = 0;
    for (auto _ : State)
    {
        Site.Terrain->BuildSnapshotParts(Parts, Seq);
        benchmark::DoNotOptimize(Parts.data());
    }
    // Summed outside the timed loop, over the parts left by the last pass.
    size_t Total = 0;
    for (const TArray<uint8>& Part : Parts)
    {
        Total += Part.size();
    }
    // Reports the count the terrain holds, which shows whether the 200 digs really changed 200
    // chunks.
    State.counters["modified_chunks"] = Site.Terrain->GetModifiedChunkCount();
    State.counters["bytes"] = double(Total);
    State.counters["parts"] = double(Parts.size());
}
BENCHMARK(BM_TerrainSnapshot200Chunks)->Unit(benchmark::kMillisecond);
} // namespace
