#pragma once
// A material as an engine object: what components hold in their material slots. It carries
// the renderer's material (shader and parameters). Game thread only.

#include "Engine/Object/Object.h"
#include "Engine/Render/RenderMaterial.h"

class UMaterialInterface : public UObject
{
    ZCLASS(UMaterialInterface, UObject, Engine)
public:
    UMaterialInterface();

    /// A material object around a renderer material (shared, not copied).
    static UMaterialInterface* Create(UObject* Outer, FName Name, TSharedPtr<FRenderMaterial> Material);

    /// Never null: a material without its own data draws as the default material.
    const TSharedPtr<FRenderMaterial>& GetRenderMaterial() const;
    void SetRenderMaterial(TSharedPtr<FRenderMaterial> Material) { RenderMaterial = std::move(Material); }

protected:
    TSharedPtr<FRenderMaterial> RenderMaterial;
};
