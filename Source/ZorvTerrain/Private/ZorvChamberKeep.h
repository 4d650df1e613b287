#pragma once
// One entry of a stratum's list of chambers to keep clear of.

#include "Engine/Core/CoreTypes.h"

/// A chamber that one stratum's bottom must keep clear of.
struct FZorvChamberKeep
{
    /// Index into the generator's ChamberFootprints.
    int32 FootprintIndex = 0;
    /// 0: the stratum's base lies within 2.5 m of the chamber's depth band; 1: above it; 2: below it.
    uint8 Side = 0;
    /// Where the bottom is held, metres relative to the stratum's base.
    float OffsetM = 0.0f;
};
