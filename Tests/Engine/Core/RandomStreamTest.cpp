/*
 * Pins the random stream to exact draws, so that a seed keeps giving the same sequence. One stream
 * is stepped through fractions, integers, vectors and points, and the tests also check which calls
 * advance its state and which leave it alone.
 */
#include "Engine/Core/RandomStream.h"

#include "Engine/Core/Math/Box.h"

#include <gtest/gtest.h>

// Expected draws were computed independently from the stream's definition.

TEST(RandomStreamTest, FirstDrawsFollowTheRecurrence)
{
    struct FCase
    {
        int32 Seed;
        uint32 States[3];
        float Fractions[3];
    };
    // Seed 0 gives the recurrence's added constant as its first state. Seeds 1 and -1 lie one
    // multiplier, 0x0BB38435, above and below it. A fraction is close to the state divided by
    // 2^32: 0x3619636B gives about 0.2113.
    const FCase Cases[] = {
        {0, {0x3619636Bu, 0x9D6F2492u, 0xF50D3DA5u}, {0.2113248109817505f, 0.6149771213531494f, 0.957233190536499f}},
        {1, {0x41CCE7A0u, 0x51D3D78Bu, 0x1149AF32u}, {0.25703275203704834f, 0.31963860988616943f, 0.06753051280975342f}},
        {12345, {0x79DBC338u, 0xA969AE03u, 0x93CCF60Au}, {0.4760094881057739f, 0.6617687940597534f, 0.5773462057113647f}},
        {-1, {0x2A65DF36u, 0xE90A7199u, 0xD8D0CC18u}, {0.16561686992645264f, 0.9103155136108398f, 0.8469359874725342f}},
    };
    for (const FCase& C : Cases)
    {
        FRandomStream Fractions(C.Seed);
        // Both getters advance the stream, so each needs its own to stay on the same draw.
        FRandomStream States(C.Seed);
        for (int32 i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Fractions.GetFraction(), C.Fractions[i]) << C.Seed << " draw " << i;
            EXPECT_EQ(static_cast<uint32>(Fractions.GetCurrentSeed()), C.States[i]);
            EXPECT_EQ(States.GetUnsignedInt(), C.States[i]);
        }
    }
}

TEST(RandomStreamTest, ResetAndInitializeRestart)
{
    FRandomStream S(12345);
    const float First = S.FRand();
    S.FRand();
    S.Reset();
    EXPECT_EQ(S.FRand(), First);
    EXPECT_EQ(S.GetInitialSeed(), 12345);
    S.Initialize(0);
    EXPECT_EQ(S.FRand(), 0.2113248109817505f);
}

TEST(RandomStreamTest, RandRangeDrawsOnceInRange)
{
    FRandomStream S(12345);
    // The fraction 0.476 times 10 values gives 4.76, cut to 4. The next draw gives 0.6618 * 11 =
    // 7.28, so -5 + 7 = 2.
    EXPECT_EQ(S.RandRange(0, 9), 4);
    EXPECT_EQ(S.RandRange(-5, 5), 2);
    EXPECT_EQ(S.RandRange(100, 1000000), 577389);
    // This range holds 2^32 values, more than an int32 can count.
    EXPECT_EQ(S.RandRange(INT32_MIN, INT32_MAX), 1969453568);
}

TEST(RandomStreamTest, EmptyRangeGivesMinWithoutDrawing)
{
    FRandomStream S(99);
    // With the maximum below the minimum no draw is used up, so later results do not shift. A
    // range of one value, as in 3 to 3, does draw.
    EXPECT_EQ(S.RandRange(5, 4), 5);
    EXPECT_EQ(S.RandRange(7, -100), 7);
    EXPECT_EQ(S.RandHelper(0), 0);
    EXPECT_EQ(S.GetCurrentSeed(), 99);
    EXPECT_EQ(S.RandRange(3, 3), 3);
    EXPECT_NE(S.GetCurrentSeed(), 99);
}

TEST(RandomStreamTest, FRandRangeAndUnitVector)
{
    FRandomStream S(7);
    EXPECT_EQ(S.FRandRange(10.0f, 20.0f), 15.31280517578125f);
    FRandomStream V(7);
    for (int32 i = 0; i < 50; ++i)
    {
        EXPECT_NEAR(V.GetUnitVector().Size(), 1.0, 1e-12);
    }
    FRandomStream P(3);
    const FBox Box(FVector(-10, 0, 5), FVector(10, 1, 6));
    for (int32 i = 0; i < 50; ++i)
    {
        // The bounds count as inside, since a fraction of 0 lands exactly on the minimum.
        EXPECT_TRUE(Box.IsInsideOrOn(P.RandPointInBox(Box)));
    }
}
