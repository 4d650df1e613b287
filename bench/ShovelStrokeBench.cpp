// One shovel stroke on the host, end to end, as game-thread time: the RPC body, its checks and
// traces, the cut through the terrain's one door (the voxels changed, the re-mesh queued) and
// the spoil into the sack, then in the frames after it the swap-in of the finished meshes and
// whatever else those frames cost above an idle frame (new colliders, finished cooks), until
// the ground's colliders are current. The time the workers spend meshing and cooking is not
// the game thread's and is not counted. The strokes walk along a row so that each one cuts
// fresh ground.

#include "Engine/Core/PlatformTime.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// Strokes on the host; StrokesPerFrame strokes follow each other within one frame (two workers
// digging side by side), the later ones meeting the re-mesh of the earlier one under way.
void RunShovelStrokes(benchmark::State& State, int32 StrokesPerFrame)
{
    UWorld* World = UWorld::CreateWorld(nullptr, "L_StrokeBench", NM_ListenServer);
    AZorvGameState* GS = World->SpawnActor<AZorvGameState>();
    World->SetGameState(GS);
    UZorvContentRegistry* Registry = NewObject<UZorvContentRegistry>();
    Registry->bLoaded = true;
    GS->ContentRegistry = Registry;
    GS->Unlocks.push_back(FName("Upgrade.Sack"));
    UZorvResourceDef* Soil = NewObject<UZorvResourceDef>(Registry);
    Soil->ResourceId = FName("Soil");
    for (int32 I = 0; I < 6; ++I)
    {
        UZorvGeoMaterial* Geo = NewObject<UZorvGeoMaterial>(Registry);
        Geo->BulkResource = Soil;
        Registry->GeoMaterials.push_back(Geo);
    }
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    Terrain->Config = ZorvTerrainTests::MakeFlatTestConfig(false);
    Terrain->Palette = ZorvTerrainTests::MakeTestPalette();
    Terrain->FinishSpawning(FTransform::Identity);
    AZorvPlayerController* PC = World->SpawnActor<AZorvPlayerController>();
    PC->SetIsLocalPlayerController(true);
    AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>(nullptr, FVector(-1500, 0, 93), FRotator());
    PC->Possess(Worker);
    World->BeginPlay();
    for (int32 I = 0; I < 20; ++I)
    {
        World->Tick(LEVELTICK_All, 0.05f);
    }
    UZorvToolDef* Shovel = NewObject<UZorvToolDef>(Registry);
    Shovel->ToolId = FName("Shovel");
    Shovel->ToolClass = EZorvToolClass::Shovel;
    Worker->Inventory->SetSlot(Worker->Inventory->ActiveSlot, FZorvItemInstance::MakeTool(Shovel));
    // What an idle frame of this world costs, to tell the frames after a stroke apart from it.
    TArray<double> IdleFrames;
    for (int32 I = 0; I < 41; ++I)
    {
        const double T0 = FPlatformTime::Seconds();
        World->Tick(LEVELTICK_All, 0.05f);
        IdleFrames.push_back(FPlatformTime::Seconds() - T0);
    }
    std::sort(IdleFrames.begin(), IdleFrames.end());
    const double IdleFrame = IdleFrames[IdleFrames.size() / 2];

    int64 Stroke = 0;
    double StrokeSeconds = 0.0, SwapSeconds = 0.0, FrameExtraSeconds = 0.0, Worst = 0.0;
    double CallCpu = 0.0, WorstCpu = 0.0;
    int64 Frames = 0;
    const double WaitedBefore = Terrain->GetEditWaitSeconds();
    for (auto _ : State)
    {
        double Call = 0.0, IterationCpu = 0.0;
        for (int32 InFrame = 0; InFrame < StrokesPerFrame; ++InFrame)
        {
            // The worker steps along the row between strokes; each stroke bites fresh ground.
            const double X = -1500.0 + 25.0 * double(Stroke % 120);
            Worker->SetActorLocation(FVector(X, 0, 93), false, nullptr, ETeleportType::TeleportPhysics);
            Worker->NextPrimaryTime = 0.0;
            Worker->Sack.clear();
            const FVector Camera = Worker->GetServerCameraLocation();
            const double C0 = FPlatformTime::ThreadSeconds();
            const double T0 = FPlatformTime::Seconds();
            Worker->ServerPrimary(Camera, (FVector(X + 80.0, 0, 0) - Camera).GetSafeNormal());
            Call += FPlatformTime::Seconds() - T0;
            IterationCpu += FPlatformTime::ThreadSeconds() - C0;
            ++Stroke;
        }
        // Later frames, a millisecond apart, until the new meshes and colliders are in. The
        // swap-in counts against the stroke; what else those frames cost above an idle one is
        // reported apart (frames_extra_us: the worker landing, dust, the colliders of new chunks).
        double Swap = 0.0, Extra = 0.0;
        for (int32 Frame = 0; Frame < 500 && (Frame == 0 || !Terrain->AreCollidersCurrent()); ++Frame)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const double SC0 = FPlatformTime::ThreadSeconds();
            const double S0 = FPlatformTime::Seconds();
            Terrain->SwapInFinishedMeshes();
            const double S1 = FPlatformTime::Seconds();
            IterationCpu += FPlatformTime::ThreadSeconds() - SC0;
            World->Tick(LEVELTICK_All, 0.05f);
            const double S2 = FPlatformTime::Seconds();
            Swap += S1 - S0;
            Extra += std::max(0.0, (S2 - S1) - IdleFrame);
            ++Frames;
        }
        // Per stroke: the call and its share of the swap-in.
        const double GameThread = (Call + Swap) / StrokesPerFrame;
        State.SetIterationTime(GameThread);
        StrokeSeconds += Call;
        SwapSeconds += Swap;
        FrameExtraSeconds += Extra;
        Worst = std::max(Worst, Call + Swap);
        WorstCpu = std::max(WorstCpu, IterationCpu);
        CallCpu += IterationCpu;
    }
    const double N = double(std::max<int64>(Stroke, 1));
    const double Groups = double(std::max<int64>(Stroke / StrokesPerFrame, 1));
    State.counters["ops"] = double(Terrain->LastSeq);
    State.counters["call_us"] = 1e6 * StrokeSeconds / N;
    State.counters["swap_us"] = 1e6 * SwapSeconds / N;
    State.counters["cpu_us"] = 1e6 * CallCpu / N;
    State.counters["worst_cpu_us"] = 1e6 * WorstCpu;
    State.counters["frames_extra_us"] = 1e6 * FrameExtraSeconds / N;
    State.counters["frames"] = double(Frames) / Groups;
    State.counters["idle_frame_us"] = 1e6 * IdleFrame;
    // The worst frame's strokes with every swap-in after them.
    State.counters["worst_us"] = 1e6 * Worst;
    State.counters["edit_wait_us"] = 1e6 * (Terrain->GetEditWaitSeconds() - WaitedBefore) / N;
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
void BM_ShovelStrokeOnTheHost(benchmark::State& State) { RunShovelStrokes(State, 1); }
void BM_TwoShovelStrokesInOneFrame(benchmark::State& State) { RunShovelStrokes(State, 2); }
BENCHMARK(BM_ShovelStrokeOnTheHost)->Unit(benchmark::kMicrosecond)->Iterations(240)->UseManualTime();
BENCHMARK(BM_TwoShovelStrokesInOneFrame)->Unit(benchmark::kMicrosecond)->Iterations(120)->UseManualTime();
} // namespace
