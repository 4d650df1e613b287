// Names and texts are made and formatted every frame by the HUD and the content lookups.
#include "Engine/Core/Name.h"
#include "Engine/Core/Text.h"

#include <benchmark/benchmark.h>

static void BM_NameFromExistingString(benchmark::State& State)
{
    // Made once ahead of the loop, so even the first timed construction comes after this spelling,
    // which differs from the timed one only in letter case.
    const FName Made("Shovel_Steel");
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(FName("shovel_steel"));
    }
}
BENCHMARK(BM_NameFromExistingString);

static void BM_TextFormatPlural(benchmark::State& State)
{
    const FText Pattern = NSLOCTEXT("Bench", "Loose", "Loose {0} - {1} {1}|plural(one=clod,other=clods). Bucket it");
    const FText Name = FText::FromString("Clay");
    // Incremented before each call, so the first pass formats 1 and picks "clod", and later passes
    // pick "clods". Argument {1} is used twice, as the number and as the plural's selector.
    int32 Clods = 0;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(FText::Format(Pattern, Name, ++Clods));
    }
}
BENCHMARK(BM_TextFormatPlural);

static void BM_TextAsNumber(benchmark::State& State)
{
    // Changes on each pass, so no two calls format the same number.
    int64 Value = 1234567;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(FText::AsNumber(++Value));
    }
}
BENCHMARK(BM_TextAsNumber);
