#pragma once
// Frame-time figures of the benches that time a played site frame by frame.

#include "Engine/Core/CoreTypes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace ZorvBench
{
/// The value Per100 per cent of the way up an ascending list (0 for an empty one).
inline double Percentile(const TArray<double>& Sorted, int32 Per100)
{
    return Sorted.empty() ? 0.0 : Sorted[std::min(Sorted.size() - 1, Sorted.size() * size_t(Per100) / 100)];
}

/// The frames to time: the number in the environment variable Name, else Default.
inline int32 FramesFromEnvironment(const char* Name, int32 Default)
{
    const char* Asked = std::getenv(Name);
    return Asked ? std::max(1, std::atoi(Asked)) : Default;
}

/// Sorts the frames' wall and game-thread CPU milliseconds and gives the bench their median,
/// 99th percentile and slowest: "median_ms", "p99_ms", "max_ms" and the same with "cpu_".
inline void SetFrameCounters(benchmark::State& State, TArray<double>& WallMs, TArray<double>& CpuMs)
{
    std::sort(WallMs.begin(), WallMs.end());
    std::sort(CpuMs.begin(), CpuMs.end());
    State.counters["median_ms"] = Percentile(WallMs, 50);
    State.counters["p99_ms"] = Percentile(WallMs, 99);
    State.counters["max_ms"] = WallMs.empty() ? 0.0 : WallMs.back();
    State.counters["cpu_median_ms"] = Percentile(CpuMs, 50);
    State.counters["cpu_p99_ms"] = Percentile(CpuMs, 99);
    State.counters["cpu_max_ms"] = CpuMs.empty() ? 0.0 : CpuMs.back();
}
} // namespace ZorvBench
