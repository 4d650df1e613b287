// "SKM_Worker": the crew's worker, a low-poly figure of boxes: boots, work trousers, a shirt
// under a high-visibility vest with reflective bands, bare forearms and hands, a head with eyes
// and nose, ready for the hard hat on its head bone. It stands on its origin facing +Y (the body
// component turns it to face the worker's forward), about 1.8 m tall. Every part moves with one
// bone; the figure carries its idle, walk and carry loops. Its tool strokes and the bucket arm are
// the "MM_*" animations below, played on its bones.
//
// "SKM_WorkerArms": the first-person arms: sleeves, cuffs and hands reaching into the view from
// below, in the camera's frame (x forward, y right, z up).

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Render/Components/AnimSequence.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/Meshes/ZorvSkeletonKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
constexpr double Deg = UE_PI / 180.0;

enum ESlot : int32
{
    Skin = 0,
    Shirt,
    Trousers,
    Eyes,
    HiVis,
    NumSlots,
};

using ZorvMeshColours::BandShade;
using ZorvMeshColours::BootShade;
using ZorvMeshColours::White;
using ZorvSkeletonKit::FPartBuilder;
using ZorvSkeletonKit::FSkeletonBuilder;

FQuat AboutX(double Degrees)
{
    return FQuat(FVector(1, 0, 0), Degrees * Deg);
}

FQuat AboutY(double Degrees)
{
    return FQuat(FVector(0, 1, 0), Degrees * Deg);
}

FQuat AboutZ(double Degrees)
{
    return FQuat(FVector(0, 0, 1), Degrees * Deg);
}

using FTrackList = std::initializer_list<std::pair<const char*, TArray<FQuat>>>;

UAnimSequence* MakeAnimation(UObject* Outer, FName Name, float Length, bool bLooping, FTrackList Tracks)
{
    UAnimSequence* Anim = NewObject<UAnimSequence>(Outer, nullptr, Name);
    Anim->LengthSeconds = Length;
    Anim->bLooping = bLooping;
    for (const auto& [Bone, Keys] : Tracks)
    {
        Anim->Tracks.push_back({FName(Bone), Keys});
    }
    return Anim;
}

/// Adds a looping or one-shot animation of keyed rotations.
UAnimSequence* AddAnimation(USkeletalMesh& Mesh, const char* Name, float Length, bool bLooping, FTrackList Tracks)
{
    UAnimSequence* Anim = MakeAnimation(&Mesh, FName(Name), Length, bLooping, Tracks);
    Mesh.Animations[FName(Name)] = Anim;
    return Anim;
}

// The worker's tool strokes and the bucket arm, one-shot animations on the worker's bones
// (keys evenly spread over the length; a positive turn about x swings a hanging limb forward).
//
// A two-handed stroke (shovel, pickaxe, a charge): both arms up and back, then down in front,
// the body leaning into it. Long enough that a quick stroke played at 2.2x still reads as a dig.
UObject* BuildChargedAttack(UObject* Package, FName AssetName)
{
    const FQuat I = FQuat::Identity;
    return MakeAnimation(Package, AssetName, 1.2f, false,
                         {{"upperarm_r", {I, AboutX(-140), AboutX(60), AboutX(35), I}},
                          {"upperarm_l", {I, AboutX(-120), AboutX(55), AboutX(30), I}},
                          {"lowerarm_r", {I, AboutX(40), AboutX(10), AboutX(15), I}},
                          {"lowerarm_l", {I, AboutX(45), AboutX(10), AboutX(15), I}},
                          {"spine_03", {I, AboutX(-8), AboutX(18), AboutX(10), I}}});
}

// Leaning into a drill or a breaker: both arms out in front, elbows bent, shaking with the tool.
UObject* BuildPushAttack(UObject* Package, FName AssetName)
{
    const FQuat I = FQuat::Identity;
    return MakeAnimation(Package, AssetName, 0.9f, false,
                         {{"upperarm_r", {I, AboutX(62), AboutX(58), AboutX(63), AboutX(57), AboutX(62), I}},
                          {"upperarm_l", {I, AboutX(58), AboutX(62), AboutX(57), AboutX(63), AboutX(58), I}},
                          {"lowerarm_r", {I, AboutX(45), AboutX(48), AboutX(44), AboutX(48), AboutX(45), I}},
                          {"lowerarm_l", {I, AboutX(45), AboutX(42), AboutX(47), AboutX(42), AboutX(45), I}},
                          {"spine_03", {I, AboutX(10), AboutX(12), AboutX(10), AboutX(12), AboutX(10), I}}});
}

// A one-handed stroke: the right arm draws back, swings through in front and comes back down.
UObject* BuildOneHandAttack(UObject* Package, FName AssetName)
{
    const FQuat I = FQuat::Identity;
    return MakeAnimation(Package, AssetName, 0.9f, false,
                         {{"upperarm_r", {I, AboutX(-55), AboutX(95), AboutX(40), I}},
                          {"lowerarm_r", {I, AboutX(60), AboutX(15), AboutX(25), I}},
                          {"spine_05", {I, AboutZ(-12), AboutZ(10), AboutZ(4), I}}});
}

// The bucket arm: the right arm rises in front, elbow a little bent, and is held up from 0.6 s
// on (the bucket pose freezes it there).
UObject* BuildArmLift(UObject* Package, FName AssetName)
{
    const FQuat I = FQuat::Identity;
    return MakeAnimation(Package, AssetName, 1.0f, false,
                         {{"upperarm_r", {I, AboutX(25), AboutX(52), AboutX(62), AboutX(62), AboutX(62)}},
                          {"lowerarm_r", {I, AboutX(12), AboutX(24), AboutX(30), AboutX(30), AboutX(30)}},
                          {"spine_05", {I, AboutX(-2), AboutX(-4), AboutX(-5), AboutX(-5), AboutX(-5)}}});
}

// Falling: arms wheeling overhead out of step with each other and legs kicking, a loop that a
// thrown worker's limbs are pulled along by while he flails through the air.
UObject* BuildFallLoop(UObject* Package, FName AssetName)
{
    const FQuat I = FQuat::Identity;
    return MakeAnimation(Package, AssetName, 0.8f, true,
                         {{"upperarm_r", {AboutX(-150), AboutX(-60), AboutX(20), AboutX(-60), AboutX(-150)}},
                          {"upperarm_l", {AboutX(20), AboutX(-60), AboutX(-150), AboutX(-60), AboutX(20)}},
                          {"lowerarm_r", {AboutX(30), AboutX(60), AboutX(30), AboutX(10), AboutX(30)}},
                          {"lowerarm_l", {AboutX(10), AboutX(30), AboutX(60), AboutX(30), AboutX(10)}},
                          {"thigh_r", {AboutX(35), AboutX(5), AboutX(-20), AboutX(5), AboutX(35)}},
                          {"thigh_l", {AboutX(-20), AboutX(5), AboutX(35), AboutX(5), AboutX(-20)}},
                          {"calf_r", {AboutX(-50), AboutX(-20), AboutX(-10), AboutX(-20), AboutX(-50)}},
                          {"calf_l", {AboutX(-10), AboutX(-20), AboutX(-50), AboutX(-20), AboutX(-10)}},
                          {"spine_03", {AboutX(-10), I, AboutX(-10), I, AboutX(-10)}}});
}

const FZorvContentRegistration GFallLoop("/Game/Characters/Mannequins/Anims/Unarmed/Jump/MM_Fall_Loop", &BuildFallLoop);
const FZorvContentRegistration GChargedAttack("/Game/Characters/Mannequins/Anims/Unarmed/Attack/MM_ChargedAttack", &BuildChargedAttack);
const FZorvContentRegistration GAttack01("/Game/Characters/Mannequins/Anims/Unarmed/Attack/MM_Attack_01", &BuildPushAttack);
const FZorvContentRegistration GAttack02("/Game/Characters/Mannequins/Anims/Unarmed/Attack/MM_Attack_02", &BuildOneHandAttack);
const FZorvContentRegistration GAttack03("/Game/Characters/Mannequins/Anims/Unarmed/Attack/MM_Attack_03", &BuildArmLift);

// The hard hat hangs on the head bone at (19.2, -1.3, 0) turned by (pitch 0, yaw 90, roll -90);
// the head bone is turned so that this puts the hat level on the crown, brim forward.
FQuat HeadBoneRotation()
{
    const FQuat HatRelative(FRotator(0.0, 90.0, -90.0));
    const FQuat HatWanted = AboutZ(90.0); // hat forward (+x) along the figure's forward (+y)
    return HatWanted * HatRelative.Inverse();
}

UObject* BuildWorker(UObject* Package, FName AssetName)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>(Package, nullptr, AssetName);
    FSkeletonBuilder Bones{*Mesh, {}, {}};
    const int32 Root = Bones.Add("root", -1, FVector(0, 0, 0));
    const int32 Pelvis = Bones.Add("pelvis", Root, FVector(0, 0, 96));
    const int32 Spine01 = Bones.Add("spine_01", Pelvis, FVector(0, 0, 106));
    const int32 Spine03 = Bones.Add("spine_03", Spine01, FVector(0, 0, 122));
    const int32 Spine05 = Bones.Add("spine_05", Spine03, FVector(0, 0, 140));
    const int32 Neck = Bones.Add("neck_01", Spine05, FVector(0, 0, 152));
    // The hat sits with its base 10 cm above the eyes.
    const FQuat HeadRotation = HeadBoneRotation();
    const FVector HatAt(0, 0.5, 178);
    const int32 Head = Bones.Add("head", Neck, HatAt - HeadRotation.RotateVector(FVector(19.2, -1.3, 0)), HeadRotation);
    int32 UpperArm[2], LowerArm[2], Hand[2], Thigh[2], Calf[2], Foot[2];
    const char* UpperNames[2] = {"upperarm_l", "upperarm_r"};
    const char* LowerNames[2] = {"lowerarm_l", "lowerarm_r"};
    const char* HandNames[2] = {"hand_l", "hand_r"};
    const char* ThighNames[2] = {"thigh_l", "thigh_r"};
    const char* CalfNames[2] = {"calf_l", "calf_r"};
    const char* FootNames[2] = {"foot_l", "foot_r"};
    for (int32 Side = 0; Side < 2; ++Side)
    {
        // Left is +x, right is -x for a figure facing +y.
        const double X = Side == 0 ? 1.0 : -1.0;
        UpperArm[Side] = Bones.Add(UpperNames[Side], Spine05, FVector(21 * X, 0, 146));
        LowerArm[Side] = Bones.Add(LowerNames[Side], UpperArm[Side], FVector(22 * X, 0, 117));
        Hand[Side] = Bones.Add(HandNames[Side], LowerArm[Side], FVector(22.5 * X, 0, 91));
        Thigh[Side] = Bones.Add(ThighNames[Side], Pelvis, FVector(9.5 * X, 0, 90));
        Calf[Side] = Bones.Add(CalfNames[Side], Thigh[Side], FVector(9.5 * X, 0, 49));
        Foot[Side] = Bones.Add(FootNames[Side], Calf[Side], FVector(9.5 * X, 0, 9));
    }

    FPartBuilder Parts(*Mesh, {"M_Skin", "M_Shirt", "M_Trousers", "M_Eyes", "M_HiVis"});
    Mesh->SlotColors = {FLinearColor(0.6f, 0.36f, 0.24f, 1), FLinearColor(0.25f, 0.32f, 0.45f, 1), FLinearColor(0.1f, 0.14f, 0.24f, 1),
                        FLinearColor(0.02f, 0.02f, 0.025f, 1), FLinearColor(1.0f, 0.55f, 0.05f, 1)};
    // Hips, torso and vest.
    Parts.Box(Trousers, Pelvis, FVector(0, 0, 94), FVector(17, 10.5, 8));
    Parts.Box(Shirt, Spine03, FVector(0, 0, 114), FVector(15.5, 9.5, 12), White, 1.08f);
    Parts.Box(Shirt, Spine05, FVector(0, 0, 139), FVector(18, 10.5, 11), White, 0.92f);
    Parts.Box(HiVis, Spine03, FVector(0, 0, 116), FVector(16.5, 10.6, 13.5), White, 1.08f);
    Parts.Box(HiVis, Spine05, FVector(0, 0, 138.5), FVector(18.8, 11.4, 9.5), White, 0.9f);
    // Reflective bands round the vest.
    Parts.Box(HiVis, Spine03, FVector(0, 0, 110), FVector(17.4, 11.2, 1.6), BandShade);
    Parts.Box(HiVis, Spine05, FVector(0, 0, 140), FVector(19.6, 12.0, 1.6), BandShade);
    // Neck and head: skin, eyes, nose, ears, a brow.
    Parts.Box(Skin, Neck, FVector(0, 0, 155), FVector(5.5, 5.5, 5));
    Parts.Box(Skin, Head, FVector(0, 0.5, 170), FVector(10, 11, 12.5), White, 0.92f);
    Parts.Box(Skin, Head, FVector(0, 12.2, 167), FVector(1.6, 1.6, 2.8));
    Parts.Box(Skin, Head, FVector(10.2, 0, 169), FVector(1.2, 2.5, 3.5));
    Parts.Box(Skin, Head, FVector(-10.2, 0, 169), FVector(1.2, 2.5, 3.5));
    Parts.Box(Eyes, Head, FVector(4.2, 11.6, 172), FVector(1.8, 0.8, 1.5));
    Parts.Box(Eyes, Head, FVector(-4.2, 11.6, 172), FVector(1.8, 0.8, 1.5));
    Parts.Box(Eyes, Head, FVector(0, 11.4, 162.5), FVector(3.0, 0.5, 0.6));
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side == 0 ? 1.0 : -1.0;
        // Short sleeves with a vest-coloured band, bare forearms, hands.
        Parts.Box(Shirt, UpperArm[Side], FVector(21.5 * X, 0, 132), FVector(5.2, 5.5, 14), White, 0.9f);
        Parts.Box(HiVis, UpperArm[Side], FVector(21.5 * X, 0, 126), FVector(5.5, 5.8, 1.3), BandShade);
        Parts.Box(Skin, LowerArm[Side], FVector(22.2 * X, 0, 104), FVector(4.2, 4.4, 13), White, 1.1f);
        Parts.Box(Skin, Hand[Side], FVector(22.5 * X, 0.8, 85), FVector(3.2, 4.6, 6));
        Parts.Box(Skin, Hand[Side], FVector(22.5 * X - 2.5 * X, 3.5, 88), FVector(1.4, 1.4, 3));
        // Trousers and boots.
        Parts.Box(Trousers, Thigh[Side], FVector(9.5 * X, 0, 70), FVector(7.2, 7.8, 21), White, 1.1f);
        Parts.Box(Trousers, Calf[Side], FVector(9.5 * X, 0, 30), FVector(6.2, 6.6, 20), White, 1.12f);
        Parts.Box(Trousers, Foot[Side], FVector(9.5 * X, 3.5, 4.5), FVector(6.4, 12, 4.5), BootShade);
        Parts.Box(Trousers, Foot[Side], FVector(9.5 * X, 0, 11), FVector(6.6, 7.2, 3), BootShade);
    }

    // Poses: keyed rotations on top of the reference pose. A positive turn about x swings a
    // hanging limb forward.
    const FQuat I = FQuat::Identity;
    AddAnimation(*Mesh, "Idle", 3.f, true,
                 {{"spine_05", {I, AboutX(2.0), I}},
                  {"upperarm_l", {AboutY(-4.0), AboutY(-6.0), AboutY(-4.0)}},
                  {"upperarm_r", {AboutY(4.0), AboutY(6.0), AboutY(4.0)}}});
    AddAnimation(*Mesh, "Walk", 1.f, true,
                 {{"thigh_l", {AboutX(25), I, AboutX(-25), I, AboutX(25)}},
                  {"thigh_r", {AboutX(-25), I, AboutX(25), I, AboutX(-25)}},
                  {"calf_l", {AboutX(-5), AboutX(-35), AboutX(-5), AboutX(-10), AboutX(-5)}},
                  {"calf_r", {AboutX(-5), AboutX(-10), AboutX(-5), AboutX(-35), AboutX(-5)}},
                  {"upperarm_l", {AboutX(-22), I, AboutX(22), I, AboutX(-22)}},
                  {"upperarm_r", {AboutX(22), I, AboutX(-22), I, AboutX(22)}},
                  {"lowerarm_l", {AboutX(15), AboutX(10), AboutX(25), AboutX(10), AboutX(15)}},
                  {"lowerarm_r", {AboutX(25), AboutX(10), AboutX(15), AboutX(10), AboutX(25)}},
                  {"pelvis", {I, AboutZ(4), I, AboutZ(-4), I}}});
    // Carrying: arms forward and bent, holding something at the waist.
    AddAnimation(*Mesh, "Carry", 2.f, true,
                 {{"upperarm_l", {AboutX(35), AboutX(37), AboutX(35)}},
                  {"upperarm_r", {AboutX(35), AboutX(37), AboutX(35)}},
                  {"lowerarm_l", {AboutX(55), AboutX(55), AboutX(55)}},
                  {"lowerarm_r", {AboutX(55), AboutX(55), AboutX(55)}},
                  {"spine_05", {AboutX(-4), AboutX(-5), AboutX(-4)}}});
    return Mesh;
}

UObject* BuildWorkerArms(UObject* Package, FName AssetName)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>(Package, nullptr, AssetName);
    FSkeletonBuilder Bones{*Mesh, {}, {}};
    const int32 Root = Bones.Add("root", -1, FVector(0, 0, 0));
    const int32 HandR = Bones.Add("hand_r", Root, FVector(42, 18, -16));
    const int32 HandL = Bones.Add("hand_l", Root, FVector(40, -16, -19));
    FPartBuilder Parts(*Mesh, {"M_Skin", "M_Shirt", "M_HiVis"});
    Mesh->SlotColors = {FLinearColor(0.6f, 0.36f, 0.24f, 1), FLinearColor(0.25f, 0.32f, 0.45f, 1), FLinearColor(1.0f, 0.55f, 0.05f, 1)};
    // Forearms reach from below the view towards the hands; a short sleeve cuff near the elbow.
    auto Forearm = [&](int32 Bone, const FVector& Hand, const FVector& Elbow) {
        const FVector Dir = (Hand - Elbow).GetSafeNormal();
        const FVector Side = FVector::CrossProduct(Dir, FVector(0, 0, 1)).GetSafeNormal();
        const FVector Up = FVector::CrossProduct(Side, Dir).GetSafeNormal();
        auto Segment = [&](int32 Slot, const FVector& A, const FVector& B, double Half, const FLinearColor& Shade) {
            const FVector C[8] = {A - Side * Half - Up * Half, A + Side * Half - Up * Half, A + Side * Half + Up * Half, A - Side * Half + Up * Half,
                                  B - Side * Half - Up * Half, B + Side * Half - Up * Half, B + Side * Half + Up * Half, B - Side * Half + Up * Half};
            FSkeletalSection& S = Mesh->Sections[size_t(Slot)];
            ZorvMeshKit::AddHexahedron(S.Mesh, C, Shade, &S.VertexBones, Bone);
        };
        Segment(1, Elbow - Dir * 12.0, Elbow + Dir * 6.0, 5.4, White);
        Segment(2, Elbow + Dir * 2.0, Elbow + Dir * 4.5, 5.7, BandShade);
        Segment(0, Elbow + Dir * 6.0, Hand - Dir * 3.0, 4.2, White);
        Segment(0, Hand - Dir * 3.0, Hand + Dir * 6.0, 3.8, White);
    };
    Forearm(HandR, FVector(42, 18, -16), FVector(14, 25, -40));
    Forearm(HandL, FVector(40, -16, -19), FVector(12, -23, -42));
    AddAnimation(*Mesh, "Swing", 0.5f, false,
                 {{"hand_r", {FQuat::Identity, AboutY(-20), AboutY(25), FQuat::Identity}},
                  {"hand_l", {FQuat::Identity, AboutY(-15), AboutY(20), FQuat::Identity}}});
    return Mesh;
}

const FZorvContentRegistration GWorker("/Game/Zorvane/Art/Character/SKM_Worker", &BuildWorker);
const FZorvContentRegistration GWorkerArms("/Game/Zorvane/Art/Character/SKM_WorkerArms", &BuildWorkerArms);
} // namespace
