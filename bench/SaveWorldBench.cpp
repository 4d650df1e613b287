// The game-thread time of one site save as the autosave runs it: gathering a busy site (300 dug
// terrain chunks, 500 piles, 100 loose items), serialising it and queueing the file write. The
// played variant is the site after ten minutes of a crew of four: a depth survey of 12,000
// dug cells and 3,000 other actors (props, lights, sounds, critters) beside the saved ones.
#include "../Tests/ZorvTerrain/ZorvGroundFixtures.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace
{
using namespace ZorvGroundFixtures;

// The whole site is built before the timed loop, so its cost stays out of the result. The loop
// then saves that unchanged site again and again, and the counters are read while the world still
// exists.
void BM_SaveWorldBusySite(benchmark::State& State)
{
    const bool bPlayed = State.range(0) != 0;
    FString Folder = "/tmp/zorv_saveworld_bench_XXXXXX";
    // mkdtemp replaces the X's in Folder's own buffer, so from here on Folder holds the real path.
    // A failure returns before any process-wide setting has changed, so there is nothing to
    // restore.
    if (!::mkdtemp(Folder.data()))
    {
        State.SkipWithError("no temporary folder");
        return;
    }
    const FString PreviousSaved = FPaths::ProjectSavedDir();
    FPaths::SetProjectSavedDir(Folder + "/Saved");
    FLog::SetConsoleEnabled(false);

    UWorld* World = UWorld::CreateWorld(nullptr, FName("SaveWorldBench"), NM_ListenServer);
    World->BeginPlay();
    AZorvGameState* GS = World->SpawnActor<AZorvGameState>();
    World->SetGameState(GS);
    UZorvContentRegistry* Registry = NewObject<UZorvContentRegistry>();
    // Set by hand, as the registry's two definitions are made right here.
    Registry->bLoaded = true;
    GS->ContentRegistry = Registry;
    UZorvResourceDef* Dirt = NewObject<UZorvResourceDef>(Registry);
    Dirt->ResourceId = "Dirt";
    Registry->Resources.push_back(Dirt);
    UZorvToolDef* Shovel = NewObject<UZorvToolDef>(Registry);
    Shovel->ToolId = "Shovel";
    Registry->Tools.push_back(Shovel);

    // Spawning is deferred so that the bounds and the palette are in place before FinishSpawning
    // runs.
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    Terrain->Config = MakeTestConfig();
    Terrain->Config.SiteMinVoxel = FIntVector(-256, -256, -384);
    Terrain->Config.SiteMaxVoxel = FIntVector(256, 256, 64);
    Terrain->Palette = MakeTestPalette();
    Terrain->FinishSpawning(FTransform::Identity);
    // One small hollow per chunk, below the surface, until 300 chunks are dug.
    for (int32 Z = -1; Z >= -10 && Terrain->GetModifiedChunkCount() < 300; --Z)
    {
        // A layer offers 15 x 15 = 225 chunks, so 300 need at least a second layer. Each loop
        // repeats the count test because reaching 300 in the innermost one must end all three.
        for (int32 X = -7; X <= 7 && Terrain->GetModifiedChunkCount() < 300; ++X)
        {
            for (int32 Y = -7; Y <= 7 && Terrain->GetModifiedChunkCount() < 300; ++Y)
            {
                // Adding 400 puts the stroke in the middle of its 800 cm chunk: X = -7 gives
                // -5200, halfway between -5600 and -4800.
                FZorvOp Op = MakeToolDigOp(FVector(800.0 * X + 400.0, 800.0 * Y + 400.0, 800.0 * Z + 400.0), 60.f, 200.f);
                Op.Strength = 254;
                Op.Tier = 9;
                Terrain->ApplyOpAuthority(Op);
            }
        }
    }
    for (int32 I = 0; I < 500; ++I)
    {
        AZorvPileActor::SpawnOrTopUp(World, Dirt, 40.f, FVector(37.0 * I, 11.0 * I, 200.0));
    }
    for (int32 I = 0; I < 100; ++I)
    {
        AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeTool(Shovel), FVector(53.0 * I, -20.0, 300.0), FVector::ZeroVector);
    }

    if (bPlayed)
    {
        GS->DepthSurvey = std::make_shared<FZorvDepthSurvey>();
        for (int32 I = 0; I < 12000; ++I)
        {
            // The remainder runs from -60 to 59 and the quotient from -50 to 49, so the 12,000
            // keys are all different and no cell overwrites another: I = 0 gives (-60, -50), I =
            // 11999 gives (59, 49).
            const FZorvDepthSurvey::FCellKey Key(I % 120 - 60, I / 120 - 50);
            // The periods 7, 613 and 5 share no factor, so a combination returns only after 21,455
            // cells and no two of the 12,000 spans are alike.
            GS->DepthSurvey->Cells[Key] = FZorvSurveySpan{float(I % 7), -100.f - float(I % 613), -12.5f * float(I % 5)};
        }
        GS->DepthSurvey->MarkBaseline();
        for (int32 I = 0; I < 3000; ++I)
        {
            World->SpawnActor<AActor>(FVector(17.0 * I, 5.0 * I, 0.0), FRotator::ZeroRotator);
        }
    }

    FZorvSiteSession Session;
    Session.SiteName = "SITE 23 · GRAVEL HOLLOW";
    const FZorvSaveSlot Slot = *FZorvSaveSlot::Make("Bench");
    double GameThreadMs = 0.0;
    for (auto _ : State)
    {
        ZorvSiteGather::SaveSite(World, GS, Slot, Session, false, true, {}, &GameThreadMs);
        State.PauseTiming();
        // Waiting while the clock is paused keeps the disk out of the result, and no save starts
        // while the previous one's write is under way. After the last round it also means that no
        // write is pending when the folder is removed.
        ZorvSaveWriter::WaitForPendingWrite();
        State.ResumeTiming();
    }
    // One gathering more, for the split of the game thread's time between its two phases.
    UZorvSaveGame* Probe = NewObject<UZorvSaveGame>();
    const ZorvSiteGather::FZorvGatherStats Phases = ZorvSiteGather::Gather(World, *GS, Slot, Session, *Probe);
    Probe->MarkAsGarbage();
    State.counters["terrain_ms"] = Phases.TerrainMs;
    State.counters["world_ms"] = Phases.WorldMs;
    State.counters["chunks"] = Terrain->GetModifiedChunkCount();
    State.counters["game_thread_ms"] = GameThreadMs;
    State.counters["actors"] = double(World->GetActors().size());

    // The world ends while the console log is still off, and the saved directory is put back
    // before the folder it pointed into is deleted.
    World->EndWorld(EEndPlayReason::Quit, true);
    FLog::SetConsoleEnabled(true);
    FPaths::SetProjectSavedDir(PreviousSaved);
    std::filesystem::remove_all(Folder);
}
// With a fixed iteration count the library makes no trial runs to find one, so the costly site is
// not built extra times.
BENCHMARK(BM_SaveWorldBusySite)->ArgName("played")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
