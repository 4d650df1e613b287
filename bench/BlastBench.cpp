// One blast of a large charge on the full site (L_Site with its game mode, camp, finds and
// ground), as the host's game thread pays for it: the detonation itself (the cut through the
// terrain's one door with the re-mesh queued for the workers, the anchor check, the credit,
// the knock-backs, the effect and the log) and what the frame it lands in costs above an idle
// frame; then, reported apart, the frame the spill lands in a quarter second later and the
// swap-in of the finished meshes until the ground's colliders are current. The workers' meshing
// and cooking is not the game thread's and is not counted. The blasts go off on a grid so that
// each one cuts fresh ground (every charge on a grid of its own), and the rubble of one has
// settled (the frames are back near an idle one) before the next. The largest charge is the
// sinking round (a 3 m square, 2 m deep); the dynamite bundle, the largest thrown charge, is the
// second row. The counters give the landing frame's mean, median, 99th percentile (of twelve
// blasts: the slowest) and slowest.

#include "BenchFrameStats.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/Engine.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
struct FBlastSite
{
    UEngine* Engine = nullptr;
    FString Error;
    FString SavedDir;

    FBlastSite()
    {
        char Template[] = "/tmp/zorv_blast_bench_XXXXXX";
        if (const char* Dir = mkdtemp(Template))
        {
            SavedDir = Dir;
            FPaths::SetProjectSavedDir(Dir);
        }
        Engine = NewObject<UEngine>(nullptr, nullptr, FName("BlastBenchEngine"));
        Engine->Init();
        if (!Engine->LoadMap("L_Site", Error))
        {
            Error = "L_Site did not open: " + Error;
            return;
        }
        for (int32 I = 0; I < 40; ++I)
        {
            Engine->Tick(0.05f);
        }
    }
    // The engine is left to the process's end (see the default-site bench); the folder goes.
    ~FBlastSite()
    {
        if (SavedDir.rfind("/tmp/zorv_blast_bench_", 0) == 0)
        {
            std::error_code Ignored;
            std::filesystem::remove_all(SavedDir, Ignored);
        }
    }
};

FBlastSite& BlastSite()
{
    static FBlastSite Site;
    return Site;
}

double FrameSeconds(UWorld* World)
{
    const double T0 = FPlatformTime::Seconds();
    World->Tick(LEVELTICK_All, 0.05f);
    return FPlatformTime::Seconds() - T0;
}

// Blasts on a grid of 4 by 3 points 1400 cm apart, from (-2800, FirstRowY) eastwards and
// RowStepY (cm) from row to row: twelve points of fresh ground on the site. Each charge has a
// grid of its own, so a row run after another never blasts into the other's craters and rubble.
constexpr int32 GridColumns = 4;
constexpr int32 GridRows = 3;

void RunBlasts(benchmark::State& State, const char* ToolId, double FirstRowY, double RowStepY)
{
    FBlastSite& Site = BlastSite();
    if (!Site.Error.empty())
    {
        State.SkipWithError(Site.Error.c_str());
        return;
    }
    UWorld* World = Site.Engine->GetCurrentWorld();
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const AZorvGameState* GS = World ? World->GetGameState<AZorvGameState>() : nullptr;
    const UZorvContentRegistry* Registry = GS ? GS->GetRegistry() : nullptr;
    const UZorvToolDef* Tool = Registry ? Registry->FindTool(FName(ToolId)) : nullptr;
    if (!Terrain || !Tool)
    {
        State.SkipWithError("no terrain or no charge definition on the site");
        return;
    }
    TArray<double> Idle;
    for (int32 I = 0; I < 21; ++I)
    {
        Idle.push_back(FrameSeconds(World));
    }
    std::sort(Idle.begin(), Idle.end());
    const double IdleFrame = Idle[Idle.size() / 2];

    int64 Blast = 0;
    double DetonateCpuSum = 0.0, LandCpuSum = 0.0, WorstCpu = 0.0;
    double CallSum = 0.0, LandSum = 0.0, SpillSum = 0.0, SwapSum = 0.0, Worst = 0.0, Litres = 0.0;
    TArray<double> Rubble, LandFrames;
    for (auto _ : State)
    {
        // Fresh ground on the charge's grid, each blast beyond the knock-back of the last ones
        // (twice the radius), so it wakes none of their rubble.
        FVector At(-2800.0 + 1400.0 * double(Blast % GridColumns), FirstRowY + RowStepY * double((Blast / GridColumns) % GridRows), 3000.0);
        FHitResult Hit;
        if (World->LineTraceSingleByChannel(Hit, At, At - FVector(0, 0, 8000), ECC_WorldStatic, FCollisionQueryParams(FName("ZorvBlastBench"))))
        {
            At = Hit.ImpactPoint + FVector(0, 0, 3);
        }
        FZorvBlastRequest Request;
        Request.Tool = Tool;
        Request.Location = At;
        Request.Normal = FVector(0, 0, 1);
        const double C0 = FPlatformTime::ThreadSeconds();
        const double T0 = FPlatformTime::Seconds();
        Litres += ZorvBlast::Detonate(World, Request);
        const double Call = FPlatformTime::Seconds() - T0;
        const double C1 = FPlatformTime::ThreadSeconds();
        const double Land = std::max(0.0, FrameSeconds(World) - IdleFrame);
        const double LandCpu = FPlatformTime::ThreadSeconds() - C0;
        DetonateCpuSum += C1 - C0;
        LandCpuSum += LandCpu;
        WorstCpu = std::max(WorstCpu, LandCpu);
        // The spill lands a quarter second on; the meshes come back from the workers meanwhile.
        double Spill = 0.0, Swap = 0.0;
        for (int32 Frame = 0; Frame < 400 && (Frame < 6 || !Terrain->AreCollidersCurrent()); ++Frame)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const double S0 = FPlatformTime::Seconds();
            Terrain->SwapInFinishedMeshes();
            Swap += FPlatformTime::Seconds() - S0;
            Spill = std::max(Spill, FrameSeconds(World) - IdleFrame);
        }
        // The rubble settles before the next blast (not counted): until the frames are back near
        // an idle one, else the next landing frame would be charged with this blast's rubble.
        // Those frames are the rubble's: the piles scattering, bouncing and coming to rest, timed
        // whole (with the idle part) for the first two seconds of game time after the spill.
        for (int32 Frame = 0, Quiet = 0; Frame < 600 && Quiet < 5; ++Frame)
        {
            const double Seconds = FrameSeconds(World);
            if (Frame < 40)
            {
                Rubble.push_back(Seconds);
            }
            Quiet = Seconds < 1.5 * IdleFrame + 0.0005 ? Quiet + 1 : 0;
            Terrain->SwapInFinishedMeshes();
        }
        State.SetIterationTime(Call + Land);
        if (Blast == 0)
        {
            State.counters["first_land_frame_us"] = 1e6 * (Call + Land);
        }
        CallSum += Call;
        LandSum += Land;
        SpillSum += Spill;
        SwapSum += Swap;
        Worst = std::max(Worst, Call + Land);
        LandFrames.push_back(Call + Land);
        ++Blast;
    }
    const double N = double(std::max<int64>(Blast, 1));
    // The landing frame: the detonation plus what that frame cost above an idle one.
    State.counters["land_frame_us"] = 1e6 * (CallSum + LandSum) / N;
    State.counters["worst_land_frame_us"] = 1e6 * Worst;
    std::sort(LandFrames.begin(), LandFrames.end());
    State.counters["land_frame_median_us"] = 1e6 * ZorvBench::Percentile(LandFrames, 50);
    State.counters["land_frame_p99_us"] = 1e6 * ZorvBench::Percentile(LandFrames, 99);
    State.counters["detonate_us"] = 1e6 * CallSum / N;
    // The same on the game thread's own CPU clock (the landing frame whole, idle part included).
    State.counters["detonate_cpu_us"] = 1e6 * DetonateCpuSum / N;
    State.counters["land_frame_cpu_us"] = 1e6 * LandCpuSum / N;
    State.counters["worst_land_frame_cpu_us"] = 1e6 * WorstCpu;
    State.counters["spill_frame_us"] = 1e6 * SpillSum / N;
    State.counters["swap_us"] = 1e6 * SwapSum / N;
    State.counters["litres"] = Litres / N;
    State.counters["idle_frame_us"] = 1e6 * IdleFrame;
    std::sort(Rubble.begin(), Rubble.end());
    if (!Rubble.empty())
    {
        const auto At = [&Rubble](double Q) { return 1e6 * Rubble[std::min(Rubble.size() - 1, size_t(Q * double(Rubble.size())))]; };
        State.counters["rubble_frame_p10_us"] = At(0.1);
        State.counters["rubble_frame_median_us"] = At(0.5);
        State.counters["rubble_frame_p90_us"] = At(0.9);
        State.counters["rubble_frame_max_us"] = 1e6 * Rubble.back();
    }
}
// The sinking rounds in the meadow past the camp, the bundles on the far side of the claim.
void BM_SinkingRoundBlastOnTheSite(benchmark::State& State) { RunBlasts(State, "SinkingRound", 2600.0, 1400.0); }
void BM_DynamiteBundleBlastOnTheSite(benchmark::State& State) { RunBlasts(State, "DynamiteBundle", -2600.0, -1400.0); }
BENCHMARK(BM_SinkingRoundBlastOnTheSite)->Unit(benchmark::kMicrosecond)->Iterations(GridColumns * GridRows)->UseManualTime();
BENCHMARK(BM_DynamiteBundleBlastOnTheSite)->Unit(benchmark::kMicrosecond)->Iterations(GridColumns * GridRows)->UseManualTime();
} // namespace
