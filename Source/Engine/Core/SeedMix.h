#pragma once
// SeedMix: the mix that seeds every deterministic stream of a site's ground (geology, traits,
// finds, grass). Bob Jenkins' 96-bit mix in nine rounds with a = A, b = 0x9E3779B9, c = C,
// returning c. Unlike HashCombine its first round subtracts only c from a, so the two are
// different functions with different values; both are frozen, since saved sites and every
// machine of a session rebuild their ground from them. Pure; safe from any thread.

#include "Engine/Core/CoreTypes.h"

constexpr uint32 SeedMix(uint32 A, uint32 C)
{
    uint32 B = 0x9E3779B9u;
    A -= C; A ^= (C >> 13);
    B -= C; B -= A; B ^= (A << 8);
    C -= A; C -= B; C ^= (B >> 13);
    A -= B; A -= C; A ^= (C >> 12);
    B -= C; B -= A; B ^= (A << 16);
    C -= A; C -= B; C ^= (B >> 5);
    A -= B; A -= C; A ^= (C >> 3);
    B -= C; B -= A; B ^= (A << 10);
    C -= A; C -= B; C ^= (B >> 15);
    return C;
}

/// The seed of a seeded stream drawn from SeedMix(A, C): its low 31 bits.
constexpr int32 SeedMixStreamSeed(uint32 A, uint32 C) { return static_cast<int32>(SeedMix(A, C) & 0x7FFFFFFFu); }
