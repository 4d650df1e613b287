// Dug material turned into loose ground: piles of each material's bulk resource and chance finds.

#include "Zorvane/Site/ZorvGeology.h"

#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Site/ZorvFinds.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"

namespace ZorvGeology
{
// A null context becomes a null world, which the overload below turns into doing nothing.
void SpillDugMaterial(const UObject* WorldContext, const FZorvOpResult& Result, const FVector& Point, bool bRollFinds, bool bSpawnPiles)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    SpillDugMaterial(World, UZorvContentRegistry::Get(WorldContext), Result, Point, bRollFinds, bSpawnPiles);
}

// The two switches are independent: piles and finds can each be asked for alone, and with both off
// nothing is looked up. Each dug material is handled by itself, so one dig through two layers can
// feed two kinds of pile.
void SpillDugMaterial(UWorld* World, const UZorvContentRegistry* Registry, const FZorvOpResult& Result, const FVector& Point, bool bRollFinds,
                      bool bSpawnPiles)
{
    // Piles and items are the server's: a client that spilled would make ground of its own.
    if (!World || !Registry || World->GetNetMode() == NM_Client || (!bRollFinds && !bSpawnPiles))
    {
        return;
    }
    for (const auto& [Material, Litres] : Result.LitresByMaterial)
    {
        const UZorvGeoMaterial* Geo = Registry->GeoMaterialAt(Material);
        if (!Geo)
        {
            // An index the registry can't resolve is dropped, and its litres leave neither pile
            // nor find.
            continue;
        }
        if (bSpawnPiles && Geo->BulkResource)
        {
            // The pile receives loose volume, not the volume cut: 40 litres dug at a swell factor
            // of 1.25 add 50.
            AZorvPileActor::SpawnOrTopUp(World, Geo->BulkResource.Get(), static_cast<float>(Litres * Geo->SwellFactor), Point, true);
        }
        if (!bRollFinds)
        {
            continue;
        }
        for (const FZorvDropEntry& Drop : Geo->Drops)
        {
            if (!Drop.Resource)
            {
                continue;
            }
            // Each entry gets one roll of its own however much was dug; the litres only enter
            // through the chance. One dig can therefore yield several different finds, but at most
            // one item per entry.
            if (ZorvFinds::RandUnit() < ZorvFinds::SpillFindChance(Litres, Drop.ExpectedPerCubicMetre))
            {
                AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeResource(Drop.Resource.Get(), 1.f), Point + FVector(0, 0, 30),
                                          ZorvFinds::RandomDirection() * 120.0);
            }
        }
    }
}
} // namespace ZorvGeology
