#include "Engine/Object/ObjectTable.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/World/Controller.h"
#include "Engine/World/World.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/// Flat ground, 40 m across.
class AZorvRagdollBenchGround : public AActor
{
    ZCLASS(AZorvRagdollBenchGround, AActor, Zorvane)
public:
    AZorvRagdollBenchGround()
    {
        Slab = CreateDefaultSubobject<UBoxComponent>("Slab");
        Slab->SetBoxExtent(FVector(2000, 2000, 50));
        Slab->SetCollisionProfileName(FName("BlockAll"));
        RootComponent = Slab.Get();
    }
    TObjectPtr<UBoxComponent> Slab;
};
} // namespace
ZCLASS_IMPL(AZorvRagdollBenchGround)

// The host's frame with Range(0) workers knocked down over and over (each is hit again as soon
// as he is up), against the same workers standing (Range(1) = 0): the difference is what the
// ragdolls cost. Counters: the bodies simulating at the end.
static void BM_ZorvRagdollHostFrame(benchmark::State& State)
{
    const int32 Count = int32(State.range(0));
    const bool bKnocked = State.range(1) != 0;
    UWorld* World = UWorld::CreateWorld(nullptr, "L_Bench", NM_Standalone);
    World->SpawnActor<AZorvRagdollBenchGround>(nullptr, FVector(0, 0, -50), FRotator());
    TArray<AZorvCharacter*> Crew;
    for (int32 I = 0; I < Count; ++I)
    {
        AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>(nullptr, FVector(-600.0 + 400.0 * I, 0, 93), FRotator());
        World->SpawnActor<AController>()->Possess(Worker);
        // Nobody plays them, so they are dressed by hand in the worker's body.
        Worker->Body->SetSkeletalMesh(Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad()));
        Crew.push_back(Worker);
    }
    World->BeginPlay();
    for (int32 I = 0; I < 30; ++I)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    int64 Frame = 0;
    for (auto _ : State)
    {
        if (bKnocked)
        {
            for (int32 I = 0; I < Count; ++I)
            {
                if (!Crew[size_t(I)]->Knock.bDown)
                {
                    const double A = double(Frame + I * 7) * 0.37;
                    Crew[size_t(I)]->KnockDown(FVector(500.0 * std::cos(A), 500.0 * std::sin(A), 450.0), 2.f, false);
                }
            }
        }
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        ++Frame;
    }
    int32 Bodies = 0;
    for (AZorvCharacter* Worker : Crew)
    {
        Bodies += Worker->Ragdoll->GetBodies() ? Worker->Ragdoll->GetBodies()->GetNumBodies() : 0;
    }
    State.counters["bodies"] = Bodies;
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
BENCHMARK(BM_ZorvRagdollHostFrame)->Args({1, 0})->Args({1, 1})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMicrosecond);
