// The site players get: L_Site's own terrain (its authored chambers and the site's karst) on
// seed 42, not a test configuration. How long a new site takes to be ready, how long a chunk
// touching a chamber takes to generate, and how long the top chunks take to mesh. Each prints
// a hash of the bytes it made, so a faster build can be held to the same ground.

#include "Engine/Core/Tasks/TaskPool.h"
#include "Engine/Object/PropertyJson.h"
#include "Engine/World/MapLoader.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include "../BenchSite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

namespace
{
uint32 HashBytes(uint32 H, const void* Data, size_t Size)
{
    const uint8* P = static_cast<const uint8*>(Data);
    for (size_t I = 0; I < Size; ++I)
    {
        H = (H ^ P[I]) * 16777619u;
    }
    return H;
}

double Percentile(TArray<double> Values, double Fraction)
{
    if (Values.empty())
    {
        return 0.0;
    }
    std::sort(Values.begin(), Values.end());
    return Values[std::min(Values.size() - 1, static_cast<size_t>(Fraction * static_cast<double>(Values.size())))];
}

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A new shipped site made ready on all cores.
void BM_ShippedSiteInit(benchmark::State& State)
{
    BenchSiteInit(State, [&State](UWorld* World) { return PlaceShippedSite(World, State); });
}
BENCHMARK(BM_ShippedSiteInit)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same, and every room below the surface built too: when the whole site is in.
void BM_ShippedSiteInitWholeGround(benchmark::State& State)
{
    BenchSiteInit(State, [&State](UWorld* World) { return PlaceShippedSite(World, State); }, true);
}
BENCHMARK(BM_ShippedSiteInitWholeGround)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The shipped site's voxel world alone (no actor), for the chunk benches.
struct FShippedGround
{
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = nullptr;
    TUniquePtr<FZorvVoxelWorld> Voxels;
};

FShippedGround& ShippedGround(benchmark::State& State)
{
    static FShippedGround Ground;
    if (!Ground.Voxels)
    {
        Ground.World = UWorld::CreateWorld(nullptr, FName("ShippedSiteChunkBench"));
        Ground.Terrain = PlaceShippedSite(Ground.World, State);
        if (Ground.Terrain)
        {
            Ground.Terrain->PrepareGeneration();
            Ground.Voxels = std::make_unique<FZorvVoxelWorld>(Ground.Terrain->Config, Ground.Terrain->Palette);
        }
    }
    return Ground;
}

/// The site chunks within reach of a chamber.
TArray<FIntVector> ChamberChunks(const FZorvVoxelWorld& Voxels)
{
    TArray<FIntVector> Site;
    Voxels.CollectSiteChunks(Site);
    TArray<FIntVector> Touching;
    TArray<int32> Near;
    for (const FIntVector& C : Site)
    {
        Near.clear();
        Voxels.Generator.CollectChambersNear(C * FZorvVoxelChunk::Size, C * FZorvVoxelChunk::Size + FIntVector(31, 31, 31), Near);
        if (!Near.empty())
        {
            Touching.push_back(C);
        }
    }
    return Touching;
}

/// Meshes Chunks of the shipped ground on one core, each gathered beforehand, every iteration;
/// counts their vertices and hashes their positions, colours and second texture coordinates.
void MeshChunks(benchmark::State& State, const FShippedGround& Ground, const TArray<FIntVector>& Chunks)
{
    const FZorvVoxelWorld& Voxels = *Ground.Voxels;
    FZorvMeshContext Context;
    Context.Generator = &Voxels.Generator;
    Context.Palette = &Voxels.Palette;
    Context.SurfaceMaterial = Ground.Terrain->Config.SurfaceMaterial;
    for (const FVector2D& Band : Ground.Terrain->WetBandsM)
    {
        Context.WetBands.emplace_back(float(Band.X), float(Band.Y));
    }
    struct FBlock
    {
        TArray<int8> Density;
        TArray<uint8> Material;
        TArray<float> SurfaceCm;
    };
    TArray<FBlock> Blocks(Chunks.size());
    for (size_t I = 0; I < Chunks.size(); ++I)
    {
        ZorvTerrain::GatherBlockForMeshing(Voxels, Chunks[I], Blocks[I].Density, Blocks[I].Material, Blocks[I].SurfaceCm);
    }
    FZorvChunkMeshData Out;
    for (auto _ : State)
    {
        for (size_t I = 0; I < Chunks.size(); ++I)
        {
            Context.ChunkCoord = Chunks[I];
            ZorvTerrain::MeshChunk(Blocks[I].Density, Blocks[I].Material, Context, Blocks[I].SurfaceCm, Out);
            benchmark::DoNotOptimize(Out.Positions.data());
        }
    }
    // The bytes once more, untimed: hashing them a byte at a time costs a fifth of the meshing.
    uint32 Hash = 2166136261u;
    int32 Vertices = 0;
    for (size_t I = 0; I < Chunks.size(); ++I)
    {
        Context.ChunkCoord = Chunks[I];
        ZorvTerrain::MeshChunk(Blocks[I].Density, Blocks[I].Material, Context, Blocks[I].SurfaceCm, Out);
        Hash = HashBytes(Hash, Out.Positions.data(), Out.Positions.size() * sizeof(FVector));
        Hash = HashBytes(Hash, Out.Colors.data(), Out.Colors.size() * sizeof(FColor));
        Hash = HashBytes(Hash, Out.UV1.data(), Out.UV1.size() * sizeof(FVector2D));
        Vertices += static_cast<int32>(Out.Positions.size());
    }
    State.counters["chunks"] = static_cast<double>(Chunks.size());
    State.counters["vertices"] = Vertices;
    State.counters["mesh_hash"] = static_cast<double>(Hash);
}

// Every site chunk within reach of a chamber, generated one after the other on one core: the
// median, 90th percentile and slowest chunk, and a hash of all their voxels.
void BM_ShippedSiteChamberChunks(benchmark::State& State)
{
    FShippedGround& Ground = ShippedGround(State);
    if (!Ground.Voxels)
    {
        return;
    }
    const FZorvTerrainGenerator& Gen = Ground.Voxels->Generator;
    const TArray<FIntVector> Touching = ChamberChunks(*Ground.Voxels);
    TArray<int8> Density(FZorvVoxelChunk::NumVoxels);
    TArray<uint8> Material(FZorvVoxelChunk::NumVoxels);
    TArray<double> Times;
    // Each chunk's best time over the iterations too: on a shared, busy machine the other
    // work only ever adds, so the best of a few passes is the steadier figure to compare.
    TArray<double> Best(Touching.size(), std::numeric_limits<double>::infinity());
    uint32 Hash = 2166136261u;
    for (auto _ : State)
    {
        Times.clear();
        Hash = 2166136261u;
        FZorvTerrainGenerator::ForgetChunkColumns();
        for (size_t I = 0; I < Touching.size(); ++I)
        {
            const double Start = Seconds();
            Gen.FillChunk(Touching[I], Density.data(), Material.data());
            Times.push_back(Seconds() - Start);
            Best[I] = std::min(Best[I], Times.back());
            Hash = HashBytes(Hash, Density.data(), Density.size());
            Hash = HashBytes(Hash, Material.data(), Material.size());
        }
    }
    // The same chunks of the same ground without its chambers: what cutting them adds.
    FZorvTerrainConfig Open = Gen.Config;
    Open.Chambers.clear();
    const FZorvTerrainGenerator OpenGen(Open);
    TArray<double> OpenTimes;
    TArray<double> OpenBest(Touching.size(), std::numeric_limits<double>::infinity());
    constexpr int32 OpenPasses = 3;
    for (int32 Pass = 0; Pass < OpenPasses; ++Pass)
    {
        FZorvTerrainGenerator::ForgetChunkColumns();
        for (size_t I = 0; I < Touching.size(); ++I)
        {
            const double Start = Seconds();
            OpenGen.FillChunk(Touching[I], Density.data(), Material.data());
            const double Time = Seconds() - Start;
            if (Pass == 0)
            {
                OpenTimes.push_back(Time); // the first pass alone, as the figure has always been taken
            }
            OpenBest[I] = std::min(OpenBest[I], Time);
        }
    }
    State.counters["open_median_ms"] = 1000.0 * Percentile(OpenTimes, 0.5);
    State.counters["open_best_median_ms"] = 1000.0 * Percentile(OpenBest, 0.5);
    State.counters["best_median_ms"] = 1000.0 * Percentile(Best, 0.5);
    State.counters["best_p90_ms"] = 1000.0 * Percentile(Best, 0.9);
    State.counters["chunks"] = static_cast<double>(Touching.size());
    State.counters["median_ms"] = 1000.0 * Percentile(Times, 0.5);
    State.counters["p90_ms"] = 1000.0 * Percentile(Times, 0.9);
    State.counters["max_ms"] = 1000.0 * Percentile(Times, 1.0);
    State.counters["bytes_hash"] = static_cast<double>(Hash);
}
BENCHMARK(BM_ShippedSiteChamberChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Median, 90th percentile and slowest of Times, in ms, as counters named Prefix + "median_ms" ...
void TimeCounters(benchmark::State& State, const std::string& Prefix, const TArray<double>& Times)
{
    State.counters[Prefix + "median_ms"] = 1000.0 * Percentile(Times, 0.5);
    State.counters[Prefix + "p90_ms"] = 1000.0 * Percentile(Times, 0.9);
    State.counters[Prefix + "max_ms"] = 1000.0 * Percentile(Times, 1.0);
}

// The deep ground one chunk at a time on one core: every chunk of the site within reach of a
// chamber down to the deepest (not only the ones the site lists at its start), and plain deep
// chunks of the claim that no chamber reaches (strata, veins and noise alone), every 3 chunks
// down nine columns, each column top to bottom. Each set's median, 90th percentile and slowest
// chunk of the first pass and of each chunk's best pass (the steadier figure on a busy machine),
// every pass from a cold memo of chunk columns; the same of every chunk filled from nothing
// ("cold_"); and a hash of its bytes.
void BM_ShippedSiteDeepChunks(benchmark::State& State)
{
    FShippedGround& Ground = ShippedGround(State);
    if (!Ground.Voxels)
    {
        return;
    }
    const FZorvTerrainGenerator& Gen = Ground.Voxels->Generator;
    FIntVector Min, Max;
    Gen.GetSiteChunkRange(Min, Max);
    TArray<FIntVector> Sets[2];
    TArray<int32> Near;
    for (int32 CZ = Max.Z; CZ >= Min.Z; --CZ)
    {
        for (int32 CY = Min.Y; CY <= Max.Y; ++CY)
        {
            for (int32 CX = Min.X; CX <= Max.X; ++CX)
            {
                const FIntVector C(CX, CY, CZ);
                Near.clear();
                Gen.CollectChambersNear(C * FZorvVoxelChunk::Size, C * FZorvVoxelChunk::Size + FIntVector(31, 31, 31), Near);
                if (!Near.empty())
                {
                    Sets[0].push_back(C);
                }
                else if (CZ <= -3 && CZ % 3 == 0 && (CX == -5 || CX == -1 || CX == 3) && (CY == -5 || CY == -1 || CY == 3))
                {
                    Sets[1].push_back(C);
                }
            }
        }
    }
    // Each chunk column top to bottom, as digging down fills them: a chunk starts from what the
    // one above it left in the generator's memo of chunk columns.
    for (TArray<FIntVector>& Set : Sets)
    {
        std::stable_sort(Set.begin(), Set.end(), [](const FIntVector& A, const FIntVector& B) {
            return A.Y != B.Y ? A.Y < B.Y : A.X != B.X ? A.X < B.X : A.Z > B.Z;
        });
    }
    TArray<int8> Density(FZorvVoxelChunk::NumVoxels);
    TArray<uint8> Material(FZorvVoxelChunk::NumVoxels);
    TArray<double> First[2], Best[2], Cold[2];
    uint32 Hash[2] = {};
    for (int32 S = 0; S < 2; ++S)
    {
        Best[S].assign(Sets[S].size(), std::numeric_limits<double>::infinity());
    }
    bool bFirst = true;
    for (auto _ : State)
    {
        for (int32 S = 0; S < 2; ++S)
        {
            Hash[S] = 2166136261u;
            // Every pass starts cold: no chunk is helped by an earlier pass.
            FZorvTerrainGenerator::ForgetChunkColumns();
            for (size_t I = 0; I < Sets[S].size(); ++I)
            {
                const double Start = Seconds();
                Gen.FillChunk(Sets[S][I], Density.data(), Material.data());
                const double Time = Seconds() - Start;
                if (bFirst)
                {
                    First[S].push_back(Time);
                }
                Best[S][I] = std::min(Best[S][I], Time);
                Hash[S] = HashBytes(Hash[S], Density.data(), Density.size());
                Hash[S] = HashBytes(Hash[S], Material.data(), Material.size());
            }
        }
        bFirst = false;
    }
    // And each chunk from nothing, as the first chunk filled in its column is.
    for (int32 S = 0; S < 2; ++S)
    {
        for (size_t I = 0; I < Sets[S].size(); ++I)
        {
            FZorvTerrainGenerator::ForgetChunkColumns();
            const double Start = Seconds();
            Gen.FillChunk(Sets[S][I], Density.data(), Material.data());
            Cold[S].push_back(Seconds() - Start);
        }
    }
    const char* Names[2] = {"chamber_", "plain_"};
    for (int32 S = 0; S < 2; ++S)
    {
        State.counters[std::string(Names[S]) + "chunks"] = static_cast<double>(Sets[S].size());
        TimeCounters(State, Names[S], First[S]);
        TimeCounters(State, std::string(Names[S]) + "cold_", Cold[S]);
        TimeCounters(State, std::string(Names[S]) + "best_", Best[S]);
        State.counters[std::string(Names[S]) + "hash"] = static_cast<double>(Hash[S]);
    }
}
BENCHMARK(BM_ShippedSiteDeepChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The top chunks around the claim, meshed on one core as the site's first meshing does
// (gathered beforehand): the time of all sixteen (the bench's hash of their bytes untimed).
void BM_ShippedSiteSurfaceChunkMesh(benchmark::State& State)
{
    FShippedGround& Ground = ShippedGround(State);
    if (!Ground.Voxels)
    {
        return;
    }
    TArray<FIntVector> Top;
    for (int32 Y = -2; Y < 2; ++Y)
    {
        for (int32 X = -2; X < 2; ++X)
        {
            const float H = Ground.Voxels->Generator.GetSurfaceHeightCm(800.f * X + 400.f, 800.f * Y + 400.f);
            Top.push_back(FIntVector(X, Y, FZorvVoxelChunk::ChunkOf(static_cast<int32>(std::floor(H / 25.f)))));
        }
    }
    MeshChunks(State, Ground, Top);
}
BENCHMARK(BM_ShippedSiteSurfaceChunkMesh)->Unit(benchmark::kMicrosecond);

// The chunks within reach of a chamber, meshed on one core (gathered beforehand): the time of
// all of them.
void BM_ShippedSiteChamberChunkMesh(benchmark::State& State)
{
    FShippedGround& Ground = ShippedGround(State);
    if (Ground.Voxels)
    {
        MeshChunks(State, Ground, ChamberChunks(*Ground.Voxels));
    }
}
BENCHMARK(BM_ShippedSiteChamberChunkMesh)->Unit(benchmark::kMillisecond);
} // namespace
