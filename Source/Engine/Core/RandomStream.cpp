/*
 * Derives every kind of random value from one 32-bit state, and each draw passes through Advance,
 * so the number and order of draws in a call shape all later results of the stream.
 */
#include "Engine/Core/RandomStream.h"

#include "Engine/Core/Math/Box.h"

#include <bit>

float FRandomStream::GetFraction()
{
    Advance();
    // The exponent of 1.0 with 23 random mantissa bits gives a float in [1, 2); a Seed of
    // 0x80000000 makes 0x3FC00000, which is 1.5, so the result is 0.5.
    const uint32 Bits = 0x3F800000u | (Seed >> 9);
    return std::bit_cast<float>(Bits) - 1.0f;
}

uint32 FRandomStream::GetUnsignedInt()
{
    Advance();
    return Seed;
}

int32 FRandomStream::RandHelper(int32 A)
{
    if (A <= 0)
    {
        return 0;
    }
    // Single precision can round fraction * A up to A for very large A; keep the result in range.
    const int32 R = static_cast<int32>(GetFraction() * static_cast<float>(A));
    return R < A ? R : A - 1;
}

int32 FRandomStream::RandRange(int32 Min, int32 Max)
{
    // The full int32 span holds 2^32 values, so the count needs 64 bits.
    const int64 Range = static_cast<int64>(Max) - static_cast<int64>(Min) + 1;
    if (Range <= 0)
    {
        return Min;
    }
    int64 R = static_cast<int64>(GetFraction() * static_cast<float>(Range));
    if (R >= Range)
    {
        R = Range - 1;
    }
    return static_cast<int32>(static_cast<int64>(Min) + R);
}

float FRandomStream::FRandRange(float Min, float Max) { return Min + (Max - Min) * GetFraction(); }

double FRandomStream::FRandRange(double Min, double Max)
{
    return Min + (Max - Min) * static_cast<double>(GetFraction());
}

FVector FRandomStream::GetUnitVector()
{
    FVector V;
    double LengthSq = 0.0;
    // Rejecting points outside the unit ball keeps cube corners from being favoured, and the lower
    // bound avoids dividing by a length near zero.
    do
    {
        V.X = FRandRange(-1.0f, 1.0f);
        V.Y = FRandRange(-1.0f, 1.0f);
        V.Z = FRandRange(-1.0f, 1.0f);
        LengthSq = V.SizeSquared();
    } while (LengthSq > 1.0 || LengthSq < 0.0001);
    return V * (1.0 / std::sqrt(LengthSq));
}

FVector FRandomStream::RandPointInBox(const FBox& Box)
{
    const double X = FRandRange(Box.Min.X, Box.Max.X);
    const double Y = FRandRange(Box.Min.Y, Box.Max.Y);
    const double Z = FRandRange(Box.Min.Z, Box.Max.Z);
    return {X, Y, Z};
}
