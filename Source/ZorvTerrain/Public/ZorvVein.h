#pragma once
// An ore vein of a site's ground.

#include "Engine/Core/CoreTypes.h"

/// An ore vein: 3-D noise above a threshold within a depth band. Veins are tested in order and
/// a later vein wins where several pass.
struct FZorvVein
{
    /// Palette index of the ore.
    uint8 PaletteIndex = 1;
    /// Shallowest depth of the vein, metres (unfolded strata depth from generator version 2 on).
    float MinDepthM = 5.0f;
    /// Deepest depth of the vein, metres.
    float MaxDepthM = 40.0f;
    /// Noise scale, metres.
    float ScaleM = 6.0f;
    /// 0 ... 1: the vein is where the noise, mapped to 0 ... 1, lies above this.
    float Threshold = 0.75f;
    /// Moves this vein's noise so that veins of equal scale do not coincide.
    int32 SeedOffset = 0;
    /// Squashes the vein vertically (version 2 and later).
    float Flatten = 1.0f;
    /// Stretches the vein along the fold axis (version 2 and later).
    float Elongate = 1.0f;
};
