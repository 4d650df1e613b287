/*
 * Times Perlin noise in 3D and 2D at a sample point that moves each iteration, and a CRC over a 64
 * KiB buffer, reported as throughput.
 */
#include "Engine/Core/Crc.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/Vector.h"

#include <benchmark/benchmark.h>

static void BM_PerlinNoise3D(benchmark::State& State)
{
    float X = 0.0f;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(FMath::PerlinNoise3D(FVector(X, X * 0.7f + 3.1f, 12.5f - X)));
        X += 0.0137f;
        // Wraps after roughly 36,500 steps (500 / 0.0137), so the coordinates stay bounded however
        // many iterations run.
        if (X > 500.0f)
        {
            X = 0.0f;
        }
    }
}
BENCHMARK(BM_PerlinNoise3D);

static void BM_PerlinNoise2D(benchmark::State& State)
{
    float X = 0.0f;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(FMath::PerlinNoise2D(FVector2D(X, 7.0f - X)));
        X += 0.0137f;
        if (X > 500.0f)
        {
            X = 0.0f;
        }
    }
}
BENCHMARK(BM_PerlinNoise2D);

static void BM_MemCrc32_64KiB(benchmark::State& State)
{
    TArray<uint8> Data(64 * 1024);
    for (size_t i = 0; i < Data.size(); ++i)
    {
        // The i >> 8 term keeps the 256-byte blocks from being identical: byte 0 is 0, byte 256 is
        // 1.
        Data[i] = static_cast<uint8>(i * 131 + (i >> 8));
    }
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(FCrc::MemCrc32(Data.data(), static_cast<int64>(Data.size())));
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Data.size()));
}
BENCHMARK(BM_MemCrc32_64KiB);
