// The underground atmosphere's cost on the game thread: one full update (the depth's weights,
// the sky light, the fog, the post volumes and the fill light shaping the view's scene), and the
// frame-by-frame cost at 60 frames a second, where it works one frame in twelve. The goal is
// 0.05 ms a frame.
#include "Engine/Object/ObjectTable.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvUndergroundAtmosphere.h"

#include <benchmark/benchmark.h>

namespace
{
float GBenchDepthM = 0.f;

/// A standalone site with a local worker (a pawn with a camera) and a view without rendering.
struct FAtmosphereSite
{
    UWorld* World = nullptr;
    TUniquePtr<FGameViewport> Viewport;
    FGameViewport* Previous = FGameViewport::GetActive();

    FAtmosphereSite()
    {
        FRenderSettings Settings;
        Settings.Mode = ERenderMode::Null;
        Viewport = FGameViewport::Create(Settings);
        FGameViewport::SetActive(Viewport.get());
        World = UWorld::CreateWorld(nullptr, FName("L_Site"), NM_Standalone);
        World->BeginPlay();
        APlayerController* Controller = World->SpawnActor<APlayerController>();
        World->AddController(Controller);
        APawn* Worker = World->SpawnActor<APawn>();
        USceneComponent* Body = NewObject<USceneComponent>(Worker, nullptr, FName("Body"));
        Worker->SetRootComponent(Body);
        Body->RegisterComponent();
        USceneComponent* Camera = NewObject<USceneComponent>(Worker, nullptr, FName("Camera"));
        Camera->SetupAttachment(Body);
        Camera->RegisterComponent();
        Controller->Possess(Worker);
        FZorvUndergroundAtmosphere::SetDepthProbe([](const APawn*, float& OutDepthM) {
            OutDepthM = GBenchDepthM;
            return true;
        });
    }
    ~FAtmosphereSite()
    {
        FZorvUndergroundAtmosphere::SetDepthProbe(nullptr);
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
        FGameViewport::SetActive(Previous);
    }
};

// A worker climbing up and down a 9 m shaft, a little further each update.
void RunAtmosphere(benchmark::State& State, float FrameSeconds)
{
    FAtmosphereSite Site;
    FZorvUndergroundAtmosphere Air;
    int64 Frame = 0;
    for (auto _ : State)
    {
        GBenchDepthM = float(Frame % 90) * 0.1f;
        Air.Update(Site.World, FrameSeconds);
        ++Frame;
    }
    benchmark::DoNotOptimize(Air.GetWeights());
    State.counters["post_volumes"] = double(Site.Viewport->GetScene().PostVolumes.size());
}
} // namespace

static void BM_AtmosphereFullUpdate(benchmark::State& State)
{
    RunAtmosphere(State, 0.2f);
}
BENCHMARK(BM_AtmosphereFullUpdate)->Unit(benchmark::kMicrosecond);

static void BM_AtmosphereTickAt60Fps(benchmark::State& State)
{
    RunAtmosphere(State, 1.f / 60.f);
}
BENCHMARK(BM_AtmosphereTickAt60Fps)->Unit(benchmark::kMicrosecond);
