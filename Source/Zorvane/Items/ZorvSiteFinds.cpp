/*
 * Casts the world's terrain actor to the finds interface; null stays null.
 */
#include "Zorvane/Items/ZorvSiteFinds.h"

#include "ZorvTerrain/Public/ZorvTerrainActor.h"

IZorvSiteFinds* IZorvSiteFinds::Find(const UWorld* World)
{
    return dynamic_cast<IZorvSiteFinds*>(AZorvTerrainActor::FindTerrainActor(World));
}
