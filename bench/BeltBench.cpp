// Belts on the host: a listen server's frame with a factory of forty 25 m belts end to end in a
// closed ring, 2,000 parcels riding them, every belt handing over to the next, the parcel
// instances refreshed every frame as the host draws them; and the same frame drawn, counting its
// draw calls.
#include "BenchRenderer.h"

#include "Engine/Core/Log.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Processing/ZorvConveyor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
// The factory: forty 25 m belts end to end in a ring, fifty parcels on each.
UWorld* MakeFactory(UZorvResourceDef*& OutOre)
{
    FLog::SetConsoleEnabled(false);
    UWorld* World = UWorld::CreateWorld(nullptr, FName("BeltBench"), NM_ListenServer);
    World->BeginPlay();
    UZorvResourceDef* Ore = NewObject<UZorvResourceDef>();
    Ore->ResourceId = FName("IronOre");
    Ore->PileColor = FLinearColor(0.55f, 0.2f, 0.12f, 1.f);
    constexpr int32 Belts = 40;
    const double Radius = 2500.0 / (2.0 * std::sin(3.14159265358979323846 / Belts));
    const auto Corner = [Radius](int32 I) {
        const double A = 2.0 * 3.14159265358979323846 * double(I % Belts) / Belts;
        return FVector(Radius * std::cos(A), Radius * std::sin(A), 90.0);
    };
    for (int32 I = 0; I < Belts; ++I)
    {
        const FVector A = Corner(I), B = Corner(I + 1);
        AZorvConveyor* Belt = World->SpawnActor<AZorvConveyor>(AZorvConveyor::StaticClass(), FTransform((B - A).Rotation(), A));
        TArray<FVector> Points, Tangents;
        for (int32 K = 0; K <= 13; ++K)
        {
            Points.push_back(A + (B - A) * (double(K) / 13.0));
            Tangents.push_back((B - A) / 13.0);
        }
        Belt->SetKnotsWorld(Points, Tangents);
        // Fed by hand rather than by a generator: the frame is the belts' own.
        Belt->PowerDemandKW = 0.f;
        Belt->bPowered = true;
        for (int32 K = 0; K < 50; ++K)
        {
            Belt->AcceptAt(Ore, 15.f, 10.f + 50.f * float(K));
        }
    }
    for (int32 F = 0; F < 120; ++F)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    OutOre = Ore;
    return World;
}

void EndFactory(UWorld* World, UZorvResourceDef* Ore)
{
    World->EndWorld(EEndPlayReason::Quit, true);
    Ore->MarkAsGarbage();
    FLog::SetConsoleEnabled(true);
}

void BM_HostFrameWithFortyBeltsCarrying2000Parcels(benchmark::State& State)
{
    UZorvResourceDef* Ore = nullptr;
    UWorld* World = MakeFactory(Ore);
    for (auto _ : State)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    int32 Parcels = 0, Instances = 0, Components = 0;
    double Delivered = 0.0;
    for (const AZorvConveyor* Belt : TActorRange<AZorvConveyor>(World))
    {
        Parcels += int32(Belt->Parcels.size());
        Instances += Belt->ParcelISM->GetInstanceCount();
        Delivered += Belt->DeliveredLitres;
        ++Components;
    }
    State.counters["parcels"] = double(Parcels);
    State.counters["instances"] = double(Instances);
    State.counters["parcel_meshes"] = double(Components);
    State.counters["handed_over_L"] = Delivered;
    EndFactory(World, Ore);
}
BENCHMARK(BM_HostFrameWithFortyBeltsCarrying2000Parcels)->Unit(benchmark::kMicrosecond);

// The same factory drawn: the host's tick, the scene gathered and rendered at 1280 x 720 from
// above the ring's middle with every belt in view, as a listen server's frame.
void BM_DrawnFrameWithFortyBeltsCarrying2000Parcels(benchmark::State& State)
{
    IRenderer* Renderer = BenchRenderer();
    if (!Renderer)
    {
        State.SkipWithError("no offscreen renderer here");
        return;
    }
    UZorvResourceDef* Ore = nullptr;
    UWorld* World = MakeFactory(Ore);
    FRenderScene Scene;
    double GatherSeconds = 0.0;
    for (auto _ : State)
    {
        const auto Start = std::chrono::steady_clock::now();
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        FWorldSceneGatherer::Gather(World, Scene, false, 90.f);
        GatherSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        Scene.Camera = FRenderCamera::FromRotation({0, 0, 35000}, -89.f, 90.f, 90.f);
        Renderer->RenderFrame(Scene, nullptr);
    }
    const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
    State.counters["draw_calls"] = Stats.DrawCalls;
    State.counters["instances_drawn"] = Stats.InstancesDrawn;
    State.counters["shadow_draw_calls"] = Stats.ShadowDrawCalls;
    State.counters["primitives"] = double(Scene.Primitives.size());
    State.counters["host_and_gather_us"] = 1e6 * GatherSeconds / double(std::max<int64_t>(State.iterations(), 1));
    EndFactory(World, Ore);
}
BENCHMARK(BM_DrawnFrameWithFortyBeltsCarrying2000Parcels)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
