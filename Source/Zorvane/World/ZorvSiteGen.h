#pragma once
// The site generation record: the seed, generator version and trait bits from which every
// machine builds the same ground. The game mode fills it and the game state replicates it.

#include "Engine/Object/ScriptStruct.h"

struct FZorvSiteGen
{
    ZSTRUCT(FZorvSiteGen)

    int32 Seed = 0;
    /// Generator version.
    int32 Version = 2;
    /// Trait bits of the site presets.
    int32 Traits = 0;
    bool bValid = false;
    int32 Signature = 0;

    bool operator==(const FZorvSiteGen& Other) const = default;

    /// The record of a new site with Seed: version 2, traits rolled from the seed
    /// (AZorvSiteTerrain::RollSiteTraits), valid. Any thread.
    static FZorvSiteGen FromSeed(int32 Seed);

    static void DeclareProperties(TPropertyBuilder<FZorvSiteGen>& P)
    {
        ZPROP(P, Seed);
        ZPROP(P, Version);
        ZPROP(P, Traits);
        ZPROP(P, bValid);
        ZPROP(P, Signature);
    }
};
