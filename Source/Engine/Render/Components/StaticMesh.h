#pragma once
// A static mesh asset: mesh data built once (by the content builders) and shared by every
// component that shows it. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"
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

    /// Names of the material slots, one per section in order (may be empty: unnamed slots).
    TArray<FName> MaterialSlotNames;
    /// The slot of that name, -1 when the mesh has none.
    int32 FindMaterialSlot(FName SlotName) const
    {
        for (int32 Index = 0; Index < int32(MaterialSlotNames.size()); ++Index)
        {
            if (MaterialSlotNames[size_t(Index)] == SlotName)
            {
                return Index;
            }
        }
        return -1;
    }

    /// Named points in the mesh's space (where parts attach); set by the content builder.
    void AddSocket(FName SocketName, const FVector& Location) { Sockets[SocketName] = Location; }
    /// The socket's location, or false when the mesh has none of that name.
    bool FindSocket(FName SocketName, FVector& OutLocation) const
    {
        const auto Found = Sockets.find(SocketName);
        if (Found == Sockets.end())
        {
            return false;
        }
        OutLocation = Found->second;
        return true;
    }

private:
    TSharedPtr<FRenderMesh> Mesh;
    TMap<FName, FVector> Sockets;
};
