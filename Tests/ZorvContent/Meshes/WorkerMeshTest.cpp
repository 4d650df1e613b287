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

#include <array>
#include <cmath>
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
/// Renders one skeletal mesh in its reference pose at Transform under the default sky and sun,
/// with its slot colours replaced by Colors where given; writes the picture to the file named
/// by the environment variable ShotVariable when that is set.
FImage RenderMesh(IRenderer& Renderer, USkeletalMesh* Mesh, const FTransform& Transform, const FRenderCamera& Camera,
                  const TArray<std::pair<FName, FLinearColor>>& Colors, const char* ShotVariable, int32 Width, int32 Height)
{
    UWorld* World = UWorld::CreateWorld(nullptr, "L_MeshLook", NM_Standalone);
    AActor* Holder = World->SpawnActor<AActor>();
    USkeletalMeshComponent* Body = NewObject<USkeletalMeshComponent>(Holder);
    Body->SetSkeletalMesh(Mesh);
    for (const auto& [Slot, Color] : Colors)
    {
        Cast<UMaterialInstanceDynamic>(Body->GetMaterial(Body->GetMaterialIndex(Slot)))->SetVectorParameterValue(FName("Color"), Color);
    }
    FRenderScene Scene;
    FRenderPrimitive P;
    P.Mesh = Body->GetRenderMesh();
    P.LocalToWorld = RenderConvert::ToRender(Transform);
    for (int32 Slot = 0; Slot < Body->GetNumMaterials(); ++Slot)
    {
        P.Materials.push_back(Body->GetMaterial(Slot)->GetRenderMaterial());
    }
    Scene.Primitives.push_back(P);
    Scene.Camera = Camera;
    if (const char* Path = std::getenv(ShotVariable))
    {
        Renderer.RequestScreenshot(Path);
    }
    UCanvas Canvas;
    Canvas.Reset(Width, Height);
    Renderer.RenderFrame(Scene, &Canvas);
    Renderer.Flush();
    TOptional<FImage> Frame = Renderer.ReadLastFrame();
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
    return Frame.has_value() ? *Frame : FImage();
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

// The head from the front, close: hair (the "M_Eyes" slot, here a bright straw yellow) over the
// crown and in the brows, dark eyes, skin cheeks, darker lips, the nose standing out.
// With ZORV_FACE_SHOT set to a file name the picture is written there too.
TEST(ZorvWorkerMesh, TheHeadHasAFaceUnderShortHair)
{
    ZORV_OWN_OFFSCREEN(Renderer, 400, 400)
    const FImage Frame = RenderMesh(*Renderer, LoadWorker(), FTransform::Identity, FRenderCamera::FromRotation(FRenderVec3{0, 75, 170}, 0.f, -90.f, 30.f),
                                    {{FName("M_Eyes"), FLinearColor(0.9f, 0.7f, 0.1f, 1)}}, "ZORV_FACE_SHOT", 400, 400);
    ASSERT_TRUE(Frame.IsValid());
    // Camera 75 cm in front of the face plane's origin looking along -y: a point (x, y, z)
    // lands at 200 + x f / (75 - y), 200 - (z - 170) f / (75 - y), f = 200 / tan 15 deg.
    const double F = 200.0 / std::tan(15.0 * UE_DOUBLE_PI / 180.0);
    auto At = [&](double X, double Y, double Z) {
        const double Depth = 75.0 - Y;
        return std::pair<int32, int32>(int32(200.0 + X * F / Depth), int32(200.0 - (Z - 170.0) * F / Depth));
    };
    auto Pixel = [&](double X, double Y, double Z) {
        const auto [PX, PY] = At(X, Y, Z);
        const uint8* P = Frame.At(PX, PY);
        return std::array<int32, 3>{P[0], P[1], P[2]};
    };
    auto IsHair = [](const std::array<int32, 3>& C) { return C[0] > 120 && C[1] > 90 && C[2] * 10 < C[1] * 6; };
    auto IsSkin = [](const std::array<int32, 3>& C) { return C[0] > 100 && C[0] > C[1] + 20 && C[1] > C[2] + 15; };
    for (const double X : {4.0, -4.0})
    {
        const auto Eye = Pixel(X, 11.3, 171.4);
        EXPECT_LT(Eye[0] + Eye[1] + Eye[2], 120) << "an eye at x " << X;
        EXPECT_TRUE(IsHair(Pixel(X * 1.05, 11.6, 174.3))) << "a brow at x " << X;
        EXPECT_TRUE(IsSkin(Pixel(X * 1.6, 11.0, 166.0))) << "a cheek at x " << X;
        EXPECT_TRUE(IsHair(Pixel(X * 1.5, 5.0, 180.0))) << "hair over the crown at x " << X;
    }
    EXPECT_TRUE(IsHair(Pixel(0, 3.0, 182.0))) << "hair on top";
    EXPECT_TRUE(IsHair(Pixel(0, 11.5, 177.0))) << "a fringe over the forehead";
    const auto Mouth = Pixel(0, 11.45, 162.4);
    const auto Chin = Pixel(0, 11.0, 159.5);
    EXPECT_LT(Mouth[0] + Mouth[1] + Mouth[2] + 40, Chin[0] + Chin[1] + Chin[2]) << "the lips are darker than the chin";
    EXPECT_TRUE(IsSkin(Pixel(0, 13.0, 167.0))) << "the nose";
}

// The first-person arms from the eye (the view arms hang 8 cm under the camera): each hand ends
// in separate fingers, so a row across them crosses at least four lit knuckles parted by the
// shade between fingers. With ZORV_ARMS_SHOT set to a file name the picture is written there too.
TEST(ZorvWorkerMesh, TheFirstPersonHandsHaveFingers)
{
    ZORV_OWN_OFFSCREEN(Renderer, 640, 360)
    USkeletalMesh* Arms = Cast<USkeletalMesh>(FSoftObjectPath("/Game/Zorvane/Art/Character/SKM_WorkerArms.SKM_WorkerArms").TryLoad());
    ASSERT_NE(Arms, nullptr);
    const FImage Frame = RenderMesh(*Renderer, Arms, FTransform(FVector(0, 0, -8)), FRenderCamera::FromRotation(FRenderVec3{0, 0, 0}, 0.f, 0.f, 95.f),
                                    {}, "ZORV_ARMS_SHOT", 640, 360);
    ASSERT_TRUE(Frame.IsValid());
    auto Light = [&](int32 X, int32 Y) {
        const uint8* P = Frame.At(X, Y);
        return P[0] > 90 && P[0] > P[2] + 40 ? P[0] + P[1] + P[2] : 0;
    };
    // The most runs of well-lit skin (within 8 % of the row's brightest) on any row of each
    // lower quarter of the picture.
    auto MostRuns = [&](int32 X0, int32 X1) {
        int32 Best = 0;
        for (int32 Y = 180; Y < 360; ++Y)
        {
            int32 Top = 0;
            for (int32 X = X0; X < X1; ++X)
            {
                Top = std::max(Top, Light(X, Y));
            }
            int32 Runs = 0;
            bool bIn = false;
            for (int32 X = X0; X < X1; ++X)
            {
                const bool bLit = Top > 0 && Light(X, Y) * 100 >= Top * 92;
                Runs += bLit && !bIn ? 1 : 0;
                bIn = bLit;
            }
            Best = std::max(Best, Runs);
        }
        return Best;
    };
    EXPECT_GE(MostRuns(320, 640), 4) << "the right hand's fingers";
    EXPECT_GE(MostRuns(0, 320), 4) << "the left hand's fingers";
}

// A tool in a crewmate's hand lies along his forearm: the held poses (a long handle along the
// mesh's x turned by (pitch -4.9, yaw 175.6, roll -2.4), anything else by (84.5, 149.2, -26.3))
// on the right hand's bone point a shovel down the hanging arm and forward, never out to the
// side, and stand a bucket upright.
TEST(ZorvWorkerMesh, HeldToolsLieAlongTheForearm)
{
    USkeletalMesh* Worker = LoadWorker();
    ASSERT_NE(Worker, nullptr);
    const TArray<FTransform> Ref = Worker->ComputeRefPose();
    const int32 HandIndex = Worker->FindBone(FName("hand_r"));
    ASSERT_GE(HandIndex, 0);
    const FQuat Hand = Ref[size_t(HandIndex)].GetRotation();
    // The figure faces +y with its left at +x: forward is +y, its right -x, up +z.
    const FVector Long = (Hand * FQuat(FRotator(-4.9, 175.6, -2.4))).RotateVector(FVector(1, 0, 0));
    EXPECT_LT(std::fabs(Long.X), 0.15) << "the handle runs out to the side: " << Long.ToString();
    EXPECT_GT(Long.Y, 0.4) << Long.ToString();
    EXPECT_LT(Long.Z, -0.6) << Long.ToString();
    const FQuat Short = Hand * FQuat(FRotator(84.5, 149.2, -26.3));
    EXPECT_GT(Short.RotateVector(FVector(0, 0, 1)).Z, 0.7) << "a bucket's rim faces up";
    EXPECT_GT(Short.RotateVector(FVector(1, 0, 0)).Y, 0.7) << "a drill points ahead";
    // The shovel's blade (112 cm out) stays above the ground from the hanging hand.
    const FVector Blade = Ref[size_t(HandIndex)].GetLocation() + Long * 112.0;
    EXPECT_GT(Blade.Z, -3.0) << Blade.ToString();
    // Standing with a pail (the carry loop), its bail hangs straight down from the hand and the
    // pail, 46 cm below, clears the ground.
    UWorld* World = UWorld::CreateWorld(nullptr, "L_MeshCarry", NM_Standalone);
    USkeletalMeshComponent* Body = NewObject<USkeletalMeshComponent>(World->SpawnActor<AActor>());
    Body->SetSkeletalMesh(Worker);
    Body->SetBaseAnimation(Worker->FindAnimation(FName("Carry")));
    Body->TickAnimation(0.f);
    const FTransform Carry = Body->GetBoneTransformComponentSpace(Body->GetBoneIndex(FName("hand_r")));
    const FQuat Pail = Carry.GetRotation() * FQuat(FRotator(84.5, 149.2, -26.3));
    EXPECT_GT(Pail.RotateVector(FVector(0, 0, 1)).Z, 0.97) << "the pail hangs upright: " << Pail.RotateVector(FVector(0, 0, 1)).ToString();
    const FVector Floor = Carry.GetLocation() - Pail.RotateVector(FVector(0, 0, 46));
    EXPECT_GT(Floor.Z, 5.0) << Floor.ToString();
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

// The pails the worker carries stand on their floors at the origin, their bails' grips 46 cm up:
// the held poses hang them from the hand by that point and heap their spoil up from the floor.
TEST(ZorvWorkerMesh, ThePailsStandOnTheirFloorsWithTheGripUpTheBail)
{
    for (const char* Name : {"SM_Bucket", "SM_BigBucket"})
    {
        const UStaticMesh* Pail = Cast<UStaticMesh>(FSoftObjectPath(Str::Printf("/Game/Zorvane/Art/Props/%s.%s", Name, Name)).TryLoad());
        ASSERT_NE(Pail, nullptr) << Name;
        FRenderVec3 Min, Max;
        Pail->GetRenderMesh()->GetLocalBounds(Min, Max);
        EXPECT_NEAR(Min.Z, 0.0, 0.6) << Name;
        EXPECT_NEAR(Max.Z, 46.5, 1.0) << Name;
        EXPECT_GT(std::min(Max.X - Min.X, Max.Y - Min.Y), 26.0) << Name << " holds a 26 cm bed of spoil";
    }
}
