// The host's frame on the shipped site with its machines at work: L_Site seed 42 opened as a
// listen server, four mining bots side by side biting into the meadow with their fuelled
// generator, twenty 5 m belts end to end in a closed ring carrying 200 parcels round, and an
// electric hoist over a 10 m shaft cycling its skip up and down on a generator of its own
// (its bell rung whenever the skip waits at the bottom). The bots' spoil falls as loose piles
// in front of them, and the frames count those piles flying, landing and coming to rest. Row 0
// is the same site with none of it (the frame the machines are charged above); row 1 the site
// at work. Counters: the game thread's frame median, 99th percentile and slowest, as wall time
// and as the thread's own CPU time, over 60 s of play at 60 frames a second after 2 s of
// start; the piles and those awake at the end; the litres the bots dug.
// ZORV_BOT_BENCH_FRAMES=N times N frames instead of 3600; ZORV_BOT_BENCH_LOG=1 keeps the log on;
// ZORV_BOT_BENCH_PILES=1 prints every pile still awake at the end with its time awake, its still
// time, speed, litres and place. The state_hash counter (also printed with ZORV_BOT_BENCH_HASH=1)
// hashes the end state to the bit: every actor's components' world transforms, every body's box
// and velocities, the piles' litres, the bots' dug litres and the belts' parcels, so a change
// meant to keep the game the same can be checked against the build before it. The ground's
// chunks, meshes and colliders are built on workers and go in when done, so a timed run's end
// state depends on how busy they were: with ZORV_BOT_BENCH_HASH=1 every frame waits for them
// before its physics step and after it. Two such runs still part within the first frame: a
// loose item's yaw and a dig's finds are rolled from generators seeded afresh in each process,
// and a body's difference spreads to every body it touches.

#include "BenchFrameStats.h"
#include "BenchListenSite.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/World/Engine.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvMiningBot.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// FNV-1a over the bytes of values, for the end state's hash.
struct FStateHash
{
    uint64 Value = 1469598103934665603ull;
    void Bytes(const void* Data, size_t Size)
    {
        const unsigned char* P = static_cast<const unsigned char*>(Data);
        for (size_t I = 0; I < Size; ++I)
        {
            Value = (Value ^ P[I]) * 1099511628211ull;
        }
    }
    template <typename T> void Add(const T& V) { Bytes(&V, sizeof(T)); }
    void Add(const FTransform& T)
    {
        Add(T.Rotation);
        Add(T.Translation);
        Add(T.Scale3D);
    }
};

// Puts in the ground's chunks, meshes and colliders still building on workers.
void FinishWorkersJobs(UWorld* World, AZorvSiteTerrain* Terrain)
{
    Terrain->FinishStreaming();
    if (Terrain->HasPendingRemesh())
    {
        Terrain->FinishPendingRemesh();
    }
    Terrain->FinishPendingColliders();
    if (UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(World))
    {
        Physics->FinishPendingCooks();
    }
}

// The end state of the world to the bit, in the world's actor order.
uint64 HashWorldState(UWorld* World, const TArray<AZorvMiningBot*>& Bots, const TArray<AZorvConveyor*>& Belts)
{
    FStateHash Hash;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        // The terrain's chunk components join it in the order their workers finished them:
        // an actor's components are summed, not chained.
        uint64 Components = 0;
        for (UActorComponent* Component : Actor->GetComponents())
        {
            FStateHash One;
            if (const USceneComponent* Scene = Cast<USceneComponent>(Component))
            {
                One.Add(Scene->GetComponentTransform());
            }
            if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component); Primitive && Primitive->GetBodyHandle().IsSet())
            {
                const FBox Box = Primitive->GetBodyBounds();
                One.Add(Box.Min);
                One.Add(Box.Max);
                One.Add(Primitive->GetPhysicsLinearVelocity());
                One.Add(Primitive->GetPhysicsAngularVelocityInDegrees());
            }
            Components += One.Value;
        }
        Hash.Add(Components);
        if (const AZorvPileActor* Pile = Cast<AZorvPileActor>(Actor))
        {
            Hash.Add(Pile->Litres);
            Hash.Add(Pile->bResting);
        }
    }
    for (const AZorvMiningBot* Bot : Bots)
    {
        Hash.Add(Bot->LitresMined);
    }
    for (const AZorvConveyor* Belt : Belts)
    {
        for (const auto& Parcel : Belt->Parcels)
        {
            Hash.Add(Parcel.Pos);
            Hash.Add(Parcel.Litres);
        }
    }
    return Hash.Value;
}


// The ground's height under a point, from high above; the point itself when nothing is hit.
FVector GroundUnder(UWorld* World, const FVector& Point)
{
    FHitResult Hit;
    const FVector Above = Point + FVector(0.0, 0.0, 4000.0);
    FCollisionQueryParams Params(FName("BotBenchGround"), false);
    return World->LineTraceSingleByChannel(Hit, Above, Above - FVector(0.0, 0.0, 10000.0), ECC_WorldStatic, Params) ? Hit.ImpactPoint : Point;
}

AZorvGenerator* FuelledGenerator(UWorld* World, const UZorvContentRegistry* Registry, const FVector& At)
{
    AZorvGenerator* Generator = Cast<AZorvGenerator>(ZorvAutoTest::SpawnKit(World, Registry, FName("Generator"), GroundUnder(World, At), 0.f));
    if (Generator)
    {
        Generator->FuelKWh = Generator->MaxFuelKWh;
    }
    return Generator;
}

struct FMachines
{
    TArray<AZorvMiningBot*> Bots;
    TArray<AZorvConveyor*> Belts;
    AZorvHeadframe* Hoist = nullptr;
    int32 Generators = 0;
};

// Twenty 5 m belts in a ring round Centre, ten parcels on each, fed by hand and running.
void LayBeltRing(UWorld* World, UZorvResourceDef* Ore, const FVector& Centre, FMachines& Out)
{
    constexpr int32 Belts = 20;
    const double Radius = 500.0 / (2.0 * std::sin(UE_DOUBLE_PI / Belts));
    const auto Corner = [&](int32 I) {
        const double A = 2.0 * UE_DOUBLE_PI * double(I % Belts) / Belts;
        return Centre + FVector(Radius * std::cos(A), Radius * std::sin(A), 90.0);
    };
    for (int32 I = 0; I < Belts; ++I)
    {
        const FVector A = Corner(I), B = Corner(I + 1);
        AZorvConveyor* Belt = World->SpawnActor<AZorvConveyor>(AZorvConveyor::StaticClass(), FTransform((B - A).Rotation(), A));
        if (!Belt)
        {
            continue;
        }
        TArray<FVector> Points, Tangents;
        for (int32 K = 0; K <= 4; ++K)
        {
            Points.push_back(A + (B - A) * (double(K) / 4.0));
            Tangents.push_back((B - A) / 4.0);
        }
        Belt->SetKnotsWorld(Points, Tangents);
        Belt->PowerDemandKW = 0.f;
        Belt->bPowered = true;
        for (int32 K = 0; K < 10 && Ore; ++K)
        {
            Belt->AcceptAt(Ore, 15.f, 10.f + 48.f * float(K));
        }
        Out.Belts.push_back(Belt);
    }
}

// The machines round the claim's centre: the bots and their generator to one side, the hoist
// with its own generator beyond the bots' generator's reach, the belt ring to the other side.
FMachines SetUpMachines(UWorld* World, AZorvSiteTerrain* Terrain, const UZorvContentRegistry* Registry)
{
    FMachines Out;
    const FZorvTerrainConfig& Site = Terrain->Config;
    const FVector Centre = Terrain->GetActorTransform().TransformPosition(
        FVector(25.0 * Site.ClaimCenterVoxel.X, 25.0 * Site.ClaimCenterVoxel.Y, double(Site.SurfaceBaseZ)));
    for (int32 I = 0; I < 4; ++I)
    {
        if (AZorvMiningBot* Bot = Cast<AZorvMiningBot>(
                ZorvAutoTest::SpawnKit(World, Registry, FName("MiningBot"), GroundUnder(World, Centre + FVector(1500.0 + 800.0 * I, 1500.0, 0.0)), 0.f)))
        {
            Out.Bots.push_back(Bot);
        }
    }
    Out.Generators += FuelledGenerator(World, Registry, Centre + FVector(2700.0, 1000.0, 0.0)) ? 1 : 0;

    // A 2.4 m square shaft 10 m deep under the hoist, its frame on the collar.
    const FVector Collar = GroundUnder(World, Centre + FVector(2700.0, -3000.0, 0.0));
    FZorvOp Shaft;
    Shaft.Mode = EZorvOpMode::Subtract;
    Shaft.Shape = EZorvOpShape::Box;
    Shaft.Center = Terrain->GetActorTransform().InverseTransformPosition(Collar - FVector(0.0, 0.0, 480.0));
    Shaft.HalfExtents = FVector(120.0, 120.0, 520.0);
    Shaft.Strength = 400.f;
    Shaft.Power = 1000.f;
    Shaft.Tier = 255;
    Terrain->ApplyOpAuthority(Shaft);
    Terrain->FinishPendingRemesh();
    Terrain->FinishPendingColliders();
    Out.Hoist = Cast<AZorvHeadframe>(ZorvAutoTest::SpawnKitAt(World, Registry, FName("HeadframeElectric"), FTransform(Collar)));
    Out.Generators += FuelledGenerator(World, Registry, Collar + FVector(-500.0, 300.0, 0.0)) ? 1 : 0;

    LayBeltRing(World, Registry->FindResource(FName("IronOre")), GroundUnder(World, Centre + FVector(-3000.0, -3000.0, 0.0)), Out);
    return Out;
}

void RunMachineSite(benchmark::State& State, bool bMachines)
{
    FBenchListenSite Host("BotBenchEngine", std::getenv("ZORV_BOT_BENCH_LOG") != nullptr);
    UEngine* Engine = Host.Engine;
    UWorld* World = Host.World;
    AZorvSiteTerrain* Terrain = World ? Cast<AZorvSiteTerrain>(AZorvTerrainActor::FindTerrainActor(World)) : nullptr;
    const UZorvContentRegistry* Registry = World ? UZorvContentRegistry::Get(World) : nullptr;
    if (!Terrain || !Registry)
    {
        State.SkipWithError(("L_Site did not open with its site terrain and content: " + Host.Error).c_str());
    }
    else
    {
        const bool bReproducible = std::getenv("ZORV_BOT_BENCH_HASH") != nullptr;
        if (bReproducible && World->Hooks.PhysicsStep)
        {
            // What the frame's edits started on the workers goes in before its physics step.
            World->Hooks.PhysicsStep = [Step = World->Hooks.PhysicsStep, Terrain](UWorld* In, float DeltaSeconds) {
                FinishWorkersJobs(In, Terrain);
                Step(In, DeltaSeconds);
            };
        }
        for (int32 I = 0; I < 120; ++I)
        {
            Engine->Tick(1.f / 60.f);
            if (bReproducible)
            {
                FinishWorkersJobs(World, Terrain);
            }
        }
        const FMachines Machines = bMachines ? SetUpMachines(World, Terrain, Registry) : FMachines{};
        if (bReproducible)
        {
            FinishWorkersJobs(World, Terrain);
        }
        const int32 Frames = ZorvBench::FramesFromEnvironment("ZORV_BOT_BENCH_FRAMES", 3600);
        TArray<double> WallMs, CpuMs;
        int32 Bells = 0, Trips = 0;
        EZorvHoistState Last = EZorvHoistState::Idle;
        for (auto _ : State)
        {
            WallMs.clear();
            CpuMs.clear();
            for (int32 Frame = -120; Frame < Frames; ++Frame)
            {
                // The hoist is started once from its winch; from then on it lowers by itself after
                // each tip, and the skip waiting empty at the bottom is rung up as a crew filling it
                // would.
                if (AZorvHeadframe* Hoist = Machines.Hoist)
                {
                    if (Hoist->State == EZorvHoistState::Idle && Hoist->DepthCm < 1.f && Hoist->AutoCycleCooldown <= 0.f)
                    {
                        Hoist->WinchInteract(nullptr);
                    }
                    else if (Hoist->State == EZorvHoistState::Idle && Hoist->IsSkipAtBottom())
                    {
                        Hoist->RingBell();
                        ++Bells;
                    }
                    Trips += Hoist->State == EZorvHoistState::Lowering && Last != EZorvHoistState::Lowering ? 1 : 0;
                    Last = Hoist->State;
                }
                const auto Start = std::chrono::steady_clock::now();
                const double Cpu0 = FPlatformTime::ThreadSeconds();
                Engine->Tick(1.f / 60.f);
                if (Frame >= 0)
                {
                    CpuMs.push_back(1e3 * (FPlatformTime::ThreadSeconds() - Cpu0));
                    WallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
                }
                if (bReproducible)
                {
                    FinishWorkersJobs(World, Terrain);
                }
            }
        }
        int32 Piles = 0, AwakePiles = 0, Powered = 0;
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
        {
            Piles += 1;
            AwakePiles += Pile->bResting ? 0 : 1;
            if (std::getenv("ZORV_BOT_BENCH_PILES") && !Pile->bResting)
            {
                std::fprintf(stderr, "pile awake %.2f still %.2f speed %.1f litres %.1f at %s\n", Pile->AwakeSeconds, Pile->StillSeconds,
                             Pile->Ball->GetPhysicsLinearVelocity().Size(), Pile->Litres, Pile->GetActorLocation().ToString().c_str());
            }
        }
        double Mined = 0.0, Parcels = 0.0;
        for (const AZorvMiningBot* Bot : Machines.Bots)
        {
            Mined += Bot->LitresMined;
            Powered += Bot->bPowered ? 1 : 0;
        }
        for (const AZorvConveyor* Belt : Machines.Belts)
        {
            Parcels += double(Belt->Parcels.size());
        }
        State.counters["bots"] = double(Machines.Bots.size());
        State.counters["bots_powered"] = Powered;
        State.counters["belts"] = double(Machines.Belts.size());
        State.counters["parcels"] = Parcels;
        State.counters["hoist"] = Machines.Hoist ? 1.0 : 0.0;
        State.counters["hoist_powered"] = Machines.Hoist && Machines.Hoist->bPowered ? 1.0 : 0.0;
        State.counters["hoist_trips"] = Trips;
        State.counters["bells"] = Bells;
        State.counters["generators"] = Machines.Generators;
        State.counters["mined_L"] = Mined;
        State.counters["piles"] = Piles;
        State.counters["awake_piles"] = AwakePiles;
        // The low 48 bits: a counter is a double, which holds them exactly.
        const uint64 StateHash = HashWorldState(World, Machines.Bots, Machines.Belts);
        State.counters["state_hash"] = double(StateHash & 0xFFFFFFFFFFFFull);
        if (bReproducible)
        {
            std::fprintf(stderr, "state hash %016llx\n", static_cast<unsigned long long>(StateHash));
        }
        ZorvBench::SetFrameCounters(State, WallMs, CpuMs);
    }
}

// Row 0: the site alone; row 1: four bots, twenty belts and the hoist at work on it.
void BM_ZorvSiteFourBotsTwentyBeltsAndAHoist(benchmark::State& State)
{
    RunMachineSite(State, State.range(0) != 0);
}
BENCHMARK(BM_ZorvSiteFourBotsTwentyBeltsAndAHoist)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
