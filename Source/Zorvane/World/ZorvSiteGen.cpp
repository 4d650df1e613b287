/*
 * Fills a new site's record from its seed alone, so equal seeds give equal records.
 */
#include "Zorvane/World/ZorvSiteGen.h"

#include "Zorvane/World/ZorvSiteTerrain.h"

FZorvSiteGen FZorvSiteGen::FromSeed(int32 Seed)
{
    FZorvSiteGen Gen;
    Gen.Seed = Seed;
    Gen.Version = 2;
    Gen.Traits = AZorvSiteTerrain::RollSiteTraits(Seed);
    Gen.bValid = true;
    Gen.Signature = 0;
    return Gen;
}
