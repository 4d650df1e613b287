#include "Engine/Render/Components/InstancedStaticMeshComponent.h"

#include "Engine/Core/Math/Math.h"

ZCLASS_IMPL(UInstancedStaticMeshComponent)

UInstancedStaticMeshComponent::UInstancedStaticMeshComponent() = default;

void UInstancedStaticMeshComponent::SetNumCustomDataFloats(int32 Count)
{
    NumCustomDataFloats = FMath::Clamp(Count, 0, 4);
    CustomData.assign(Instances.size() * size_t(NumCustomDataFloats), 0.0f);
}

void UInstancedStaticMeshComponent::ClearInstances()
{
    Instances.clear();
    CustomData.clear();
}

int32 UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& Transforms, bool bWorldSpace)
{
    const int32 First = int32(Instances.size());
    const FTransform& ToWorld = GetComponentTransform();
    for (const FTransform& Transform : Transforms)
    {
        Instances.push_back(bWorldSpace ? Transform : Transform * ToWorld);
    }
    CustomData.resize(Instances.size() * size_t(NumCustomDataFloats), 0.0f);
    return First;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 Index, const FTransform& Transform, bool bWorldSpace, bool bMarkRenderStateDirty)
{
    (void)bMarkRenderStateDirty;
    if (Index < 0 || Index >= int32(Instances.size()))
    {
        return false;
    }
    Instances[size_t(Index)] = bWorldSpace ? Transform : Transform * GetComponentTransform();
    return true;
}

FTransform UInstancedStaticMeshComponent::GetInstanceWorldTransform(int32 Index) const
{
    return Index >= 0 && Index < int32(Instances.size()) ? Instances[size_t(Index)] : FTransform::Identity;
}

void UInstancedStaticMeshComponent::SetCustomDataValue(int32 InstanceIndex, int32 DataIndex, float Value, bool bMarkRenderStateDirty)
{
    (void)bMarkRenderStateDirty;
    if (InstanceIndex < 0 || InstanceIndex >= int32(Instances.size()) || DataIndex < 0 || DataIndex >= NumCustomDataFloats)
    {
        return;
    }
    CustomData[size_t(InstanceIndex) * size_t(NumCustomDataFloats) + size_t(DataIndex)] = Value;
}

float UInstancedStaticMeshComponent::GetCustomDataValue(int32 InstanceIndex, int32 DataIndex) const
{
    if (InstanceIndex < 0 || InstanceIndex >= int32(Instances.size()) || DataIndex < 0 || DataIndex >= NumCustomDataFloats)
    {
        return 0.0f;
    }
    return CustomData[size_t(InstanceIndex) * size_t(NumCustomDataFloats) + size_t(DataIndex)];
}

TSharedPtr<FRenderMaterial> UInstancedStaticMeshComponent::GetInstanceMaterial(int32 Index) const
{
    const UMaterialInterface* Slot0 = GetMaterial(0);
    const TSharedPtr<FRenderMaterial>& Base = Slot0 ? Slot0->GetRenderMaterial() : FRenderMaterial::Default();
    if (NumCustomDataFloats < 3)
    {
        return Base;
    }
    if (InstanceMaterials.size() <= size_t(Index))
    {
        InstanceMaterials.resize(size_t(Index) + 1);
    }
    TSharedPtr<FRenderMaterial>& Material = InstanceMaterials[size_t(Index)];
    if (!Material || Material->Shader != Base->Shader)
    {
        Material = Base->CreateInstance();
    }
    const FRenderColor Tint = Base->GetVector("Color", FRenderColor{1, 1, 1, 1});
    Material->SetVectorParameterValue("Color", FRenderColor{Tint.R * GetCustomDataValue(Index, 0), Tint.G * GetCustomDataValue(Index, 1),
                                                            Tint.B * GetCustomDataValue(Index, 2), Tint.A});
    return Material;
}
