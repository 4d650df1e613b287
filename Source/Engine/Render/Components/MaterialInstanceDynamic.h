#pragma once
// A material whose parameters the game changes at run time ("Color", "Opacity", ...): its own
// copy of its parent's renderer material. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/Components/MaterialInterface.h"

class UMaterialInstanceDynamic : public UMaterialInterface
{
    ZCLASS(UMaterialInstanceDynamic, UMaterialInterface, Engine)
public:
    UMaterialInstanceDynamic();

    /// A new instance of Parent (the default material when Parent is null), owned by Outer.
    static UMaterialInstanceDynamic* Create(UMaterialInterface* Parent, UObject* Outer, FName Name = FName());

    void SetScalarParameterValue(FName ParameterName, float Value);
    void SetVectorParameterValue(FName ParameterName, const FLinearColor& Value);
    void SetTextureParameterValue(FName ParameterName, TSharedPtr<FRenderTexture> Value);
    float K2_GetScalarParameterValue(FName ParameterName) const;
    FLinearColor K2_GetVectorParameterValue(FName ParameterName) const;

    UMaterialInterface* GetParent() const { return Parent.Get(); }

private:
    TWeakObjectPtr<UMaterialInterface> Parent;
};
