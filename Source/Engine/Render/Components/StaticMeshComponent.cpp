/*
 * Keeps a reference to the asset, not its render data, so data swapped inside the asset is
 * returned by the next GetRenderMesh call.
 */
#include "Engine/Render/Components/StaticMeshComponent.h"

ZCLASS_IMPL(UStaticMeshComponent)

UStaticMeshComponent::UStaticMeshComponent() = default;

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    if (StaticMesh.Get() == NewMesh)
    {
        return false;
    }
    StaticMesh = NewMesh;
    return true;
}

TSharedPtr<FRenderMesh> UStaticMeshComponent::GetRenderMesh() const
{
    const UStaticMesh* Mesh = StaticMesh.Get();
    return Mesh ? Mesh->GetRenderMesh() : nullptr;
}
