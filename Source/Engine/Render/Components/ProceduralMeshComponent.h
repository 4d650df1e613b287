#pragma once
// A mesh made at run time from vertex arrays, section by section (terrain chunks, generated
// props). Each section has positions, triangles, normals, up to four UV channels and vertex
// colours; creating a section again replaces it in place. The sections created with collision
// are the physics layer's collision source. Game thread only.

#include "Engine/Core/Delegate.h"
#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Physics/CollisionMeshSource.h"
#include "Engine/Render/Components/MeshComponent.h"

/// A vertex tangent as callers pass it; kept for the interface, not used by the shaders.
struct FProcMeshTangent
{
    FVector TangentX = FVector(1, 0, 0);
    bool bFlipTangentY = false;
};

class UProceduralMeshComponent : public UMeshComponent, public ICollisionMeshSource
{
    ZCLASS(UProceduralMeshComponent, UMeshComponent, Engine)
public:
    UProceduralMeshComponent();
    /// Announces the component to the physics layer as a collision mesh source.
    void OnRegister() override;

    /// Creates or replaces section SectionIndex. Inconsistent data (a stream whose length is
    /// neither 0 nor the vertex count, an index out of range) is refused with a warning and
    /// leaves the section as it was. bCreateCollision is recorded for the physics layer.
    void CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
                           const TArray<FVector>& Normals, const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1,
                           const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3, const TArray<FColor>& VertexColors,
                           const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision);
    /// The same with one UV channel.
    void CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
                           const TArray<FVector>& Normals, const TArray<FVector2D>& UV0, const TArray<FColor>& VertexColors,
                           const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision);
    /// Creates or replaces section SectionIndex with a section built beforehand (by
    /// FMeshSectionBuilder, on any thread, so big meshes need not be converted on the game
    /// thread). CookedCollision, when given with bCreateCollision, is the section's collider
    /// cooked beforehand from its positions and triangles (FPhysicsTriangleMesh::Build of the
    /// section's float positions): the physics layer takes it instead of cooking, as long as no
    /// other section collides. An inconsistent section is refused with a warning and leaves the
    /// section as it was; false then.
    bool SetMeshSection(int32 SectionIndex, FRenderMeshSection Section, bool bCreateCollision,
                        TSharedPtr<FPhysicsTriangleMesh> CookedCollision = nullptr);
    /// Switches collision on for a section shown without it, with its collider cooked
    /// beforehand as SetMeshSection takes one (null: the physics layer cooks it); the section's
    /// render data stays as it is. False for a section that does not exist.
    bool EnableSectionCollision(int32 SectionIndex, TSharedPtr<FPhysicsTriangleMesh> CookedCollision);
    void ClearMeshSection(int32 SectionIndex);
    void ClearAllMeshSections();
    void SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility);
    int32 GetNumSections() const { return int32(Mesh->Sections.size()); }
    /// The section's data as the renderer holds it (float positions), or null.
    const FRenderMeshSection* GetProcMeshSection(int32 SectionIndex) const;
    /// Whether a section was created with collision (for the physics layer).
    bool IsSectionCollisionEnabled(int32 SectionIndex) const;

    /// Cook collision off the game thread (recorded for the physics layer).
    bool bUseAsyncCooking = false;
    /// The collision sections are the skin of solid matter, their fronts towards the open
    /// (recorded for the physics layer, ICollisionMeshSource::IsSolidBehindFaces).
    bool bCollisionSolidBehindFaces = false;
    /// Called after any section changes, so the physics layer can rebuild its collider.
    TMulticastDelegate<void(UProceduralMeshComponent*)> OnMeshChanged;

    TSharedPtr<FRenderMesh> GetRenderMesh() const override { return Mesh; }

    // --- ICollisionMeshSource ---
    USceneComponent* GetCollisionSourceComponent() override { return this; }
    /// The sections created with collision, as one triangle list.
    void GetCollisionTriangles(TArray<FVector>& OutPositions, TArray<int32>& OutIndices) const override;
    FName GetCollisionSourceProfile() const override { return GetCollisionProfileName(); }
    bool CooksCollisionAsync() const override { return bUseAsyncCooking; }
    bool IsSolidBehindFaces() const override { return bCollisionSolidBehindFaces; }
    FDelegateHandle AddCollisionChangedListener(TFunction<void()> Listener) override;
    void RemoveCollisionChangedListener(FDelegateHandle Handle) override { OnMeshChanged.Remove(Handle); }
    TSharedPtr<FPhysicsTriangleMesh> GetCookedCollision() const override { return CookedCollision; }

private:
    void InstallSection(int32 SectionIndex, FRenderMeshSection&& Section, bool bCreateCollision);
    bool IsOnlyCollidingSection(int32 SectionIndex) const;

    TSharedPtr<FRenderMesh> Mesh;
    TArray<bool> SectionCollision;
    /// The collider of the sections as they are, cooked beforehand; null when the physics
    /// layer has to cook them itself.
    TSharedPtr<FPhysicsTriangleMesh> CookedCollision;
};
