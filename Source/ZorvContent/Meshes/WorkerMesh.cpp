// "SKM_Worker": the crew's worker, a low-poly figure of boxes: boots, work trousers, a shirt
// under a high-visibility vest with reflective bands, bare forearms and hands with fingers, a
// head with a face (eyes, brows, nose, mouth, ears) under short back-and-sides hair, ready for
// the hard hat on its head bone. The hair and brows are the "M_Eyes" slot, which the looks
// colour with the hair colour; the eyes and lips are shades of the skin. It stands on its origin facing +Y (the body
// component turns it to face the worker's forward), about 1.8 m tall. Every part moves with one
// bone; the figure carries its idle, walk and carry loops. Its tool strokes and the bucket arm are
// the "MM_*" animations below, played on its bones.
//
// "SKM_WorkerArms": the first-person arms: sleeves, cuffs and hands reaching into the view from
// below, in the camera's frame (x forward, y right, z up), each hand a palm with four fingers
// curled round a grip and a thumb.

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

// Shades of the skin slot: the eyes nearly black, the lips a darker red-brown, the fingers'
// creases a touch darker than the palm.
constexpr FLinearColor EyeShade(0.07f, 0.06f, 0.06f, 1.f);
constexpr FLinearColor LipShade(0.62f, 0.36f, 0.34f, 1.f);
constexpr FLinearColor FingerShade(0.92f, 0.9f, 0.9f, 1.f);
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

// The held tool hangs on the right hand bone turned by the held pose: a long handle runs along
// the bone's -x, a short tool's nose along its +z and a bucket's rim up its +x. The bone is
// turned so that -x runs down the forearm, tipped 40 degrees forward (a shovel's blade ends by
// the toes, not in the ground), +z points ahead and up, and +x back up the arm.
FQuat HandBoneRotation()
{
    const FQuat Hanging(FVector(1, 1, 1).GetSafeNormal(), -120.0 * Deg); // x up, y left, z forward
    return AboutX(40.0) * Hanging;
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
        Hand[Side] = Bones.Add(HandNames[Side], LowerArm[Side], FVector(22.5 * X, 0, 91), Side == 1 ? HandBoneRotation() : FQuat::Identity);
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
    // Neck and head: a skull rounded over the crown, ears, the face at y 11.5.
    Parts.Box(Skin, Neck, FVector(0, 0, 155), FVector(5.5, 5.5, 5));
    Parts.Box(Skin, Head, FVector(0, 0.5, 167.5), FVector(9.3, 10.6, 10));
    Parts.Solid(Skin, Head, [](FRenderMeshSection& S) { ZorvMeshKit::AddDome(S, FVector(0, 0.5, 177), 9.9, 5.5, 1.1, 14, 4, White); });
    Parts.Box(Skin, Head, FVector(10.2, 0, 169), FVector(1.2, 2.5, 3.5));
    Parts.Box(Skin, Head, FVector(-10.2, 0, 169), FVector(1.2, 2.5, 3.5));
    // The face: a nose narrowing to its bridge, eyes under the brows, a mouth with its corners up.
    Parts.Box(Skin, Head, FVector(0, 12.3, 167.2), FVector(1.5, 1.4, 2.8), White, 0.65f);
    Parts.Box(Skin, Head, FVector(0, 11.9, 165.2), FVector(2.2, 1.2, 0.8), FingerShade);
    for (const double X : {4.0, -4.0})
    {
        Parts.Box(Skin, Head, FVector(X, 11.3, 171.4), FVector(1.25, 0.45, 1.15), EyeShade);
        Parts.Box(Eyes, Head, FVector(X * 1.05, 11.6, 174.3), FVector(2.4, 0.5, 0.55));
        Parts.Box(Skin, Head, FVector(X * 0.78, 11.45, 162.9), FVector(0.6, 0.4, 0.45), LipShade);
    }
    Parts.Box(Skin, Head, FVector(0, 11.45, 162.4), FVector(2.6, 0.42, 0.5), LipShade);
    // Short back and sides: a close crop over the crown (inside the bald scalp and the hard
    // hat), the back down to the nape, the sides above the ears, short sideburns.
    Parts.Solid(Eyes, Head, [](FRenderMeshSection& S) { ZorvMeshKit::AddDome(S, FVector(0, 0.5, 176.6), 10.3, 6.3, 1.1, 14, 4, White); });
    Parts.Box(Eyes, Head, FVector(0, -10.45, 171.5), FVector(9.0, 0.55, 5.5));
    Parts.Box(Eyes, Head, FVector(0, 11.5, 177.0), FVector(8.8, 0.5, 1.4));
    for (const double X : {9.95, -9.95})
    {
        Parts.Box(Eyes, Head, FVector(X * 0.99, -1.5, 175.0), FVector(0.55, 9.0, 2.6));
        Parts.Box(Eyes, Head, FVector(X * 0.99, 3.6, 171.3), FVector(0.5, 1.2, 2.2));
    }
    for (int32 Side = 0; Side < 2; ++Side)
    {
        const double X = Side == 0 ? 1.0 : -1.0;
        // Short sleeves with a vest-coloured band, bare forearms, hands.
        Parts.Box(Shirt, UpperArm[Side], FVector(21.5 * X, 0, 132), FVector(5.2, 5.5, 14), White, 0.9f);
        Parts.Box(HiVis, UpperArm[Side], FVector(21.5 * X, 0, 126), FVector(5.5, 5.8, 1.3), BandShade);
        Parts.Box(Skin, LowerArm[Side], FVector(22.2 * X, 0, 104), FVector(4.2, 4.4, 13), White, 1.1f);
        // The palm, four fingers hanging from it and the thumb in front on the inside.
        Parts.Box(Skin, Hand[Side], FVector(22.5 * X, 0.8, 87), FVector(3.0, 4.4, 4.2));
        for (int32 Finger = 0; Finger < 4; ++Finger)
        {
            const double Y = 0.8 + 2.2 * (Finger - 1.5);
            const double Length = Finger == 0 || Finger == 3 ? 2.4 : 2.9;
            Parts.Box(Skin, Hand[Side], FVector(22.5 * X - 0.3 * X, Y, 82.8 - Length), FVector(2.4, 0.95, Length), FingerShade);
        }
        Parts.Box(Skin, Hand[Side], FVector(22.5 * X - 2.4 * X, 4.6, 85.5), FVector(1.1, 1.1, 2.8), FingerShade);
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
    // Carrying a pail: the right arm hangs a little forward with the wrist cocked back so the
    // pail's bail hangs straight down from the hand (the hand's bone tips the held pose 40
    // degrees forward), the left arm bent as though to steady a load.
    AddAnimation(*Mesh, "Carry", 2.f, true,
                 {{"upperarm_l", {AboutX(35), AboutX(37), AboutX(35)}},
                  {"upperarm_r", {AboutX(8), AboutX(9), AboutX(8)}},
                  {"lowerarm_l", {AboutX(55), AboutX(55), AboutX(55)}},
                  {"lowerarm_r", {AboutX(6), AboutX(6), AboutX(6)}},
                  {"hand_r", {AboutY(-54), AboutY(-55), AboutY(-54)}},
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
    // Each hand is built in its own frame: Dir along the forearm, Side to the view's left and Up
    // out of the back of the hand; ThumbSide is the side towards the middle of the view.
    auto Forearm = [&](int32 Bone, const FVector& Hand, const FVector& Elbow, double ThumbSide) {
        const FVector Dir = (Hand - Elbow).GetSafeNormal();
        const FVector Side = FVector::CrossProduct(Dir, FVector(0, 0, 1)).GetSafeNormal();
        const FVector Up = FVector::CrossProduct(Side, Dir).GetSafeNormal();
        // A block from A to B, HalfSide wide and HalfUp thick about that line.
        auto Block = [&](int32 Slot, const FVector& A, const FVector& B, double HalfSide, double HalfUp, const FLinearColor& Shade) {
            const FVector W = Side * HalfSide, T = Up * HalfUp;
            const FVector C[8] = {A - W - T, A + W - T, A + W + T, A - W + T, B - W - T, B + W - T, B + W + T, B - W + T};
            FSkeletalSection& S = Mesh->Sections[size_t(Slot)];
            ZorvMeshKit::AddHexahedron(S.Mesh, C, Shade, &S.VertexBones, Bone);
        };
        auto Segment = [&](int32 Slot, const FVector& A, const FVector& B, double Half, const FLinearColor& Shade) {
            Block(Slot, A, B, Half, Half, Shade);
        };
        Segment(1, Elbow - Dir * 12.0, Elbow + Dir * 6.0, 5.4, White);
        Segment(2, Elbow + Dir * 2.0, Elbow + Dir * 4.5, 5.7, BandShade);
        Segment(0, Elbow + Dir * 6.0, Hand - Dir * 3.0, 4.2, White);
        // The palm, then four fingers: knuckles ahead and the tips curled down round a grip.
        Block(0, Hand - Dir * 3.0, Hand + Dir * 4.5, 4.0, 2.0, White);
        for (int32 Finger = 0; Finger < 4; ++Finger)
        {
            const FVector Across = Side * (2.1 * (Finger - 1.5));
            const double Reach = Finger == 0 || Finger == 3 ? 2.6 : 3.2;
            const FVector Knuckle = Hand + Dir * 4.5 + Across + Up * 0.4;
            const FVector Joint = Knuckle + Dir * Reach;
            Block(0, Knuckle - Dir * 0.5, Joint, 0.8, 1.0, FingerShade);
            Block(0, Joint - Dir * 0.4 + Up * 0.2, Joint + Dir * 0.8 - Up * 2.6, 0.75, 0.9, White);
        }
        // The thumb from the heel of the hand along the inner side, pointing ahead.
        const FVector ThumbRoot = Hand - Dir * 1.0 + Side * (3.6 * ThumbSide) - Up * 0.6;
        Block(0, ThumbRoot, ThumbRoot + Dir * 5.0 + Side * (0.8 * ThumbSide) - Up * 1.2, 1.0, 1.0, FingerShade);
    };
    Forearm(HandR, FVector(42, 18, -16), FVector(14, 25, -40), 1.0);
    Forearm(HandL, FVector(40, -16, -19), FVector(12, -23, -42), -1.0);
    AddAnimation(*Mesh, "Swing", 0.5f, false,
                 {{"hand_r", {FQuat::Identity, AboutY(-20), AboutY(25), FQuat::Identity}},
                  {"hand_l", {FQuat::Identity, AboutY(-15), AboutY(20), FQuat::Identity}}});
    return Mesh;
}

const FZorvContentRegistration GWorker("/Game/Zorvane/Art/Character/SKM_Worker", &BuildWorker);
const FZorvContentRegistration GWorkerArms("/Game/Zorvane/Art/Character/SKM_WorkerArms", &BuildWorkerArms);
} // namespace
