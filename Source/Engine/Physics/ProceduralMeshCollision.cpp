/*
 * Keeps one collider component attached to each announced collision mesh source of a world. Update
 * first destroys colliders whose mesh has vanished, then takes this world's entries off the shared
 * announcement list, cooks the missing triangle meshes in parallel, and builds and registers the
 * components on the calling thread. From then on a change listener on the source refreshes its
 * collider without passing through Update. Entries are keyed by the mesh's unique id and hold weak
 * pointers, so they keep neither mesh nor collider alive.
 */
#include "Engine/Physics/ProceduralMeshCollision.h"

#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/CollisionMeshSource.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/World/World.h"

#include <set>

namespace
{
struct FGathered
{
    TArray<FVector> Positions;
    TArray<int32> Indices;
};

FGathered Gather(const ICollisionMeshSource& Source)
{
    FGathered G;
    Source.GetCollisionTriangles(G.Positions, G.Indices);
    return G;
}

// Runs at creation and again on every change of the source; an equal name is skipped so that a
// mere triangle change does not reapply the profile's settings.
void ApplyProfile(const ICollisionMeshSource& Source, UPrimitiveComponent& Collider)
{
    const FName Profile = Source.GetCollisionSourceProfile();
    if (Collider.GetCollisionProfileName() != Profile)
    {
        Collider.SetCollisionProfileName(Profile);
    }
}
} // namespace

FProceduralMeshCollision::~FProceduralMeshCollision()
{
    // Only the listeners are taken off here; the collider components are left to their owning
    // actors.
    for (auto& [Id, Entry] : Entries)
    {
        if (ICollisionMeshSource* Source = ICollisionMeshSource::Find(Entry.Mesh.Get()))
        {
            Source->RemoveCollisionChangedListener(Entry.OnChanged);
        }
    }
}

UPrimitiveComponent* FProceduralMeshCollision::FindCollider(const USceneComponent* Mesh) const
{
    if (!Mesh)
    {
        return nullptr;
    }
    auto It = Entries.find(Mesh->GetUniqueID());
    // The pointer is compared as well as the id, so an entry left by an earlier object under the
    // same id yields null.
    return It != Entries.end() && It->second.Mesh.Get() == Mesh ? It->second.Collider.Get() : nullptr;
}

void FProceduralMeshCollision::Update(UWorld& World)
{
    // A mesh can only have vanished when some object ended since the last look; the site's
    // hundreds of chunk entries are not walked every step for nothing.
    const uint64 Endings = FObjectTable::Get().GetEndings();
    for (auto It = Endings != CheckedEndings ? Entries.begin() : Entries.end(); It != Entries.end();)
    {
        if (It->second.Mesh.Get())
        {
            ++It;
            continue;
        }
        if (UPrimitiveComponent* Collider = It->second.Collider.Get())
        {
            Collider->DestroyComponent();
        }
        It = Entries.erase(It);
    }
    // Stores the count read before the loop, so endings counted while colliders were being
    // destroyed prompt another walk next time.
    CheckedEndings = Endings;

    // New sources come from the announcements of this world; those of other worlds wait for
    // their own, and the ones gone or no longer registered are dropped.
    TArray<ICollisionMeshSource*> Found;
    std::set<int32> FoundIds;
    TArray<TWeakObjectPtr<UObject>>& Announced = ICollisionMeshSource::AnnouncedSources();
    // Compacts the list in place: with announcements of another world, this one and another world
    // again, places 0 and 2 end up in 0 and 1 and the size becomes 2. Kept never passes I, so no
    // unread announcement is overwritten.
    size_t Kept = 0;
    for (size_t I = 0; I < Announced.size(); ++I)
    {
        UActorComponent* Component = Cast<UActorComponent>(Announced[I].Get());
        if (!Component || Component->IsGarbage() || !Component->GetWorld())
        {
            continue;
        }
        if (Component->GetWorld() != &World)
        {
            Announced[Kept++] = Announced[I];
            continue;
        }
        const AActor* Owner = Component->GetOwner();
        ICollisionMeshSource* Source = ICollisionMeshSource::Find(Component);
        if (!Source || !Component->IsRegistered() || !Owner || Owner->IsActorBeingDestroyed())
        {
            continue;
        }
        auto Existing = Entries.find(Component->GetUniqueID());
        // FoundIds catches a source announced twice in one batch, which has no entry yet.
        if ((Existing == Entries.end() || Existing->second.Mesh.Get() != Component) &&
            FoundIds.insert(Component->GetUniqueID()).second)
        {
            Found.push_back(Source);
        }
    }
    Announced.resize(Kept);
    if (Found.empty())
    {
        return;
    }

    TArray<FGathered> Data(Found.size());
    TArray<TSharedPtr<FPhysicsTriangleMesh>> Cooked(Found.size());
    TArray<int32> ToCook;
    for (size_t i = 0; i < Found.size(); ++i)
    {
        Cooked[i] = Found[i]->GetCookedCollision();
        if (!Cooked[i])
        {
            // Triangles are gathered here, before the workers start, so sources are read on the
            // calling thread only.
            Data[i] = Gather(*Found[i]);
            ToCook.push_back(int32(i));
        }
    }
    // Each k maps to its own source, so workers write separate elements without a lock: if only
    // source 1 of 3 came cooked, ToCook is {0, 2} and k = 1 cooks source 2.
    ParallelFor(int32(ToCook.size()), [&](int32 k) {
        const size_t i = size_t(ToCook[size_t(k)]);
        Cooked[i] = FPhysicsTriangleMesh::Build(Data[i].Positions, Data[i].Indices);
    });

    for (size_t i = 0; i < Found.size(); ++i)
    {
        ICollisionMeshSource& Source = *Found[i];
        USceneComponent* Mesh = Source.GetCollisionSourceComponent();
        AActor* Owner = Mesh->GetOwner();
        auto* Collider = NewObject<UPrimitiveComponent>(Owner, FName(Mesh->GetName() + "_Collision"));
        ApplyProfile(Source, *Collider);
        Collider->SetSolidBehindFaces(Source.IsSolidBehindFaces());
        Collider->AttachToComponent(Mesh, FAttachmentTransformRules::SnapToTargetIncludingScale);
        Collider->SetCookedTriangleMeshCollision(Cooked[i]);
        // Registered last, so the body is made with profile, placement and mesh already set.
        Collider->RegisterComponent();

        FEntry& Entry = Entries[Mesh->GetUniqueID()];
        Entry.Mesh = Mesh;
        Entry.Collider = Collider;
        TWeakObjectPtr<USceneComponent> WeakMesh(Mesh);
        TWeakObjectPtr<UPrimitiveComponent> WeakCollider(Collider);
        // Captures weak pointers because mesh or collider may be gone when the change is
        // announced.
        Entry.OnChanged = Source.AddCollisionChangedListener([WeakMesh, WeakCollider]() {
            ICollisionMeshSource* M = ICollisionMeshSource::Find(WeakMesh.Get());
            UPrimitiveComponent* C = WeakCollider.Get();
            if (!M || !C)
            {
                return;
            }
            ApplyProfile(*M, *C);
            if (TSharedPtr<FPhysicsTriangleMesh> Cooked = M->GetCookedCollision())
            {
                C->SetCookedTriangleMeshCollision(std::move(Cooked));
                return;
            }
            FGathered G = Gather(*M);
            C->SetTriangleMeshCollision(G.Positions, G.Indices, M->CooksCollisionAsync());
        });
    }
}
