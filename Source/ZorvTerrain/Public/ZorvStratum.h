#pragma once
// One layer of a site's strata.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/ScriptStruct.h"

/// One stratum of the ground, listed from the top down in FZorvTerrainConfig::Strata.
struct FZorvStratum
{
    ZSTRUCT(FZorvStratum)

    /// Palette index of the layer's material.
    uint8 PaletteIndex = 1;
    /// Depth of the layer's bottom below the natural ground surface, metres.
    float BottomDepthM = 2.0f;
    /// How far the bottom may rise above its base depth, metres; 100 or more: without limit.
    float MaxRiseM = 1000.0f;

    static void DeclareProperties(TPropertyBuilder<FZorvStratum>& P)
    {
        ZPROP(P, PaletteIndex);
        ZPROP(P, BottomDepthM);
        ZPROP(P, MaxRiseM);
    }
};
