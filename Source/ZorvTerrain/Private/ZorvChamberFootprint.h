#pragma once
// A chamber's footprint as the strata see it.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Box2D.h"

/// The horizontal box and depth band of one chamber, grown by its pad, used to keep strata
/// clear of it. Metres; depths below the configuration's SurfaceBaseZ.
struct FZorvChamberFootprint
{
    /// The chamber's box in X and Y grown by its pad, metres; always valid.
    FBox2D Footprint;
    /// Depth of the chamber's top grown by its pad.
    float TopDepthM = 0.0f;
    /// Depth of the chamber's floor (not grown).
    float BottomDepthM = 0.0f;
};
