#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/AnimSequence.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/Render/PictureJudge.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
USkeletalMesh* LoadWorker()
{
    return Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker").TryLoad());
}

/// Component-space bounds of one skinned section's positions.
FVector SectionTop(const FRenderMeshSection& S)
{
    FVector Top(0, 0, -1e9);
    for (const FRenderVec3& P : S.Positions)
    {
        if (P.Z > Top.Z)
        {
            Top = FVector(P.X, P.Y, P.Z);
        }
    }
    return Top;
}
UAnimSequence* ChargedAttack()
{
    return Cast<UAnimSequence>(
        FSoftObjectPath("/Game/Characters/Mannequins/Anims/Unarmed/Attack/MM_ChargedAttack.MM_ChargedAttack").TryLoad());
}
} // namespace

TEST(ZorvWorkerMesh, HasTheBonesSlotsAndPosesTheWorkerUses)
{
    USkeletalMesh* Worker = LoadWorker();
    ASSERT_NE(Worker, nullptr);
    for (const char* Bone : {"head", "hand_r", "pelvis", "spine_03", "spine_05"})
    {
        EXPECT_GE(Worker->FindBone(FName(Bone)), 0) << Bone;
    }
    EXPECT_EQ(Worker->MaterialSlotNames,
              (TArray<FName>{FName("M_Skin"), FName("M_Shirt"), FName("M_Trousers"), FName("M_Eyes"), FName("M_HiVis")}));
    for (const char* Pose : {"Idle", "Walk", "Carry"})
    {
        EXPECT_NE(Worker->FindAnimation(FName(Pose)), nullptr) << Pose;
    }
    // The strokes and the bucket arm are assets of their own, on the worker's bones.
    for (const char* Name : {"MM_Attack_01", "MM_Attack_02", "MM_Attack_03", "MM_ChargedAttack"})
    {
        const FString Path = Str::Printf("/Game/Characters/Mannequins/Anims/Unarmed/Attack/%s.%s", Name, Name);
        const UAnimSequence* Anim = Cast<UAnimSequence>(FSoftObjectPath(Path).TryLoad());
        ASSERT_NE(Anim, nullptr) << Name;
        EXPECT_FALSE(Anim->bLooping) << Name;
        for (const FAnimBoneTrack& Track : Anim->Tracks)
        {
            EXPECT_GE(Worker->FindBone(Track.Bone), 0) << Name << " " << Track.Bone.ToString();
        }
    }
    // A figure about 1.8 m tall standing on its origin, every vertex bound to a bone.
    double Top = 0.0;
    for (const FSkeletalSection& S : Worker->Sections)
    {
        EXPECT_EQ(S.VertexBones.size(), S.Mesh.Positions.size());
        EXPECT_TRUE(S.Mesh.IsConsistent());
        Top = std::max(Top, SectionTop(S.Mesh).Z);
    }
    EXPECT_NEAR(Top, 182.5, 3.0);
    // The hard hat's place on the head bone puts it on the crown.
    const TArray<FTransform> Ref = Worker->ComputeRefPose();
    const FTransform Hat = FTransform(FRotator(0.0, 90.0, -90.0), FVector(19.2, -1.3, 0.0)) * Ref[size_t(Worker->FindBone(FName("head")))];
    EXPECT_TRUE(Hat.GetLocation().Equals(FVector(0, 0.5, 178), 0.01)) << Hat.GetLocation().ToString();
    EXPECT_NEAR(Hat.GetUnitAxisZ().Z, 1.0, 1e-6) << "the hat stands upright";
    EXPECT_NEAR(Hat.GetUnitAxisX().Y, 1.0, 1e-6) << "its peak faces the figure's front";
    EXPECT_NE(Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_HardHat.SM_HardHat").TryLoad()), nullptr);
    EXPECT_NE(Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_WorkerArms.SKM_WorkerArms").TryLoad()), nullptr);
}

TEST(ZorvWorkerMesh, MontagesPlayOnTheDefaultSlotWithPositionAndPause)
{
    USkeletalMesh* Worker = LoadWorker();
    ASSERT_NE(Worker, nullptr);
    UWorld* World = UWorld::CreateWorld(nullptr, "L_MeshTest", NM_Standalone);
    AActor* Holder = World->SpawnActor<AActor>();
    USkeletalMeshComponent* Body = NewObject<USkeletalMeshComponent>(Holder);
    Body->SetSkeletalMesh(Worker);
    // Each slot has its own instance with the slot's colour, ready for "Color".
    ASSERT_EQ(Body->GetNumMaterials(), 5);
    const int32 Vest = Body->GetMaterialIndex(FName("M_HiVis"));
    ASSERT_EQ(Vest, 4);
    ASSERT_NE(Cast<UMaterialInstanceDynamic>(Body->GetMaterial(Vest)), nullptr);

    const int32 Hand = Body->GetBoneIndex(FName("hand_r"));
    const FVector Rest = Body->GetBoneTransformComponentSpace(Hand).GetLocation();
    UAnimMontage* Swing =
        UAnimMontage::CreateSlotAnimationAsDynamicMontage(ChargedAttack(), FName("DefaultSlot"), 0.08f, 0.15f, 1);
    ASSERT_NE(Swing, nullptr);
    EXPECT_EQ(Swing->SlotName, FName("DefaultSlot"));
    EXPECT_NEAR(Body->PlayMontage(Swing, 2.f), 0.6f, 1e-5f);
    Body->TickAnimation(0.1f);
    EXPECT_NEAR(Body->GetMontagePosition(), 0.2f, 1e-5f);
    const FVector Raised = Body->GetBoneTransformComponentSpace(Hand).GetLocation();
    EXPECT_GT(Raised.Z, Rest.Z + 20.0) << "the stroke lifts the hand";
    Body->PauseMontage();
    Body->TickAnimation(0.2f);
    EXPECT_NEAR(Body->GetMontagePosition(), 0.2f, 1e-5f);
    Body->SetMontagePosition(1.15f);
    Body->ResumeMontage();
    Body->TickAnimation(0.1f);
    EXPECT_FALSE(Body->IsMontagePlaying()) << "the one-shot ended";
    Body->TickAnimation(0.01f);
    EXPECT_TRUE(Body->GetBoneTransformComponentSpace(Hand).GetLocation().Equals(Rest, 0.01));
    // The walk loop swings the feet.
    const int32 Foot = Body->GetBoneIndex(FName("foot_l"));
    Body->SetBaseAnimation(Worker->FindAnimation(FName("Walk")));
    Body->TickAnimation(0.0f);
    const double Y0 = Body->GetBoneTransformComponentSpace(Foot).GetLocation().Y;
    Body->TickAnimation(0.5f);
    EXPECT_GT(std::fabs(Body->GetBoneTransformComponentSpace(Foot).GetLocation().Y - Y0), 20.0);
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

// Looking at the figure: renders the worker standing, walking and swinging, and judges the
// picture: three hi-vis vests over blue trousers, with sky between them. With ZORV_WORKER_SHOT
// set to a file name the picture is written there too.
TEST(ZorvWorkerMesh, APictureOfThreeWorkersShowsTheirVestsAndTrousers)
{
    const char* Path = std::getenv("ZORV_WORKER_SHOT");
    ZORV_OWN_OFFSCREEN(Renderer, 640, 480)
    USkeletalMesh* Worker = LoadWorker();
    UWorld* World = UWorld::CreateWorld(nullptr, "L_MeshShot", NM_Standalone);
    AActor* Holder = World->SpawnActor<AActor>();
    FRenderScene Scene;
    const double Yaws[3] = {0.0, 60.0, 180.0};
    for (int32 I = 0; I < 3; ++I)
    {
        USkeletalMeshComponent* Body = NewObject<USkeletalMeshComponent>(Holder);
        Body->SetSkeletalMesh(Worker);
        if (I == 1)
        {
            Body->SetBaseAnimation(Worker->FindAnimation(FName("Walk")));
            Body->TickAnimation(0.2f);
        }
        if (I == 2)
        {
            Body->PlayMontage(
                UAnimMontage::CreateSlotAnimationAsDynamicMontage(ChargedAttack(), FName("DefaultSlot"), 0.f, 0.f, 1));
            Body->TickAnimation(0.25f);
        }
        FRenderPrimitive P;
        P.Mesh = Body->GetRenderMesh();
        P.LocalToWorld = RenderConvert::ToRender(FTransform(FRotator(0, Yaws[I], 0), FVector(-80.0 + 80.0 * I, 0, 0)));
        for (int32 Slot = 0; Slot < Body->GetNumMaterials(); ++Slot)
        {
            P.Materials.push_back(Body->GetMaterial(Slot)->GetRenderMaterial());
        }
        Scene.Primitives.push_back(P);
    }
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0, 420, 100}, -3.f, -90.f, 60.f);
    if (Path)
    {
        Renderer->RequestScreenshot(Path);
    }
    UCanvas Canvas;
    Canvas.Reset(640, 480);
    Renderer->RenderFrame(Scene, &Canvas);
    Renderer->Flush();
    const TOptional<FImage> Frame = Renderer->ReadLastFrame();
    ASSERT_TRUE(Frame.has_value() && Frame->IsValid());
    const PictureJudge::FColourTest HiVis{181, 255, 151, 255, 0, 99};
    const PictureJudge::FColourTest Trousers{0, 119, 0, 255, 91, 255};
    for (const int32 X : {213, 320, 428})
    {
        EXPECT_GT(PictureJudge::Share(*Frame, {X - 15, 160, X + 15, 195}, HiVis), 0.1) << "no vest at x " << X;
        EXPECT_GT(PictureJudge::Share(*Frame, {X - 20, 240, X + 20, 300}, Trousers), 0.2) << "no trousers at x " << X;
    }
    for (const int32 Gap : {100, 270, 375, 560})
    {
        EXPECT_LT(PictureJudge::Share(*Frame, {Gap - 10, 100, Gap + 10, 340}, HiVis), 0.01) << "a vest at x " << Gap;
    }
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
