// The site's ground decoration: one grass cell's rebuild (clumps and the seventeen scatter
// kinds) at once, the game thread's frames while the cells round a stroke regrow, the dressing of one freshly dug chunk, the backdrop round the site (land ring, river
// and scenery), and the offscreen frame of the default site seen from its middle with the
// grass on (density 4) and off (0), gathered as the game does. The "hash" counters sum up
// everything built (every instance's transform and colour, every mesh stream), so a faster
// build can be checked to build the very same things.

#include "Engine/Core/Tasks/TaskPool.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/World.h"
#include "Engine/Core/Crc.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/RenderMesh.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Site/ZorvBackdrop.h"
#include "Zorvane/Site/ZorvBackdropScatter.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "BenchRenderer.h"

#include "BenchSite.h"

#include <benchmark/benchmark.h>

namespace
{
// The default site of seed 42, built and decorated (the decoration runs on the first tick).
AZorvSiteTerrain* BuildSite(UWorld*& OutWorld, float GrassDensity)
{
    OutWorld = UWorld::CreateWorld(nullptr, FName("SiteDecorBench"), NM_Standalone);
    OutWorld->BeginPlay();
    AZorvSiteTerrain* Terrain = OutWorld->SpawnActorDeferred<AZorvSiteTerrain>(nullptr, FTransform::Identity);
    Terrain->ContentRegistry = BenchShippedContent();
    Terrain->Config.Seed = 42;
    Terrain->GrassDensity = GrassDensity;
    Terrain->FinishSpawning(FTransform::Identity);
    OutWorld->Tick(LEVELTICK_All, 1.f / 60.f);
    OutWorld->Tick(LEVELTICK_All, 1.f / 60.f);
    for (int32 Frame = 0; Frame < 2000 && Terrain->IsGrassBuildPending(); ++Frame)
    {
        OutWorld->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    Terrain->FinishPendingGrass();
    return Terrain;
}

uint32 HashLayer(const UInstancedStaticMeshComponent* Layer, uint32 Crc)
{
    if (!Layer)
    {
        return FCrc::MemCrc32("none", 4, Crc);
    }
    TArray<FTransform> Instances;
    for (int32 I = 0; I < Layer->GetInstanceCount(); ++I)
    {
        Instances.push_back(Layer->GetInstanceWorldTransform(I));
        for (int32 D = 0; D < Layer->GetNumCustomDataFloats(); ++D)
        {
            const float Value = Layer->GetCustomDataValue(I, D);
            Crc = FCrc::MemCrc32(&Value, sizeof(Value), Crc);
        }
    }
    return ZorvBackdropScatter::HashInstances(Instances, Crc);
}

// Every grass clump and scatter piece of the site, component by component in the order made.
uint32 HashGrass(const AZorvSiteTerrain& Terrain)
{
    TArray<UInstancedStaticMeshComponent*> Layers;
    Terrain.GetComponents(Layers);
    uint32 Crc = 0;
    for (const UInstancedStaticMeshComponent* Layer : Layers)
    {
        Crc = HashLayer(Layer, Crc);
    }
    return Crc;
}

uint32 HashSection(const FRenderMeshSection* Section, uint32 Crc)
{
    if (!Section)
    {
        return FCrc::MemCrc32("none", 4, Crc);
    }
    Crc = FCrc::MemCrc32(Section->Positions.data(), Section->Positions.size() * sizeof(FRenderVec3), Crc);
    Crc = FCrc::MemCrc32(Section->Triangles.data(), Section->Triangles.size() * sizeof(uint32), Crc);
    Crc = FCrc::MemCrc32(Section->Normals.data(), Section->Normals.size() * sizeof(FRenderVec3), Crc);
    Crc = FCrc::MemCrc32(Section->UV[0].data(), Section->UV[0].size() * sizeof(FRenderVec2), Crc);
    return FCrc::MemCrc32(Section->Colors.data(), Section->Colors.size() * sizeof(FRenderColor), Crc);
}

// The land ring, the water and every scenery layer in the order made.
uint32 HashBackdrop(const AZorvBackdrop& Backdrop)
{
    uint32 Crc = HashSection(Backdrop.Mesh->GetProcMeshSection(0), 0);
    Crc = HashSection(Backdrop.Water->GetProcMeshSection(0), Crc);
    for (const auto& Layer : Backdrop.Extra)
    {
        const UStaticMesh* Mesh = Layer->GetStaticMesh();
        const FString Name = Mesh ? Mesh->GetPathName() : FString("none");
        Crc = FCrc::MemCrc32(Name.data(), Name.size(), Crc);
        Crc = HashLayer(Layer.Get(), Crc);
    }
    return Crc;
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
    // The stroke's re-mesh runs on the workers: take it in now, as a later frame would.
    Terrain.FinishPendingRemesh();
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
    State.counters["hash"] = double(HashGrass(*Terrain));
    World->EndWorld(EEndPlayReason::Quit, true);
}
BENCHMARK(BM_SiteGrassCell)->Unit(benchmark::kMillisecond);

// The game thread's frames after a stroke on the open ground: a pit dug at one of a ring of
// spots (the stroke's own re-mesh taken in untimed), then frames until the grass round it has
// grown again. "frame_max_ms" is the slowest of those frames (the game thread's CPU time),
// "grass_ms" all of them together, "frames" how many a stroke took.
void BM_SiteGrassAfterStroke(benchmark::State& State)
{
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = BuildSite(World, 4.f);
    const float Ground = 100.f * Terrain->GetDepthBelowSurfaceM(FVector(0, 0, 0));
    int32 Stroke = 0, Frames = 0;
    double Slowest = 0.0, Total = 0.0;
    for (auto _ : State)
    {
        State.PauseTiming();
        const double Angle = 0.9 * double(Stroke);
        FZorvOp Op;
        Op.Mode = EZorvOpMode::Subtract;
        Op.Center = FVector(1500.0 * std::cos(Angle), 1500.0 * std::sin(Angle), Ground - 60);
        Op.Radius = 120.f;
        Op.Strength = 254.f;
        Op.Power = 200.f;
        Op.Tier = 5;
        Terrain->ApplyOpAuthority(Op);
        Terrain->FinishPendingRemesh();
        ++Stroke;
        State.ResumeTiming();
        for (int32 Frame = 0; Frame < 600 && Terrain->IsGrassBuildPending(); ++Frame)
        {
            const double Cpu0 = FPlatformTime::ThreadSeconds();
            World->Tick(LEVELTICK_All, 1.f / 60.f);
            const double Ms = 1e3 * (FPlatformTime::ThreadSeconds() - Cpu0);
            Slowest = std::max(Slowest, Ms);
            Total += Ms;
            ++Frames;
        }
    }
    State.counters["frame_max_ms"] = Slowest;
    State.counters["grass_ms"] = Total / double(std::max<int64_t>(State.iterations(), 1));
    State.counters["frames"] = double(Frames) / double(std::max<int64_t>(State.iterations(), 1));
    State.counters["hash"] = double(HashGrass(*Terrain));
    World->EndWorld(EEndPlayReason::Quit, true);
}
BENCHMARK(BM_SiteGrassAfterStroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(24);

// The backdrop of the default site, built from the start each time as the site builds it once:
// the build call, one frame of the game while the workers make the land, river and scenery,
// then the wait for them and the swap-in (the backdrop logs how long that took). "build_call_ms"
// is the game thread's build call, "next_tick_ms" the frame after the swap-in.
void BM_SiteBackdropBuild(benchmark::State& State)
{
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = BuildSite(World, 0.f);
    uint32 Hash = 0;
    int32 Layers = 0, Builds = 0;
    double GameThreadMs = 0.0, NextTickMs = 0.0;
    for (auto _ : State)
    {
        const FTransform Transform = Terrain->GetActorTransform();
        double Start = FPlatformTime::Seconds();
        AZorvBackdrop* Backdrop = Cast<AZorvBackdrop>(World->SpawnActor(AZorvBackdrop::StaticClass(), &Transform, FActorSpawnParameters()));
        ZorvBackdrop::Build(Backdrop, *Terrain);
        GameThreadMs += (FPlatformTime::Seconds() - Start) * 1000.0;
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        Backdrop->FinishBuild();
        State.PauseTiming();
        Start = FPlatformTime::Seconds();
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        NextTickMs += (FPlatformTime::Seconds() - Start) * 1000.0;
        ++Builds;
        Hash = HashBackdrop(*Backdrop);
        Layers = int32(Backdrop->Extra.size());
        World->DestroyActor(Backdrop);
        State.ResumeTiming();
    }
    State.counters["layers"] = Layers;
    State.counters["build_call_ms"] = Builds > 0 ? GameThreadMs / Builds : 0.0;
    State.counters["next_tick_ms"] = Builds > 0 ? NextTickMs / Builds : 0.0;
    State.counters["hash"] = double(Hash);
    World->EndWorld(EEndPlayReason::Quit, true);
}
BENCHMARK(BM_SiteBackdropBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SiteDressDugChunk(benchmark::State& State)
{
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = BuildSite(World, 4.f);
    const FVector Pit = DigPit(*Terrain);
    // The grass cells the stroke queued for a rebuild: only those its dug ground reaches.
    const int32 StrokeCells = int32(Terrain->GetPendingGrassCells().size());
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    const FIntVector Chunk(int32(std::floor(Pit.X / 800.0)), int32(std::floor(Pit.Y / 800.0)), int32(std::floor(Pit.Z / 800.0)));
    for (auto _ : State)
    {
        Terrain->DressChunk(Chunk);
    }
    int32 Components = 0, TurfLips = 0;
    State.counters["pieces"] = Terrain->CountDressing(Components, TurfLips);
    State.counters["turf_lips"] = TurfLips;
    State.counters["stroke_grass_cells"] = StrokeCells;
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
