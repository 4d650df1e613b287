#include "BenchListenSite.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/World/Controller.h"
#include "Engine/World/Engine.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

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

namespace
{
/// Steers a worker round and round about Centre: a circle a few metres across, pulled back
/// towards the centre so it never wanders off.
FVector CircleInput(const AZorvCharacter& Worker, const FVector& Centre, double Angle)
{
    const FVector Here = Worker.GetActorLocation();
    const FVector Back = FVector(Centre.X - Here.X, Centre.Y - Here.Y, 0.0) / 300.0;
    return (FVector(std::cos(Angle), std::sin(Angle), 0.0) + Back).GetClampedToMaxSize(1.0);
}
} // namespace

// The host's whole frame on the real site with a full crew: L_Site opened as a listen server
// (seed 42, its terrain, props, game mode and net driver), the host's own worker and three more
// walking round the start at once, each moved by the server. The counters give the 99th
// percentile and the slowest frame (ms), the site's chunk colliders and how many of the four
// were on the ground at the end.
static void BM_ZorvSiteFourWorkersServerFrame(benchmark::State& State)
{
    FBenchListenSite Site("CrewBenchEngine");
    UEngine* Engine = Site.Engine;
    UWorld* World = Site.World;
    const FString& Error = Site.Error;
    APlayerController* Host = World ? World->GetFirstPlayerController() : nullptr;
    AZorvCharacter* HostWorker = Host ? Cast<AZorvCharacter>(Host->GetPawn()) : nullptr;
    if (!HostWorker)
    {
        FLog::SetConsoleEnabled(true);
        State.SkipWithError(("L_Site did not open with a host worker: " + Error).c_str());
    }
    else
    {
        // The site's colliders and the host's landing settle first.
        for (int32 I = 0; I < 120; ++I)
        {
            Engine->Tick(1.f / 60.f);
        }
        TArray<AZorvCharacter*> Crew = {HostWorker};
        TArray<FVector> Centres = {HostWorker->GetActorLocation()};
        const FVector Offsets[] = {FVector(250, 0, 0), FVector(0, 250, 0), FVector(-250, -150, 0)};
        for (const FVector& Offset : Offsets)
        {
            const FVector At = HostWorker->GetActorLocation() + Offset + FVector(0, 0, 60);
            AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>(nullptr, At, FRotator());
            if (Worker)
            {
                World->SpawnActor<AController>()->Possess(Worker);
                Crew.push_back(Worker);
                Centres.push_back(At);
            }
        }
        for (int32 I = 0; I < 60; ++I)
        {
            Engine->Tick(1.f / 60.f);
        }
        int64 Frame = 0;
        TArray<double> FrameMs;
        FrameMs.reserve(1 << 16);
        for (auto _ : State)
        {
            const auto Start = std::chrono::steady_clock::now();
            const double Angle = double(Frame++) * 0.05;
            for (size_t I = 0; I < Crew.size(); ++I)
            {
                Crew[I]->AddMovementInput(CircleInput(*Crew[I], Centres[I], Angle + double(I)));
            }
            Engine->Tick(1.f / 60.f);
            FrameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
        }
        std::sort(FrameMs.begin(), FrameMs.end());
        int32 Walking = 0;
        for (AZorvCharacter* Worker : Crew)
        {
            Walking += Worker->GetCharacterMovement()->IsMovingOnGround() ? 1 : 0;
        }
        State.counters["workers"] = double(Crew.size());
        State.counters["walking"] = Walking;
        State.counters["p99_ms"] = FrameMs.empty() ? 0.0 : FrameMs[FrameMs.size() * 99 / 100];
        State.counters["slowest_ms"] = FrameMs.empty() ? 0.0 : FrameMs.back();
        int32 Chunks = 0;
        for (AZorvSiteTerrain* Terrain : TActorRange<AZorvSiteTerrain>(World))
        {
            Chunks += Terrain->GetNumChunkComponents();
        }
        State.counters["chunk_colliders"] = Chunks;
    }
}
BENCHMARK(BM_ZorvSiteFourWorkersServerFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);
