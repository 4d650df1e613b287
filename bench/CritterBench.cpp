// Kevin on the full site (L_Site with its game mode, camp, director and ground), as the host's
// game thread pays for him each frame: his brain, his traces (walking, ground, sight, the steal
// search once a second) and his drawn body posed by the rig. He wanders the camp as he does
// between thefts; the steal search is on (first-theft wait elapsed) so its once-a-second sweep
// is in the average. Both critters together: Kevin as above and Frankie on one stick visit after
// another (his entry search, walking, sight checks, exit and drawn body), the host's whole
// critter cost of a frame.

#include "Engine/Core/Paths.h"
#include "Engine/World/Engine.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvKevin.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
struct FCritterSite
{
    UEngine* Engine = nullptr;
    FString Error;
    AZorvKevin* Kevin = nullptr;
    AZorvFrankie* Frankie = nullptr;

    FCritterSite()
    {
        char Template[] = "/tmp/zorv_critter_bench_XXXXXX";
        if (const char* Dir = mkdtemp(Template))
        {
            FPaths::SetProjectSavedDir(Dir);
        }
        FZorvKevinTunables::Get().FirstTheftDelay = 0.f;
        Engine = NewObject<UEngine>(nullptr, nullptr, FName("CritterBenchEngine"));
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
        Kevin = AZorvKevin::Find(Engine->GetWorld());
        Frankie = AZorvFrankie::Find(Engine->GetWorld());
        if (!Kevin)
        {
            Error = "no Kevin on the site";
        }
    }
};

FCritterSite& Site()
{
    // Left to the process's end, as the other full-site benches leave theirs.
    static FCritterSite* S = new FCritterSite();
    return *S;
}

void BM_KevinFrame(benchmark::State& State)
{
    FCritterSite& S = Site();
    if (!S.Kevin)
    {
        State.SkipWithError(S.Error.c_str());
        return;
    }
    for (auto _ : State)
    {
        S.Kevin->Tick(1.f / 60.f);
    }
    State.counters["mode"] = double(int32(S.Kevin->Mode));
}
BENCHMARK(BM_KevinFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_CrittersFrame(benchmark::State& State)
{
    FCritterSite& S = Site();
    if (!S.Kevin || !S.Frankie)
    {
        State.SkipWithError(S.Kevin ? "no Frankie on the site" : S.Error.c_str());
        return;
    }
    // The site runs its frame untimed (its clock moves the critters' modes on); the two critters
    // tick in the timed part.
    S.Kevin->SetActorTickEnabled(false);
    S.Frankie->SetActorTickEnabled(false);
    int32 Visits = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        S.Engine->Tick(1.f / 60.f);
        State.ResumeTiming();
        if (S.Frankie->Mode == EZorvFrankieMode::Away)
        {
            // The shift's limit aside: one visit after another, the entry search timed too.
            S.Frankie->Plan.VisitsThisShift = 0;
            Visits += S.Frankie->StartVisit(EZorvFrankieVisit::Stick) ? 1 : 0;
        }
        S.Kevin->Tick(1.f / 60.f);
        S.Frankie->Tick(1.f / 60.f);
    }
    S.Kevin->SetActorTickEnabled(true);
    S.Frankie->SetActorTickEnabled(true);
    State.counters["visits"] = double(Visits);
    State.counters["frankie_mode"] = double(int32(S.Frankie->Mode));
}
BENCHMARK(BM_CrittersFrame)->Unit(benchmark::kMicrosecond)->Iterations(3600);
} // namespace
