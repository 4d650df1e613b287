#pragma once
// FMath's 3D noise over the corners of blocks of a grid, for callers that sample whole grids.

#include "Engine/Core/CoreTypes.h"

namespace NoiseOnBlocks
{
/// FMath::PerlinNoise3D at the eight corners of blocks of a grid whose coordinates along each
/// axis are LineX, LineY and LineZ: block B spans lines X[B] and X[B] + 1, Y[B] and Y[B] + 1,
/// Z[B] and Z[B] + 1, its corner (LineX[X[B] + I], LineY[Y[B] + J], LineZ[Z[B] + K]) at
/// Out[8 B + I + 2 J + 4 K]. Each value bit for bit the single call's; what depends on one
/// coordinate is worked out once per line (NumLines of each, every block within them).
void PerlinNoise3D(const float* LineX, const float* LineY, const float* LineZ, int32 NumLines, const int32* X, const int32* Y, const int32* Z, int32 NumBlocks,
                   float* Out);
} // namespace NoiseOnBlocks
