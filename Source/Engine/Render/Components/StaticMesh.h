#pragma once
// A static mesh asset: mesh data built once (by the content builders) and shared by every
// component that shows it. Game thread only.

#include "Engine/Object/Object.h"
#include "Engine/Render/RenderMesh.h"

class UStaticMesh : public UObject
{
    ZCLASS(UStaticMesh, UObject, Engine)
public:
    UStaticMesh();

    /// A mesh object around renderer mesh data (shared, not copied).
    static UStaticMesh* Create(UObject* Outer, FName Name, TSharedPtr<FRenderMesh> Mesh);

    const TSharedPtr<FRenderMesh>& GetRenderMesh() const { return Mesh; }
    void SetRenderMesh(TSharedPtr<FRenderMesh> InMesh) { Mesh = std::move(InMesh); }

private:
    TSharedPtr<FRenderMesh> Mesh;
};
