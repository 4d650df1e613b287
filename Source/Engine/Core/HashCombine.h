#pragma once
// HashCombine: mixes two 32-bit values into one with Bob Jenkins' 96-bit mix (a = A,
// b = 0x9E3779B9, c = C; returns the final c). Seeds of the generated ground are built with
// it, so its exact arithmetic must never change. Pure; safe from any thread.

#include "Engine/Core/CoreTypes.h"

constexpr uint32 HashCombine(uint32 A, uint32 C)
{
    uint32 B = 0x9E3779B9u;
    A -= B; A -= C; A ^= (C >> 13);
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
