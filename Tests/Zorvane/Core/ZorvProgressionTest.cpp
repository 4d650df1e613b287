/*
 * Pins the progression and price rules as tables of inputs and expected results. The functions are
 * called directly with plain values, so no test site is built. The values streamed after an
 * expectation identify the table row that failed.
 */
#include "Zorvane/Core/ZorvProgression.h"

#include <gtest/gtest.h>

using namespace ZorvProgression;

TEST(ZorvProgression, LevelThresholdsAreCumulativeSquares)
{
    // The expected totals are 250 times the square of the level: level 3 gives 250 * 9 = 2250.
    const struct { int32 Level; int32 XP; } Cases[] = {{1, 250}, {2, 1000}, {3, 2250}, {4, 4000}, {9, 20250}};
    for (const auto& C : Cases)
    {
        EXPECT_EQ(XPToLeaveLevel(C.Level), C.XP) << C.Level;
    }
}

TEST(ZorvProgression, FootagePaysPerNewMetre)
{
    // The rows fit 2000 cents plus half the square of the metre reached, halves rounded up per
    // metre before summing: 0 to 5 pays 2001 + 2002 + 2005 + 2008 + 2013 = 10029. An empty or
    // reversed range pays nothing.
    const struct { int32 From; int32 To; int64 Cents; } Cases[] = {
        {0, 1, 2001}, {9, 10, 2050}, {99, 100, 7000}, {0, 10, 20195}, {0, 5, 10029}, {5, 5, 0}, {7, 3, 0},
    };
    for (const auto& C : Cases)
    {
        EXPECT_EQ(FootagePayCents(C.From, C.To), C.Cents) << C.From << " -> " << C.To;
    }
}

TEST(ZorvProgression, MarketCurveIsPinnedByIdAndDayAndStaysInBand)
{
    // The same id in any letter case follows the same curve.
    EXPECT_EQ(MarketCurve("Soil", false, 4), MarketCurve("SOIL", false, 4));
    // Worked out from the price rule alone by Core/market_prices.py (its own CRC and noise).
    const struct
    {
        int32 Day;
        float Narrow;
        float Wide;
    } Cases[] = {
        {1, 0.758995f, 0.686693f},  {4, 1.258272f, 1.335753f},  {9, 1.233739f, 1.303861f},
        {21, 0.991706f, 0.989218f}, {44, 1.305803f, 1.397544f}, {60, 1.271913f, 1.353487f},
    };
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(MarketCurve("Clay", false, C.Day), C.Narrow, 2e-6f) << C.Day;
        // The wide curve swings 1.3 times as far from 1 as the narrow one: on day 1 it is 0.313
        // below instead of 0.241.
        EXPECT_NEAR(MarketCurve("Clay", true, C.Day), C.Wide, 2e-6f) << C.Day;
    }
    for (int32 Day = 1; Day <= 60; ++Day)
    {
        const float Wide = MarketCurve("Clay", true, Day);
        EXPECT_GE(Wide, 0.6f);
        EXPECT_LE(Wide, 1.6f);
    }
}

TEST(ZorvProgression, SmallCrewBonusEndsWithActThree)
{
    // An empty crew counts as one player, and act 3 already pays the plain rate.
    const struct { int32 Act; int32 Players; float Mul; } Cases[] = {
        {1, 0, 1.5f}, {1, 1, 1.5f}, {2, 2, 1.2f}, {2, 3, 1.f}, {3, 1, 1.f}, {5, 2, 1.f},
    };
    for (const auto& C : Cases)
    {
        EXPECT_FLOAT_EQ(SmallCrewMultiplier(C.Act, C.Players), C.Mul) << C.Act << "/" << C.Players;
    }
}

TEST(ZorvProgression, CrewScaledTargetsRoundToSteps)
{
    // Crews of one, two and three scale by 0.4, 0.65 and 0.85. 3100 * 0.65 = 2015 becomes 2000,
    // and results below 1 are raised to 1.
    const struct { float Base; int32 Players; float Target; } Cases[] = {
        {1000, 2, 650}, {5000, 1, 2000}, {150, 1, 60}, {3100, 2, 2000}, {100, 3, 85}, {130, 3, 110},
        {1, 1, 1}, {2, 1, 1}, {100, 4, 100}, {100, 9, 100}, {100, 0, 40},
    };
    for (const auto& C : Cases)
    {
        EXPECT_FLOAT_EQ(ScaledOrderTarget(C.Base, CrewScale(C.Players)), C.Target) << C.Base << " for " << C.Players;
    }
}

TEST(ZorvProgression, ArticlesAndRanks)
{
    EXPECT_STREQ(ArticleFor("Excavator"), "an");
    EXPECT_STREQ(ArticleFor("ore washer"), "an");
    EXPECT_STREQ(ArticleFor("Drill"), "a");
    EXPECT_STREQ(ArticleFor(""), "a");

    // Neighbouring rows hold both sides of a threshold: 4999 litres is rank 1, 5000 is rank 2.
    const struct { float Litres; int64 Cents; int32 Rank; } Cases[] = {
        {20000.f, 100000, 3}, {400000.f, 0, 6}, {0.f, 1500000, 5}, {0.f, 1499999, 4}, {4999.f, 0, 1}, {5000.f, 0, 2}, {60000.f, 0, 4},
    };
    for (const auto& C : Cases)
    {
        EXPECT_EQ(RankIndexForScore(RankScore(C.Litres, C.Cents)), C.Rank) << C.Litres << "/" << C.Cents;
    }
}

TEST(ZorvProgression, MarketPercentRoundsHalvesUpward)
{
    // A half goes up, not away from zero: 12.5 becomes 13, but -0.5 becomes 0.
    const struct { float Multiplier; int32 Percent; } Cases[] = {{1.004f, 0}, {0.995f, 0}, {0.993f, -1}, {1.125f, 13}, {0.6f, -40}};
    for (const auto& C : Cases)
    {
        EXPECT_EQ(MarketPercent(C.Multiplier), C.Percent) << C.Multiplier;
    }
}
