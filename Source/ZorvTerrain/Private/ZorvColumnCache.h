#pragma once
// Per-column memo of stratum bottoms.

#include "Engine/Core/CoreTypes.h"

/// The stratum bottoms of one voxel column, computed at most once each. Owned by the caller
/// of a generator query; one cache serves one column on one thread and is never shared.
struct FZorvColumnCache
{
    /// The column's map position, cm.
    float XCm = 0.0f;
    float YCm = 0.0f;
    /// Bottoms of the first 32 strata at this column, metres below the surface.
    float BottomM[32] = {};
    /// Bit i set when BottomM[i] holds stratum i's bottom.
    uint32 ValidMask = 0;

    FZorvColumnCache() = default;
    FZorvColumnCache(float InXCm, float InYCm) : XCm(InXCm), YCm(InYCm) {}
};
