/*
 * Answers which recipe a resource follows in a given machine, and tints meshes to look like a find
 * of that resource. Both work from the definition's own fields; the lookup also writes
 * LegacyRecipe, and the tinting shares one cached parent material among all resources.
 */
#include "Zorvane/Data/ZorvResourceDef.h"

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/MeshComponent.h"

#include <algorithm>

ZCLASS_IMPL(UZorvResourceDef)

const FZorvRecipe* UZorvResourceDef::FindRecipe(const UZorvResourceDef* Resource, FName Machine)
{
    if (!Resource)
    {
        return nullptr;
    }
    for (const FZorvRecipe& Recipe : Resource->Recipes)
    {
        // Only the first output is tested, so a recipe whose first output is unset is passed over
        // even if later ones are set.
        if (Recipe.Machine == Machine && !Recipe.Outputs.empty() && Recipe.Outputs[0].Output)
        {
            return &Recipe;
        }
    }
    const FName LegacyMachine = Resource->ProcessingMachineTag.IsNone() ? FName("Washer") : Resource->ProcessingMachineTag;
    if (LegacyMachine != Machine || Resource->ProcessingOutputs.empty() || !Resource->ProcessingOutputs[0].Output)
    {
        return nullptr;
    }
    // The result points into the resource itself, and the next legacy lookup on that resource
    // rewrites it. With no tag set, "Washer" reaches this point and "Kiln" has already returned
    // null.
    Resource->LegacyRecipe.Machine = LegacyMachine;
    Resource->LegacyRecipe.Outputs = Resource->ProcessingOutputs;
    Resource->LegacyRecipe.RateMul = 1.f;
    return &Resource->LegacyRecipe;
}

FPrimaryAssetId UZorvResourceDef::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FName("ZorvResource"), ResourceId);
}

void UZorvResourceDef::ApplyFindMaterial(UMeshComponent* MeshComponent) const
{
    if (!MeshComponent)
    {
        return;
    }
    // Kept in a weak reference once found, so it never keeps the material alive itself; while
    // it cannot be found (content builders may not have made it yet) it is looked up again.
    static TWeakObjectPtr<UMaterialInterface> FindMaterial;
    if (!FindMaterial.IsValid())
    {
        FindMaterial = Cast<UMaterialInterface>(FSoftObjectPath(FindMaterialPath).TryLoad());
    }
    UMaterialInterface* Parent = FindMaterial.Get();
    if (!Parent)
    {
        return;
    }
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Parent, MeshComponent);
    if (!Instance)
    {
        return;
    }
    Instance->SetVectorParameterValue(FName("Color"), PileColor);
    Instance->SetScalarParameterValue(FName("Glow"), Glow);
    Instance->SetScalarParameterValue(FName("Metallic"), Metallic);
    Instance->SetScalarParameterValue(FName("Roughness"), Roughness);
    // A mesh that reports no materials still gets slot 0 set. All slots share the one instance, so
    // a later parameter change shows on the whole mesh.
    const int32 Slots = std::max(1, MeshComponent->GetNumMaterials());
    for (int32 Slot = 0; Slot < Slots; ++Slot)
    {
        MeshComponent->SetMaterial(Slot, Instance);
    }
}
