/*
 * Times Str::Printf formatting one integer and one float, with DoNotOptimize keeping the unused
 * result.
 */
#include "Engine/Core/StringUtil.h"

#include <benchmark/benchmark.h>

static void BM_Printf(benchmark::State& State)
{
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Str::Printf("Terrain init: %d chunks generated in %.0f ms", 812, 412.5));
    }
}
BENCHMARK(BM_Printf);
