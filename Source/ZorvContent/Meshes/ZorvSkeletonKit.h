#pragma once
// The builders of the low-poly skeletal figures (the worker, the critters): bones placed by
// their component-space position in the reference pose, and parts (boxes and the mesh kit's other
// solids) bound rigidly to one bone each, one mesh section per material slot. Used while building content; game thread only.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <functional>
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
    /// Any solid of the mesh kit (a dome, a rod, a hexahedron) that Build writes into the slot's
    /// section; every vertex it adds rides on Bone.
    void Solid(int32 Slot, int32 Bone, const std::function<void(FRenderMeshSection&)>& Build)
    {
        FSkeletalSection& S = Mesh.Sections[size_t(Slot)];
        Build(S.Mesh);
        S.VertexBones.resize(S.Mesh.Positions.size(), Bone);
    }
};

} // namespace ZorvSkeletonKit
