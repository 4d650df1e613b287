#pragma once
// UZorvToolDef: a tool, placeable kit, machine kit, upgrade card or anything else the company
// sells. Loaded once by the content registry from the data folder and never changed at run
// time; code that needs upgraded figures makes its own copies. Game thread only.

#include "Engine/Asset/PrimaryDataAsset.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Zorvane/Data/ZorvContentEnums.h"

class AActor;
class UStaticMesh;
class UTexture2D;

class UZorvToolDef : public UPrimaryDataAsset
{
    ZCLASS(UZorvToolDef, UPrimaryDataAsset, Zorvane)
public:
    /// Unique id; the unlock flag of a tool is "Tool." followed by it.
    FName ToolId;
    FText DisplayName;
    EZorvToolClass ToolClass = EZorvToolClass::Shovel;
    /// Compared with a material's MinToolTier.
    int32 Tier = 0;
    /// Digging power of one use.
    float Power = 20.f;
    /// Litres of ground one use moves.
    float LitresPerUse = 12.f;
    float BrushRadiusCm = 25.f;
    float BiteWidthCm = 0.f;
    float BiteDepthCm = 0.f;
    /// Seconds between uses.
    float UseInterval = 0.6f;
    float RangeCm = 250.f;
    /// Digging affinity per material class.
    TMap<EZorvMaterialClass, float> ClassAffinity;
    /// Durability of a new item; for explosives the number of charges in a new item.
    int32 MaxDurability = 0;
    float EnergyPerUseWh = 0.f;
    /// Battery capacity in watt-hours; a new item starts full.
    float BatteryCapacityWh = 0.f;
    /// What a container tool holds, litres.
    float CapacityLitres = 0.f;
    int64 PriceCents = 0;
    int64 OperatingCostCentsPerUse = 0;
    bool bInCatalog = true;
    /// Flag that must be in the company's unlocks before the tool is unlocked.
    FName RequiredUnlock;
    FText CatalogCategory;
    FText Description;
    /// Parts a purchase takes from the site's parts bins: part id to count.
    TMap<FName, int32> PartCosts;
    /// On upgrade cards: the flag that buying the card sets.
    FName UpgradeId;
    /// Effect of use; for explosives "Dynamite", "Shaped" or "Round" picks the charge.
    FName UseEffect;
    /// Actor placed when the kit is put down.
    TSoftClassPtr<AActor> PlaceableClass;
    /// Scale of the item's mesh in hand and on the ground.
    float HeldScale = 1.f;
    FLinearColor TintColor = FLinearColor(0.9f, 0.7f, 0.1f, 1.f);
    TSoftObjectPtr<UStaticMesh> HeldMesh;
    TSoftObjectPtr<UTexture2D> Icon;
    /// Throughput of a belt or machine kit, litres per second (0: the machine's default).
    float BeltLitresPerSec = 0.f;
    /// Greatest lift of a lifting kit, cm (0: the machine's default).
    float BeltMaxLiftCm = 0.f;
    /// Power demand of a machine kit, kilowatts (0: the machine's default).
    float BeltPowerKW = 0.f;
    float FuseSeconds = 0.f;
    /// Catalogue family: the tools of one line and the cards that improve them.
    FName Family;
    FText FamilyLabel;
    int32 FamilyRank = 0;
    /// Work order that must be done before the tool is unlocked.
    FName UnlockQuest;
    /// Depth in metres that must have been reached.
    float UnlockDepthM = 0.f;
    /// Tool that must have been bought first.
    FName UnlockAfterTool;
    /// Multipliers an upgrade card applies to its family, by effect name ("Power", "Speed").
    TMap<FName, float> UpgradeEffects;
    /// Named figures read by what the item places ("Capacity", "MassKg"); absent ones leave
    /// the reader's default.
    TMap<FName, float> Stats;

    /// The actor class a placeable kit names, loaded when it is not in memory; none unless it
    /// is an actor class.
    static UClass* LoadPlaceableClass(const TSoftClassPtr<AActor>& PlaceableClass);

    /// ("ZorvTool", ToolId).
    FPrimaryAssetId GetPrimaryAssetId() const override;

    static void DeclareProperties(TPropertyBuilder<UZorvToolDef>& P);
};
