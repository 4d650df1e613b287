// Belts on the host: a listen server's frame with a factory of forty 25 m belts end to end in a
// closed ring, 2,000 parcels riding them, every belt handing over to the next, the parcel
// instances refreshed every frame as the host draws them.
#include "Engine/Core/Log.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Processing/ZorvConveyor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void BM_HostFrameWithFortyBeltsCarrying2000Parcels(benchmark::State& State)
{
    FLog::SetConsoleEnabled(false);
    UWorld* World = UWorld::CreateWorld(nullptr, FName("BeltBench"), NM_ListenServer);
    World->BeginPlay();
    UZorvResourceDef* Ore = NewObject<UZorvResourceDef>();
    Ore->ResourceId = FName("IronOre");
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
    World->EndWorld(EEndPlayReason::Quit, true);
    Ore->MarkAsGarbage();
    FLog::SetConsoleEnabled(true);
}
BENCHMARK(BM_HostFrameWithFortyBeltsCarrying2000Parcels)->Unit(benchmark::kMicrosecond);
} // namespace
