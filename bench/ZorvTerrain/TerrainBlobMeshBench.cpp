// Meshing a surface chunk, saving and loading the terrain blob, and the world hash.

#include "../../Tests/ZorvTerrain/ZorvGroundFixtures.h"

#include "ZorvTerrain/Private/ZorvChunkMesher.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace ZorvGroundFixtures;

namespace
{
// A world of the default site size with N modified chunks: one dig in each of N surface chunks.
TUniquePtr<FZorvVoxelWorld> MakeWorldWithModifiedChunks(int32 N)
{
    FZorvTerrainConfig Config = MakeTestConfig();
    Config.SiteMinVoxel = FIntVector(-256, -256, -384);
    Config.SiteMaxVoxel = FIntVector(256, 256, 64);
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(Config);
    int32 Made = 0;
    for (int32 Cy = -8; Cy < 8 && Made < N; ++Cy)
    {
        for (int32 Cx = -8; Cx < 8 && Made < N; ++Cx, ++Made)
        {
            FZorvOp Dig = MakeToolDigOp(FVector(800.0 * Cx + 400, 800.0 * Cy + 400, -200.0), 90.f, 100.f);
            Dig.Strength = 254;
            World->ApplyOp(Dig);
        }
    }
    return World;
}

// The test site with every chunk stored, as after a join's snapshot; OutSite lists them.
TUniquePtr<FZorvVoxelWorld> MakeWorldWithSiteStored(TArray<FIntVector>& OutSite)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    World->CollectSiteChunks(OutSite);
    for (const FIntVector& C : OutSite)
    {
        World->GetOrCreateChunk(C);
    }
    return World;
}

// Arg 0: the undug surface as generated (what a site's first meshing sees); arg 1: the same chunk
// with a fresh 1.2 m pit, whose vertices also work out freshness and wet bands.
void BM_MeshSurfaceChunk(benchmark::State& State)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    if (State.range(0) == 1)
    {
        FZorvOp Dig = MakeToolDigOp(FVector(400, 400, -50), 120.f, 100.f);
        Dig.Strength = 254;
        World->ApplyOp(Dig);
    }
    FZorvMeshContext Context;
    Context.Generator = &World->Generator;
    Context.Palette = &World->Palette;
    Context.ChunkCoord = FIntVector(0, 0, -1);
    Context.WetBands = {{3.8f, 4.3f}, {17.5f, 18.5f}};
    TArray<int8> D;
    TArray<uint8> M;
    World->GatherMeshBlock(Context.ChunkCoord, D, M);
    FZorvChunkMeshData Out;
    for (auto _ : State)
    {
        ZorvTerrain::MeshChunk(D, M, Context, Out);
        benchmark::DoNotOptimize(Out.Positions.data());
    }
    State.counters["vertices"] = double(Out.Positions.size());
}
BENCHMARK(BM_MeshSurfaceChunk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GatherAndMeshSurfaceChunk(benchmark::State& State)
{
    TArray<FIntVector> Site;
    TUniquePtr<FZorvVoxelWorld> World = MakeWorldWithSiteStored(Site);
    FZorvMeshContext Context;
    Context.Generator = &World->Generator;
    Context.Palette = &World->Palette;
    Context.ChunkCoord = FIntVector(0, 0, -1);
    TArray<int8> D;
    TArray<uint8> M;
    FZorvChunkMeshData Out;
    for (auto _ : State)
    {
        ZorvTerrain::MeshWorldChunk(*World, Context, D, M, Out);
        benchmark::DoNotOptimize(Out.Positions.data());
    }
}
BENCHMARK(BM_GatherAndMeshSurfaceChunk)->Unit(benchmark::kMicrosecond);

// The gather of the chunk above on its own: arg 0 the full block (every material from the
// generator where no chunk is stored), arg 1 the block for meshing only (what the game's path
// gathers: deep ground the mesher cannot see keeps no materials).
void BM_GatherSurfaceChunk(benchmark::State& State)
{
    TArray<FIntVector> Site;
    TUniquePtr<FZorvVoxelWorld> World = MakeWorldWithSiteStored(Site);
    const FIntVector Coord(0, 0, -1);
    TArray<int8> D;
    TArray<uint8> M;
    TArray<float> Surface;
    for (auto _ : State)
    {
        if (State.range(0) == 0)
        {
            World->GatherMeshBlock(Coord, D, M);
        }
        else
        {
            ZorvTerrain::GatherBlockForMeshing(*World, Coord, D, M, Surface);
        }
        benchmark::DoNotOptimize(D.data());
    }
}
BENCHMARK(BM_GatherSurfaceChunk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MeshUniformChunk(benchmark::State& State)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    FZorvMeshContext Context;
    Context.Generator = &World->Generator;
    Context.ChunkCoord = FIntVector(0, 0, -3);
    TArray<int8> D;
    TArray<uint8> M;
    FZorvChunkMeshData Out;
    for (auto _ : State)
    {
        ZorvTerrain::MeshWorldChunk(*World, Context, D, M, Out);
        benchmark::DoNotOptimize(Out.Look);
    }
}
BENCHMARK(BM_MeshUniformChunk)->Unit(benchmark::kMicrosecond);

void BM_SaveBlobCold(benchmark::State& State)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorldWithModifiedChunks(int32(State.range(0)));
    TArray<uint8> Blob;
    for (auto _ : State)
    {
        World->ForgetRecords();
        World->SaveBlob(Blob);
    }
    State.counters["chunks"] = World->CountModifiedChunks();
    State.counters["bytes_per_chunk"] = double(Blob.size()) / std::max(1, World->CountModifiedChunks());
}
BENCHMARK(BM_SaveBlobCold)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveBlobWarm(benchmark::State& State)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorldWithModifiedChunks(int32(State.range(0)));
    TArray<uint8> Blob;
    World->SaveBlob(Blob);
    for (auto _ : State)
    {
        World->SaveBlob(Blob);
    }
    State.counters["bytes"] = double(Blob.size());
}
BENCHMARK(BM_SaveBlobWarm)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadBlob(benchmark::State& State)
{
    TUniquePtr<FZorvVoxelWorld> Source = MakeWorldWithModifiedChunks(int32(State.range(0)));
    TArray<uint8> Blob;
    Source->SaveBlob(Blob);
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(Source->Config);
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(World->LoadBlob(Blob));
    }
}
BENCHMARK(BM_LoadBlob)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorldHash(benchmark::State& State)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorldWithModifiedChunks(int32(State.range(0)));
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(World->ComputeHash());
    }
}
BENCHMARK(BM_WorldHash)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace


// A chunk beside stored ones whose block is nevertheless uniform, as a join sees thousands of
// them: arg 0 the open air above the site's top stored chunks, arg 1 a stored chunk deep in
// solid ground among stored neighbours.
void BM_MeshUniformChunkBesideStored(benchmark::State& State)
{
    TArray<FIntVector> Site;
    TUniquePtr<FZorvVoxelWorld> World = MakeWorldWithSiteStored(Site);
    FZorvMeshContext Context;
    Context.Generator = &World->Generator;
    Context.Palette = &World->Palette;
    int32 TopZ = INT32_MIN, BottomZ = INT32_MAX;
    for (const FIntVector& C : Site)
    {
        TopZ = std::max(TopZ, C.Z);
        BottomZ = std::min(BottomZ, C.Z);
    }
    Context.ChunkCoord = State.range(0) == 0 ? FIntVector(0, 0, TopZ + 1) : FIntVector(0, 0, (TopZ + BottomZ) / 2 - 2);
    TArray<int8> D;
    TArray<uint8> M;
    FZorvChunkMeshData Out;
    for (auto _ : State)
    {
        ZorvTerrain::MeshWorldChunk(*World, Context, D, M, Out);
        benchmark::DoNotOptimize(Out.Look);
    }
    State.counters["uniform"] = ZorvTerrain::IsMeshBlockUniform(*World, Context.ChunkCoord) ? 1.0 : 0.0;
    State.counters["z"] = double(Context.ChunkCoord.Z);
}
BENCHMARK(BM_MeshUniformChunkBesideStored)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
