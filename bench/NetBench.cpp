// Replication throughput: a site of 500 replicated actors whose 10 properties all change every
// frame, sent at 30 updates a second to 3 clients over the loopback transport. Reports the
// server's time per frame (the benchmark's time) and the bytes each client receives per second.

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/LoopbackTransport.h"
#include "Engine/Net/NetDriver.h"
#include "Engine/Object/Class.h"

#include <benchmark/benchmark.h>

// Server and clients run in one process over a shared loopback network, and the benchmark advances
// them by calling Tick on each in turn. Untimed frames run first; then each iteration rewrites the
// actors' fields, times the server's Tick alone and ticks the clients with the clock paused. The
// traffic figure is the growth of the server's sent-byte total, converted to simulated seconds.
class UNetBenchActor : public UObject
{
    ZCLASS(UNetBenchActor, UObject, Engine)
public:
    int32 A = 0, B = 0, C = 0, D = 0, E = 0;
    float F = 0.f, G = 0.f, H = 0.f;
    FVector Location = FVector::ZeroVector;
    uint8 State = 0;

    static void DeclareProperties(TPropertyBuilder<UNetBenchActor>& P)
    {
        ZPROP(P, A).Replicated();
        ZPROP(P, B).Replicated();
        ZPROP(P, C).Replicated();
        ZPROP(P, D).Replicated();
        ZPROP(P, E).Replicated();
        ZPROP(P, F).Replicated();
        ZPROP(P, G).Replicated();
        ZPROP(P, H).Replicated();
        ZPROP(P, Location).Replicated();
        ZPROP(P, State).Replicated();
    }
};
ZCLASS_IMPL(UNetBenchActor)

namespace
{
constexpr int32 ActorCount = 500;
constexpr int32 ClientCount = 3;
constexpr double FrameSeconds = 1.0 / 30.0;

void BM_NetReplicate500Actors3Clients(benchmark::State& State)
{
    // Each transport is built on this same pointer, which puts the server and the clients on one
    // wire.
    auto Wire = std::make_shared<FLoopbackNetwork>();
    UObject* ServerRoot = NewObject<UObject>(nullptr, FName("NetBenchServer"));
    FNetDriverSettings Settings;
    FNetDriver Server(std::make_unique<FLoopbackTransport>(Wire), ServerRoot, Settings);
    FString Error;
    Server.Listen(7777, Error);

    TArray<UObject*> ClientRoots;
    TArray<TUniquePtr<FNetDriver>> Clients;
    for (int32 Index = 0; Index < ClientCount; ++Index)
    {
        ClientRoots.push_back(NewObject<UObject>(nullptr, FName(Str::Printf("NetBenchClient%d", Index))));
        Clients.push_back(std::make_unique<FNetDriver>(std::make_unique<FLoopbackTransport>(Wire), ClientRoots.back()));
        Clients.back()->Connect("127.0.0.1", 7777, Str::Printf("Bench%d", Index), FString(), Error);
    }
    TArray<UNetBenchActor*> Actors;
    FNetObjectParams Params;
    Params.NetUpdateFrequency = 30.f;
    for (int32 Index = 0; Index < ActorCount; ++Index)
    {
        Actors.push_back(NewObject<UNetBenchActor>(ServerRoot));
        Server.AddReplicatedObject(Actors.back(), Params);
    }
    auto StepClients = [&]() {
        for (auto& Client : Clients)
        {
            Client->Tick(FrameSeconds);
        }
    };
    // These frames run before BytesBefore is read, so bytes sent while connecting and in the first
    // updates stay out of the reported rate.
    for (int32 Frame = 0; Frame < 10; ++Frame)
    {
        Server.Tick(FrameSeconds);
        StepClients();
    }

    const uint64 BytesBefore = Server.GetStats().BytesSent;
    int64 Frames = 0;
    int32 Tick = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        ++Tick;
        // Values derive from Tick, so A, for one, differs from the frame before. Tick 2 gives B =
        // 6, C = -2, F = 1.0 and H = 2.125.
        for (UNetBenchActor* Actor : Actors)
        {
            Actor->A = Tick;
            Actor->B = Tick * 3;
            Actor->C = -Tick;
            Actor->D = Tick ^ 0x5A5A;
            Actor->E = Tick / 2;
            Actor->F = static_cast<float>(Tick) * 0.5f;
            Actor->G = static_cast<float>(Tick) * 0.25f;
            Actor->H = static_cast<float>(Tick) + 0.125f;
            Actor->Location = FVector(Tick, Tick * 2.0, Tick * 3.0);
            // The cast wraps at 256: Tick 255 gives 255 and Tick 256 gives 0, still a change.
            Actor->State = static_cast<uint8>(Tick);
        }
        State.ResumeTiming();
        Server.Tick(FrameSeconds);
        State.PauseTiming();
        StepClients();
        ++Frames;
        State.ResumeTiming();
    }
    // Simulated time, not wall time: 300 frames count as 10 seconds however fast they ran. If the
    // total grew by 3,000,000 bytes, each of the 3 clients is credited 1,000,000, or 100,000 a
    // second.
    const double Seconds = static_cast<double>(Frames) * FrameSeconds;
    const double BytesPerClient = static_cast<double>(Server.GetStats().BytesSent - BytesBefore) / ClientCount;
    State.counters["BytesPerSecPerClient"] = Seconds > 0.0 ? BytesPerClient / Seconds : 0.0;

    // Destroys the client drivers before the roots they were given are marked as garbage.
    Clients.clear();
    for (UObject* Root : ClientRoots)
    {
        Root->MarkAsGarbage();
    }
    ServerRoot->MarkAsGarbage();
}
} // namespace

BENCHMARK(BM_NetReplicate500Actors3Clients)->Unit(benchmark::kMillisecond);
