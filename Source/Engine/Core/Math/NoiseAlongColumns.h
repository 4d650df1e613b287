#pragma once
// FMath's 3D noise tested against a threshold at samples along several columns at once.

#include "Engine/Core/CoreTypes.h"

namespace NoiseAlongColumns
{
/// Most columns one call takes, and most samples per column.
inline constexpr int32 MaxColumns = 8;
inline constexpr int32 MaxSamples = 32;

/// For NumColumns columns (at most MaxColumns) at (X[C], Y[C]), each with Count[C] samples (at
/// most MaxSamples) at heights Z[MaxColumns J + C] for J < Count[C]: bit J of OutAbove[C] set
/// where (FMath::PerlinNoise3D(X[C], Y[C], Z) + 1) x 0.5 > Threshold, each noise value bit for
/// bit the single call's. Z holds MaxColumns values for every J below the largest count, those
/// of columns with fewer samples any numbers (they are not tested). The columns are worked out
/// side by side, each its own lattice cells, for a caller with neighbouring columns to test.
void Above(const float* X, const float* Y, const float* Z, const int32* Count, int32 NumColumns, float Threshold, uint32* OutAbove);
} // namespace NoiseAlongColumns
