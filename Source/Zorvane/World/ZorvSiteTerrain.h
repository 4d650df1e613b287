#pragma once
// AZorvSiteTerrain: the site's terrain. For now it carries only the seed and trait helpers the
// game mode and the site list need to choose and describe a site's ground; the terrain actor
// itself joins it later. All functions are pure (except MakeRandomSeed's clock) and safe from
// any thread.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/World/ZorvSiteGen.h"

class AZorvSiteTerrain
{
public:
    /// The seed that a seed text typed by a player stands for. The text is trimmed; one to nine
    /// decimal digits give their value ("000000000" gives 0); any other non-empty text gives
    /// its case-insensitive engine string hash modulo 99999999, plus 1 (1 .. 99999999); an
    /// empty or blank text gives 0. Callers replace a result of 0 or less by MakeRandomSeed.
    static int32 ParseSeedText(FStringView Text);

    /// A fresh random seed in 1 .. 100000000, from the high-resolution counter mixed with the
    /// local clock.
    static int32 MakeRandomSeed();

    /// The trait bits of a new site: one or two site presets (60 % one, 40 % two), rolled from
    /// the seed, the same on every machine.
    static int32 RollSiteTraits(int32 Seed);

    /// The labels of the presets whose bits are set, in table order, joined with "  ·  ";
    /// empty when no bit is set.
    static FString DescribeSiteTraits(int32 Traits);

    /// "SEED %d  ·  <traits>" ("CLASSIC GROUND" for generator version 1 or less), or "SEED %d"
    /// when a version 2 site has no traits.
    static FString DescribeSiteGen(const FZorvSiteGen& Gen);
};
