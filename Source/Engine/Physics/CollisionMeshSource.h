#pragma once
// ICollisionMeshSource: a scene component whose triangles the physics layer turns into a
// collider (the render layer's procedural meshes: terrain chunks, generated props). The world's
// physics subsystem finds the sources among its components, attaches a collider with the
// source's collision profile and rebuilds it whenever the source says it changed. The physics
// layer knows sources only through this interface, so it never depends on the render layer.
//
// A class whose objects are sources registers itself (RegisterSourceClass, from a static
// initialiser in its source file), and each of its objects announces itself (Announce) when it
// is registered with its world, so the physics layer meets new sources without looking
// through every component of the world each step. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/WeakObjectPtr.h"

class FPhysicsTriangleMesh;
class USceneComponent;

class ICollisionMeshSource
{
public:
    /// The component itself: the collider attaches to it and lives as long as it.
    virtual USceneComponent* GetCollisionSourceComponent() = 0;
    /// The triangles meant to collide, as one list in the component's space.
    virtual void GetCollisionTriangles(TArray<FVector>& OutPositions, TArray<int32>& OutIndices) const = 0;
    /// The collision profile the collider takes ("BlockAll", ...).
    virtual FName GetCollisionSourceProfile() const = 0;
    /// Whether a rebuilt collider may cook on a worker (the old one serves meanwhile).
    virtual bool CooksCollisionAsync() const = 0;
    /// Calls Listener after every change of the triangles; the handle removes it again.
    virtual FDelegateHandle AddCollisionChangedListener(TFunction<void()> Listener) = 0;
    virtual void RemoveCollisionChangedListener(FDelegateHandle Handle) = 0;
    /// A collider cooked beforehand (on a worker) from exactly the triangles
    /// GetCollisionTriangles gives, which the physics layer then takes as it is instead of
    /// cooking them; null (the default) when there is none.
    virtual TSharedPtr<FPhysicsTriangleMesh> GetCookedCollision() const { return nullptr; }
    /// The triangles are the skin of solid matter, their fronts towards the open
    /// (FPhysicsBodyDesc::bSolidBehindFaces); false (the default) for open sheets and props.
    virtual bool IsSolidBehindFaces() const { return false; }

    /// Makes the objects of Class (and of its subclasses) sources; AsSource turns such an object
    /// into its source. Returns true, for static initialisers.
    static bool RegisterSourceClass(UClass* Class, ICollisionMeshSource* (*AsSource)(UObject*))
    {
        SourceClasses.push_back(FSourceClass{Class, AsSource});
        return true;
    }
    /// The source Object is, or null when its class is no registered source class. Inline: the
    /// physics layer asks this of every component of its world each step.
    static ICollisionMeshSource* Find(UObject* Object)
    {
        if (Object)
        {
            for (const FSourceClass& Source : SourceClasses)
            {
                if (Object->IsA(Source.Class))
                {
                    return Source.AsSource(Object);
                }
            }
        }
        return nullptr;
    }

    /// Remembers a registered source until its world's physics gives it a collider.
    static void Announce(UObject* Object) { Announced.push_back(TWeakObjectPtr<UObject>(Object)); }
    /// The sources announced and not yet taken, of every world (in announcement order).
    static TArray<TWeakObjectPtr<UObject>>& AnnouncedSources() { return Announced; }

protected:
    ~ICollisionMeshSource() = default;

private:
    struct FSourceClass
    {
        UClass* Class = nullptr;
        ICollisionMeshSource* (*AsSource)(UObject*) = nullptr;
    };
    /// An empty array is constant-initialised, so registrations from any static initialiser
    /// find it in place.
    static inline TArray<FSourceClass> SourceClasses;
    static inline TArray<TWeakObjectPtr<UObject>> Announced;
};
