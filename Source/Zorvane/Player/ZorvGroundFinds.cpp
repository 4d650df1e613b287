/*
 * Looks up the geology material behind a voxel palette index in the content registry.
 */
#include "Zorvane/Player/ZorvGroundFinds.h"

#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Items/ZorvWorkerSite.h"

const UZorvGeoMaterial* ZorvGroundFinds::GeoMaterialAt(const UWorld* World, uint8 PaletteIndex)
{
    const UZorvContentRegistry* Content = ZorvWorkerSite::Content(World);
    if (!Content || PaletteIndex == 0 || PaletteIndex > Content->GeoMaterials.size())
    {
        return nullptr;
    }
    // Index 0 was refused above; with five materials, index 5 reads entry 4.
    return Content->GeoMaterials[size_t(PaletteIndex - 1)].Get();
}
