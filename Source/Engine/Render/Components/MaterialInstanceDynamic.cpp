/*
 * Makes a material whose parameters can change without touching its parent. Create takes the
 * renderer material of the parent, or the default one, and stores an instance of it on the new
 * object. The setters and getters then go through GetRenderMaterial, turning the engine's names
 * and colours into the strings and four-float values the renderer material takes.
 */
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Object/Class.h"

ZCLASS_IMPL(UMaterialInstanceDynamic)

UMaterialInstanceDynamic::UMaterialInstanceDynamic() = default;

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* Parent, UObject* Outer, FName Name)
{
    UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(Outer, nullptr, Name);
    if (!Instance)
    {
        return nullptr;
    }
    // Both branches give a reference to a shared pointer, so nothing is copied here; a null Parent
    // falls back to the default material.
    const TSharedPtr<FRenderMaterial>& Source = Parent ? Parent->GetRenderMaterial() : FRenderMaterial::Default();
    Instance->RenderMaterial = Source->CreateInstance();
    // Parent is held weakly: it does not keep the parent alive, and GetParent can return null
    // later.
    Instance->Parent = Parent;
    return Instance;
}

void UMaterialInstanceDynamic::SetScalarParameterValue(FName ParameterName, float Value)
{
    GetRenderMaterial()->SetScalarParameterValue(ParameterName.ToString(), Value);
}

void UMaterialInstanceDynamic::SetVectorParameterValue(FName ParameterName, const FLinearColor& Value)
{
    GetRenderMaterial()->SetVectorParameterValue(ParameterName.ToString(), {Value.R, Value.G, Value.B, Value.A});
}

void UMaterialInstanceDynamic::SetTextureParameterValue(FName ParameterName, TSharedPtr<FRenderTexture> Value)
{
    GetRenderMaterial()->SetTextureParameterValue(ParameterName.ToString(), std::move(Value));
}

float UMaterialInstanceDynamic::K2_GetScalarParameterValue(FName ParameterName) const
{
    return GetRenderMaterial()->GetScalar(ParameterName.ToString(), 0.0f);
}

FLinearColor UMaterialInstanceDynamic::K2_GetVectorParameterValue(FName ParameterName) const
{
    const FRenderColor C = GetRenderMaterial()->GetVector(ParameterName.ToString(), {0, 0, 0, 0});
    return FLinearColor(C.R, C.G, C.B, C.A);
}
