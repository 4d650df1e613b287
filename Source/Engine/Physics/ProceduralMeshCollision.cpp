#include "Engine/Physics/ProceduralMeshCollision.h"

#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/World/World.h"

namespace
{
struct FGathered
{
    TArray<FVector> Positions;
    TArray<int32> Indices;
};

/// The sections made with collision, as one triangle list in the component's space.
FGathered Gather(const UProceduralMeshComponent& Mesh)
{
    FGathered G;
    for (int32 i = 0; i < Mesh.GetNumSections(); ++i)
    {
        const FRenderMeshSection* Section = Mesh.GetProcMeshSection(i);
        if (!Section || !Mesh.IsSectionCollisionEnabled(i))
        {
            continue;
        }
        const int32 Base = int32(G.Positions.size());
        for (const FRenderVec3& P : Section->Positions)
        {
            G.Positions.emplace_back(P.X, P.Y, P.Z);
        }
        for (uint32 Index : Section->Triangles)
        {
            G.Indices.push_back(Base + int32(Index));
        }
    }
    return G;
}

void ApplyProfile(const UProceduralMeshComponent& Mesh, UPrimitiveComponent& Collider)
{
    if (Collider.GetCollisionProfileName() != Mesh.GetCollisionProfileName())
    {
        Collider.SetCollisionProfileName(Mesh.GetCollisionProfileName());
    }
}
} // namespace

FProceduralMeshCollision::~FProceduralMeshCollision()
{
    for (auto& [Id, Entry] : Entries)
    {
        if (UProceduralMeshComponent* Mesh = Entry.Mesh.Get())
        {
            Mesh->OnMeshChanged.Remove(Entry.OnChanged);
        }
    }
}

UPrimitiveComponent* FProceduralMeshCollision::FindCollider(const UProceduralMeshComponent* Mesh) const
{
    if (!Mesh)
    {
        return nullptr;
    }
    auto It = Entries.find(Mesh->GetUniqueID());
    return It != Entries.end() && It->second.Mesh.Get() == Mesh ? It->second.Collider.Get() : nullptr;
}

void FProceduralMeshCollision::Update(UWorld& World)
{
    for (auto It = Entries.begin(); It != Entries.end();)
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

    TArray<UProceduralMeshComponent*> Found;
    for (AActor* Actor : World.GetActors())
    {
        if (!Actor || Actor->IsActorBeingDestroyed())
        {
            continue;
        }
        for (UActorComponent* Component : Actor->GetComponents())
        {
            auto* Mesh = Cast<UProceduralMeshComponent>(Component);
            if (Mesh && Mesh->IsRegistered() && !Mesh->IsGarbage())
            {
                auto Existing = Entries.find(Mesh->GetUniqueID());
                if (Existing == Entries.end() || Existing->second.Mesh.Get() != Mesh)
                {
                    Found.push_back(Mesh);
                }
            }
        }
    }
    if (Found.empty())
    {
        return;
    }

    TArray<FGathered> Data(Found.size());
    for (size_t i = 0; i < Found.size(); ++i)
    {
        Data[i] = Gather(*Found[i]);
    }
    TArray<TSharedPtr<FPhysicsTriangleMesh>> Cooked(Found.size());
    ParallelFor(int32(Found.size()), [&](int32 i) { Cooked[size_t(i)] = FPhysicsTriangleMesh::Build(Data[size_t(i)].Positions, Data[size_t(i)].Indices); });

    for (size_t i = 0; i < Found.size(); ++i)
    {
        UProceduralMeshComponent* Mesh = Found[i];
        AActor* Owner = Mesh->GetOwner();
        auto* Collider = NewObject<UPrimitiveComponent>(Owner, FName(Mesh->GetName() + "_Collision"));
        ApplyProfile(*Mesh, *Collider);
        Collider->AttachToComponent(Mesh, FAttachmentTransformRules::SnapToTargetIncludingScale);
        Collider->SetCookedTriangleMeshCollision(Cooked[i]);
        Collider->RegisterComponent();

        FEntry& Entry = Entries[Mesh->GetUniqueID()];
        Entry.Mesh = Mesh;
        Entry.Collider = Collider;
        TWeakObjectPtr<UProceduralMeshComponent> WeakMesh(Mesh);
        TWeakObjectPtr<UPrimitiveComponent> WeakCollider(Collider);
        Entry.OnChanged = Mesh->OnMeshChanged.AddLambda([WeakMesh, WeakCollider](UProceduralMeshComponent*) {
            UProceduralMeshComponent* M = WeakMesh.Get();
            UPrimitiveComponent* C = WeakCollider.Get();
            if (!M || !C)
            {
                return;
            }
            ApplyProfile(*M, *C);
            FGathered G = Gather(*M);
            C->SetTriangleMeshCollision(G.Positions, G.Indices, M->bUseAsyncCooking);
        });
    }
}
