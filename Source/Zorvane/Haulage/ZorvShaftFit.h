#pragma once
// FZorvShaftFit: where a shaft opening lies under an aim point, read from the ground alone. A
// 15 x 15 grid of 50 cm columns around the aim is probed from a top height down; the opening is
// the connected patch of columns whose floor lies more than 2 m below the surrounding ground
// (the 75th percentile of the grid's floors). A patch that runs off the grid is followed by up
// to two more grids centred on it. Used by the headframe and the sinking stage through the
// builder, on whichever machine asks. Game thread only (the ground query is the caller's).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

struct FZorvShaftFit
{
    /// Cells per side, cell size and probe limits (cm).
    static constexpr int32 GridCells = 15;
    static constexpr double CellCm = 50.0;
    static constexpr double ProbeStepCm = 25.0;
    static constexpr double ProbeDepthCm = 4000.0;
    /// A column is open this far below the reference height, cm.
    static constexpr double OpenBelowCm = 200.0;
    /// The widest opening a rig frames and the narrowest a skip fits, cm.
    static constexpr double MaxMajorCm = 350.0;
    static constexpr double MinMinorCm = 100.0;

    /// A shaft fits: Centre holds the opening's mean column centre at the ground's height.
    bool bFits = false;
    /// An opening was found (the widths hold its spans), whether or not it fits.
    bool bFoundOpening = false;
    FVector Centre = FVector::ZeroVector;
    float MajorCm = 0.f;
    float MinorCm = 0.f;
    /// Why nothing fits ("NoShaft", "TooWide", "TooNarrow"); empty when it fits.
    FText Reason;
    /// Grids laid (1 to 3).
    int32 Passes = 0;

    /// Probes the ground through IsSolid (world cm) under AimPoint (x and y only) from TopZ.
    static FZorvShaftFit Find(const TFunction<bool(const FVector&)>& IsSolid, const FVector& AimPoint, double TopZ);
};
