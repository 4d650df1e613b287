#pragma once
// FZorvGasPocket: a hidden pocket of gas deep in the site's rock, at most one per chunk, rolled
// from the site seed on every machine. A plain value kept by the site terrain.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

struct FZorvGasPocket
{
    /// Centre, cm, terrain-local (always a voxel centre).
    FVector Position = FVector(0, 0, 0);
    /// Radius, cm: 90 to 160.
    float RadiusCm = 90.f;
    /// Released already, or born released when its voxel was open when it was placed.
    bool bBreached = false;
};
