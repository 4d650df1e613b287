// The critters and their props, built the same on every machine:
//   "SKM_Kevin"             the camp's raccoon on the 23-bone critter rig: a stocky grey-brown body
//                           low on short dark legs, a pale face with a black bandit mask, round
//                           ears, a pointed pale snout with a black nose and a thick tail of dark
//                           rings. Head along +x, feet on z = 0, about 45 cm high and 85 cm long.
//   "SKM_Frankie"           the site's beaver on the same rig: a round, heavy chestnut-brown body
//                           higher at the hips, a blunt head with small round ears, a pale muzzle
//                           with two big orange front teeth, short dark legs with webbed hind
//                           feet and a flat, broad, scaled dark paddle of a tail lying low.
//                           Head along +x, about 50 cm high and 110 cm long.
//   "SM_Frankie_Stick"      his gift stick: a gnawed, peeled branch 52 cm long with a side twig and
//                           pale chewed ends, lying along x
//   "SM_Frankie_Dam"        his stick dam in the Grotto (a set-piece prop): a low bank of dark mud
//                           about 190 cm along y and 80 cm across, with three layers of gnawed
//                           sticks with chewed ends lying on it, the middle layer crossing the
//                           others, standing on z = 0 and about 40 cm high
//   "SM_Frankie_Note"       his note: a folded sheet of ruled paper (20 x 26 cm) tented on its fold
//   "SM_KevinDumpster"      his dumpster: a dark green steel bin 115 x 180 x 120 cm on four castors,
//                           with a rim, lifting pockets on the sides and the front (+x) plain for
//                           its painted label
//   "SM_KevinDumpster_Lid"  its lid in the hinge's frame: a ribbed dark plastic lid reaching +x
//                           from the hinge line at the back
// The rig poses the critter's bones in code every frame; the mesh has no animations.

#include "Engine/Render/Components/SkeletalMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/Meshes/ZorvSkeletonKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshKit::AddBox;
using ZorvMeshKit::SectionAsset;
using ZorvSkeletonKit::FPartBuilder;
using ZorvSkeletonKit::FSkeletonBuilder;

/// Where a four-legged critter's rig bones stand in its reference pose (component space, cm).
struct FCritterFrame
{
    FVector Pelvis, Spine, Chest, Neck, Head, Jaw, Mouth, Tail1, Tail2, Tail3;
    /// Shoulder and hip joints on the left (-y) side; the right side mirrors them.
    FVector Shoulder, Elbow, Wrist, Hip, Knee, Ankle;
};

/// The 23 rig bones in the rig's names, in parent-first order; returns the bone indices by name
/// order of the rig's slots.
TArray<int32> AddCritterBones(FSkeletonBuilder& Bones, const FCritterFrame& F)
{
    auto Mirror = [](const FVector& V) { return FVector(V.X, -V.Y, V.Z); };
    const int32 Root = Bones.Add("root", -1, FVector(0, 0, 0));
    const int32 Pelvis = Bones.Add("pelvis", Root, F.Pelvis);
    const int32 Spine = Bones.Add("spine", Pelvis, F.Spine);
    const int32 Chest = Bones.Add("chest", Spine, F.Chest);
    const int32 Neck = Bones.Add("neck", Chest, F.Neck);
    const int32 Head = Bones.Add("head", Neck, F.Head);
    const int32 Jaw = Bones.Add("jaw", Head, F.Jaw);
    const int32 Mouth = Bones.Add("mouth", Head, F.Mouth);
    const int32 Tail1 = Bones.Add("tail1", Pelvis, F.Tail1);
    const int32 Tail2 = Bones.Add("tail2", Tail1, F.Tail2);
    const int32 Tail3 = Bones.Add("tail3", Tail2, F.Tail3);
    const int32 UpperArmL = Bones.Add("upperarm_l", Chest, F.Shoulder);
    const int32 ForearmL = Bones.Add("forearm_l", UpperArmL, F.Elbow);
    const int32 HandL = Bones.Add("hand_l", ForearmL, F.Wrist);
    const int32 ThighL = Bones.Add("thigh_l", Pelvis, F.Hip);
    const int32 ShinL = Bones.Add("shin_l", ThighL, F.Knee);
    const int32 FootL = Bones.Add("foot_l", ShinL, F.Ankle);
    const int32 UpperArmR = Bones.Add("upperarm_r", Chest, Mirror(F.Shoulder));
    const int32 ForearmR = Bones.Add("forearm_r", UpperArmR, Mirror(F.Elbow));
    const int32 HandR = Bones.Add("hand_r", ForearmR, Mirror(F.Wrist));
    const int32 ThighR = Bones.Add("thigh_r", Pelvis, Mirror(F.Hip));
    const int32 ShinR = Bones.Add("shin_r", ThighR, Mirror(F.Knee));
    const int32 FootR = Bones.Add("foot_r", ShinR, Mirror(F.Ankle));
    return {Root, Pelvis, Spine, Chest, Neck, Head, Jaw, Mouth, Tail1, Tail2, Tail3, UpperArmL, ForearmL, HandL,
            ThighL, ShinL, FootL, UpperArmR, ForearmR, HandR, ThighR, ShinR, FootR};
}

enum EBone : int32
{
    BRoot, BPelvis, BSpine, BChest, BNeck, BHead, BJaw, BMouth, BTail1, BTail2, BTail3,
    BUpperArmL, BForearmL, BHandL, BThighL, BShinL, BFootL, BUpperArmR, BForearmR, BHandR, BThighR, BShinR, BFootR,
};

UObject* BuildKevin(UObject* Package, FName AssetName)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>(Package, nullptr, AssetName);
    FSkeletonBuilder Bones{*Mesh, {}, {}};
    FCritterFrame F;
    F.Pelvis = FVector(-16, 0, 25);
    F.Spine = FVector(-4, 0, 26);
    F.Chest = FVector(8, 0, 25);
    F.Neck = FVector(17, 0, 28);
    F.Head = FVector(24, 0, 32);
    F.Jaw = FVector(30, 0, 28);
    F.Mouth = FVector(37, 0, 28.5);
    F.Tail1 = FVector(-28, 0, 26);
    F.Tail2 = FVector(-40, 0, 23);
    F.Tail3 = FVector(-51, 0, 19);
    F.Shoulder = FVector(12, -7, 19);
    F.Elbow = FVector(13, -7.5, 10);
    F.Wrist = FVector(13, -7.5, 3);
    F.Hip = FVector(-18, -7.5, 21);
    F.Knee = FVector(-16, -8, 11);
    F.Ankle = FVector(-19, -8, 3);
    const TArray<int32> B = AddCritterBones(Bones, F);

    FPartBuilder Parts(*Mesh, {"M_Fur"});
    Mesh->SlotColors = {FLinearColor(1, 1, 1, 1)};
    const FLinearColor Fur(0.13f, 0.115f, 0.1f, 1.f);
    const FLinearColor Belly(0.26f, 0.24f, 0.21f, 1.f);
    const FLinearColor Pale(0.7f, 0.68f, 0.64f, 1.f);
    const FLinearColor Mask(0.012f, 0.012f, 0.014f, 1.f);
    const FLinearColor Dark(0.035f, 0.03f, 0.028f, 1.f);
    const FLinearColor Eye(0.9f, 0.75f, 0.3f, 1.f);
    auto Box = [&](EBone Bone, const FVector& C, const FVector& E, const FLinearColor& Shade, float Taper = 1.f) {
        Parts.Box(0, B[size_t(Bone)], C, E, Shade, Taper);
    };
    // A heavy, round-backed body that sits low: haunches wider than the shoulders.
    Box(BPelvis, FVector(-17, 0, 26), FVector(12, 11.5, 10), Fur, 0.85f);
    Box(BPelvis, FVector(-17, 0, 17.5), FVector(10, 9, 1.5), Belly);
    Box(BSpine, FVector(-3, 0, 27), FVector(8, 10.5, 9.5), Fur, 0.9f);
    Box(BChest, FVector(9, 0, 25.5), FVector(8, 9, 8.5), Fur, 0.85f);
    Box(BChest, FVector(10, 0, 17.8), FVector(6, 7, 1.2), Belly);
    Box(BNeck, FVector(18, 0, 28.5), FVector(4, 6.5, 6), Fur);
    // The head: a broad pale face with the black bandit mask across the eyes, ears and snout.
    Box(BHead, FVector(25, 0, 32.5), FVector(6, 7.5, 6.5), Fur, 0.8f);
    Box(BHead, FVector(29.5, 0, 34.2), FVector(2.6, 7.2, 2.2), Mask);
    Box(BHead, FVector(29, 0, 37.8), FVector(2.8, 5.5, 1.4), Pale);
    Box(BHead, FVector(29, 0, 30.8), FVector(2.9, 6.6, 1.6), Pale);
    for (const double Y : {-3.4, 3.4})
    {
        Box(BHead, FVector(32.2, Y, 34.6), FVector(0.6, 1.2, 1.0), Eye);
        Box(BHead, FVector(22.5, Y * 1.55, 39.5), FVector(2.0, 2.2, 2.6), Fur, 0.45f);
        Box(BHead, FVector(23.1, Y * 1.55, 39.3), FVector(1.4, 1.5, 1.8), Pale, 0.4f);
    }
    Box(BHead, FVector(34.5, 0, 30.5), FVector(3.8, 3.2, 2.4), Pale, 0.75f);
    Box(BHead, FVector(38.6, 0, 31.2), FVector(1.0, 1.4, 1.1), Mask);
    Box(BJaw, FVector(32, 0, 27.6), FVector(4.2, 2.6, 1.2), Belly);
    // A thick tail of dark rings, black at the tip.
    const FVector TailTip = F.Tail3 + (F.Tail3 - F.Tail2) * 0.6;
    const FVector Joints[4] = {F.Tail1, F.Tail2, F.Tail3, TailTip};
    const EBone TailBones[3] = {BTail1, BTail2, BTail3};
    for (int32 S = 0; S < 3; ++S)
    {
        const double Half = 5.2 - 0.6 * S;
        for (int32 Ring = 0; Ring < 2; ++Ring)
        {
            const FVector A = Joints[S] + (Joints[S + 1] - Joints[S]) * (0.5 * Ring);
            const FVector C = A + (Joints[S + 1] - Joints[S]) * 0.25;
            const FLinearColor Shade = (S == 2 && Ring == 1) ? Mask : (Ring == 0 ? Fur : Dark);
            Box(TailBones[S], C, FVector(std::abs(Joints[S + 1].X - Joints[S].X) * 0.27 + 0.6, Half, Half), Shade);
        }
    }
    // Short dark legs with black paws.
    auto Leg = [&](EBone Upper, EBone Middle, EBone Lower, const FVector& Top, const FVector& Mid, const FVector& Low) {
        Box(Upper, (Top + Mid) * 0.5, FVector(3.8, 3.4, std::abs(Top.Z - Mid.Z) * 0.5 + 1.5), Fur, 0.85f);
        Box(Middle, (Mid + Low) * 0.5, FVector(2.6, 2.6, std::abs(Mid.Z - Low.Z) * 0.5 + 0.8), Dark);
        Box(Lower, FVector(Low.X + 1.5, Low.Y, 1.6), FVector(3.4, 2.8, 1.6), Mask);
    };
    auto Mirror = [](const FVector& V) { return FVector(V.X, -V.Y, V.Z); };
    Leg(BUpperArmL, BForearmL, BHandL, F.Shoulder, F.Elbow, F.Wrist);
    Leg(BUpperArmR, BForearmR, BHandR, Mirror(F.Shoulder), Mirror(F.Elbow), Mirror(F.Wrist));
    Leg(BThighL, BShinL, BFootL, F.Hip, F.Knee, F.Ankle);
    Leg(BThighR, BShinR, BFootR, Mirror(F.Hip), Mirror(F.Knee), Mirror(F.Ankle));
    return Mesh;
}


UObject* BuildFrankie(UObject* Package, FName AssetName)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>(Package, nullptr, AssetName);
    FSkeletonBuilder Bones{*Mesh, {}, {}};
    FCritterFrame F;
    F.Pelvis = FVector(-18, 0, 30);
    F.Spine = FVector(-2, 0, 31);
    F.Chest = FVector(12, 0, 27);
    F.Neck = FVector(22, 0, 27);
    F.Head = FVector(30, 0, 29);
    F.Jaw = FVector(38, 0, 24);
    F.Mouth = FVector(45, 0, 24);
    F.Tail1 = FVector(-36, 0, 18);
    F.Tail2 = FVector(-50, 0, 10);
    F.Tail3 = FVector(-64, 0, 6);
    F.Shoulder = FVector(15, -9, 18);
    F.Elbow = FVector(16, -9.5, 10);
    F.Wrist = FVector(17, -9.5, 3);
    F.Hip = FVector(-22, -11, 22);
    F.Knee = FVector(-18, -11.5, 11);
    F.Ankle = FVector(-22, -11.5, 3);
    const TArray<int32> B = AddCritterBones(Bones, F);

    FPartBuilder Parts(*Mesh, {"M_Fur"});
    Mesh->SlotColors = {FLinearColor(1, 1, 1, 1)};
    const FLinearColor Fur(0.19f, 0.09f, 0.035f, 1.f);
    const FLinearColor Belly(0.3f, 0.17f, 0.08f, 1.f);
    const FLinearColor Muzzle(0.42f, 0.3f, 0.2f, 1.f);
    const FLinearColor Teeth(0.85f, 0.42f, 0.08f, 1.f);
    const FLinearColor Dark(0.04f, 0.025f, 0.015f, 1.f);
    const FLinearColor Tail(0.05f, 0.045f, 0.04f, 1.f);
    auto Box = [&](EBone Bone, const FVector& C, const FVector& E, const FLinearColor& Shade, float Taper = 1.f) {
        Parts.Box(0, B[size_t(Bone)], C, E, Shade, Taper);
    };
    // A round, heavy body, highest over the hips.
    Box(BPelvis, FVector(-20, 0, 29), FVector(15, 14, 14), Fur, 0.8f);
    Box(BSpine, FVector(-2, 0, 29), FVector(10, 13.5, 13), Fur, 0.85f);
    Box(BChest, FVector(12, 0, 26), FVector(8, 11.5, 10.5), Fur, 0.85f);
    Box(BChest, FVector(10, 0, 15.5), FVector(8, 8, 1.5), Belly);
    Box(BNeck, FVector(22, 0, 27), FVector(4, 9, 8), Fur);
    // A blunt head, small round ears, a pale muzzle and the orange front teeth.
    Box(BHead, FVector(31, 0, 29.5), FVector(7, 8.5, 7.5), Fur, 0.85f);
    for (const double Y : {-5.5, 5.5})
    {
        Box(BHead, FVector(27, Y, 37.5), FVector(1.6, 2, 1.8), Dark, 0.7f);
        Box(BHead, FVector(36.8, Y * 0.8, 32), FVector(0.6, 1.1, 1.1), Dark);
    }
    Box(BHead, FVector(39.5, 0, 27), FVector(3.5, 5.2, 3.6), Muzzle, 0.85f);
    Box(BHead, FVector(43.2, 0, 28.8), FVector(0.8, 2.2, 1.2), Dark);
    Box(BHead, FVector(42.5, 0, 22.8), FVector(0.8, 2.2, 2.4), Teeth);
    Box(BJaw, FVector(39, 0, 22.2), FVector(3.2, 4, 1.4), Belly);
    // The flat, broad paddle of a tail, scaled dark.
    Box(BTail1, FVector(-43, 0, 14), FVector(7, 6, 3.5), Tail, 0.9f);
    Box(BTail2, FVector(-57, 0, 8), FVector(7.5, 11, 1.8), Tail);
    Box(BTail3, FVector(-69, 0, 5), FVector(6, 10, 1.6), Tail, 0.8f);
    // Short dark legs; the hind feet are long and webbed.
    auto Mirror = [](const FVector& V) { return FVector(V.X, -V.Y, V.Z); };
    auto Leg = [&](EBone Upper, EBone Middle, EBone Lower, const FVector& Top, const FVector& Mid, const FVector& Low, bool bHind) {
        Box(Upper, (Top + Mid) * 0.5, FVector(5, 4.5, std::abs(Top.Z - Mid.Z) * 0.5 + 2), Fur, 0.85f);
        Box(Middle, (Mid + Low) * 0.5, FVector(3, 3, std::abs(Mid.Z - Low.Z) * 0.5 + 0.8), Dark);
        Box(Lower, FVector(Low.X + (bHind ? 4.0 : 1.5), Low.Y, 1.4), FVector(bHind ? 7.0 : 3.2, bHind ? 4.5 : 3.0, 1.4), Dark);
    };
    Leg(BUpperArmL, BForearmL, BHandL, F.Shoulder, F.Elbow, F.Wrist, false);
    Leg(BUpperArmR, BForearmR, BHandR, Mirror(F.Shoulder), Mirror(F.Elbow), Mirror(F.Wrist), false);
    Leg(BThighL, BShinL, BFootL, F.Hip, F.Knee, F.Ankle, true);
    Leg(BThighR, BShinR, BFootR, Mirror(F.Hip), Mirror(F.Knee), Mirror(F.Ankle), true);
    return Mesh;
}

void BuildFrankieStick(FRenderMeshSection& S)
{
    // A peeled branch along x, gnawed to pale points at both ends, with one side twig.
    const FLinearColor Wood(0.52f, 0.38f, 0.22f, 1.f);
    const FLinearColor Chewed(0.86f, 0.76f, 0.55f, 1.f);
    ZorvMeshKit::AddRod(S, FVector(-21, 0, 0), FVector(21, 0, 0.5), 2.2, 1.9, Wood, 8);
    ZorvMeshKit::AddRod(S, FVector(-26, 0, -0.2), FVector(-21, 0, 0), 0.9, 2.2, Chewed, 8);
    ZorvMeshKit::AddRod(S, FVector(21, 0, 0.5), FVector(26, 0, 0.6), 1.9, 0.8, Chewed, 8);
    ZorvMeshKit::AddRod(S, FVector(4, 0, 0.2), FVector(13, 8.5, 0.6), 0.9, 0.5, Wood, 6);
}

void BuildFrankieDam(FRenderMeshSection& S)
{
    // A mud bank along y packed with sticks lying on it. The sticks come from a fixed little
    // sequence so that every machine builds the same dam.
    const FLinearColor Mud(0.12f, 0.085f, 0.055f, 1.f);
    const FLinearColor Wood(0.42f, 0.29f, 0.16f, 1.f);
    const FLinearColor Grey(0.33f, 0.27f, 0.20f, 1.f);
    const FLinearColor Chewed(0.70f, 0.58f, 0.38f, 1.f);
    constexpr double Radius = 40.0, Height = 24.0, Stretch = 2.4;
    ZorvMeshKit::AddDome(S, FVector(0, 0, 0), Radius, Height, Stretch, 20, 5, Mud);
    // The bank's surface over (X, Y), 0 past its edge.
    auto BankZ = [&](double X, double Y) {
        const double Q = 1.0 - (X / Radius) * (X / Radius) - (Y / (Radius * Stretch)) * (Y / (Radius * Stretch));
        return Q > 0.0 ? Height * std::sqrt(Q) : 0.0;
    };
    uint32 Seed = 0x5eedda41u;
    auto Next = [&Seed]() {
        Seed = Seed * 1664525u + 1013904223u;
        return double((Seed >> 8) & 0xffff) / 65535.0;
    };
    // Each layer lies on the one below: along the bank first, then a few across it, then a
    // loose top of short ones.
    struct FLayer
    {
        int32 Count;
        double Lift, Depth, Spread, Length, Skew;
    };
    const FLayer Layers[] = {{11, 0.0, 30.0, 60.0, 85.0, 0.2}, {7, 5.0, 22.0, 55.0, 60.0, 1.3}, {6, 10.0, 14.0, 40.0, 45.0, 0.5}};
    for (const FLayer& L : Layers)
    {
        for (int32 I = 0; I < L.Count; ++I)
        {
            const double X = (Next() * 2.0 - 1.0) * L.Depth;
            const double Y = (Next() * 2.0 - 1.0) * L.Spread;
            const double Angle = 1.5707963 + (Next() * 2.0 - 1.0) * L.Skew;
            const double Length = L.Length * (0.6 + 0.4 * Next());
            const double R = 1.8 + 1.5 * Next();
            const FVector Along(std::cos(Angle), std::sin(Angle), 0.0);
            const FVector A2 = FVector(X, Y, 0) - Along * Length * 0.5, B2 = FVector(X, Y, 0) + Along * Length * 0.5;
            // Resting on the bank at both ends, half sunk into the mud.
            const FVector A(A2.X, A2.Y, BankZ(A2.X, A2.Y) + L.Lift + R * 0.4);
            const FVector B(B2.X, B2.Y, BankZ(B2.X, B2.Y) + L.Lift + R * 0.4);
            const FVector Dir = (B - A).GetSafeNormal();
            ZorvMeshKit::AddRod(S, A, B, R, R * 0.85, (I % 3 == 0) ? Grey : Wood, 7);
            ZorvMeshKit::AddRod(S, A - Dir * 2.0, A, R * 0.45, R, Chewed, 7);
            ZorvMeshKit::AddRod(S, B, B + Dir * 2.0, R * 0.85, R * 0.4, Chewed, 7);
        }
    }
}

void BuildFrankieNote(FRenderMeshSection& S)
{
    // A sheet folded once and set down tented on its fold, ruled lines on the outside.
    const FLinearColor Paper(0.93f, 0.91f, 0.84f, 1.f);
    const FLinearColor Rule(0.45f, 0.55f, 0.75f, 1.f);
    for (const double Side : {-1.0, 1.0})
    {
        const FVector C[8] = {FVector(-10, Side * 13.0, 0), FVector(10, Side * 13.0, 0), FVector(10, Side * 12.6, 0.4), FVector(-10, Side * 12.6, 0.4),
                              FVector(-10, Side * 0.2, 7.8), FVector(10, Side * 0.2, 7.8), FVector(10, 0, 8), FVector(-10, 0, 8)};
        ZorvMeshKit::AddHexahedron(S, C, Paper);
        for (int32 Line = 1; Line <= 4; ++Line)
        {
            const double T = Line / 5.0;
            AddBox(S, FVector(0, Side * (13.0 - 12.8 * T) + Side * 0.35, 8.0 * T + 0.15), FVector(8.5, 0.12, 0.12), Rule);
        }
    }
}

const FLinearColor BinGreen(0.12f, 0.26f, 0.16f, 1.f);
const FLinearColor BinDark(0.07f, 0.14f, 0.09f, 1.f);
const FLinearColor LidBlack(0.06f, 0.065f, 0.06f, 1.f);
const FLinearColor Rubber(0.05f, 0.05f, 0.05f, 1.f);
const FLinearColor Steel(0.45f, 0.46f, 0.47f, 1.f);

void BuildDumpster(FRenderMeshSection& S)
{
    // The bin stands on castors; its body spans x -57.5..57.5, y -90..90, 12..120 cm.
    AddBox(S, FVector(0, 0, 66), FVector(56, 88, 54), BinGreen);
    AddBox(S, FVector(0, 0, 121), FVector(58.5, 91, 3.2), BinDark);
    for (const double Y : {-91.5, 91.5})
    {
        // Lifting pockets on the ends.
        AddBox(S, FVector(0, Y, 92), FVector(30, 3, 6), BinDark);
        AddBox(S, FVector(0, Y, 50), FVector(40, 2, 2), BinDark);
    }
    // Ribs down the front and back.
    for (const double X : {-57.5, 57.5})
    {
        for (const double Y : {-60.0, 60.0})
        {
            AddBox(S, FVector(X, Y, 66), FVector(1.6, 3, 50), BinDark);
        }
    }
    for (const double X : {-44.0, 44.0})
    {
        for (const double Y : {-76.0, 76.0})
        {
            AddBox(S, FVector(X, Y, 10), FVector(4, 4, 2.5), Steel);
            AddBox(S, FVector(X, Y, 5), FVector(5, 2, 5), Rubber);
        }
    }
}

void BuildDumpsterLid(FRenderMeshSection& S)
{
    // In the hinge's frame: the lid reaches forward from the hinge line and overhangs the front.
    AddBox(S, FVector(58, 0, 1.5), FVector(59, 92, 1.6), LidBlack);
    for (const double Y : {-60.0, -20.0, 20.0, 60.0})
    {
        AddBox(S, FVector(58, Y, 3.6), FVector(56, 2.4, 0.8), LidBlack);
    }
    AddBox(S, FVector(116, 0, -2.5), FVector(1.4, 92, 4), LidBlack);
    AddBox(S, FVector(0, 0, 0), FVector(2.2, 90, 2.2), Steel);
}

const FZorvContentRegistration GKevin("/Game/Zorvane/Art/Critters/SKM_Kevin", &BuildKevin);
const FZorvContentRegistration GFrankie("/Game/Zorvane/Art/Critters/SKM_Frankie", &BuildFrankie);
const FZorvContentRegistration GFrankieStick = SectionAsset("/Game/Zorvane/Art/Comedy/SM_Frankie_Stick", &BuildFrankieStick);
const FZorvContentRegistration GFrankieDam = SectionAsset("/Game/Zorvane/Art/Props/SM_Frankie_Dam", &BuildFrankieDam);
const FZorvContentRegistration GFrankieNote = SectionAsset("/Game/Zorvane/Art/Comedy/SM_Frankie_Note", &BuildFrankieNote);
const FZorvContentRegistration GDumpster = SectionAsset("/Game/Zorvane/Art/Comedy/SM_KevinDumpster", &BuildDumpster);
const FZorvContentRegistration GDumpsterLid = SectionAsset("/Game/Zorvane/Art/Comedy/SM_KevinDumpster_Lid", &BuildDumpsterLid);
} // namespace
