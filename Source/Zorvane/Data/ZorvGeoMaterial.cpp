/*
 * Gives a geological material its asset id and declares its fields as editable properties, from
 * digging rules and yields to placement and looks.
 */
#include "Zorvane/Data/ZorvGeoMaterial.h"

#include "Zorvane/Data/ZorvResourceDef.h"

ZCLASS_IMPL(UZorvGeoMaterial)

FPrimaryAssetId UZorvGeoMaterial::GetPrimaryAssetId() const
{
    // The registry reads the name half to spot repeats; with MaterialId unset, the material is
    // logged there and FindGeoMaterial cannot return it.
    return FPrimaryAssetId(FName("ZorvGeoMaterial"), MaterialId);
}

void UZorvGeoMaterial::DeclareProperties(TPropertyBuilder<UZorvGeoMaterial>& P)
{
    ZPROP(P, MaterialId).Edit();
    ZPROP(P, DisplayName).Edit();
    ZPROP(P, MaterialClass).Edit();
    ZPROP(P, Hardness).Edit();
    ZPROP(P, Density).Edit();
    ZPROP(P, SwellFactor).Edit();
    ZPROP(P, MinToolTier).Edit();
    ZPROP(P, RequiredToolClasses).Edit();
    ZPROP(P, BulkResource).Edit();
    ZPROP(P, Drops).Edit();
    ZPROP(P, Placement).Edit();
    ZPROP(P, VeinScaleM).Edit();
    ZPROP(P, VeinThreshold).Edit();
    ZPROP(P, DepthRange).Edit();
    ZPROP(P, BaseColor).Edit();
    ZPROP(P, SurfaceMaterial).Edit();
    ZPROP(P, DigSound).Edit();
    ZPROP(P, DigParticles).Edit();
}
