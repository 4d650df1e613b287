#pragma once
// The builders of the low-poly skeletal figures (the worker, the critters): bones placed by
// their component-space position in the reference pose, and box parts bound rigidly to one bone
// each, one mesh section per material slot. Used while building content; game thread only.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <initializer_list>

namespace ZorvSkeletonKit
{
/// Bones are placed by their component-space position in the reference pose.
struct FSkeletonBuilder
{
    USkeletalMesh& Mesh;
    TArray<FVector> Positions;
    TArray<FQuat> Rotations;

    int32 Add(const char* Name, int32 Parent, const FVector& At, const FQuat& Rotation = FQuat::Identity)
    {
        FTransform Local;
        if (Parent < 0)
        {
            Local = FTransform(Rotation, At);
        }
        else
        {
            const FTransform ParentCs(Rotations[size_t(Parent)], Positions[size_t(Parent)]);
            Local = FTransform(Rotation, At).GetRelativeTransform(ParentCs);
        }
        Positions.push_back(At);
        Rotations.push_back(Rotation);
        return Mesh.AddBone(FName(Name), Parent, Local);
    }
};

/// A section per material slot; parts are added to the slot's section with their bone.
struct FPartBuilder
{
    USkeletalMesh& Mesh;
    explicit FPartBuilder(USkeletalMesh& InMesh, std::initializer_list<const char*> Slots) : Mesh(InMesh)
    {
        for (const char* Slot : Slots)
        {
            Mesh.MaterialSlotNames.push_back(FName(Slot));
            Mesh.Sections.emplace_back();
        }
    }
    void Box(int32 Slot, int32 Bone, const FVector& Center, const FVector& Extent, const FLinearColor& Shade = ZorvMeshColours::White, float Taper = 1.f)
    {
        FSkeletalSection& S = Mesh.Sections[size_t(Slot)];
        ZorvMeshKit::AddTaperedBox(S.Mesh, Center, Extent, Taper, Shade, &S.VertexBones, Bone);
    }
};

} // namespace ZorvSkeletonKit
