#pragma once
// FProceduralMeshCollision: gives every collision mesh source of a world (ICollisionMeshSource:
// the procedural meshes of the terrain's chunks) its collider. For each one found it attaches a
// collision component with the source's collision profile, built from the source's triangles.
// The first colliders of a batch are cooked at once across the workers, so nothing spawned at
// start falls through; later changes cook on a worker when the source asks for asynchronous
// cooking, and the old collider serves until the new one is in. Owned by the world's physics
// subsystem; game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <map>

class UWorld;
class UPrimitiveComponent;
class USceneComponent;

class FProceduralMeshCollision
{
public:
    ~FProceduralMeshCollision();
    /// Finds new collision mesh sources and drops the colliders of vanished ones.
    void Update(UWorld& World);
    /// The collider of a source component (a procedural mesh), or null.
    UPrimitiveComponent* FindCollider(const USceneComponent* Mesh) const;

private:
    struct FEntry
    {
        TWeakObjectPtr<USceneComponent> Mesh;
        TWeakObjectPtr<UPrimitiveComponent> Collider;
        FDelegateHandle OnChanged;
    };
    std::map<int32, FEntry> Entries;
    /// The object table's endings when the entries were last looked over for vanished meshes.
    uint64 CheckedEndings = 0;
};
