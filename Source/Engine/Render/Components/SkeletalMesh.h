#pragma once
// A skeletal mesh asset: a bone hierarchy with its reference pose, mesh sections bound to the
// bones in that pose, one named material slot per section, and the named poses and animations
// built with it. Vertices are bound rigidly to one bone each (low-poly figures whose parts move
// as wholes), so skinning is one transform per vertex. Built once by the content builders and
// shared by every component that shows it. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Render/RenderMesh.h"

/// One bone: its parent (-1 for the root) and its transform relative to the parent in the
/// reference pose.
struct FSkeletalBone
{
    FName Name;
    int32 Parent = -1;
    FTransform RefLocal;
};

/// One mesh section in the reference pose (component space) with the bone of every vertex.
struct FSkeletalSection
{
    FRenderMeshSection Mesh;
    TArray<int32> VertexBones;
};

/// A clothing asset: the part of one section that hangs as cloth instead of riding its bone
/// alone. Each vertex of the section has a max distance, how far (cm) the cloth may carry it
/// from where the skin puts it: 0 pins it to its bone (a collar sewn to the shoulders).
struct FSkeletalClothingAsset
{
    FName Name;
    int32 Section = 0;
    TArray<float> MaxDistances;
};

class UAnimSequence;

class USkeletalMesh : public UObject
{
    ZCLASS(USkeletalMesh, UObject, Engine)
public:
    USkeletalMesh();

    /// Parents always come before their children.
    TArray<FSkeletalBone> Bones;
    TArray<FSkeletalSection> Sections;
    /// Material slot name of each section (section i uses slot i).
    TArray<FName> MaterialSlotNames;
    /// The "Color" each slot starts with on a component that shows the mesh (white when absent).
    TArray<FLinearColor> SlotColors;
    /// The clothing assets of the mesh (none for a figure that is skinned only).
    TArray<FSkeletalClothingAsset> ClothingAssets;
    /// Animations made for this skeleton, by name ("Idle", "Walk", "Swing", "Carry").
    TMap<FName, TObjectPtr<UAnimSequence>> Animations;

    /// Adds a bone under Parent (-1: root); returns its index.
    int32 AddBone(FName Name, int32 Parent, const FTransform& RefLocal);
    int32 FindBone(FName Name) const;
    bool HasClothingAssets() const { return !ClothingAssets.empty(); }
    /// Component-space reference pose of every bone.
    TArray<FTransform> ComputeRefPose() const;
    UAnimSequence* FindAnimation(FName Name) const;
};
