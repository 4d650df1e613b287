// Sound and effect costs on the game thread: a burst of one-shot cues in one frame through
// the audio device's loopback output, and one frame of the full debris pool (move and redraw).
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "Engine/World/GameStateBase.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"

#include <benchmark/benchmark.h>

namespace
{
struct FBenchSite
{
    UWorld* World = nullptr;
    UZorvFXSubsystem* FX = nullptr;
    FBenchSite()
    {
        World = UWorld::CreateWorld(nullptr, FName("L_Site"), NM_ListenServer);
        World->SetGameState(World->SpawnActor<AGameStateBase>());
        World->BeginPlay();
        FX = UZorvFXSubsystem::Get(World);
    }
    ~FBenchSite()
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
};
} // namespace

static void BM_Play64OneShotsInOneFrame(benchmark::State& State)
{
    FAudioDevice* Device = FAudioDevice::Startup(EAudioOutput::Loopback);
    {
        FBenchSite Site;
        const EZorvSfx Cues[4] = {EZorvSfx::DigSoil, EZorvSfx::Clink, EZorvSfx::Plop, EZorvSfx::Scoop};
        for (auto _ : State)
        {
            for (int32 I = 0; I < 64; ++I)
            {
                Site.FX->PlaySfx(Cues[I % 4], FVector(100.0 * I, 0, 0), 0.8f);
            }
            State.PauseTiming();
            // The frame's sounds end before the next frame's burst, as short cues do.
            TArray<uint32> Ids;
            Device->ForEachActiveSound([&](const FActiveSoundInfo& Info) { Ids.push_back(Info.Id); });
            for (uint32 Id : Ids)
            {
                Device->Stop(Id);
            }
            State.ResumeTiming();
        }
        State.SetItemsProcessed(State.iterations() * 64);
    }
    FAudioDevice::Shutdown();
}
BENCHMARK(BM_Play64OneShotsInOneFrame)->Unit(benchmark::kMicrosecond);

static void BM_UpdateDebrisPoolOf600(benchmark::State& State)
{
    FBenchSite Site;
    Site.FX->SpawnDebris(FVector(0, 0, 500), FVector(0, 0, 1), FLinearColor(0.3f, 0.22f, 0.15f, 1.0f), 450, 600.0f, 1.0f);
    Site.FX->SpawnDebris(FVector(0, 0, 500), FVector(1, 0, 0), FLinearColor(0.3f, 0.22f, 0.15f, 1.0f), 150, 600.0f, 1.0f);
    for (int32 I = 0; I < 150; ++I)
    {
        Site.FX->DebrisPool[size_t(I)].bClodMesh = true; // drawn by the clod mesh
    }
    for (FZorvDebrisPiece& Piece : Site.FX->DebrisPool)
    {
        Piece.Life = 1e9f; // none ends during the run
    }
    for (auto _ : State)
    {
        Site.FX->UpdateDebris(1.0f / 60.0f);
    }
    State.SetItemsProcessed(State.iterations() * int64(Site.FX->DebrisPool.size()));
    State.counters["pieces"] = double(Site.FX->DebrisPool.size());
}
BENCHMARK(BM_UpdateDebrisPoolOf600)->Unit(benchmark::kMicrosecond);
