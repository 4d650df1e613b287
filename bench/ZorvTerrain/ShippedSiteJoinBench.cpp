// Joining the site players get: the shipped L_Site terrain on seed 42 with 1000 dug chunks on
// the host, and one or three players joining it. Each player builds its own ground from the
// seed and installs the host's snapshot; the time runs until every player is synced with the
// ground around it meshed and its colliders in (the first frame it can walk in), and the
// counters give when the whole dug site had come in and how the snapshot travelled. The *_cpu_ms
// counters are the game thread's own CPU time in each step, which a busy machine stretches far
// less than the wall time.

#include "Engine/Core/PlatformTime.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/Character.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include "../BenchSite.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <time.h>

namespace
{
constexpr int32 DugChunks = 1000;

// The calling thread's CPU seconds.
double ThreadCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + 1e-9 * double(Now.tv_nsec);
}

/// The host's site, dug once for every bench of this file: round holes at the middles of the
/// chunks under 12 x 12 columns of the site, from the surface down, until 1000 chunks differ
/// from the generated ground.
struct FDugHost
{
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = nullptr;
    TArray<TArray<uint8>> Parts;
    uint32 Seq = 0;
    size_t Bytes = 0;
    FVector PlayerAt = FVector(0, 0, 0);
};

FDugHost* DugHost(benchmark::State& State)
{
    static FDugHost Host;
    if (Host.Terrain)
    {
        return &Host;
    }
    Host.World = UWorld::CreateWorld(nullptr, FName("JoinBenchHost"), NM_ListenServer);
    Host.World->BeginPlay();
    Host.Terrain = PlaceShippedSite(Host.World, State);
    if (!Host.Terrain)
    {
        return nullptr;
    }
    Host.Terrain->FinishSpawning(FTransform::Identity);
    Host.Terrain->FinishStreaming();
    for (int32 Level = 0; Level < 16 && Host.Terrain->GetModifiedChunkCount() < DugChunks; ++Level)
    {
        for (int32 Y = -6; Y < 6 && Host.Terrain->GetModifiedChunkCount() < DugChunks; ++Y)
        {
            for (int32 X = -6; X < 6 && Host.Terrain->GetModifiedChunkCount() < DugChunks; ++X)
            {
                const double CX = 800.0 * X + 400.0;
                const double CY = 800.0 * Y + 400.0;
                const double Surface = 100.0 * Host.Terrain->GetDepthBelowSurfaceM(FVector(CX, CY, 0.0));
                const double SurfaceChunkZ = std::floor(Surface / 800.0);
                FZorvOp Op;
                Op.Mode = EZorvOpMode::Subtract;
                Op.Center = FVector(CX, CY, 800.0 * (SurfaceChunkZ - Level) + 400.0);
                Op.Radius = 150.0f;
                Op.Strength = 254.0f;
                Op.Power = 200.0f;
                Op.Tier = 9;
                Host.Terrain->ApplyOpAuthority(Op);
                if (X == 0 && Y == 0 && Level == 0)
                {
                    Host.PlayerAt = FVector(CX, CY, Surface + 100.0);
                }
            }
        }
    }
    Host.Terrain->FinishPendingRemesh();
    Host.Terrain->BuildSnapshotParts(Host.Parts, Host.Seq);
    for (const TArray<uint8>& Part : Host.Parts)
    {
        Host.Bytes += Part.size();
    }
    return &Host;
}

struct FJoiner
{
    UWorld* World = nullptr;
    AZorvSiteTerrain* Terrain = nullptr;
    bool bReady = false;
};

// NumPlayers players join the dug host at once, one world each on this machine.
void BM_ShippedSiteJoin(benchmark::State& State)
{
    FDugHost* Host = DugHost(State);
    if (!Host)
    {
        return;
    }
    const int32 NumPlayers = int32(State.range(0));
    double StreamedMs = 0.0;
    double ReadyMs = 0.0;
    double SpawnMs = 0.0, InstallMs = 0.0, FirstTickMs = 0.0;
    double SpawnCpuMs = 0.0, InstallCpuMs = 0.0, FirstTickCpuMs = 0.0;
    double PurgeMs = 0.0;
    for (auto _ : State)
    {
        const double Start = FPlatformTime::Seconds();
        double Placed = 0.0, Installed = 0.0;
        double PlacedCpu = 0.0, InstalledCpu = 0.0;
        TArray<FJoiner> Joiners(static_cast<size_t>(NumPlayers));
        for (FJoiner& J : Joiners)
        {
            J.World = UWorld::CreateWorld(nullptr, FName("JoinBenchPlayer"), NM_Client);
            J.World->BeginPlay();
            J.Terrain = PlaceShippedSite(J.World, State);
            J.Terrain->SetRole(ROLE_SimulatedProxy);
            J.World->SpawnActor<ACharacter>(Host->PlayerAt, FRotator::ZeroRotator);
            const double BeforeSpawn = FPlatformTime::Seconds();
            const double BeforeSpawnCpu = ThreadCpuSeconds();
            J.Terrain->FinishSpawning(FTransform::Identity);
            const double Spawned = FPlatformTime::Seconds();
            const double SpawnedCpu = ThreadCpuSeconds();
            Placed += Spawned - BeforeSpawn;
            PlacedCpu += SpawnedCpu - BeforeSpawnCpu;
            J.Terrain->BeginSnapshot(Host->Seq, int32(Host->Parts.size()));
            for (int32 I = 0; I < int32(Host->Parts.size()); ++I)
            {
                J.Terrain->ReceiveSnapshotPart(I, Host->Parts[size_t(I)]);
            }
            Installed += FPlatformTime::Seconds() - Spawned;
            InstalledCpu += ThreadCpuSeconds() - SpawnedCpu;
        }
        const double BeforeTicks = FPlatformTime::Seconds();
        const double BeforeTicksCpu = ThreadCpuSeconds();
        // Each player's first frame: the ground around it with its colliders.
        for (FJoiner& J : Joiners)
        {
            J.World->Tick(LEVELTICK_All, 1.f / 60.f);
            J.bReady = J.Terrain->bSynced && J.Terrain->IsGroundReadyBetween(Host->PlayerAt + FVector(0, 0, 200), Host->PlayerAt - FVector(0, 0, 400));
            if (!J.bReady)
            {
                State.SkipWithError("a player was not ready after its first frame");
            }
        }
        const double ReadyCpu = ThreadCpuSeconds();
        State.PauseTiming();
        const double Ready = FPlatformTime::Seconds();
        ReadyMs = (Ready - Start) * 1000.0;
        SpawnMs = Placed * 1000.0;
        InstallMs = Installed * 1000.0;
        FirstTickMs = (Ready - BeforeTicks) * 1000.0;
        SpawnCpuMs = PlacedCpu * 1000.0;
        InstallCpuMs = InstalledCpu * 1000.0;
        FirstTickCpuMs = (ReadyCpu - BeforeTicksCpu) * 1000.0;
        // The rest of the dug site comes in over the next frames (not timed: counted).
        bool bStreaming = true;
        while (bStreaming)
        {
            bStreaming = false;
            for (FJoiner& J : Joiners)
            {
                if (J.Terrain->GetNumStreamingChunks() > 0)
                {
                    J.World->Tick(LEVELTICK_All, 1.f / 60.f);
                    bStreaming = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        StreamedMs = (FPlatformTime::Seconds() - Start) * 1000.0;
        for (FJoiner& J : Joiners)
        {
            J.World->EndWorld(EEndPlayReason::Quit, true);
        }
        // The ended worlds' objects are freed here, untimed: left for the next iteration, the
        // first world tick there would free them all (every tick purges the garbage of every
        // world), and its players would wait seconds for a past iteration's ground to go.
        const double BeforePurge = FPlatformTime::Seconds();
        FObjectTable::Get().PurgeGarbage();
        PurgeMs = (FPlatformTime::Seconds() - BeforePurge) * 1000.0;
        State.ResumeTiming();
    }
    State.counters["dug_chunks"] = Host->Terrain->GetModifiedChunkCount();
    State.counters["snapshot_parts"] = double(Host->Parts.size());
    State.counters["snapshot_kib"] = double(Host->Bytes) / 1024.0;
    State.counters["ready_ms"] = ReadyMs;
    State.counters["whole_site_in_ms"] = StreamedMs;
    State.counters["spawn_ms"] = SpawnMs;
    State.counters["install_ms"] = InstallMs;
    State.counters["first_tick_ms"] = FirstTickMs;
    State.counters["spawn_cpu_ms"] = SpawnCpuMs;
    State.counters["install_cpu_ms"] = InstallCpuMs;
    State.counters["first_tick_cpu_ms"] = FirstTickCpuMs;
    State.counters["worlds_freed_ms"] = PurgeMs;
}
} // namespace
BENCHMARK(BM_ShippedSiteJoin)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);
