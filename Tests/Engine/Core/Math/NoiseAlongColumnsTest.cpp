// NoiseAlongColumns::Above: the threshold test of several columns' samples at once, each bit the
// single noise call's answer.

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/NoiseAlongColumns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
uint32 ExpectedAbove(float X, float Y, const float* Z, int32 Count, float Threshold)
{
    uint32 Above = 0;
    for (int32 J = 0; J < Count; ++J)
    {
        Above |= (FMath::PerlinNoise3D(X, Y, Z[NoiseAlongColumns::MaxColumns * J]) + 1.0f) * 0.5f > Threshold ? 1u << J : 0u;
    }
    return Above;
}
} // namespace

TEST(NoiseAlongColumnsTest, EachColumnsBitsAreTheSingleCallsAnswers)
{
    // Groups of neighbouring columns (as a row of ground columns is) and scattered ones, with
    // samples rising through several cells, falling, jumping about, crossing the table's wrap
    // from cell 255 to cell 0 and starting in cell 0; columns without samples; fewer than eight.
    using namespace NoiseAlongColumns;
    uint32 State = 9001u;
    auto Next = [&State]() {
        State = State * 1664525u + 1013904223u;
        return static_cast<float>(State >> 8) / 16777216.0f;
    };
    int32 Passed = 0, Tested = 0;
    for (int32 G = 0; G < 3000; ++G)
    {
        const int32 NumColumns = G % 9 == 0 ? 1 + G % 8 : MaxColumns;
        const bool bNeighbours = G % 5 != 0;
        const float BaseX = 400.0f * Next() - 200.0f, BaseY = 400.0f * Next() - 200.0f;
        const float Threshold = 0.55f + 0.3f * Next();
        float X[MaxColumns], Y[MaxColumns], Z[MaxColumns * MaxSamples];
        int32 Count[MaxColumns];
        const int32 Kind = G % 6;
        for (int32 C = 0; C < MaxColumns; ++C)
        {
            X[C] = bNeighbours ? BaseX + 0.041f * static_cast<float>(C) : 400.0f * Next() - 200.0f;
            Y[C] = bNeighbours ? BaseY - 0.013f * static_cast<float>(C) : 400.0f * Next() - 200.0f;
            Count[C] = (G + C) % 7 == 3 ? 0 : 1 + static_cast<int32>(Next() * MaxSamples) % MaxSamples;
            // Where the column's samples start and how they move.
            const float Start = Kind == 4 ? 255.0f + Next() : Kind == 5 ? 0.3f * Next() : 40.0f * Next() - 20.0f;
            const float Step = Kind == 1 ? -0.09f * Next() : 0.02f + 0.12f * Next();
            for (int32 J = 0; J < MaxSamples; ++J)
            {
                Z[MaxColumns * J + C] = Kind == 2 ? 60.0f * Next() - 30.0f : Start + Step * static_cast<float>(J);
            }
        }
        uint32 Above[MaxColumns] = {};
        NoiseAlongColumns::Above(X, Y, Z, Count, NumColumns, Threshold, Above);
        for (int32 C = 0; C < NumColumns; ++C)
        {
            const uint32 Expected = ExpectedAbove(X[C], Y[C], Z + C, Count[C], Threshold);
            ASSERT_EQ(Above[C], Expected) << "group " << G << " column " << C;
            Passed += __builtin_popcount(Expected);
            Tested += Count[C];
        }
    }
    // The thresholds are reached often enough for the bits to mean something.
    EXPECT_GT(Passed, Tested / 50);
    EXPECT_LT(Passed, Tested / 2);
}

TEST(NoiseAlongColumnsTest, ColumnsOutsideTheIntegerFloorsRangeStillGetTheSingleCallsAnswers)
{
    using namespace NoiseAlongColumns;
    float X[MaxColumns], Y[MaxColumns], Z[MaxColumns * MaxSamples];
    int32 Count[MaxColumns];
    for (int32 C = 0; C < MaxColumns; ++C)
    {
        X[C] = 0.37f + 0.05f * static_cast<float>(C);
        Y[C] = -1.2f;
        Count[C] = 12;
        for (int32 J = 0; J < MaxSamples; ++J)
        {
            Z[MaxColumns * J + C] = 0.1f * static_cast<float>(J);
        }
    }
    X[3] = 3.0e9f; // a column the vector path cannot take
    Z[MaxColumns * 5 + 6] = -2.0e9f; // and a sample
    uint32 Above[MaxColumns] = {};
    NoiseAlongColumns::Above(X, Y, Z, Count, MaxColumns, 0.52f, Above);
    for (int32 C = 0; C < MaxColumns; ++C)
    {
        EXPECT_EQ(Above[C], ExpectedAbove(X[C], Y[C], Z + C, Count[C], 0.52f)) << "column " << C;
    }
}
