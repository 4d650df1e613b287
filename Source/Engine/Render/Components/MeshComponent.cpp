/*
 * Keeps the per-component drawing state behind bounds checks, so a bad slot or data index is
 * ignored on write and reads as null or 0.
 */
#include "Engine/Render/Components/MeshComponent.h"

#include "Engine/World/World.h"

ZCLASS_IMPL(UMeshComponent)

UMeshComponent::UMeshComponent() = default;

void UMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
    if (ElementIndex < 0 || ElementIndex >= 256)
    {
        return;
    }
    if (size_t(ElementIndex) >= Materials.size())
    {
        // Slots grow on demand: setting slot 3 on an empty list makes four, with 0 to 2 left null.
        Materials.resize(size_t(ElementIndex) + 1);
    }
    Materials[size_t(ElementIndex)] = Material;
}

UMaterialInterface* UMeshComponent::GetMaterial(int32 ElementIndex) const
{
    return (ElementIndex >= 0 && size_t(ElementIndex) < Materials.size()) ? Materials[size_t(ElementIndex)].Get() : nullptr;
}

void UMeshComponent::SetCustomPrimitiveDataFloat(int32 DataIndex, float Value)
{
    if (DataIndex >= 0 && DataIndex < MaxCustomData)
    {
        CustomData[DataIndex] = Value;
    }
}

float UMeshComponent::GetCustomPrimitiveDataFloat(int32 DataIndex) const
{
    return (DataIndex >= 0 && DataIndex < MaxCustomData) ? CustomData[DataIndex] : 0.0f;
}

bool UMeshComponent::WasRecentlyRendered(float Tolerance) const
{
    const UWorld* World = GetWorld();
    // With LastRenderTime still at -1000, a world at time 0 gives 1000, well over the default 0.2,
    // hence false.
    return World && World->GetTimeSeconds() - LastRenderTime <= double(Tolerance);
}
