// The host's frame on the shipped site while the whole crew digs: L_Site seed 42 opened as a
// listen server, the host's worker and three more each at a spot of their own, every one
// holding the company shovel and stroking the ground in front of it as often as the shovel
// allows, round and round so the hole deepens. Spoil goes into the sacks and, once they are
// full, onto piles; finds fall out where a stroke opens them. The counters give the game
// thread's frame median, 99th percentile and slowest frame, as wall time and as the game
// thread's own CPU time (on a busy machine the wall clock also counts the time the thread was
// not given a core). ZORV_DIG_BENCH_FRAMES=N digs for N frames instead of 600 and prints each
// frame above 4 ms of CPU with its monotonic start and end times and its CPU milliseconds (to
// pick those frames out of a profile recorded with -k CLOCK_MONOTONIC: scripts/slow_frames.py);
// ZORV_DIG_BENCH_LOG=1 keeps the game's log on; ZORV_DIG_BENCH_IDLE=1 keeps the crew standing
// with their shovels (the idle host, for profiles); ZORV_DIG_BENCH_PILES=1 prints every pile
// still awake at the end with its time awake, its still time, speed and height;
// ZORV_DIG_BENCH_ALL=1 prints every frame with the strokes made in it, its CPU milliseconds, the
// strokes' share of them and its monotonic start and end (the work a stroke brings spreads over
// the frames after it: meshes, colliders, grass, dressing). The counters also give the piles and
// those still awake.

#include "BenchListenSite.h"
#include "BenchSite.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/World/Controller.h"
#include "Engine/World/Engine.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace
{
double Percentile(const TArray<double>& Sorted, int32 Per100)
{
    return Sorted.empty() ? 0.0 : Sorted[std::min(Sorted.size() - 1, Sorted.size() * size_t(Per100) / 100)];
}

/// Frames of digging; ZORV_DIG_BENCH_FRAMES asks for more (profiles).
int32 DigFrames()
{
    const char* Asked = std::getenv("ZORV_DIG_BENCH_FRAMES");
    return Asked ? std::max(1, std::atoi(Asked)) : 600;
}
} // namespace

static void RunFourWorkersDigging(benchmark::State& State, bool bStaggered)
{
    FBenchListenSite Site("DigBenchEngine", std::getenv("ZORV_DIG_BENCH_LOG") != nullptr);
    UEngine* Engine = Site.Engine;
    UWorld* World = Site.World;
    const FString& Error = Site.Error;
    APlayerController* Host = World ? World->GetFirstPlayerController() : nullptr;
    AZorvCharacter* HostWorker = Host ? Cast<AZorvCharacter>(Host->GetPawn()) : nullptr;
    UZorvToolDef* Shovel = BenchShippedContent()->FindTool(FName("Shovel"));
    if (!HostWorker || !Shovel)
    {
        FLog::SetConsoleEnabled(true);
        State.SkipWithError(("L_Site did not open with a host worker and a shovel: " + Error).c_str());
    }
    else
    {
        for (int32 I = 0; I < 120; ++I)
        {
            Engine->Tick(1.f / 60.f);
        }
        AZorvSiteTerrain* Terrain = nullptr;
        for (AZorvSiteTerrain* Found : TActorRange<AZorvSiteTerrain>(World))
        {
            Terrain = Found;
        }
        // Four spots in the open ground round the claim's centre, a few metres apart.
        const FZorvTerrainConfig& Site = Terrain->Config;
        const FVector Centre = Terrain->GetActorTransform().TransformPosition(
            FVector(25.0 * Site.ClaimCenterVoxel.X, 25.0 * Site.ClaimCenterVoxel.Y, double(Site.SurfaceBaseZ)));
        const FVector Offsets[] = {FVector(350, 0, 0), FVector(0, 350, 0), FVector(-350, 0, 0), FVector(0, -350, 0)};
        TArray<AZorvCharacter*> Crew;
        for (const FVector& Offset : Offsets)
        {
            FHitResult Ground;
            FCollisionQueryParams Params(FName("DigBenchSpot"), false);
            const FVector Above = Centre + Offset + FVector(0, 0, 2000);
            const FVector At = World->LineTraceSingleByChannel(Ground, Above, Above - FVector(0, 0, 6000), ECC_WorldStatic, Params)
                                   ? Ground.ImpactPoint + FVector(0, 0, 100)
                                   : Centre + Offset + FVector(0, 0, 100);
            AZorvCharacter* Worker = Crew.empty() ? HostWorker : World->SpawnActor<AZorvCharacter>(nullptr, At, FRotator());
            if (Worker == HostWorker)
            {
                Worker->SetActorLocation(At, false, nullptr, ETeleportType::TeleportPhysics);
            }
            else if (Worker)
            {
                World->SpawnActor<AController>()->Possess(Worker);
            }
            if (Worker)
            {
                Worker->Inventory->SetSlot(Worker->Inventory->ActiveSlot, FZorvItemInstance::MakeTool(Shovel));
                Crew.push_back(Worker);
            }
        }
        for (int32 I = 0; I < 60; ++I)
        {
            Engine->Tick(1.f / 60.f);
        }
        const uint32 SeqBefore = Terrain ? Terrain->LastChangedSeq : 0;
        const int32 ActorsBefore = int32(World->GetActors().size());
        TArray<double> WallMs, CpuMs;
        int64 Strokes = 0, Tips = 0;
        const int32 Frames = DigFrames();
        const bool bIdle = std::getenv("ZORV_DIG_BENCH_IDLE") != nullptr;
        for (size_t I = 0; bStaggered && I < Crew.size(); ++I)
        {
            Crew[I]->NextPrimaryTime = Crew[I]->GetNow() + 0.25 * double(I) * 0.8 * double(Crew[I]->PrimaryIntervalSeconds());
        }
        for (auto _ : State)
        {
            WallMs.clear();
            CpuMs.clear();
            for (int32 Frame = 0; Frame < Frames; ++Frame)
            {
                const auto Start = std::chrono::steady_clock::now();
                timespec Began{};
                clock_gettime(CLOCK_MONOTONIC, &Began);
                const double Cpu0 = FPlatformTime::ThreadSeconds();
                const int64 StrokesBefore = Strokes;
                for (size_t I = 0; I < (bIdle ? 0 : Crew.size()); ++I)
                {
                    AZorvCharacter* Worker = Crew[I];
                    if (Worker->NextPrimaryTime > Worker->GetNow())
                    {
                        continue;
                    }
                    const FVector Eye = Worker->GetServerCameraLocation();
                    const FVector Feet = Worker->GetActorLocation();
                    if (Worker->GetSackCapacity() > 0.f && Worker->GetSackLitres() >= Worker->GetSackCapacity() - 0.5f)
                    {
                        // A full sack is tipped out on the floor beside the hole: a pile.
                        const double Side = 1.3 * double(Strokes + int64(I));
                        const FVector Toward(Feet.X + 150.0 * std::cos(Side), Feet.Y + 150.0 * std::sin(Side), Feet.Z - 200.0);
                        FHitResult Floor;
                        FCollisionQueryParams Params(FName("DigBenchFloor"), false, uint64(Worker->GetUniqueID()) + 1);
                        if (World->LineTraceSingleByChannel(Floor, Eye, Toward, ECC_WorldStatic, Params))
                        {
                            Worker->ServerSackAction_Implementation(nullptr, Floor.ImpactPoint);
                            ++Tips;
                        }
                        Worker->NextPrimaryTime = Worker->GetNow() + 0.5;
                        continue;
                    }
                    // Each stroke bites a little further round a ring a metre ahead and below,
                    // so the hole widens and deepens where the worker stands.
                    const double Angle = 0.7 * double(Strokes + int64(I));
                    const FVector Aim(Feet.X + 110.0 * std::cos(Angle), Feet.Y + 110.0 * std::sin(Angle), Feet.Z - 120.0);
                    Worker->ServerPrimary_Implementation(Eye, (Aim - Eye).GetSafeNormal());
                    ++Strokes;
                }
                const double CpuStrokes = FPlatformTime::ThreadSeconds();
                Engine->Tick(1.f / 60.f);
                CpuMs.push_back(1e3 * (FPlatformTime::ThreadSeconds() - Cpu0));
                if (std::getenv("ZORV_DIG_BENCH_ALL"))
                {
                    timespec Now{};
                    clock_gettime(CLOCK_MONOTONIC, &Now);
                    std::fprintf(stderr, "frame %d strokes %d cpu %.3f strokecpu %.3f at %.6f %.6f\n", Frame, int(Strokes - StrokesBefore),
                                 CpuMs.back(), 1e3 * (CpuStrokes - Cpu0), double(Began.tv_sec) + 1e-9 * double(Began.tv_nsec),
                                 double(Now.tv_sec) + 1e-9 * double(Now.tv_nsec));
                }
                if (std::getenv("ZORV_DIG_BENCH_FRAMES") && CpuMs.back() > 4.0)
                {
                    timespec Now{};
                    clock_gettime(CLOCK_MONOTONIC, &Now);
                    std::fprintf(stderr, "slowframe %.6f %.6f %.3f\n", double(Began.tv_sec) + 1e-9 * double(Began.tv_nsec),
                                 double(Now.tv_sec) + 1e-9 * double(Now.tv_nsec), CpuMs.back());
                }
                WallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
            }
        }
        std::sort(WallMs.begin(), WallMs.end());
        std::sort(CpuMs.begin(), CpuMs.end());
        int32 Grounded = 0;
        for (AZorvCharacter* Worker : Crew)
        {
            Grounded += Worker->GetCharacterMovement()->IsMovingOnGround() ? 1 : 0;
        }
        // Piles still simulating at the end: those near the crew should have come to rest.
        int32 Piles = 0, AwakePiles = 0;
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
        {
            Piles += 1;
            AwakePiles += Pile->bResting ? 0 : 1;
            if (std::getenv("ZORV_DIG_BENCH_PILES") && !Pile->bResting)
            {
                std::fprintf(stderr, "pile awake %.2f still %.2f speed %.1f z %.0f\n", Pile->AwakeSeconds, Pile->StillSeconds,
                             Pile->Ball->GetPhysicsLinearVelocity().Size(), Pile->GetActorLocation().Z);
            }
        }
        State.counters["piles"] = Piles;
        State.counters["awake_piles"] = AwakePiles;
        State.counters["workers"] = double(Crew.size());
        State.counters["grounded"] = Grounded;
        State.counters["strokes"] = double(Strokes) / double(State.iterations());
        State.counters["tips"] = double(Tips);
        State.counters["edits"] = Terrain ? double(Terrain->LastChangedSeq - SeqBefore) : 0.0;
        State.counters["new_actors"] = double(int32(World->GetActors().size()) - ActorsBefore);
        State.counters["median_ms"] = Percentile(WallMs, 50);
        State.counters["p99_ms"] = Percentile(WallMs, 99);
        State.counters["max_ms"] = WallMs.empty() ? 0.0 : WallMs.back();
        State.counters["cpu_median_ms"] = Percentile(CpuMs, 50);
        State.counters["cpu_p99_ms"] = Percentile(CpuMs, 99);
        State.counters["cpu_max_ms"] = CpuMs.empty() ? 0.0 : CpuMs.back();
    }
}

static void BM_ZorvSiteFourWorkersDigging(benchmark::State& State)
{
    RunFourWorkersDigging(State, false);
}
BENCHMARK(BM_ZorvSiteFourWorkersDigging)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_ZorvSiteFourWorkersDiggingStaggered(benchmark::State& State)
{
    RunFourWorkersDigging(State, true);
}
BENCHMARK(BM_ZorvSiteFourWorkersDiggingStaggered)->Unit(benchmark::kMillisecond)->Iterations(1);
