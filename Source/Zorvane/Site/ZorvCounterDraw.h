#pragma once
// ZorvCounterDraw: the numbers of the ground's cosmetic scatter (grass, ground scatter, wall
// dressing). A 32-bit counter state is hashed and advanced by one per draw, so a piece's draws
// depend only on the state its place seeded. Frozen: every machine builds the same pieces.
// Pure; safe from any thread.

#include "Engine/Core/CoreTypes.h"

namespace ZorvCounterDraw
{
/// The integer hash of V (xor-shift, multiply, xor-shift, multiply, xor-shift).
constexpr uint32 Mix(uint32 V)
{
    V ^= V >> 16;
    V *= 0x7FEB352Du;
    V ^= V >> 15;
    V *= 0x846CA68Bu;
    V ^= V >> 16;
    return V;
}
/// The low 24 bits of Mix(V) as a fraction in [0, 1).
constexpr float Fraction(uint32 V) { return float(Mix(V) & 0xFFFFFFu) / 16777216.f; }
/// One draw: the fraction of the state, then the state advances by one.
inline float Draw(uint32& State) { return Fraction(State++); }
/// An expected number X >= 0 of pieces as a whole number: floor(X), plus one when a draw falls
/// below the fractional part. Always takes exactly one draw.
inline int32 StochasticCount(float X, uint32& State)
{
    X = X > 0.f ? X : 0.f;
    const int32 Whole = int32(X);
    return Whole + (Draw(State) < X - float(Whole) ? 1 : 0);
}
} // namespace ZorvCounterDraw
