// Site machines on the host. One dumper driving in a circle on flat ground: a whole server
// frame of its world (its four suspension rays and forces, the bed, and the physics step of its
// body), which is the vehicle's own cost. Four dumpers driving on the site map (its terrain,
// camp and dressing): the four vehicles' own ticks in a server frame, the rest of the site's
// frame (the physics step of everything included) left out of the timing.
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/Engine.h"
#include "Engine/World/World.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
/// A flat slab 80 m across, its top at z = 0 when spawned at z = -50.
class AZorvBenchSlab : public AActor
{
    ZCLASS(AZorvBenchSlab, AActor, Zorvane)
public:
    AZorvBenchSlab()
    {
        UBoxComponent* Slab = CreateDefaultSubobject<UBoxComponent>("Slab");
        Slab->SetBoxExtent(FVector(4000.0, 4000.0, 50.0));
        Slab->SetCollisionProfileName(FName("BlockAll"));
        RootComponent = Slab;
    }
};
} // namespace
ZCLASS_IMPL(AZorvBenchSlab)

namespace
{
constexpr float Frame = 1.f / 60.f;

void BM_OneDumperServerFrame(benchmark::State& State)
{
    FLog::SetConsoleEnabled(false);
    UWorld* World = UWorld::CreateWorld(nullptr, FName("VehicleBench"), NM_ListenServer);
    World->SpawnActor<AZorvBenchSlab>(nullptr, FVector(0, 0, -50), FRotator());
    World->BeginPlay();
    AZorvVehicle* Dumper = World->SpawnActor<AZorvVehicle>(nullptr, FVector(0, 0, 110), FRotator());
    for (int32 F = 0; F < 120; ++F)
    {
        World->Tick(LEVELTICK_All, Frame);
    }
    Dumper->ServerSetInput(0.6f, 0.5f, false);
    for (auto _ : State)
    {
        World->Tick(LEVELTICK_All, Frame);
    }
    State.counters["kmh"] = Dumper->GetSpeedKmh();
    World->EndWorld(EEndPlayReason::Quit, true);
    FLog::SetConsoleEnabled(true);
}
BENCHMARK(BM_OneDumperServerFrame)->Unit(benchmark::kMicrosecond);

void BM_FourDumpersDrivingOnTheSite(benchmark::State& State)
{
    FLog::SetConsoleEnabled(false);
    char Template[] = "/tmp/zorv_vehicle_bench_XXXXXX";
    if (const char* Dir = mkdtemp(Template))
    {
        FPaths::SetProjectSavedDir(Dir);
    }
    UEngine* Engine = NewObject<UEngine>(nullptr, nullptr, FName("VehicleBenchEngine"));
    Engine->Init();
    FString Error;
    if (!Engine->LoadMap("L_Site?listen", Error))
    {
        State.SkipWithError(("L_Site did not open: " + Error).c_str());
        return;
    }
    UWorld* World = Engine->GetCurrentWorld();
    for (int32 F = 0; F < 60; ++F)
    {
        Engine->Tick(Frame);
    }
    TArray<AZorvVehicle*> Dumpers;
    for (int32 I = 0; I < 4; ++I)
    {
        AZorvVehicle* Dumper = World->SpawnActor<AZorvVehicle>(nullptr, FVector(-3900.0 + 500.0 * I, 1400, 200), FRotator());
        if (Dumper)
        {
            // Ticked by hand below, once a frame, so that only their own ticks are timed.
            Dumper->SetActorTickEnabled(false);
            Dumpers.push_back(Dumper);
        }
    }
    for (int32 F = 0; F < 60; ++F)
    {
        for (AZorvVehicle* Dumper : Dumpers)
        {
            Dumper->Tick(Frame);
        }
        Engine->Tick(Frame);
    }
    for (int32 I = 0; I < int32(Dumpers.size()); ++I)
    {
        Dumpers[size_t(I)]->ServerSetInput(0.7f, I % 2 ? 0.5f : -0.5f, false);
    }
    for (auto _ : State)
    {
        for (AZorvVehicle* Dumper : Dumpers)
        {
            Dumper->Tick(Frame);
        }
        State.PauseTiming();
        // The rest of the site's frame, the physics step of their bodies included.
        Engine->Tick(Frame);
        State.ResumeTiming();
    }
    State.counters["vehicles"] = double(Dumpers.size());
    FLog::SetConsoleEnabled(true);
}
BENCHMARK(BM_FourDumpersDrivingOnTheSite)->Unit(benchmark::kMicrosecond)->Iterations(300);
} // namespace
