#pragma once
// FProceduralMeshCollision: gives every procedural mesh component of a world its collider (the
// terrain's chunks). For each one found it attaches a collision component with the mesh's
// collision profile, built from the sections created with collision. The first colliders of a
// batch are cooked at once across the workers, so nothing spawned at start falls through;
// later changes (the mesh's OnMeshChanged) cook on a worker when the mesh asks for
// asynchronous cooking, and the old collider serves until the new one is in. Owned by the
// world's physics subsystem; game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <map>

class UWorld;
class UPrimitiveComponent;
class UProceduralMeshComponent;

class FProceduralMeshCollision
{
public:
    ~FProceduralMeshCollision();
    /// Finds new procedural mesh components and drops the colliders of vanished ones.
    void Update(UWorld& World);
    /// The collider of a mesh component, or null.
    UPrimitiveComponent* FindCollider(const UProceduralMeshComponent* Mesh) const;

private:
    struct FEntry
    {
        TWeakObjectPtr<UProceduralMeshComponent> Mesh;
        TWeakObjectPtr<UPrimitiveComponent> Collider;
        FDelegateHandle OnChanged;
    };
    std::map<int32, FEntry> Entries;
};
