/*
 * Ties an engine object to a renderer material it shares with whoever else holds the pointer.
 */
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Object/Class.h"

ZCLASS_IMPL(UMaterialInterface)

UMaterialInterface::UMaterialInterface() = default;

UMaterialInterface* UMaterialInterface::Create(UObject* Outer, FName Name, TSharedPtr<FRenderMaterial> Material)
{
    UMaterialInterface* Object = NewObject<UMaterialInterface>(Outer, nullptr, Name);
    if (Object)
    {
        Object->RenderMaterial = std::move(Material);
    }
    return Object;
}

const TSharedPtr<FRenderMaterial>& UMaterialInterface::GetRenderMaterial() const
{
    // Returns a reference to the member itself, so copy the pointer to keep this material past a
    // SetRenderMaterial.
    return RenderMaterial ? RenderMaterial : FRenderMaterial::Default();
}
