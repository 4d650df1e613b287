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

    /// Whether the mesh's vertices may be moved by its material (wind in grass and plants).
    /// The scene renderer draws meshes as they are today, so the switch is kept for the
    /// materials that move them and changes nothing in the frame yet.
    void SetEvaluateWorldPositionOffset(bool bEvaluate) { bEvaluateWorldPositionOffset = bEvaluate; }
    bool GetEvaluateWorldPositionOffset() const { return bEvaluateWorldPositionOffset; }

private:
    bool bEvaluateWorldPositionOffset = true;
    TObjectPtr<UStaticMesh> StaticMesh;
};
