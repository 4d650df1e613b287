#pragma once
// Shows a static mesh asset at the component's transform. Game thread only.

#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"

class UStaticMeshComponent : public UMeshComponent
{
    ZCLASS(UStaticMeshComponent, UMeshComponent, Engine)
public:
    UStaticMeshComponent();

    /// Returns false when the mesh is already the one shown.
    bool SetStaticMesh(UStaticMesh* NewMesh);
    UStaticMesh* GetStaticMesh() const { return StaticMesh.Get(); }

    TSharedPtr<FRenderMesh> GetRenderMesh() const override;

private:
    TObjectPtr<UStaticMesh> StaticMesh;
};
