/*
 * Works out pay, prices, order targets and ranks from plain arguments. Nothing here keeps state
 * between calls, so equal input gives equal output and the functions can be called in any order. A
 * rank takes two steps: RankScore folds litres and cents into one number, and RankIndexForScore
 * turns that into an index.
 */
#include "Zorvane/Core/ZorvProgression.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"

#include <cmath>

namespace ZorvProgression
{
int64 XPToLeaveLevel(int32 Level)
{
    return int64(250) * Level * Level;
}

int64 FootagePayCents(int32 RecordM, int32 ReachedM)
{
    int64 Pay = 0;
    // The 64-bit counter can step past the largest int32 depth, so the loop still ends there.
    for (int64 M = int64(RecordM) + 1; M <= ReachedM; ++M)
    {
        const double Metre = static_cast<double>(M);
        // Each metre is rounded by itself, so digging in one go or in stages pays the same. Metre
        // 4 gives floor(8 + 2000.5) = 2008.
        Pay += static_cast<int64>(std::floor(Metre * Metre * 0.5 + 2000.5));
    }
    return Pay;
}

float MarketCurve(FStringView ResourceId, bool bWideSwing, int32 Day)
{
    const uint32 Crc = FCrc::StrCrc32(Str::ToLower(ResourceId));
    const float H = static_cast<float>(Crc % 1000u) * 0.0137f;
    const float Swing = bWideSwing ? 1.3f : 1.f;
    const float A = 0.26f * Swing;
    const float B = 0.09f * Swing;
    const float D = static_cast<float>(Day);
    const float M = 1.f + A * FMath::PerlinNoise1D(0.37f * D + H + 0.5f) + B * FMath::PerlinNoise1D(3.1f * H + 1.9f * D + 0.25f);
    return FMath::Clamp(M, 0.6f, 1.6f);
}

int32 MarketPercent(float Multiplier)
{
    return FMath::FloorToInt((Multiplier - 1.f) * 100.f + 0.5f);
}

float SmallCrewMultiplier(int32 CurrentAct, int32 NumPlayers)
{
    if (CurrentAct > 2)
    {
        return 1.f;
    }
    if (NumPlayers <= 1)
    {
        return 1.5f;
    }
    return NumPlayers == 2 ? 1.2f : 1.f;
}

float CrewScale(int32 NumPlayers)
{
    static constexpr float Factors[4] = {0.40f, 0.65f, 0.85f, 1.0f};
    return Factors[FMath::Clamp(NumPlayers, 1, 4) - 1];
}

float ScaledOrderTarget(float BaseTarget, float Scale)
{
    const float Scaled = Scale * BaseTarget;
    // The step is chosen from the scaled amount, not the base: 3100 at 0.65 is 2015, so the step
    // is 50 and the result 2000.
    const float Step = Scaled >= 2000.f ? 50.f : (Scaled >= 100.f ? 10.f : 1.f);
    const float Steps = std::floor(Scaled / Step + 0.5f);
    return std::max(Steps, 1.f) * Step;
}

const char* ArticleFor(FStringView Name)
{
    if (Name.empty())
    {
        return "a";
    }
    switch (Name[0])
    {
    case 'a': case 'e': case 'i': case 'o': case 'u':
    case 'A': case 'E': case 'I': case 'O': case 'U':
        return "an";
    default:
        return "a";
    }
}

double RankScore(float LitresExcavated, int64 ValueDeliveredCents)
{
    return static_cast<double>(LitresExcavated) * 0.001 + static_cast<double>(ValueDeliveredCents) * 0.0001;
}

int32 RankIndexForScore(double Score)
{
    static constexpr double Floors[5] = {400.0, 150.0, 60.0, 20.0, 5.0};
    for (int32 I = 0; I < 5; ++I)
    {
        if (Score >= Floors[I])
        {
            // Floors run from high to low, so the first hit is the best rank: 75 passes 60 at
            // index 2 and gives 4.
            return 6 - I;
        }
    }
    return 1;
}
} // namespace ZorvProgression
