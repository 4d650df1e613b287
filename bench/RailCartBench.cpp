// Mine carts on the host: a server frame with twenty powered carts shuttling on 200 m of track
// (five 40 m rails end to end), 10 m apart to start with, so they run, hand over, wait at the
// ends and knock into each other as they would on a busy site.
#include "Engine/Core/Log.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_ServerFrameWithTwentyCartsOn200mOfTrack(benchmark::State& State)
{
    FLog::SetConsoleEnabled(false);
    UWorld* World = UWorld::CreateWorld(nullptr, FName("RailCartBench"), NM_ListenServer);
    World->BeginPlay();
    TArray<AZorvRail*> Rails;
    for (int32 I = 0; I < 5; ++I)
    {
        const FVector A(4000.0 * I, 0, 0), B(4000.0 * (I + 1), 0, 0);
        AZorvRail* Rail = World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(A));
        Rail->SetKnotsWorld({A, A + FVector(2000, 0, 0), B}, {FVector(2000, 0, 0), FVector(2000, 0, 0), FVector(2000, 0, 0)});
        Rails.push_back(Rail);
    }
    for (int32 I = 0; I < 20; ++I)
    {
        AZorvRail* Rail = Rails[size_t(I / 4)];
        const float D = 500.f + 1000.f * float(I % 4);
        AZorvMineCart* Cart =
            World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(Rail->GetTrackSurfaceAtDistance(D)));
        Cart->bPowered = true;
    }
    // Past the first wait, so the carts run.
    for (int32 F = 0; F < 300; ++F)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    for (auto _ : State)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    int32 Running = 0;
    for (AZorvMineCart* Cart : TActorRange<AZorvMineCart>(World))
    {
        Running += Cart->Segment.Get() && Cart->ShuttleDir != 0 ? 1 : 0;
    }
    State.counters["running"] = double(Running);
    World->EndWorld(EEndPlayReason::Quit, true);
    FLog::SetConsoleEnabled(true);
}
BENCHMARK(BM_ServerFrameWithTwentyCartsOn200mOfTrack)->Unit(benchmark::kMicrosecond);
} // namespace
