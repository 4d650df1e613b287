#pragma once
// Many copies of one static mesh in one component, each with its own transform (component
// space or world space) and a few custom data floats of its own; effects such as flying
// chips redraw all their instances every frame. The scene gatherer draws each instance as
// one copy of an instanced primitive (all components' copies of one mesh and material are one
// draw call), and with per-instance data it tints the instance by its first three floats (red,
// green, blue) over the slot's material colour, and scales the material's instance-data scalars
// (FRenderMaterial::InstanceDataScalars) by theirs. Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/RenderDistanceFade.h"
#include "Engine/Render/RenderScene.h"

class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
    ZCLASS(UInstancedStaticMeshComponent, UStaticMeshComponent, Engine)
public:
    UInstancedStaticMeshComponent();

    /// How many floats each instance carries (0 to 4).
    void SetNumCustomDataFloats(int32 Count);
    int32 GetNumCustomDataFloats() const { return NumCustomDataFloats; }

    void ClearInstances();
    /// Adds instances; bWorldSpace: the transforms are world transforms. Returns the index of
    /// the first one added.
    int32 AddInstances(const TArray<FTransform>& Transforms, bool bWorldSpace);
    int32 GetInstanceCount() const { return int32(Instances.size()); }
    /// Moves one instance (bWorldSpace: Transform is a world transform); false for an index
    /// out of range. bMarkRenderStateDirty asks for the change to be drawn (every frame reads
    /// the transforms anyway).
    bool UpdateInstanceTransform(int32 Index, const FTransform& Transform, bool bWorldSpace, bool bMarkRenderStateDirty = false);
    /// The instance's world transform; identity for an index out of range.
    FTransform GetInstanceWorldTransform(int32 Index) const;
    /// Hides or shows one instance: a hidden one keeps its index, transform and floats but is
    /// not drawn, nor does it cast a shadow (a find still sealed in rock). Out-of-range
    /// indices are ignored; a new instance is shown.
    void SetInstanceHidden(int32 Index, bool bHidden);
    bool IsInstanceHidden(int32 Index) const;
    /// How many instances are drawn (not hidden).
    int32 GetShownInstanceCount() const { return int32(Instances.size()) - NumHidden; }
    /// Sets one float of one instance; out-of-range indices are ignored. bMarkRenderStateDirty
    /// asks for the change to be drawn (the gatherer reads the floats every frame anyway).
    void SetCustomDataValue(int32 InstanceIndex, int32 DataIndex, float Value, bool bMarkRenderStateDirty = false);
    float GetCustomDataValue(int32 InstanceIndex, int32 DataIndex) const;

    /// Instances thin out from StartCm to EndCm from the camera and are not drawn beyond EndCm
    /// (FRenderDistanceFade); EndCm 0 turns the fade off, and CachedMaxDrawDistance alone culls.
    void SetCullDistances(float StartCm, float EndCm);
    float InstanceStartCullDistance = 0;
    float InstanceEndCullDistance = 0;
    /// The fade the instances are drawn with (none without an end distance).
    FRenderDistanceFade GetDistanceFade() const;

    /// The instances draw themselves; the component as a whole draws nothing.
    TSharedPtr<FRenderMesh> GetRenderMesh() const override { return nullptr; }
    /// Many small, still instances (grass, scatter, dressing) are drawn as a few merged meshes,
    /// one per MergeClusterCm square they stand in, so that each square is culled as a whole:
    /// every instance's copy of the mesh in world space, tinted by its colour floats, rebuilt
    /// only when the instances change. Off by default: effects that move their instances every
    /// frame draw them one by one.
    bool bMergeInstances = false;
    static constexpr double MergeClusterCm = 400.0;
    /// The merged meshes (none without instances or a mesh); they wear the slot-0 material
    /// untinted.
    const TArray<TSharedPtr<FRenderMesh>>& GetMergedRenderMeshes() const;
    /// A material per instance for the gatherer: the slot-0 material tinted by the instance's
    /// colour floats (three or more), with the material's instance-data scalars scaled by theirs;
    /// the slot-0 material itself when neither applies (the materials are reused from frame to
    /// frame).
    TSharedPtr<FRenderMaterial> GetInstanceMaterial(int32 Index) const;
    /// Whether instances wear materials of their own (GetInstanceMaterial).
    bool HasInstanceMaterials() const;

    /// Whether the renderer draws the instances in one instanced call (with the other
    /// components' copies of the same mesh and material): not merged, an opaque material that is
    /// not the ground's, and instance-data scalars only of "EmissiveScale", "Opacity" or
    /// "Roughness". Otherwise each instance is a primitive of its own (translucent puffs are
    /// sorted back to front one by one).
    bool CanDrawInstanced() const;
    /// Every instance as the renderer draws it: its world frame, its colour floats as its tint and
    /// its instance-data scalars as its scalars; remade only after the instances change.
    TSharedPtr<const TArray<FRenderInstance>> GetRenderInstances() const;

private:
    TArray<FTransform> Instances; ///< world space
    TArray<float> CustomData;     ///< NumCustomDataFloats per instance
    TArray<uint8> Hidden;         ///< 1 per hidden instance, as long as Instances
    int32 NumHidden = 0;
    int32 NumCustomDataFloats = 0;
    mutable TArray<TSharedPtr<FRenderMaterial>> InstanceMaterials;
    mutable TArray<TSharedPtr<FRenderMesh>> MergedMeshes;
    mutable bool bMergedDirty = true;
    mutable TSharedPtr<const TArray<FRenderInstance>> RenderInstances;
    mutable const FRenderMaterial* RenderInstancesFor = nullptr;
    mutable const FRenderMesh* RenderInstancesMesh = nullptr;
    mutable uint64 RenderInstancesRevision = 0;
    mutable bool bRenderInstancesDirty = true;
};
