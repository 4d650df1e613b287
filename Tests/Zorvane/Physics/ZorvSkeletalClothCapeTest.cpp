// The physics self-tests' skeletal cloth cape: hung on a worker it follows his body's pose,
// shows the cape asset with its clothing and the cloth material; without a worker or a body
// mesh there is none.

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Physics/ZorvPhysics.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <gtest/gtest.h>

namespace
{
int32 CountSkeletalMeshes(const AActor* Actor)
{
    TArray<USkeletalMeshComponent*> Meshes;
    Actor->GetComponents(Meshes);
    return int32(Meshes.size());
}

struct FCapeSite
{
    FZorvTestSite Site{NM_Standalone};
    AZorvCharacter* Mate = nullptr;
    FCapeSite()
    {
        Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        Mate = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
        Mate->Body->SetSkeletalMesh(Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad()));
        Site.World->BeginPlay();
    }
};
} // namespace

TEST(ZorvSkeletalClothCape, NoWorkerOrNoBodyMeshGetsNoCape)
{
    EXPECT_EQ(ZorvPhysics::AttachSkeletalClothCape(nullptr), nullptr);
    FCapeSite S;
    const int32 Before = CountSkeletalMeshes(S.Mate);
    S.Mate->Body = nullptr;
    EXPECT_EQ(ZorvPhysics::AttachSkeletalClothCape(S.Mate), nullptr);
    EXPECT_EQ(CountSkeletalMeshes(S.Mate), Before) << "nothing was added to the worker";
}

TEST(ZorvSkeletalClothCape, TheCapeFollowsTheBodyWithItsClothAndMaterial)
{
    FCapeSite S;
    USkeletalMeshComponent* Body = S.Mate->Body.Get();
    USkeletalMeshComponent* Cape = ZorvPhysics::AttachSkeletalClothCape(S.Mate);
    ASSERT_NE(Cape, nullptr);
    ASSERT_NE(Cape->GetSkeletalMesh(), nullptr);
    EXPECT_EQ(Cape->GetSkeletalMesh()->GetName(), "SKM_ClothCape");
    EXPECT_TRUE(Cape->GetSkeletalMesh()->HasClothingAssets());
    EXPECT_TRUE(Cape->HasClothingSimulation());
    EXPECT_EQ(Cape->GetOwner(), S.Mate);
    EXPECT_EQ(Cape->GetAttachParent(), Body);
    EXPECT_EQ(Cape->GetLeaderPoseComponent(), Body);
    EXPECT_TRUE(Cape->IsRegistered());
    EXPECT_TRUE(Cape->bOwnerNoSee);
    EXPECT_EQ(Cape->GetCollisionProfileName(), FName("NoCollision"));
    ASSERT_NE(Cape->GetMaterial(0), nullptr);
    EXPECT_EQ(Cape->GetMaterial(0)->GetName(), "M_ClothCape");

    // The body bends forward at the upper back; after a tick the cape's bone is where the body's is.
    const int32 Spine = Body->GetBoneIndex(FName("spine_05"));
    ASSERT_GE(Spine, 0);
    TArray<FTransform> Pose(Body->GetSkeletalMesh()->Bones.size());
    TArray<float> Weights(Pose.size(), 0.f);
    for (size_t I = 0; I < Pose.size(); ++I)
    {
        Pose[I] = Body->GetBoneTransformComponentSpace(int32(I));
    }
    Pose[size_t(Spine)] = FTransform(FQuat(FVector(1, 0, 0), 0.6), Pose[size_t(Spine)].GetLocation() + FVector(0, 15, -5));
    Weights[size_t(Spine)] = 1.f;
    Body->SetPhysicsPose(Pose, Weights);
    S.Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    const FTransform Want = Body->GetBoneTransformComponentSpace(Spine);
    const FTransform Got = Cape->GetBoneTransformComponentSpace(Cape->GetBoneIndex(FName("spine_05")));
    EXPECT_NEAR(FVector::Dist(Got.GetLocation(), Want.GetLocation()), 0.0, 1e-6);
    EXPECT_NEAR(Got.GetRotation().AngularDistance(Want.GetRotation()), 0.0, 1e-6);
}

// The cape hangs down the worker's back (the figure faces +y): every vertex behind the body,
// the top over the shoulders, the hem near the backs of the knees.
TEST(ZorvSkeletalClothCape, TheCapeMeshHangsDownTheBack)
{
    const USkeletalMesh* Mesh = Cast<USkeletalMesh>(FSoftObjectPath(ZorvPhysics::SkeletalClothCapePath).TryLoad());
    ASSERT_NE(Mesh, nullptr);
    ASSERT_EQ(Mesh->Sections.size(), 1u);
    double Top = -1e9, Bottom = 1e9;
    for (const FRenderVec3& P : Mesh->Sections[0].Mesh.Positions)
    {
        EXPECT_LT(P.Y, -6.f);
        Top = std::max(Top, double(P.Z));
        Bottom = std::min(Bottom, double(P.Z));
    }
    EXPECT_GT(Top, 148.0);
    EXPECT_LT(Bottom, 80.0);
    EXPECT_GE(Mesh->FindBone(FName("spine_05")), 0) << "on the worker's skeleton";
}
