/*
 * Builds mesh asset objects in two steps, creating the object first and then giving it its mesh
 * data, which may be null.
 */
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Object/Class.h"

ZCLASS_IMPL(UStaticMesh)

UStaticMesh::UStaticMesh() = default;

UStaticMesh* UStaticMesh::Create(UObject* Outer, FName Name, TSharedPtr<FRenderMesh> Mesh)
{
    UStaticMesh* Object = NewObject<UStaticMesh>(Outer, nullptr, Name);
    if (Object)
    {
        Object->Mesh = std::move(Mesh);
    }
    return Object;
}
