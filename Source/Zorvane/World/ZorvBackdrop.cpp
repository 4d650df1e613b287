#include "Zorvane/World/ZorvBackdrop.h"

#include "Zorvane/World/ZorvSiteTerrain.h"

ZCLASS_IMPL(AZorvBackdrop)

AZorvBackdrop::AZorvBackdrop() = default;

namespace ZorvBackdrop
{
void Build(AZorvBackdrop* Backdrop, const AZorvSiteTerrain& Terrain)
{
    (void)Backdrop;
    (void)Terrain;
}
} // namespace ZorvBackdrop
