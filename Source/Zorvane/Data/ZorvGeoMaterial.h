#pragma once
// UZorvGeoMaterial: a geological material of the site's ground. The registry's GeoMaterials
// list (in package-name order) numbers the voxel materials: byte k is entry k-1, byte 0 is
// air. Loaded once; never changed at run time. Game thread only.

#include "Engine/Asset/PrimaryDataAsset.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/FloatInterval.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Zorvane/Data/ZorvContentEnums.h"
#include "Zorvane/Data/ZorvDropEntry.h"

class UZorvResourceDef;
class UMaterialInterface;
class USoundBase;
class UNiagaraSystem;

class UZorvGeoMaterial : public UPrimaryDataAsset
{
    ZCLASS(UZorvGeoMaterial, UPrimaryDataAsset, Zorvane)
public:
    FName MaterialId;
    FText DisplayName;
    EZorvMaterialClass MaterialClass = EZorvMaterialClass::Loose;
    float Hardness = 10.f;
    float Density = 1600.f;
    /// Litres of loose spoil per litre dug out.
    float SwellFactor = 1.25f;
    /// Lowest tool tier that digs it.
    int32 MinToolTier = 0;
    TArray<EZorvToolClass> RequiredToolClasses;
    /// The resource dug ground of this material becomes.
    TObjectPtr<UZorvResourceDef> BulkResource;
    /// Finds in it: resource and expected number per cubic metre dug.
    TArray<FZorvDropEntry> Drops;
    EZorvGeoPlacement Placement = EZorvGeoPlacement::Stratum;
    /// Size of the vein noise, metres.
    float VeinScaleM = 6.f;
    float VeinThreshold = 0.75f;
    /// Depths in metres where it occurs.
    FFloatInterval DepthRange = FFloatInterval(0.f, 10.f);
    FLinearColor BaseColor = FLinearColor(0.4f, 0.3f, 0.2f, 1.f);
    TSoftObjectPtr<UMaterialInterface> SurfaceMaterial;
    TSoftObjectPtr<USoundBase> DigSound;
    TSoftObjectPtr<UNiagaraSystem> DigParticles;

    /// ("ZorvGeoMaterial", MaterialId).
    FPrimaryAssetId GetPrimaryAssetId() const override;

    static void DeclareProperties(TPropertyBuilder<UZorvGeoMaterial>& P);
};
