#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/RenderMesh.h"

#include <algorithm>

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

// A follower takes the leader's bones by name: a bone the leader also has sits where the
// leader's does, one the leader lacks rides on it in the reference pose, and the skinned
// vertices show that pose; a new leader pose is followed at the next tick.
TEST(SkeletalMeshComponent, AFollowerCopiesItsLeadersBonesByName)
{
    USkeletalMesh* LeaderMesh = MakeTwoBoneMesh();
    UPoseableMeshComponent* Leader = NewObject<UPoseableMeshComponent>();
    Leader->SetSkeletalMesh(LeaderMesh);
    // The follower's skeleton: the hand first under the root, then a tip 10 cm along the hand's x.
    USkeletalMesh* FollowerMesh = NewObject<USkeletalMesh>();
    FollowerMesh->Bones = {FSkeletalBone{FName("root"), -1, FTransform::Identity},
                           FSkeletalBone{FName("hand"), 0, FTransform(FQuat::Identity, FVector(0, 0, 100))},
                           FSkeletalBone{FName("tip"), 1, FTransform(FQuat::Identity, FVector(10, 0, 0))}};
    FSkeletalSection Section;
    Section.Mesh.Positions = {FRenderVec3{10, 0, 100}};
    Section.VertexBones = {2};
    FollowerMesh->Sections.push_back(Section);
    USkeletalMeshComponent* Follower = NewObject<USkeletalMeshComponent>();
    Follower->SetSkeletalMesh(FollowerMesh);
    Follower->SetLeaderPoseComponent(Leader);
    ASSERT_EQ(Follower->GetLeaderPoseComponent(), Leader);

    struct FCase
    {
        FVector Hand;
        double YawDeg;
        FVector Tip; ///< the hand plus (10, 0, 0) turned by the yaw
    } Cases[] = {{FVector(40, 0, 100), 90.0, FVector(40, 10, 100)}, {FVector(-20, 5, 80), 180.0, FVector(-30, 5, 80)}};
    for (const FCase& C : Cases)
    {
        Leader->SetBoneLocalTransform(1, FTransform(FQuat(FVector(0, 0, 1), C.YawDeg * UE_PI / 180.0), C.Hand));
        Leader->RefreshBoneTransforms();
        Follower->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
        const FVector Hand = Follower->GetSocketTransform(FName("hand"), RTS_Component).GetLocation();
        const FVector Tip = Follower->GetSocketTransform(FName("tip"), RTS_Component).GetLocation();
        EXPECT_NEAR(FVector::Dist(Hand, C.Hand), 0.0, 1e-6) << C.YawDeg;
        EXPECT_NEAR(FVector::Dist(Tip, C.Tip), 0.0, 1e-6) << C.YawDeg;
        const FRenderVec3 V = Follower->GetRenderMesh()->Sections[0].Positions[0];
        EXPECT_NEAR(FVector::Dist(FVector(V.X, V.Y, V.Z), C.Tip), 0.0, 1e-4) << C.YawDeg;
    }
    Follower->SetLeaderPoseComponent(Follower);
    EXPECT_EQ(Follower->GetLeaderPoseComponent(), nullptr) << "a mesh cannot lead itself";
    Follower->MarkAsGarbage();
    Leader->MarkAsGarbage();
    FollowerMesh->MarkAsGarbage();
    LeaderMesh->MarkAsGarbage();
}

// The cloth vertices of a clothing asset hang under gravity within their max distance of where
// the skin puts them (a vertex of max distance 0 stays skinned); with cloth simulation switched
// off and the simulation rebuilt, every vertex is skinned and no simulation runs.
TEST(SkeletalMeshComponent, ClothVerticesSwingWithinTheirMaxDistanceAndSkinWhenSwitchedOff)
{
    USkeletalMesh* Mesh = MakeTwoBoneMesh();
    Mesh->ClothingAssets.push_back(FSkeletalClothingAsset{FName("Cloth"), 0, {0.f, 10.f}});
    UPoseableMeshComponent* Component = NewObject<UPoseableMeshComponent>();
    Component->SetSkeletalMesh(Mesh);
    ASSERT_TRUE(Component->HasClothingSimulation());
    // Hanging still, the sprung vertex sags by gravity over the spring, 980 / 650 cm.
    for (int32 I = 0; I < 240; ++I)
    {
        Component->TickClothing(1.f / 60.f);
    }
    EXPECT_NEAR(Component->GetVertexWorldPosition(0, 1).Z, 100.0 - 980.0 / 650.0, 0.05);
    EXPECT_NEAR(Component->GetVertexWorldPosition(0, 0).Z, 0.0, 1e-9);
    EXPECT_NEAR(Component->GetRenderMesh()->Sections[0].Positions[1].Z, 100.0 - 980.0 / 650.0, 0.05) << "the cloth draws where it hangs";
    // The hand jerks 60 cm sideways: the cloth lags behind, never more than 10 cm off.
    Component->SetBoneLocalTransform(1, FTransform(FQuat::Identity, FVector(60, 0, 100)));
    Component->RefreshBoneTransforms();
    double Lag = 0.0;
    for (int32 I = 0; I < 30; ++I)
    {
        Component->TickClothing(1.f / 60.f);
        const double Off = FVector::Dist(Component->GetVertexWorldPosition(0, 1), FVector(60, 0, 100));
        EXPECT_LE(Off, 10.0 + 1e-6) << I;
        Lag = std::max(Lag, Off);
    }
    EXPECT_GT(Lag, 9.0) << "the cloth swings out to its max distance";

    Component->bDisableClothSimulation = true;
    Component->RecreateClothingActors();
    EXPECT_FALSE(Component->HasClothingSimulation());
    EXPECT_NEAR(FVector::Dist(Component->GetVertexWorldPosition(0, 1), FVector(60, 0, 100)), 0.0, 1e-9);
    const FRenderVec3 Skinned = Component->GetRenderMesh()->Sections[0].Positions[1];
    EXPECT_FLOAT_EQ(Skinned.X, 60.f);
    EXPECT_FLOAT_EQ(Skinned.Z, 100.f);
    Component->bDisableClothSimulation = false;
    Component->RecreateClothingActors();
    EXPECT_TRUE(Component->HasClothingSimulation());
    Component->MarkAsGarbage();
    Mesh->MarkAsGarbage();
}
