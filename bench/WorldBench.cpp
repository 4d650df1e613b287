// World costs: spawning and destroying actors, and ticking many of them.
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"

#include <benchmark/benchmark.h>

// Measures two costs over 10000 minimal actors: a full spawn, destroy and world tick cycle, and a
// plain world tick with the actors already in place. Both benchmarks build their own world, call
// BeginPlay before spawning, and end the world before purging the shared object table.
class ABenchTickActor : public AActor
{
    ZCLASS(ABenchTickActor, AActor, Engine)
public:
    ABenchTickActor()
    {
        PrimaryActorTick.bCanEverTick = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    }
    void Tick(float DeltaSeconds) override { Seconds += DeltaSeconds; }
    double Seconds = 0.0;
};
ZCLASS_IMPL(ABenchTickActor)

static void BM_SpawnAndDestroy10kActors(benchmark::State& State)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("BenchWorld"));
    World->BeginPlay();
    TArray<AActor*> Actors;
    Actors.reserve(10000);
    for (auto _ : State)
    {
        for (int32 I = 0; I < 10000; ++I)
        {
            Actors.push_back(World->SpawnActor<ABenchTickActor>(FVector(I, 0.0, 0.0), FRotator::ZeroRotator));
        }
        for (AActor* Actor : Actors)
        {
            Actor->Destroy();
        }
        // Dropping the pointers keeps the next pass from destroying these actors again; the
        // reserved capacity stays, so later passes need not reallocate.
        Actors.clear();
        World->Tick(LEVELTICK_All, 0.016f);
    }
    // One item is one actor's whole cycle, tick share included: 5 iterations report 50000 items.
    State.SetItemsProcessed(State.iterations() * 10000);
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
BENCHMARK(BM_SpawnAndDestroy10kActors)->Unit(benchmark::kMillisecond);

static void BM_Tick10kActors(benchmark::State& State)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("BenchWorld"));
    World->BeginPlay();
    // Spawning stays outside the timed loop, so only ticking is measured.
    for (int32 I = 0; I < 10000; ++I)
    {
        World->SpawnActor<ABenchTickActor>(FVector(I, 0.0, 0.0), FRotator::ZeroRotator);
    }
    for (auto _ : State)
    {
        World->Tick(LEVELTICK_All, 0.016f);
    }
    State.SetItemsProcessed(State.iterations() * 10000);
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
BENCHMARK(BM_Tick10kActors)->Unit(benchmark::kMicrosecond);
