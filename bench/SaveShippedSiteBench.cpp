// The game thread's share of a site save on the shipped site (L_Site seed 42 opened as a listen
// server), with little and with much dug ground, as the real game mode makes it: the autosave
// (SaveSite) and a save to a named slot ("ZorvSave NAME", the pause menu's save), both asked of
// the game mode by the host. The dug ground is a hollow under the surface in one chunk after
// another, round the claim and downwards, until the chunk records of the terrain blob come to
// the asked kilobytes. They are encoded once before the timing, as the game encodes settled
// chunks ahead of a save, so a row gives what saving that much dug ground costs, not the
// encoding of fresh digging; the fresh row digs one shovel stroke before each save (untimed),
// whose chunks that save must encode itself. Each save's file write finishes before the next
// save (untimed).
// Counters: game_thread_ms (median of the game mode's own measure of each save, LastSaveMs),
// p99_ms, max_ms, blob_mb (the terrain blob), chunks (dug chunks), and terrain_ms and world_ms, the two
// phases of one more gathering of the site.

#include "BenchListenSite.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
constexpr double ChunkCm = 800.0;

// Digs one hollow per chunk, on a grid of 11 x 11 chunks round the claim's centre (the claim's
// column), layer by layer downwards, until the blob holds at least BlobBytes; once the column is
// hollowed to its foot, it goes round again with the hollows shifted by half a chunk, so that
// the records grow. Returns the blob's size.
int64 DigUntilBlobHolds(AZorvSiteTerrain& Terrain, int64 BlobBytes)
{
    const FZorvTerrainConfig& Site = Terrain.Config;
    const double CentreX = 25.0 * Site.ClaimCenterVoxel.X;
    const double CentreY = 25.0 * Site.ClaimCenterVoxel.Y;
    const double Top = double(Site.SurfaceBaseZ) - ChunkCm;
    TArray<uint8> Blob;
    int32 Dug = 0;
    for (int32 Pass = 0; Pass < 8; ++Pass)
    {
        const FVector Shift(0.5 * ChunkCm * (Pass & 1), 0.5 * ChunkCm * ((Pass >> 1) & 1), -0.5 * ChunkCm * ((Pass >> 2) & 1));
        for (int32 Layer = 0; Layer < 100; ++Layer)
        {
            for (int32 X = -5; X <= 5; ++X)
            {
                for (int32 Y = -5; Y <= 5; ++Y)
                {
                    FZorvOp Op;
                    Op.Mode = EZorvOpMode::Subtract;
                    Op.Center = FVector(CentreX + ChunkCm * X, CentreY + ChunkCm * Y, Top - ChunkCm * Layer) + Shift;
                    Op.Radius = 120.f;
                    Op.Strength = 254.f;
                    Op.Power = 200.f;
                    Op.Tier = 9;
                    Terrain.ApplyOpAuthority(Op);
                    if (++Dug % 40 == 0)
                    {
                        Terrain.SaveTerrainBlob(Blob);
                        if (int64(Blob.size()) >= BlobBytes)
                        {
                            return int64(Blob.size());
                        }
                    }
                }
            }
        }
    }
    Terrain.SaveTerrainBlob(Blob);
    return int64(Blob.size());
}

// A shovel-sized stroke at the claim's centre, a little deeper each time.
void DigStroke(AZorvSiteTerrain& Terrain, int32 Stroke)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Center = FVector(25.0 * Terrain.Config.ClaimCenterVoxel.X + 200.0, 25.0 * Terrain.Config.ClaimCenterVoxel.Y + 200.0,
                        double(Terrain.Config.SurfaceBaseZ) - 20.0 * Stroke);
    Op.Radius = 40.f;
    Op.Strength = 254.f;
    Op.Power = 200.f;
    Op.Tier = 9;
    Terrain.ApplyOpAuthority(Op);
}
} // namespace

static void BM_SaveShippedSiteGameThread(benchmark::State& State)
{
    const int64 BlobBytes = State.range(0) * 1024;
    const bool bNamed = State.range(1) != 0;
    const bool bFresh = State.range(2) != 0;
    FBenchListenSite Site("SaveSiteBenchEngine");
    UWorld* World = Site.World;
    APlayerController* Host = World ? World->GetFirstPlayerController() : nullptr;
    AZorvGameMode* GameMode = World ? World->GetAuthGameMode<AZorvGameMode>() : nullptr;
    AZorvSiteTerrain* Terrain = nullptr;
    if (World)
    {
        Site.Tick(60);
        for (AZorvSiteTerrain* Found : TActorRange<AZorvSiteTerrain>(World))
        {
            Terrain = Found;
        }
    }
    if (!Host || !GameMode || !Terrain)
    {
        FLog::SetConsoleEnabled(true);
        State.SkipWithError(("L_Site did not open with a host, its game mode and a site terrain: " + Site.Error).c_str());
        return;
    }
    const int64 Blob = DigUntilBlobHolds(*Terrain, BlobBytes);
    Site.Tick(10);
    TArray<double> Ms;
    int32 Stroke = 0;
    for (auto _ : State)
    {
        if (bFresh)
        {
            State.PauseTiming();
            DigStroke(*Terrain, Stroke++);
            State.ResumeTiming();
        }
        if (bNamed)
        {
            GameMode->HandleSaveCommand(Host, "BenchNamed");
        }
        else
        {
            GameMode->SaveSite(false);
        }
        State.PauseTiming();
        Ms.push_back(GameMode->LastSaveMs);
        ZorvSaveWriter::WaitForPendingWrite();
        Site.Tick();
        State.ResumeTiming();
    }
    // One gathering more, for the split of the game thread's time between its two phases.
    UZorvSaveGame* Probe = NewObject<UZorvSaveGame>();
    const ZorvSiteGather::FZorvGatherStats Phases =
        ZorvSiteGather::Gather(World, *World->GetGameState<AZorvGameState>(), GameMode->SlotName, GameMode->Session, *Probe);
    State.counters["piles"] = double(Probe->Piles.size());
    State.counters["items"] = double(Probe->Items.size());
    State.counters["placeables"] = double(Probe->Placeables.size() + Probe->Lines.size());
    const AZorvGameState* GameState = World->GetGameState<AZorvGameState>();
    State.counters["survey_cells"] = GameState->DepthSurvey ? GameState->DepthSurvey->NumCells() : 0;
    Probe->MarkAsGarbage();
    State.counters["terrain_ms"] = Phases.TerrainMs;
    State.counters["world_ms"] = Phases.WorldMs;
    std::sort(Ms.begin(), Ms.end());
    State.counters["game_thread_ms"] = Ms.empty() ? 0.0 : Ms[Ms.size() / 2];
    State.counters["p99_ms"] = Ms.empty() ? 0.0 : Ms[std::min(Ms.size() - 1, Ms.size() * 99 / 100)];
    State.counters["max_ms"] = Ms.empty() ? 0.0 : Ms.back();
    State.counters["blob_mb"] = double(Blob) / (1024.0 * 1024.0);
    State.counters["chunks"] = Terrain->GetModifiedChunkCount();
}
// Arguments: the blob's kilobytes of dug ground; 0 for the autosave or 1 for a named save; 1 to
// dig a stroke before each save.
BENCHMARK(BM_SaveShippedSiteGameThread)
    ->ArgNames({"blob_kb", "named", "fresh"})
    ->Args({512, 0, 0})
    ->Args({4096, 0, 0})
    ->Args({10240, 0, 0})
    ->Args({20480, 0, 0})
    ->Args({512, 1, 0})
    ->Args({4096, 1, 0})
    ->Args({4096, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
