#pragma once
// AZorvBackdrop: the scenery around the site, spawned by the site terrain at its own transform
// with itself as owner. The scenery itself belongs to the camp and atmosphere work and is not
// built yet: Build leaves the backdrop empty. Game thread only.

#include "Engine/World/Actor.h"

class AZorvSiteTerrain;

class AZorvBackdrop : public AActor
{
    ZCLASS(AZorvBackdrop, AActor, Zorvane)
public:
    AZorvBackdrop();
};

namespace ZorvBackdrop
{
/// Builds the scenery from the site terrain's configuration and generator. For now: nothing.
void Build(AZorvBackdrop* Backdrop, const AZorvSiteTerrain& Terrain);
} // namespace ZorvBackdrop
