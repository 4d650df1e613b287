#pragma once
// FRandomStream: the engine's seeded pseudo-random stream. Generated ground, site layouts and
// scripted effects draw from it, so its sequence is fixed forever: the state is a uint32 set
// to the seed; each draw first advances state = state * 196314165 + 907633515 (mod 2^32) and
// then yields the float whose bit pattern is 0x3F800000 | (state >> 9), minus 1: a fraction
// in [0, 1) made of the top 23 bits of the new state.
// A stream is a plain value: copy it to fork a sequence. Not shared between threads unless
// the caller locks; separate streams are independent.

#include "Engine/Core/Math/Vector.h"

struct FBox;

class FRandomStream
{
public:
    /// A stream seeded with 0.
    constexpr FRandomStream() = default;
    /// Seeds are taken as their 32-bit pattern (negative values are fine).
    explicit constexpr FRandomStream(int32 InSeed)
        : InitialSeed(static_cast<uint32>(InSeed)), Seed(static_cast<uint32>(InSeed))
    {
    }

    /// Starts over with a new seed.
    void Initialize(int32 InSeed)
    {
        InitialSeed = static_cast<uint32>(InSeed);
        Seed = InitialSeed;
    }
    /// Goes back to the seed the stream was created or initialised with.
    void Reset() { Seed = InitialSeed; }
    int32 GetInitialSeed() const { return static_cast<int32>(InitialSeed); }
    /// The current state (the value the next draw advances).
    int32 GetCurrentSeed() const { return static_cast<int32>(Seed); }

    /// One draw: a fraction in [0, 1).
    float GetFraction();
    /// Same as GetFraction.
    float FRand() { return GetFraction(); }
    /// One draw: the new 32-bit state itself.
    uint32 GetUnsignedInt();
    /// One draw: trunc(fraction * A) in [0, A) for A > 0; 0 without drawing otherwise.
    int32 RandHelper(int32 A);
    /// Integer in [Min, Max]: Min + trunc(fraction * (Max - Min + 1)) with one draw; when the
    /// range is empty (Max < Min) returns Min without drawing.
    int32 RandRange(int32 Min, int32 Max);
    /// One draw: Min + (Max - Min) * fraction (single-precision fraction).
    float FRandRange(float Min, float Max);
    double FRandRange(double Min, double Max);
    /// A random unit vector: three draws of components in [-1, 1) (X, Y, Z in that order),
    /// redrawn until the squared length lies in [0.0001, 1], then normalised.
    FVector GetUnitVector();
    FVector VRand() { return GetUnitVector(); }
    /// A point in the box: one draw for X, then Y, then Z.
    FVector RandPointInBox(const FBox& Box);
    /// True with probability one half (one draw).
    bool RandBool() { return GetFraction() >= 0.5f; }

private:
    void Advance() { Seed = Seed * 196314165u + 907633515u; }

    uint32 InitialSeed = 0;
    uint32 Seed = 0;
};
