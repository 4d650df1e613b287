#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Reference values from an independent double-precision implementation; the engine works in
// single precision, hence the tolerance.
TEST(PerlinNoiseTest, MatchesReferenceValues)
{
    constexpr float Tol = 2e-5f;
    struct F3
    {
        double X, Y, Z;
        float Value;
    };
    const F3 Cases3[] = {{0.5, 0.5, 0.5, -0.25f},
                         {3.14, 2.71, 1.41, -0.1723999f},
                         {-7.25, 12.5, 0.3, -0.0133623f},
                         {100.7, -33.3, 5.55, -0.1438781f},
                         {0.1, 0.2, 0.3, 0.3512292f}};
    for (const F3& C : Cases3)
    {
        EXPECT_NEAR(FMath::PerlinNoise3D(FVector(C.X, C.Y, C.Z)), C.Value, Tol) << C.X << " " << C.Y << " " << C.Z;
    }
    struct F2
    {
        double X, Y;
        float Value;
    };
    const F2 Cases2[] = {
        {0.5, 0.5, -0.5f}, {3.14, 2.71, 0.3370144f}, {-7.25, 12.5, 0.2629395f}, {100.7, -33.3, -0.2150986f}};
    for (const F2& C : Cases2)
    {
        EXPECT_NEAR(FMath::PerlinNoise2D(FVector2D(C.X, C.Y)), C.Value, Tol) << C.X << " " << C.Y;
    }
    struct F1
    {
        float X, Value;
    };
    const F1 Cases1[] = {{0.5f, -1.0f}, {3.14f, -0.3116804f}, {-7.25f, 0.6035156f}, {100.7f, -0.7304640f}};
    for (const F1& C : Cases1)
    {
        EXPECT_NEAR(FMath::PerlinNoise1D(C.X), C.Value, Tol) << C.X;
    }
}

TEST(PerlinNoiseTest, ZeroOnLatticePoints)
{
    for (int32 i = -3; i <= 3; ++i)
    {
        const float F = static_cast<float>(i * 37);
        EXPECT_EQ(FMath::PerlinNoise1D(F), 0.0f);
        EXPECT_EQ(FMath::PerlinNoise2D(F, -F + 5.0f), 0.0f);
        EXPECT_EQ(FMath::PerlinNoise3D(F, 2.0f * F, 300.0f - F), 0.0f);
    }
}

TEST(PerlinNoiseTest, BoundedContinuousAndRepeatable)
{
    constexpr float Step = 1e-3f;
    for (int32 i = 0; i < 2000; ++i)
    {
        const float X = -50.0f + i * 0.0537f;
        const float Y = 20.0f - i * 0.0311f;
        const float Z = i * 0.0173f;
        const float N3 = FMath::PerlinNoise3D(X, Y, Z);
        const float N2 = FMath::PerlinNoise2D(X, Y);
        const float N1 = FMath::PerlinNoise1D(X);
        ASSERT_LE(std::fabs(N3), 1.05f);
        ASSERT_LE(std::fabs(N2), 1.0f);
        ASSERT_LE(std::fabs(N1), 1.0f);
        // Gradient noise has bounded slope: a tiny step changes the value only a little.
        ASSERT_LT(std::fabs(FMath::PerlinNoise3D(X + Step, Y, Z + Step) - N3), 0.01f);
        ASSERT_LT(std::fabs(FMath::PerlinNoise2D(X, Y + Step) - N2), 0.01f);
        ASSERT_LT(std::fabs(FMath::PerlinNoise1D(X + Step) - N1), 0.01f);
        ASSERT_EQ(FMath::PerlinNoise3D(X, Y, Z), N3);
        ASSERT_EQ(FMath::PerlinNoise3D(FVector(X, Y, Z)), N3);
    }
}

// The reach callers give the noise: a blend of its corners' terms by weights that sum to one,
// each axis adding at most a half, stays within -1.5 .. 1.5. Searched finely round the middle
// of cells (where each axis adds the most) of many cells.
TEST(PerlinNoiseTest, StaysWithinOneAndAHalf)
{
    float Most = 0.0f;
    for (int32 Cell = 0; Cell < 300; ++Cell)
    {
        const float CX = static_cast<float>((Cell * 37) % 256) - 100.0f;
        const float CY = static_cast<float>((Cell * 101) % 256) - 50.0f;
        const float CZ = static_cast<float>((Cell * 13) % 256);
        for (int32 I = 0; I < 1000; ++I)
        {
            const float X = CX + 0.2f + 0.6f * static_cast<float>(I % 10) / 9.0f;
            const float Y = CY + 0.2f + 0.6f * static_cast<float>((I / 10) % 10) / 9.0f;
            const float Z = CZ + 0.2f + 0.6f * static_cast<float>(I / 100) / 9.0f;
            Most = std::max(Most, std::fabs(FMath::PerlinNoise3D(X, Y, Z)));
        }
    }
    EXPECT_LE(Most, 1.5f);
    // Not a bound that nothing comes near.
    EXPECT_GT(Most, 0.8f);
}

TEST(PerlinNoiseTest, AlongZIsBitForBitTheSingleCall)
{
    // Columns at and between lattice points, runs that cross cells both ways and stay in one,
    // and the table's wrap at 256.
    const float Columns[][2] = {{0.0f, 0.0f}, {0.37f, -12.81f}, {-3.5f, 7.25f}, {255.9f, 256.1f}, {-1000.123f, 4321.5f}};
    for (const auto& Column : Columns)
    {
        float Z[200];
        for (int32 I = 0; I < 200; ++I)
        {
            Z[I] = I < 100 ? -4.0f + 0.0731f * static_cast<float>(I) : 260.0f - 0.977f * static_cast<float>(I - 100);
        }
        // A few samples past the integer floor's range, among samples of one cell.
        Z[41] = 3.0e9f;
        Z[42] = -2.5e9f;
        Z[150] = 1.0e9f;
        // Whole runs and runs that end part way through a group of samples; nothing is written
        // past a run's end.
        for (const int32 Count : {200, 199, 3})
        {
            float Out[201];
            Out[Count] = 7.0f;
            FMath::PerlinNoise3DAlongZ(Column[0], Column[1], Z, Count, Out);
            for (int32 I = 0; I < Count; ++I)
            {
                const float Single = FMath::PerlinNoise3D(Column[0], Column[1], Z[I]);
                EXPECT_EQ(std::memcmp(&Out[I], &Single, sizeof(float)), 0) << Column[0] << ", " << Column[1] << ", " << Z[I];
            }
            EXPECT_EQ(Out[Count], 7.0f);
        }
    }
}

TEST(PerlinNoiseTest, ManyIsBitForBitTheSingleCall)
{
    // Neighbouring points in one cell (the fast path), points scattered over many cells, zeros
    // of both signs, lattice points, the table's wrap, values past the integer floor's range and
    // a count that leaves a remainder.
    TArray<float> X, Y, Z;
    uint32 State = 12345u;
    auto Next = [&State]() {
        State = State * 1664525u + 1013904223u;
        return static_cast<float>(State >> 8) / 16777216.0f;
    };
    for (int32 I = 0; I < 400; ++I)
    {
        X.push_back(3.2f + 0.001f * static_cast<float>(I));
        Y.push_back(-7.7f + 0.0007f * static_cast<float>(I));
        Z.push_back(0.4f + 0.0003f * static_cast<float>(I));
    }
    for (int32 I = 0; I < 400; ++I)
    {
        X.push_back(2000.0f * Next() - 1000.0f);
        Y.push_back(600.0f * Next() - 300.0f);
        Z.push_back(100.0f * Next() - 50.0f);
    }
    const float Odd[][3] = {{0.0f, -0.0f, 0.0f}, {-0.0f, -0.0f, -0.0f}, {1.0f, 2.0f, 3.0f}, {-1.0f, -256.0f, 255.0f},
                            {255.9f, 256.1f, -255.5f}, {3.0e9f, 1.0f, 0.5f}, {0.5f, -2.0e10f, 0.25f}};
    for (const auto& P : Odd)
    {
        X.push_back(P[0]);
        Y.push_back(P[1]);
        Z.push_back(P[2]);
    }
    const int32 Count = static_cast<int32>(X.size());
    TArray<float> Out2(Count), Out3(Count);
    FMath::PerlinNoise2DMany(X.data(), Y.data(), Count, Out2.data());
    FMath::PerlinNoise3DMany(X.data(), Y.data(), Z.data(), Count, Out3.data());
    for (int32 I = 0; I < Count; ++I)
    {
        const float Single2 = FMath::PerlinNoise2D(X[I], Y[I]);
        const float Single3 = FMath::PerlinNoise3D(X[I], Y[I], Z[I]);
        EXPECT_EQ(std::memcmp(&Out2[I], &Single2, sizeof(float)), 0) << X[I] << ", " << Y[I];
        EXPECT_EQ(std::memcmp(&Out3[I], &Single3, sizeof(float)), 0) << X[I] << ", " << Y[I] << ", " << Z[I];
    }
}

TEST(PerlinNoiseTest, AColumnShownToStayBelowALimitNeverPassesIt)
{
    // Many short columns against three limits: wherever the bound says "stays at or below",
    // dense samples along the range (ends included) must agree; and the bound must prove it
    // for most columns at the limit the ore veins use (0.5), or it saves nothing.
    uint32 State = 777u;
    auto Next = [&State]() {
        State = State * 1664525u + 1013904223u;
        return static_cast<float>(State >> 8) / 16777216.0f;
    };
    for (const float Limit : {0.2f, 0.5f, 0.8f})
    {
        int32 Shown = 0;
        constexpr int32 Columns = 3000;
        for (int32 C = 0; C < Columns; ++C)
        {
            const float X = 400.0f * Next() - 200.0f;
            const float Y = 400.0f * Next() - 200.0f;
            const float ZLo = 60.0f * Next() - 30.0f;
            const float ZHi = ZLo + 2.5f * Next();
            if (!FMath::PerlinNoise3DAlongZStaysAtOrBelow(X, Y, ZLo, ZHi, Limit))
            {
                continue;
            }
            ++Shown;
            float Most = FMath::PerlinNoise3D(X, Y, ZHi);
            for (int32 I = 0; I < 256; ++I)
            {
                Most = std::max(Most, FMath::PerlinNoise3D(X, Y, ZLo + (ZHi - ZLo) * (static_cast<float>(I) / 256.0f)));
            }
            EXPECT_LE(Most, Limit) << X << ", " << Y << ", " << ZLo << " .. " << ZHi;
        }
        if (Limit == 0.5f)
        {
            EXPECT_GT(Shown, Columns * 6 / 10);
        }
    }
    // Ranges it cannot bound.
    EXPECT_FALSE(FMath::PerlinNoise3DAlongZStaysAtOrBelow(0.5f, 0.5f, 2.0f, 1.0f, 10.0f));
    EXPECT_FALSE(FMath::PerlinNoise3DAlongZStaysAtOrBelow(0.5f, 0.5f, 0.0f, 100.0f, 10.0f));
    EXPECT_FALSE(FMath::PerlinNoise3DAlongZStaysAtOrBelow(0.5f, 0.5f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 10.0f));
    EXPECT_TRUE(FMath::PerlinNoise3DAlongZStaysAtOrBelow(0.5f, 0.5f, 0.0f, 1.0f, 10.0f));
}

TEST(PerlinNoiseTest, ManyColumnsAtOnceGiveEachColumnsOwnAnswer)
{
    // Groups of one to eleven columns (the eight-wide and four-lane paths and a remainder),
    // mostly neighbours sharing lattice cells (as a chunk's row does), some far apart, some with
    // ranges that cannot be bounded: each column's bit is the single call's answer for that
    // column alone, and a column shown to stay below never passes the limit at dense samples
    // along its range.
    uint32 State = 4242u;
    auto Next = [&State]() {
        State = State * 1664525u + 1013904223u;
        return static_cast<float>(State >> 8) / 16777216.0f;
    };
    const float Nan = std::numeric_limits<float>::quiet_NaN();
    int32 Shown = 0;
    constexpr int32 Groups = 1500;
    for (int32 G = 0; G < Groups; ++G)
    {
        const float Limit = G % 3 == 0 ? 0.2f : 0.5f;
        const bool bNeighbours = G % 4 != 0;
        const float BaseX = 200.0f * Next() - 100.0f;
        const float BaseY = 200.0f * Next() - 100.0f;
        const int32 Count = 1 + G % 11;
        float X[11], Y[11], ZLo[11], ZHi[11];
        for (int32 L = 0; L < Count; ++L)
        {
            X[L] = bNeighbours ? BaseX + 0.04f * static_cast<float>(L) : 200.0f * Next() - 100.0f;
            Y[L] = bNeighbours ? BaseY - 0.01f * static_cast<float>(L) : 200.0f * Next() - 100.0f;
            ZLo[L] = 20.0f * Next() - 10.0f;
            ZHi[L] = ZLo[L] + 2.0f * Next();
        }
        if (G % 10 == 5 && Count >= 4)
        {
            ZHi[1] = ZLo[1] - 0.5f; // out of order
            ZHi[2] = ZLo[2] + 40.0f; // too long
            X[3] = Nan;
        }
        const uint32 Mask = FMath::PerlinNoise3DAlongZStaysAtOrBelowMany(X, Y, ZLo, ZHi, Count, Limit);
        EXPECT_EQ(Mask >> Count, 0u);
        for (int32 L = 0; L < Count; ++L)
        {
            const bool bLane = (Mask & (1u << L)) != 0;
            ASSERT_EQ(bLane, FMath::PerlinNoise3DAlongZStaysAtOrBelow(X[L], Y[L], ZLo[L], ZHi[L], Limit)) << "group " << G << " lane " << L;
            if (!bLane)
            {
                continue;
            }
            ++Shown;
            for (int32 I = 0; I <= 64; ++I)
            {
                const float Z = I == 64 ? ZHi[L] : ZLo[L] + (ZHi[L] - ZLo[L]) * (static_cast<float>(I) / 64.0f);
                ASSERT_LE(FMath::PerlinNoise3D(X[L], Y[L], Z), Limit) << X[L] << ", " << Y[L] << ", " << Z;
            }
        }
        if (G % 10 == 5 && Count >= 4)
        {
            EXPECT_EQ(Mask & 0xEu, 0u);
        }
    }
    EXPECT_GT(Shown, Groups * 2);
}

TEST(PerlinNoiseTest, AnOpenSpanHoldsEverySampleThatCanPassTheLimit)
{
    // Rows of eight neighbouring columns (the eight-wide path) and of five (the narrower ones),
    // over ranges of one to three cells: the answers are those without spans, and wherever a
    // column is not shown to stay below, dense samples along its range, and the floats just
    // outside its span, pass the limit only within the span. The spans must leave a good share
    // of those ranges out, or they save nothing.
    uint32 State = 9090u;
    auto Next = [&State]() {
        State = State * 1664525u + 1013904223u;
        return static_cast<float>(State >> 8) / 16777216.0f;
    };
    int32 Open = 0;
    int32 Narrowed = 0;
    int32 Passing = 0;
    constexpr int32 Rows = 1200;
    for (int32 R = 0; R < Rows; ++R)
    {
        const float Limit = R % 3 == 0 ? 0.24f : (R % 3 == 1 ? 0.5f : 0.62f);
        const int32 Count = R % 5 == 4 ? 5 : 8;
        const float BaseX = 300.0f * Next() - 150.0f;
        const float BaseY = 300.0f * Next() - 150.0f;
        float X[8], Y[8], ZLo[8], ZHi[8], SpanLo[8], SpanHi[8];
        for (int32 L = 0; L < Count; ++L)
        {
            X[L] = BaseX + 0.05f * static_cast<float>(L);
            Y[L] = BaseY + 0.02f * static_cast<float>(L);
            ZLo[L] = 400.0f * Next() - 200.0f;
            ZHi[L] = ZLo[L] + 3.0f * Next();
        }
        const uint32 Mask = FMath::PerlinNoise3DAlongZStaysAtOrBelowMany(X, Y, ZLo, ZHi, Count, Limit, SpanLo, SpanHi);
        ASSERT_EQ(Mask, FMath::PerlinNoise3DAlongZStaysAtOrBelowMany(X, Y, ZLo, ZHi, Count, Limit)) << "row " << R;
        for (int32 L = 0; L < Count; ++L)
        {
            if ((Mask & (1u << L)) != 0)
            {
                continue;
            }
            ++Open;
            Narrowed += (std::max(SpanLo[L], ZLo[L]) - ZLo[L]) + (ZHi[L] - std::min(SpanHi[L], ZHi[L])) > 0.25f * (ZHi[L] - ZLo[L]) ? 1 : 0;
            TArray<float> Z;
            for (int32 I = 0; I <= 600; ++I)
            {
                Z.push_back(I == 600 ? ZHi[L] : ZLo[L] + (ZHi[L] - ZLo[L]) * (static_cast<float>(I) / 600.0f));
            }
            float Below = SpanLo[L];
            float Above = SpanHi[L];
            for (int32 Step = 0; Step < 16; ++Step)
            {
                Below = std::nextafter(Below, -std::numeric_limits<float>::infinity());
                Above = std::nextafter(Above, std::numeric_limits<float>::infinity());
                Z.push_back(Below);
                Z.push_back(Above);
            }
            for (const float V : Z)
            {
                if (!(V >= ZLo[L] && V <= ZHi[L]))
                {
                    continue;
                }
                const float Noise = FMath::PerlinNoise3D(X[L], Y[L], V);
                const bool bInSpan = V >= SpanLo[L] && V <= SpanHi[L];
                Passing += (Noise > Limit) ? 1 : 0;
                ASSERT_TRUE(bInSpan || Noise <= Limit) << "row " << R << " lane " << L << " at " << V << ": " << Noise << " outside " << SpanLo[L]
                                                       << " .. " << SpanHi[L];
            }
        }
    }
    EXPECT_GT(Passing, 1000);
    EXPECT_GT(Open, Rows);
    EXPECT_GT(Narrowed, Open / 4);
}
