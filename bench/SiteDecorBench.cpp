// The site's ground decoration: one grass cell's rebuild (clumps and the seventeen scatter
// kinds), the dressing of one freshly dug chunk, and the offscreen frame of the default site
// seen from its middle with the grass on (density 4) and off (0), gathered as the game does.

#include "Engine/Core/Tasks/TaskPool.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/World/ZorvSiteTerrain.h"
#include "BenchRenderer.h"

#include <benchmark/benchmark.h>

namespace
{
UZorvContentRegistry* Content()
{
    static UZorvContentRegistry* Registry = [] {
        UZorvContentRegistry* Loaded = NewObject<UZorvContentRegistry>();
        Loaded->EnsureLoaded();
        return Loaded;
    }();
    return Registry;
}

// The default site of seed 42, built and decorated (the decoration runs on the first tick).
AZorvSiteTerrain* BuildSite(UWorld*& OutWorld, float GrassDensity)
{
    OutWorld = UWorld::CreateWorld(nullptr, FName("SiteDecorBench"), NM_Standalone);
    OutWorld->BeginPlay();
    AZorvSiteTerrain* Terrain = OutWorld->SpawnActorDeferred<AZorvSiteTerrain>(nullptr, FTransform::Identity);
    Terrain->ContentRegistry = Content();
    Terrain->Config.Seed = 42;
    Terrain->GrassDensity = GrassDensity;
    Terrain->FinishSpawning(FTransform::Identity);
    OutWorld->Tick(LEVELTICK_All, 1.f / 60.f);
    OutWorld->Tick(LEVELTICK_All, 1.f / 60.f);
    for (int32 Frame = 0; Frame < 2000 && Terrain->IsGrassBuildPending(); ++Frame)
    {
        OutWorld->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    return Terrain;
}

FVector DigPit(AZorvSiteTerrain& Terrain)
{
    const float Ground = 100.f * Terrain.GetDepthBelowSurfaceM(FVector(0, 0, 0));
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Center = FVector(300, 300, Ground - 60);
    Op.Radius = 200.f;
    Op.Strength = 254.f;
    Op.Power = 200.f;
    Op.Tier = 5;
    Terrain.ApplyOpAuthority(Op);
    return Op.Center;
}

void BM_SiteGrassCell(benchmark::State& State)
{
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = BuildSite(World, 4.f);
    for (auto _ : State)
    {
        Terrain->ScatterGrassCell(FIntPoint(0, 0));
    }
    State.counters["clumps_site"] = Terrain->CountGrassClumps();
    State.counters["scatter_site"] = Terrain->CountGroundScatter();
    World->EndWorld(EEndPlayReason::Quit, true);
}
BENCHMARK(BM_SiteGrassCell)->Unit(benchmark::kMillisecond);

void BM_SiteDressDugChunk(benchmark::State& State)
{
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = BuildSite(World, 0.f);
    const FVector Pit = DigPit(*Terrain);
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    const FIntVector Chunk(int32(std::floor(Pit.X / 800.0)), int32(std::floor(Pit.Y / 800.0)), int32(std::floor(Pit.Z / 800.0)));
    for (auto _ : State)
    {
        Terrain->DressChunk(Chunk);
    }
    int32 Components = 0, TurfLips = 0;
    State.counters["pieces"] = Terrain->CountDressing(Components, TurfLips);
    State.counters["turf_lips"] = TurfLips;
    World->EndWorld(EEndPlayReason::Quit, true);
}
BENCHMARK(BM_SiteDressDugChunk)->Unit(benchmark::kMillisecond);

// Argument: grass density x 10.
void BM_OffscreenSiteDecorFrame(benchmark::State& State)
{
    IRenderer* Renderer = BenchRenderer(640, 360, EAntiAliasing::EdgeSmoothing);
    if (!Renderer)
    {
        State.SkipWithError("offscreen rendering unavailable");
        return;
    }
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = BuildSite(World, float(State.range(0)) / 10.f);
    DigPit(*Terrain);
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    const float Ground = 100.0f * Terrain->GetDepthBelowSurfaceM(FVector(0, 0, 0));
    FRenderScene Scene;
    FGameViewport::SetSiteAtmosphere(Scene);
    for (auto _ : State)
    {
        FWorldSceneGatherer::Gather(World, Scene, false, 90.0f);
        Scene.Camera = FRenderCamera::FromRotation({-300, -300, Ground + 170.0f}, -12, 45, 90);
        Renderer->RenderFrame(Scene, nullptr);
    }
    const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
    State.counters["primitives"] = double(Scene.Primitives.size());
    State.counters["draw_calls"] = Stats.DrawCalls;
    State.counters["triangles"] = Stats.TrianglesDrawn;
    World->EndWorld(EEndPlayReason::Quit, true);
}
BENCHMARK(BM_OffscreenSiteDecorFrame)->Arg(40)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
} // namespace
