#pragma once
// How the strata of a site fold, dip and fault (generator version 2 and later).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector2D.h"

/// Folding and faulting of the strata. Lengths in metres, angles in degrees.
struct FZorvStrataFolds
{
    /// Fold amplitude (Y, metres) by stratum depth (X, metres), points in ascending X,
    /// interpolated linearly.
    TArray<FVector2D> AmplitudeByDepth = {
        FVector2D(0, 0.3),   FVector2D(1.5, 0.45), FVector2D(5, 0.9),    FVector2D(12, 1.5),
        FVector2D(25, 2.5),  FVector2D(40, 3.5),   FVector2D(90, 6),     FVector2D(160, 9),
        FVector2D(240, 12),  FVector2D(300, 14),   FVector2D(400, 16),   FVector2D(600, 18)};
    /// Horizontal wavelength of the folds, metres.
    float WavelengthM = 85.0f;
    /// Stretch of the folds along their axis.
    float AxisStretch = 2.2f;
    /// Largest dip of the strata, degrees.
    float DipMaxDeg = 3.5f;
    /// Fewest and most faults.
    int32 MinFaults = 0;
    int32 MaxFaults = 2;
    /// Largest fault throw, metres.
    float FaultThrowM = 4.0f;
    /// Depth from which faults start to displace the strata, metres.
    float FaultStartM = 10.0f;
    /// Swelling of a stratum as a fraction of its thinner neighbour.
    float SwellFrac = 0.2f;
    /// Horizontal distance around a chamber within which strata keep clear of it fully, metres.
    float ChamberKeepM = 6.0f;
    /// Least distance over which that keeping fades out, metres.
    float ChamberBlendM = 18.0f;
};
