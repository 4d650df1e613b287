// "perf" and "load": the frame rate on a fresh site. "perf" holds the camera still at four
// outdoor views; "load" builds a busy site (300 spoil piles, 12 collector bots, 4 bins, a
// generator, 30 conveyors, 2 dumpers and an excavator) and watches the bots haul for 20 s.
// The frame measured is the game thread's own work: the self-tests step a fixed frame time, so
// the engine's delta says nothing, and the real time between ticks holds whatever else the
// machine runs (the test suite runs a dozen games at once, and then a frame's real time doubles
// or triples while the game's work does not). So each frame is the processor time the game
// thread spent between two ticks: the game's tick, its physics and the HUD, and the share of
// the drawing that runs on this thread. The real time less the drawing is logged beside.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvFrameStats.h"
#include "Zorvane/Test/ZorvGameThreadClock.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"

#include <unistd.h>

namespace
{
struct FPerfView
{
    const char* Name;
    FVector Camera;
    FVector LookAt;
};

const FPerfView PerfViews[] = {
    {"camp", FVector(-4300, -1500, 300), FVector(-6000, 800, 150)},
    {"meadow_to_forest", FVector(4500, 3000, 250), FVector(9000, 6000, 400)},
    {"river", FVector(9000, -2600, 160), FVector(9900, 1500, -60)},
    {"grass_closeup", FVector(0, 0, 200), FVector(800, 300, 0)},
};
constexpr int32 PerfViewCount = int32(sizeof(PerfViews) / sizeof(PerfViews[0]));

struct FFrameRateRun
{
    FZorvGameThreadClock Clock;
    FZorvGameThreadClock CpuClock;
    /// The game thread's processor time a frame: what the checks judge.
    FZorvFrameStats Frames;
    /// The real time a frame less the drawing, for the log.
    FZorvFrameStats RealFrames;
    double DrawSum = 0.0;
};

/// What one tick measured: the real clock's frame and the game thread's processor time.
struct FMeasuredFrame
{
    FZorvTickFrame Real;
    double CpuSeconds = 0.0;
};

FFrameRateRun& Run()
{
    static FFrameRateRun State;
    return State;
}

double DrawnSeconds()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    return Viewport ? Viewport->GetRenderer().GetDrawSeconds() : 0.0;
}

/// The frame that just ended, on both clocks.
FMeasuredFrame TickClock(FFrameRateRun& S)
{
    FMeasuredFrame Frame;
    Frame.Real = S.Clock.Tick(FPlatformTime::Seconds(), DrawnSeconds());
    Frame.CpuSeconds = S.CpuClock.Tick(FPlatformTime::ThreadSeconds(), 0.0).GameThreadSeconds;
    return Frame;
}

void ClearStats(FFrameRateRun& S)
{
    S.Frames.Clear();
    S.RealFrames.Clear();
    S.DrawSum = 0.0;
}

void Measure(FFrameRateRun& S, const FMeasuredFrame& Frame)
{
    S.Frames.Add(Frame.CpuSeconds);
    S.RealFrames.Add(Frame.Real.GameThreadSeconds);
    S.DrawSum += Frame.Real.DrawSeconds;
}

FString RealClockNote(const FFrameRateRun& S)
{
    return Str::Printf("real time less drawing avg %.2f ms, worst %.1f ms; drawing avg %.2f ms a frame", S.RealFrames.AverageSeconds() * 1000.0,
                       S.RealFrames.WorstSeconds * 1000.0, S.DrawSum / std::max(S.RealFrames.Frames, 1) * 1000.0);
}

double ResidentMB()
{
    FString Statm;
    int64 Pages = 0;
    if (FFileManager::Get().LoadFileToString(Statm, "/proc/self/statm", 4096))
    {
        const TArray<FString> Fields = Str::Split(Statm, " ");
        Pages = Fields.size() > 1 ? Str::ToInt64(Fields[1]).value_or(0) : 0;
    }
    return double(Pages) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void Perf(FZorvScenarioContext& C, const FMeasuredFrame& Frame)
{
    AZorvAutoTest& R = C.Runner;
    FFrameRateRun& S = Run();
    if (R.Step == 0)
    {
        if (R.PastTime(4.0f) && C.IsTerrainReady())
        {
            C.Character->GetCharacterMovement()->GravityScale = 0.f;
            R.NextStep();
        }
        return;
    }
    if (R.Step > PerfViewCount)
    {
        R.Finish();
        return;
    }
    const FPerfView& View = PerfViews[R.Step - 1];
    if (C.bFirstTickOfStep)
    {
        ZorvAutoTest::PlacePawn(C.Character, View.Camera, View.LookAt);
        ClearStats(S);
        return;
    }
    if (R.PastTime(3.0f))
    {
        Measure(S, Frame);
    }
    if (R.PastTime(8.0f))
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST perf %s: avg %.2f ms (%.0f fps), worst %.1f ms over %d frames; %s", View.Name,
               S.Frames.AverageSeconds() * 1000.0, S.Frames.FramesPerSecond(), S.Frames.WorstSeconds * 1000.0, S.Frames.Frames,
               RealClockNote(S).c_str());
        R.Check(S.Frames.Holds(30.0), Str::Printf("%s holds 30+ fps", View.Name));
        R.NextStep();
    }
}

/// Drops the 300 piles, places the kits and spawns the three machines.
void BuildBusySite(const FZorvScenarioContext& C)
{
    UZorvResourceDef* Soil = C.Registry->FindResource(FName("Soil"));
    UZorvResourceDef* Clay = C.Registry->FindResource(FName("Clay"));
    FRandomStream Stream(42);
    for (int32 I = 0; I < 300; ++I)
    {
        const double Y = -4500.0 + 9000.0 * Stream.FRand();
        const double X = -2500.0 + 7000.0 * Stream.FRand();
        const float Litres = 20.f + 280.f * Stream.FRand();
        AZorvPileActor::SpawnOrTopUp(C.World, I % 3 == 0 ? Clay : Soil, Litres, FVector(X, Y, 300.0));
    }
    for (int32 I = 0; I < 12; ++I)
    {
        ZorvAutoTest::PlaceLoadKit(C.World, C.Registry, FName("CollectorBot"), FVector(-2000.0 + 500.0 * I, I % 2 == 0 ? -1500.0 : 1500.0, 0.0), 0.f);
    }
    for (int32 I = 0; I < 4; ++I)
    {
        ZorvAutoTest::PlaceLoadKit(C.World, C.Registry, FName("StorageBin"), FVector(-2000.0 + 1500.0 * I, 0.0, 0.0), 0.f);
    }
    ZorvAutoTest::PlaceLoadKit(C.World, C.Registry, FName("Generator"), FVector(-3000, 2600, 0), 0.f);
    for (int32 I = 0; I < 30; ++I)
    {
        ZorvAutoTest::PlaceLoadKit(C.World, C.Registry, FName("Conveyor"), FVector(-2800.0 + 200.0 * I, 2800.0, 0.0), 0.f);
    }
    for (int32 I = 0; I < 3; ++I)
    {
        UClass* Class = I < 2 ? AZorvVehicle::StaticClass() : AZorvExcavator::StaticClass();
        ZorvAutoTest::SpawnVehicle(C.World, C.Registry, Class, FName(I < 2 ? "Dumper" : "Excavator"), FVector(500.0 + 700.0 * I, -3000.0, 200.0),
                                   30.f * float(I));
    }
}

void Load(FZorvScenarioContext& C, const FMeasuredFrame& Frame)
{
    AZorvAutoTest& R = C.Runner;
    FFrameRateRun& S = Run();
    switch (R.Step)
    {
    case 0:
        if (!R.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry)
        {
            return;
        }
        UE_LOG(LogZorvane, Display, "AUTOTEST load: memory before %.0f MB", ResidentMB());
        BuildBusySite(C);
        ZorvAutoTest::PlacePawn(C.Character, FVector(-3500, -3500, 900), FVector(1000, 1000, 0));
        ClearStats(S);
        R.NextStep();
        return;
    case 1:
    {
        if (R.PastTime(4.0f))
        {
            Measure(S, Frame);
        }
        if (R.AtTime(12.0f))
        {
            R.Shot("busy_site");
        }
        if (!R.PastTime(24.0f))
        {
            return;
        }
        int32 Piles = 0, Bots = 0;
        for (TActorIterator<AZorvPileActor> It(C.World); It; ++It)
        {
            ++Piles;
        }
        for (TActorIterator<AZorvCollectorBot> It(C.World); It; ++It)
        {
            ++Bots;
        }
        float Binned = 0.f;
        for (const AZorvStorageBin* Bin : TActorRange<AZorvStorageBin>(C.World))
        {
            Binned += Bin->GetBulkLitres();
        }
        UE_LOG(LogZorvane, Display, "AUTOTEST load: %d piles, %d bots, %.0f L in bins after 20 s; avg %.2f ms (%.0f fps), worst %.1f ms; memory %.0f MB; %s",
               Piles, Bots, double(Binned), S.Frames.AverageSeconds() * 1000.0, S.Frames.FramesPerSecond(), S.Frames.WorstSeconds * 1000.0, ResidentMB(),
               RealClockNote(S).c_str());
        R.Check(S.Frames.Holds(30.0), "busy site holds 30+ fps");
        R.Check(Binned > 50.f, Str::Printf("12 bots kept hauling under load (%.0f L binned)", double(Binned)));
        R.Finish();
        return;
    }
    default:
        R.Finish();
        return;
    }
}
} // namespace

namespace ZorvScenarios
{
void FrameRate(FZorvScenarioContext& C)
{
    // The clock runs on every tick, so each measured frame is the one just before it.
    const FMeasuredFrame Frame = TickClock(Run());
    if (Str::EqualsIgnoreCase(C.Runner.Scenario, "load"))
    {
        Load(C, Frame);
    }
    else
    {
        Perf(C, Frame);
    }
}
} // namespace ZorvScenarios
