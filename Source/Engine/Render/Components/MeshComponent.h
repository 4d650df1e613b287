#pragma once
// The base of the components that draw a mesh: material slots, custom primitive data (floats
// the shaders read, such as a terrain chunk's look), shadow casting and a draw distance. The
// scene gatherer turns each visible registered mesh component into one render primitive.
// Game thread only.

#include "Engine/Core/Name.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/World/SceneComponent.h"

class UMeshComponent : public USceneComponent
{
    ZCLASS_ABSTRACT(UMeshComponent, USceneComponent, Engine)
public:
    UMeshComponent();

    /// Puts a material on a slot (slot 0 serves every section without its own).
    virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
    UMaterialInterface* GetMaterial(int32 ElementIndex) const;
    int32 GetNumMaterials() const { return int32(Materials.size()); }

    /// Custom primitive data: index 0..7; other indices are ignored.
    void SetCustomPrimitiveDataFloat(int32 DataIndex, float Value);
    float GetCustomPrimitiveDataFloat(int32 DataIndex) const;
    static constexpr int32 MaxCustomData = 8;

    void SetCastShadow(bool bNewCastShadow) { bCastShadow = bNewCastShadow; }
    bool bCastShadow = true;
    /// Hidden from the player whose view target owns this component (a worker's own body).
    bool bOwnerNoSee = false;
    /// Drawn only for the player whose view target owns this component (first-person arms).
    bool bOnlyOwnerSee = false;
    void SetOwnerNoSee(bool bNew) { bOwnerNoSee = bNew; }
    void SetOnlyOwnerSee(bool bNew) { bOnlyOwnerSee = bNew; }
    /// Not drawn beyond this distance (cm); 0 = always.
    float CachedMaxDrawDistance = 0;

    /// Collision settings the physics layer reads ("BlockAll", "PhysicsActor", ...).
    void SetCollisionProfileName(FName ProfileName) { CollisionProfileName = ProfileName; }
    FName GetCollisionProfileName() const { return CollisionProfileName; }
    void SetCanEverAffectNavigation(bool bRelevant) { bCanEverAffectNavigation = bRelevant; }
    bool CanEverAffectNavigation() const { return bCanEverAffectNavigation; }

    /// The mesh to draw; null draws nothing.
    virtual TSharedPtr<FRenderMesh> GetRenderMesh() const = 0;

    /// A coarser stand-in for the render mesh, drawn instead when the mesh's bounds lie
    /// farther than LodDistanceCm from the camera; null: always the full mesh.
    TSharedPtr<FRenderMesh> LodRenderMesh;
    float LodDistanceCm = 0;
    /// A still coarser stand-in, drawn instead of LodRenderMesh farther than FarLodDistanceCm
    /// (FRenderPrimitive::FarLodMesh); null: the stand-in out to any distance.
    TSharedPtr<FRenderMesh> FarLodRenderMesh;
    float FarLodDistanceCm = 0;
    /// A thinner mesh of the same surface, drawn instead of the render mesh (and its stand-in)
    /// wherever it is seen at the quality levels that draw coarse scenery
    /// (FRenderQuality::bCoarseScenery); null: the render mesh at every level.
    TSharedPtr<FRenderMesh> CoarseRenderMesh;
    /// A thinner one still, drawn instead of the coarse one at the levels that draw the
    /// coarsest scenery (FRenderQuality::bCoarsestScenery); null: the coarse one there too.
    TSharedPtr<FRenderMesh> CoarsestRenderMesh;

    /// World time at which a drawn frame last had this component in its view (the scene
    /// gatherer stamps it); -1000 until then. Headless runs never draw, so never stamp.
    double LastRenderTime = -1000.0;
    /// Drawn in a frame within the last Tolerance seconds of world time.
    bool WasRecentlyRendered(float Tolerance = 0.2f) const;

private:
    FName CollisionProfileName = FName("BlockAll");
    bool bCanEverAffectNavigation = false;
    TArray<TObjectPtr<UMaterialInterface>> Materials;
    float CustomData[MaxCustomData] = {0, 0, 0, 0, 0, 0, 0, 0};
};
