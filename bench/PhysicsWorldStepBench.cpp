// A world step of a site with many components and a few hundred terrain chunks: what the host
// pays each frame to meet collision mesh sources.

#include "Engine/Object/ObjectTable.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/World/World.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
class ABenchChunk : public AActor
{
    ZCLASS(ABenchChunk, AActor, Engine)
public:
    ABenchChunk()
    {
        Chunk = CreateDefaultSubobject<UProceduralMeshComponent>("Chunk");
        RootComponent = Chunk;
    }
    TObjectPtr<UProceduralMeshComponent> Chunk;
};

class ABenchProp : public AActor
{
    ZCLASS(ABenchProp, AActor, Engine)
public:
    ABenchProp()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
        for (int32 I = 0; I < 5; ++I)
        {
            CreateDefaultSubobject<USceneComponent>(FName("Part" + std::to_string(I)))->SetupAttachment(RootComponent);
        }
    }
};
} // namespace
ZCLASS_IMPL(ABenchChunk)
ZCLASS_IMPL(ABenchProp)

// 300 meshed chunks and 3000 props of six components; one 60 Hz world tick.
static void BM_PhysicsWorldStepManyComponents(benchmark::State& State)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("StepBench"));
    World->BeginPlay();
    TArray<FVector> Positions = {FVector(0, 0, 0), FVector(800, 0, 0), FVector(0, 800, 0)};
    TArray<int32> Indices = {0, 1, 2};
    for (int32 I = 0; I < 300; ++I)
    {
        ABenchChunk* Chunk = World->SpawnActor<ABenchChunk>(nullptr, FVector(800.0 * (I % 20), 800.0 * (I / 20), 0), FRotator());
        Chunk->Chunk->CreateMeshSection(0, Positions, Indices, {}, {}, {}, {}, true);
    }
    for (int32 I = 0; I < 3000; ++I)
    {
        World->SpawnActor<ABenchProp>(nullptr, FVector(10.0 * I, 0, 5000), FRotator());
    }
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    for (auto _ : State)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
BENCHMARK(BM_PhysicsWorldStepManyComponents)->Unit(benchmark::kMicrosecond);
