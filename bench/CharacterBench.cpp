#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/World/Controller.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/// Dug ground like the physics benches' chunk: the surface and four tunnel floors, 800 cm square.
class AZorvBenchGround : public AActor
{
    ZCLASS(AZorvBenchGround, AActor, Zorvane)
public:
    AZorvBenchGround()
    {
        Chunk = CreateDefaultSubobject<UPrimitiveComponent>("Chunk_0_0_0");
        Chunk->SetCollisionProfileName(FName("BlockAll"));
        RootComponent = Chunk;
    }
    TObjectPtr<UPrimitiveComponent> Chunk;
};
} // namespace
ZCLASS_IMPL(AZorvBenchGround)

namespace
{
void BuildGround(AZorvBenchGround& Ground)
{
    TArray<FVector> Positions;
    TArray<int32> Indices;
    constexpr int32 Cells = 32;
    constexpr double Cell = 25.0;
    constexpr int32 N = Cells + 1;
    for (int32 Layer = 0; Layer < 5; ++Layer)
    {
        const int32 Base = int32(Positions.size());
        for (int32 y = 0; y < N; ++y)
        {
            for (int32 x = 0; x < N; ++x)
            {
                const double X = x * Cell, Y = y * Cell;
                Positions.emplace_back(X, Y, 700.0 - Layer * 150.0 + 30.0 * std::sin(X * 0.013 + Layer) * std::cos(Y * 0.011) +
                                                 4.0 * std::sin(X * 0.21 + Y * 0.17));
            }
        }
        for (int32 y = 0; y < Cells; ++y)
        {
            for (int32 x = 0; x < Cells; ++x)
            {
                const int32 A = Base + y * N + x, B = A + 1, C = A + N, D = C + 1;
                Indices.insert(Indices.end(), {A, B, D, A, D, C});
            }
        }
    }
    Ground.Chunk->SetTriangleMeshCollision(Positions, Indices, false);
}
} // namespace

// One frame of a walking worker on the server: the worker's own update (lamp, knock watch,
// ladders, walk speed, air and hotbar timers) and its movement over dug ground, with the
// rest of the world's frame. The world holds nothing else, so the time is the worker's.
static void BM_ZorvWorkerServerFrame(benchmark::State& State)
{
    UWorld* World = UWorld::CreateWorld(nullptr, "L_Bench", NM_Standalone);
    AZorvBenchGround* Ground = World->SpawnActor<AZorvBenchGround>();
    BuildGround(*Ground);
    AController* Controller = World->SpawnActor<AController>();
    AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>(nullptr, FVector(400, 250, 860), FRotator());
    Controller->Possess(Worker);
    World->BeginPlay();
    for (int32 I = 0; I < 60; ++I)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    int64 Frame = 0;
    for (auto _ : State)
    {
        // Round and round, steered back towards the chunk's middle so it never walks off.
        const double A = double(Frame++) * 0.05;
        const FVector Here = Worker->GetActorLocation();
        const FVector Back = FVector(400.0 - Here.X, 400.0 - Here.Y, 0.0) / 300.0;
        Worker->AddMovementInput((FVector(std::cos(A), std::sin(A), 0.0) + Back).GetClampedToMaxSize(1.0));
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    State.counters["walking"] = Worker->GetCharacterMovement()->IsMovingOnGround() ? 1.0 : 0.0;
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
BENCHMARK(BM_ZorvWorkerServerFrame)->Unit(benchmark::kMicrosecond);
