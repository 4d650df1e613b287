/*
 * Registers the tool class, gives a tool its asset id, lists the properties that data can set and
 * turns a kit's soft class reference into a loaded class.
 */
#include "Zorvane/Data/ZorvToolDef.h"

#include "Engine/Object/Class.h"
#include "Engine/World/Actor.h"

ZCLASS_IMPL(UZorvToolDef)

UClass* UZorvToolDef::LoadPlaceableClass(const TSoftClassPtr<AActor>& PlaceableClass)
{
    // Our classes are registered at start-up: the soft reference answers only an actor class.
    return PlaceableClass.IsNull() ? nullptr : PlaceableClass.LoadSynchronous();
}

FPrimaryAssetId UZorvToolDef::GetPrimaryAssetId() const
{
    // The id rests on ToolId alone, so two tools with the same ToolId would share one asset id.
    return FPrimaryAssetId(FName("ZorvTool"), ToolId);
}

// A new data field needs its own line here, since declaring the member in the header does not list
// it as a property.
void UZorvToolDef::DeclareProperties(TPropertyBuilder<UZorvToolDef>& P)
{
    ZPROP(P, ToolId).Edit();
    ZPROP(P, DisplayName).Edit();
    ZPROP(P, ToolClass).Edit();
    ZPROP(P, Tier).Edit();
    ZPROP(P, Power).Edit();
    ZPROP(P, LitresPerUse).Edit();
    ZPROP(P, BrushRadiusCm).Edit();
    ZPROP(P, BiteWidthCm).Edit();
    ZPROP(P, BiteDepthCm).Edit();
    ZPROP(P, UseInterval).Edit();
    ZPROP(P, RangeCm).Edit();
    ZPROP(P, ClassAffinity).Edit();
    ZPROP(P, MaxDurability).Edit();
    ZPROP(P, EnergyPerUseWh).Edit();
    ZPROP(P, BatteryCapacityWh).Edit();
    ZPROP(P, CapacityLitres).Edit();
    ZPROP(P, PriceCents).Edit();
    ZPROP(P, OperatingCostCentsPerUse).Edit();
    ZPROP(P, bInCatalog).Edit();
    ZPROP(P, RequiredUnlock).Edit();
    ZPROP(P, CatalogCategory).Edit();
    ZPROP(P, Description).Edit();
    ZPROP(P, PartCosts).Edit();
    ZPROP(P, UpgradeId).Edit();
    ZPROP(P, UseEffect).Edit();
    // A soft reference: the definition only names the actor class, and LoadPlaceableClass fetches
    // it when asked.
    ZPROP(P, PlaceableClass).Edit();
    ZPROP(P, HeldScale).Edit();
    ZPROP(P, TintColor).Edit();
    ZPROP(P, HeldMesh).Edit();
    ZPROP(P, Icon).Edit();
    ZPROP(P, BeltLitresPerSec).Edit();
    ZPROP(P, BeltMaxLiftCm).Edit();
    ZPROP(P, BeltPowerKW).Edit();
    ZPROP(P, FuseSeconds).Edit();
    ZPROP(P, Family).Edit();
    ZPROP(P, FamilyLabel).Edit();
    ZPROP(P, FamilyRank).Edit();
    ZPROP(P, UnlockQuest).Edit();
    ZPROP(P, UnlockDepthM).Edit();
    ZPROP(P, UnlockAfterTool).Edit();
    ZPROP(P, UpgradeEffects).Edit();
    ZPROP(P, Stats).Edit();
}
