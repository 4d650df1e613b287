#pragma once
// One fault plane that steps the strata.

#include "Engine/Core/CoreTypes.h"

/// A fault plane of the folded strata, drawn from the site's random stream.
struct FZorvFault
{
    /// A point of the fault trace, metres.
    double PX = 0.0;
    double PY = 0.0;
    /// The trace's horizontal unit normal.
    double NX = 1.0;
    double NY = 0.0;
    /// Signed displacement across the fault, metres.
    float Throw = 0.0f;
    /// Signed horizontal shift of the plane per metre of depth.
    float DipCot = 0.0f;
    /// Depth at which the plane passes through the trace point, metres.
    float RefDepthM = 0.0f;
};
