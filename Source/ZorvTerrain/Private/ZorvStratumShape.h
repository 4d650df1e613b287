#pragma once
// The precomputed shape of one folded stratum bottom.

#include "Engine/Core/CoreTypes.h"

/// The generator's table entry for one stratum's folded bottom. Metres throughout.
struct FZorvStratumShape
{
    /// The stratum's BottomDepthM.
    float BaseM = 0.0f;
    /// Fold amplitude at BaseM.
    float AmpM = 0.0f;
    /// Swell amplitude.
    float SwellM = 0.0f;
    /// How much the faults displace this bottom, 0 ... 1.
    float FaultWeight = 0.0f;
    /// Metres of dip per metre of distance from the claim centre.
    float DipWeight = 0.0f;
    /// The largest distance the bottom can lie from BaseM.
    float MaxDevM = 0.0f;
    /// The stratum's MaxRiseM.
    float MaxRiseM = 1000.0f;
    /// The bottom never lies shallower than this.
    float MinDepthM = 0.0f;
    /// Extra depth added when the rise is limited.
    float RiseBiasM = 0.0f;
};
