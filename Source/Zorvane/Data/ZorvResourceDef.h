#pragma once
// UZorvResourceDef: a material that can be carried, processed or sold. Loaded once by the
// content registry; never changed at run time. Game thread only.

#include "Engine/Asset/PrimaryDataAsset.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Zorvane/Data/ZorvContentEnums.h"
#include "Zorvane/Data/ZorvProcessOutput.h"
#include "Zorvane/Data/ZorvRecipe.h"

class UMeshComponent;
class UStaticMesh;
class UTexture2D;
class USoundBase;

class UZorvResourceDef : public UPrimaryDataAsset
{
    ZCLASS(UZorvResourceDef, UPrimaryDataAsset, Zorvane)
public:
    FName ResourceId;
    FText DisplayName;
    EZorvResourceCategory Category = EZorvResourceCategory::Common;
    /// Bulk amounts are litres, discrete amounts are counts.
    EZorvResourceForm Form = EZorvResourceForm::Bulk;
    EZorvRarity Rarity = EZorvRarity::Common;
    /// Carried weight of one unit of amount.
    float WeightPerUnit = 1.5f;
    float VolumePerUnit = 1.f;
    /// Largest amount one inventory slot holds.
    int32 StackSize = 1;
    /// Factor on the value.
    float Quality = 1.f;
    /// Value of one unit (a litre or a piece) in cents.
    int64 BaseValueCents = 1;
    /// The machine that processes it.
    FName ProcessingMachineTag;
    TArray<FZorvProcessOutput> ProcessingOutputs;
    /// Per machine: outputs and rate.
    TArray<FZorvRecipe> Recipes;
    float FuelValue = 0.f;
    FName RequiredStorageTag;
    /// Colour of its piles and loose items.
    FLinearColor PileColor = FLinearColor(0.35f, 0.25f, 0.18f, 1.f);
    TSoftObjectPtr<UStaticMesh> ItemMesh;
    /// Glow, metallic and roughness of the find material.
    float Glow = 0.f;
    float Metallic = 0.f;
    float Roughness = 0.7f;
    TSoftObjectPtr<UTexture2D> Icon;
    TSoftObjectPtr<USoundBase> PickupSound;
    /// The legacy recipe built from ProcessingOutputs (refreshed at every lookup that uses it).
    mutable FZorvRecipe LegacyRecipe;

    /// The material a find of any resource shows, tinted per resource.
    static constexpr const char* FindMaterialPath = "/Game/Zorvane/FX/M_Find.M_Find";

    /// ("ZorvResource", ResourceId).
    FPrimaryAssetId GetPrimaryAssetId() const override;

    /// Gives MeshComponent the look of a find of this resource (loose items, carried finds,
    /// shelf stock): an instance of the find material with PileColor, Glow, Metallic and
    /// Roughness on every material slot. Does nothing for a null mesh or when the find
    /// material cannot be loaded.
    void ApplyFindMaterial(UMeshComponent* MeshComponent) const;

    /// The recipe Resource follows in the machine tagged Machine: the first of its Recipes for that
    /// machine with a product, else the single legacy recipe (ProcessingMachineTag, "Washer" when
    /// unset, with ProcessingOutputs at rate 1). Null without one.
    static const FZorvRecipe* FindRecipe(const UZorvResourceDef* Resource, FName Machine);
    /// Whether it burns in a firebox or a generator: a FuelValue above 0. The one fuel rule of
    /// the site, for machines and generators alike.
    bool IsFuel() const { return FuelValue > 0.f; }

    static void DeclareProperties(TPropertyBuilder<UZorvResourceDef>& P)
    {
        ZPROP(P, ResourceId).Edit();
        ZPROP(P, DisplayName).Edit();
        ZPROP(P, Category).Edit();
        ZPROP(P, Form).Edit();
        ZPROP(P, Rarity).Edit();
        ZPROP(P, WeightPerUnit).Edit();
        ZPROP(P, VolumePerUnit).Edit();
        ZPROP(P, StackSize).Edit();
        ZPROP(P, Quality).Edit();
        ZPROP(P, BaseValueCents).Edit();
        ZPROP(P, ProcessingMachineTag).Edit();
        ZPROP(P, ProcessingOutputs).Edit();
        ZPROP(P, Recipes).Edit();
        ZPROP(P, FuelValue).Edit();
        ZPROP(P, RequiredStorageTag).Edit();
        ZPROP(P, PileColor).Edit();
        ZPROP(P, ItemMesh).Edit();
        ZPROP(P, Glow).Edit();
        ZPROP(P, Metallic).Edit();
        ZPROP(P, Roughness).Edit();
        ZPROP(P, Icon).Edit();
        ZPROP(P, PickupSound).Edit();
    }
};
