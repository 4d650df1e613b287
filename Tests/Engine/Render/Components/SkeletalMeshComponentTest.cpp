#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/RenderMesh.h"

#include <gtest/gtest.h>

namespace
{
// Two bones, the second 100 cm up the first; one vertex on each, at the bone.
USkeletalMesh* MakeTwoBoneMesh()
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
    Mesh->Bones = {FSkeletalBone{FName("root"), -1, FTransform::Identity},
                   FSkeletalBone{FName("hand"), 0, FTransform(FQuat::Identity, FVector(0, 0, 100))}};
    FSkeletalSection Section;
    Section.Mesh.Positions = {FRenderVec3{0, 0, 0}, FRenderVec3{0, 0, 100}};
    Section.Mesh.Normals = {FRenderVec3{1, 0, 0}, FRenderVec3{1, 0, 0}};
    Section.VertexBones = {0, 1};
    Mesh->Sections.push_back(Section);
    Mesh->MaterialSlotNames = {FName("M_Skin")};
    return Mesh;
}
} // namespace

// A new pose moves the bones (and so sockets) at once; the vertices are skinned only when the
// mesh is asked for, once per pose, and then show that pose.
TEST(SkeletalMeshComponent, APoseIsSkinnedWhenTheMeshIsAskedForAndBonesFollowAtOnce)
{
    USkeletalMesh* Mesh = MakeTwoBoneMesh();
    UPoseableMeshComponent* Component = NewObject<UPoseableMeshComponent>();
    Component->SetSkeletalMesh(Mesh);
    const TSharedPtr<FRenderMesh> Shown = Component->GetRenderMesh();
    ASSERT_TRUE(Shown);
    const uint64 Before = Shown->GetRevision();
    EXPECT_FLOAT_EQ(Shown->Sections[0].Positions[1].Z, 100.f);

    Component->SetBoneLocalTransform(1, FTransform(FQuat::Identity, FVector(30, 0, 100)));
    Component->RefreshBoneTransforms();
    Component->SetBoneLocalTransform(1, FTransform(FQuat::Identity, FVector(40, 0, 100)));
    Component->RefreshBoneTransforms();
    EXPECT_DOUBLE_EQ(Component->GetSocketTransform(FName("hand"), RTS_Component).GetLocation().X, 40.0) << "the bone follows at once";
    EXPECT_EQ(Shown->GetRevision(), Before) << "nothing is skinned while no one asks for the mesh";
    EXPECT_FLOAT_EQ(Shown->Sections[0].Positions[1].X, 0.f);

    ASSERT_EQ(Component->GetRenderMesh(), Shown);
    EXPECT_EQ(Shown->GetRevision(), Before + 1) << "two poses, one skinning";
    EXPECT_FLOAT_EQ(Shown->Sections[0].Positions[1].X, 40.f);
    EXPECT_FLOAT_EQ(Shown->Sections[0].Positions[1].Z, 100.f);
    EXPECT_FLOAT_EQ(Shown->Sections[0].Positions[0].X, 0.f);
    Component->GetRenderMesh();
    EXPECT_EQ(Shown->GetRevision(), Before + 1) << "an unchanged pose is not skinned again";
    Component->MarkAsGarbage();
    Mesh->MarkAsGarbage();
}
