/*
 * Measures the overhead and throughput of the task system: ParallelFor with heavy and with trivial
 * bodies, and a pipe filled and drained. Each benchmark reports items processed, so runs of
 * different sizes compare by rate. The tasks write to locals of the benchmark function, so they
 * must have finished before it returns.
 */
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Core/Tasks/Pipe.h"

#include <benchmark/benchmark.h>

#include <cmath>

// Chunk-sized work: a few tens of microseconds per iteration, as generation and meshing are.
static void BM_ParallelForChunkSizedWork(benchmark::State& State)
{
    const int32 Num = static_cast<int32>(State.range(0));
    TArray<double> Out(static_cast<size_t>(Num));
    for (auto _ : State)
    {
        ParallelFor(Num, [&Out](int32 Index) {
            double Sum = 0.0;
            for (int32 Step = 0; Step < 20000; ++Step)
            {
                Sum += std::sqrt(static_cast<double>(Index + Step));
            }
            // Each index writes only its own slot, so the bodies need no lock.
            Out[static_cast<size_t>(Index)] = Sum;
        });
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * Num);
}
// Wall time is the measure here, since CPU time of the calling thread would miss work done on
// other threads.
BENCHMARK(BM_ParallelForChunkSizedWork)->Arg(64)->Arg(512)->UseRealTime();

// The loop's own cost: many trivial iterations.
static void BM_ParallelForTinyBodies(benchmark::State& State)
{
    const int32 Num = static_cast<int32>(State.range(0));
    TArray<int32> Out(static_cast<size_t>(Num));
    for (auto _ : State)
    {
        ParallelFor(Num, [&Out](int32 Index) { Out[static_cast<size_t>(Index)] = Index * 3; });
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * Num);
}
BENCHMARK(BM_ParallelForTinyBodies)->Arg(16)->Arg(100000)->UseRealTime();

static void BM_PipeLaunchAndDrain(benchmark::State& State)
{
    FPipe Pipe("BenchPipe");
    int64 Count = 0;
    for (auto _ : State)
    {
        for (int32 Index = 0; Index < 100; ++Index)
        {
            // The plain increment relies on the pipe running its tasks one at a time.
            Pipe.Launch("Bench", [&Count] { ++Count; });
        }
        // Draining inside the pass puts the tasks' execution in the timing and stops a backlog
        // growing from pass to pass.
        Pipe.WaitUntilEmpty();
    }
    benchmark::DoNotOptimize(Count);
    State.SetItemsProcessed(State.iterations() * 100);
}
BENCHMARK(BM_PipeLaunchAndDrain)->UseRealTime();
