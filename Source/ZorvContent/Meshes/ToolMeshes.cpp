// The held meshes of the tools the shovel file does not build, under "/Game/Zorvane/Art/Props".
// Like the shovel they lie along +x with the hand at the origin and the working end ahead, z up:
//   picks and mattocks   a shaft with a crosswise head: a point one way, a point or an adze the other
//   spades               shaft, grip and blade; the power spade has a motor, the muck cannon a barrel
//   breakers             a T handle over a body and a long chisel
//   drills               a pistol-grip body with a spiral bit; the thermal lance a long tube and a hot tip
//   scanners             a hand-held box with a screen and an antenna
//   the big bucket (standing on its floor at the origin with its bail's grip 46 cm up, as the
//   pail), the air canister, the recall beacon, dynamite and the charges, each as its own shape
//   (the machines, the mining bot's drill rig among them, are built full size in
//   ZorvMachineMeshes.cpp)
// Also the bucket's dressing "SM_BucketFill" (the flat bed of spoil in a bucket, 26 cm across).

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::Grip;
using ZorvMeshColours::Plank;
using ZorvMeshColours::Red;
using ZorvMeshColours::SafetyYellow;
using ZorvMeshColours::Steel;
using ZorvMeshColours::Wood;

UObject* Finish(UObject* Package, FName AssetName, FRenderMeshSection&& S)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return UStaticMesh::Create(Package, AssetName, Mesh);
}

/// A round part along x from X0 to X1, radius R0 to R1.
void AlongX(FRenderMeshSection& S, double X0, double X1, double R0, double R1, const FLinearColor& C, double Y = 0, double Z = 0, int32 N = 10)
{
    FRenderMeshSection L;
    ZorvMeshKit::AddFrustum(L, FVector::ZeroVector, R0, R1, X1 - X0, N, C);
    ZorvMeshKit::AppendTransformed(S, L, FQuat(FVector(0, 1, 0), UE_DOUBLE_PI / 2), FVector(X0, Y, Z));
}

/// A round part along z.
void AlongZ(FRenderMeshSection& S, const FVector& Base, double R0, double R1, double H, const FLinearColor& C, int32 N = 12)
{
    ZorvMeshKit::AddFrustum(S, Base, R0, R1, H, N, C);
}

// --- Picks ---

struct FPickStyle
{
    FLinearColor Head;
    FLinearColor Handle;
    double Length;
    bool bAdze; // a flat blade on the lower side instead of a second point
    bool bBands;
};

void BuildPick(FRenderMeshSection& S, const FPickStyle& P)
{
    AlongX(S, -6, P.Length, 1.9, 2.2, P.Handle);
    if (P.bBands)
    {
        for (double X : {P.Length * 0.3, P.Length * 0.6})
        {
            AlongX(S, X, X + 2.5, 2.4, 2.4, SafetyYellow);
        }
    }
    const double X = P.Length + 2.0;
    ZorvMeshKit::AddBox(S, FVector(X, 0, 0), FVector(3.5, 3.0, 4.5), P.Head);
    // The pick point curving up.
    const FVector Up[8] = {FVector(X - 2.5, -2.2, 4), FVector(X + 2.5, -2.2, 4), FVector(X + 2.5, 2.2, 4), FVector(X - 2.5, 2.2, 4),
                           FVector(X - 4.5, -0.4, 26), FVector(X - 3.5, -0.4, 26), FVector(X - 3.5, 0.4, 26), FVector(X - 4.5, 0.4, 26)};
    ZorvMeshKit::AddHexahedron(S, Up, P.Head);
    if (P.bAdze)
    {
        const FVector Adze[8] = {FVector(X - 2.5, -2.5, -4), FVector(X + 2.5, -2.5, -4), FVector(X + 2.5, 2.5, -4), FVector(X - 2.5, 2.5, -4),
                                 FVector(X - 2.0, -4.5, -20), FVector(X + 1.5, -4.5, -20), FVector(X + 1.5, 4.5, -20), FVector(X - 2.0, 4.5, -20)};
        ZorvMeshKit::AddHexahedron(S, Adze, P.Head);
    }
    else
    {
        const FVector Down[8] = {FVector(X - 2.5, -2.2, -4), FVector(X + 2.5, -2.2, -4), FVector(X + 2.5, 2.2, -4), FVector(X - 2.5, 2.2, -4),
                                 FVector(X - 4.5, -0.4, -24), FVector(X - 3.5, -0.4, -24), FVector(X - 3.5, 0.4, -24), FVector(X - 4.5, 0.4, -24)};
        ZorvMeshKit::AddHexahedron(S, Down, P.Head);
    }
}

UObject* PickMesh(UObject* Package, FName AssetName, const FPickStyle& Style)
{
    FRenderMeshSection S;
    BuildPick(S, Style);
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildPickaxe(UObject* P, FName N) { return PickMesh(P, N, {Steel, Wood, 70, false, false}); }
UObject* BuildMattock(UObject* P, FName N) { return PickMesh(P, N, {DarkSteel, Wood, 74, true, false}); }
UObject* BuildForgedMattock(UObject* P, FName N) { return PickMesh(P, N, {FLinearColor(0.3f, 0.26f, 0.24f, 1), FLinearColor(0.42f, 0.26f, 0.12f, 1), 76, true, true}); }
UObject* BuildHeirloomPick(UObject* P, FName N) { return PickMesh(P, N, {FLinearColor(0.7f, 0.55f, 0.3f, 1), FLinearColor(0.35f, 0.2f, 0.1f, 1), 72, false, true}); }
UObject* BuildTungstenMattock(UObject* P, FName N) { return PickMesh(P, N, {FLinearColor(0.36f, 0.4f, 0.46f, 1), Grip, 78, true, true}); }

// --- Spades ---

void SpadeBlade(FRenderMeshSection& S, double X0, double Length, double HalfWidth, const FLinearColor& C)
{
    const FVector Blade[8] = {FVector(X0, -HalfWidth * 0.9, -0.4), FVector(X0 + Length, -HalfWidth, -2.5), FVector(X0 + Length, HalfWidth, -2.5),
                              FVector(X0, HalfWidth * 0.9, -0.4),  FVector(X0, -HalfWidth * 0.9, 0.4),  FVector(X0 + Length, -HalfWidth, -1.7),
                              FVector(X0 + Length, HalfWidth, -1.7), FVector(X0, HalfWidth * 0.9, 0.4)};
    ZorvMeshKit::AddHexahedron(S, Blade, C);
}

void SpadeGrip(FRenderMeshSection& S, const FLinearColor& C)
{
    ZorvMeshKit::AddBox(S, FVector(-10, 0, 0), FVector(1.2, 5.5, 1.4), C);
    ZorvMeshKit::AddBox(S, FVector(-5, 5, 0), FVector(5, 1, 1.2), C);
    ZorvMeshKit::AddBox(S, FVector(-5, -5, 0), FVector(5, 1, 1.2), C);
}

UObject* BuildSpade2(UObject* Package, FName AssetName)
{
    // The square-mouthed steel-shafted spade.
    FRenderMeshSection S;
    SpadeGrip(S, FLinearColor(0.1f, 0.3f, 0.6f, 1));
    AlongX(S, 0, 80, 1.7, 1.7, Steel);
    ZorvMeshKit::AddTaperedBox(S, FVector(82, 0, 0), FVector(3, 2.6, 2.6), 1.5f, DarkSteel);
    SpadeBlade(S, 85, 24, 13.5, FLinearColor(0.62f, 0.64f, 0.68f, 1));
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildTrenchSpade(UObject* Package, FName AssetName)
{
    // Long and narrow, for cutting deep straight trenches.
    FRenderMeshSection S;
    SpadeGrip(S, Grip);
    AlongX(S, 0, 86, 1.7, 1.8, Wood);
    ZorvMeshKit::AddTaperedBox(S, FVector(88, 0, 0), FVector(3, 2.2, 2.2), 1.3f, DarkSteel);
    SpadeBlade(S, 90, 32, 6.5, Steel);
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildPowerSpade(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    SpadeGrip(S, Grip);
    AlongX(S, 0, 70, 2.2, 2.2, DarkSteel);
    // The motor housing with its cooling fins, then the vibrating blade.
    ZorvMeshKit::AddBox(S, FVector(40, 0, 6), FVector(9, 5.5, 5), SafetyYellow);
    for (int32 I = 0; I < 4; ++I)
    {
        ZorvMeshKit::AddBox(S, FVector(34 + 4 * I, 0, 11.5), FVector(0.6, 5.0, 0.8), DarkSteel);
    }
    ZorvMeshKit::AddBox(S, FVector(73, 0, 0), FVector(4, 4, 3), DarkSteel);
    SpadeBlade(S, 77, 26, 12.5, Steel);
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildMuckCannon(UObject* Package, FName AssetName)
{
    // A fat barrel fed from a hopper on top, with a pistol grip and a fore grip.
    FRenderMeshSection S;
    const FLinearColor Green(0.2f, 0.45f, 0.2f, 1);
    AlongX(S, 0, 70, 7.0, 6.0, Green, 0, 4, 14);
    AlongX(S, 70, 80, 7.5, 7.5, DarkSteel, 0, 4, 14);
    AlongZ(S, FVector(30, 0, 10), 5.5, 9.0, 12.0, SafetyYellow);
    ZorvMeshKit::AddBox(S, FVector(5, 0, -6), FVector(2.5, 2, 6), Grip);
    ZorvMeshKit::AddBox(S, FVector(45, 0, -5), FVector(2, 2, 5), Grip);
    return Finish(Package, AssetName, std::move(S));
}

// --- Breakers ---

UObject* BreakerMesh(UObject* Package, FName AssetName, const FLinearColor& Body, double Length, bool bHose)
{
    FRenderMeshSection S;
    // The T handle at the hand, the body, the collar and the chisel.
    ZorvMeshKit::AddBox(S, FVector(0, 0, 0), FVector(2.0, 16.0, 2.0), Grip);
    AlongX(S, 1, Length * 0.55, 6.5, 6.0, Body, 0, 0, 12);
    AlongX(S, Length * 0.55, Length * 0.62, 4.0, 3.5, DarkSteel);
    AlongX(S, Length * 0.62, Length, 1.6, 0.4, Steel, 0, 0, 8);
    if (bHose)
    {
        AlongX(S, 4, 14, 1.2, 1.2, Grip, 0, 8);
        ZorvMeshKit::AddBox(S, FVector(9, 0, 10), FVector(1.5, 1.5, 3), FLinearColor(0.8f, 0.6f, 0.1f, 1));
    }
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildJackhammer(UObject* P, FName N) { return BreakerMesh(P, N, Red, 72, false); }
UObject* BuildPneumaticBreaker(UObject* P, FName N) { return BreakerMesh(P, N, SafetyYellow, 80, true); }
UObject* BuildHydraulicBreaker(UObject* P, FName N) { return BreakerMesh(P, N, FLinearColor(0.15f, 0.3f, 0.65f, 1), 86, true); }

// --- Drills ---

UObject* BuildDrill(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    // Pistol grip under the body, the chuck and a spiral bit.
    ZorvMeshKit::AddBox(S, FVector(0, 0, -7), FVector(2.5, 2.2, 7), Grip, nullptr, 0);
    ZorvMeshKit::AddBox(S, FVector(4, 0, 2), FVector(10, 4, 4.5), FLinearColor(0.85f, 0.35f, 0.05f, 1));
    ZorvMeshKit::AddBox(S, FVector(0, 0, -14.5), FVector(4, 3, 1.5), DarkSteel);
    AlongX(S, 14, 19, 2.6, 1.8, DarkSteel, 0, 2);
    for (int32 I = 0; I < 8; ++I)
    {
        const double A = I * UE_DOUBLE_PI / 4;
        ZorvMeshKit::AddBox(S, FVector(21 + 3 * I, 0.5 * std::cos(A), 2 + 0.5 * std::sin(A)), FVector(1.6, 1.0, 1.0), Steel);
    }
    AlongX(S, 44, 47, 0.9, 0.1, Steel, 0, 2, 6);
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildThermalLance(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddBox(S, FVector(0, 0, -6), FVector(2.5, 2.2, 6), Grip);
    AlongX(S, -6, 12, 3.0, 3.0, DarkSteel, 0, 1);
    AlongZ(S, FVector(-2, 0, 4), 2.0, 2.0, 6.0, Red, 8);
    AlongX(S, 12, 78, 1.1, 1.1, Steel, 0, 1, 8);
    // The glowing tip.
    AlongX(S, 78, 82, 1.4, 0.8, FLinearColor(4.0f, 1.8f, 0.4f, 1), 0, 1, 8);
    return Finish(Package, AssetName, std::move(S));
}

// --- Scanners ---

UObject* ScannerMesh(UObject* Package, FName AssetName, const FLinearColor& Case, const FLinearColor& Screen, bool bDish)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddBox(S, FVector(0, 0, -6), FVector(2.5, 2.2, 6), Grip);
    ZorvMeshKit::AddBox(S, FVector(6, 0, 3), FVector(9, 6.5, 3.5), Case);
    // The screen faces the user (up and back); buttons below it.
    ZorvMeshKit::AddBox(S, FVector(5, 0, 6.7), FVector(6, 5, 0.3), Screen);
    for (int32 I = 0; I < 3; ++I)
    {
        ZorvMeshKit::AddBox(S, FVector(12.5, -3 + 3 * I, 6.6), FVector(0.8, 0.8, 0.3), I == 1 ? Red : DarkSteel);
    }
    AlongZ(S, FVector(13, 4.5, 6.5), 0.5, 0.3, 10.0, DarkSteel, 6);
    ZorvMeshKit::AddBox(S, FVector(13, 4.5, 16.8), FVector(0.8, 0.8, 0.8), Red);
    if (bDish)
    {
        AlongX(S, 15, 18, 2.0, 6.0, Steel, 0, 3, 12);
    }
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildScanner(UObject* P, FName N) { return ScannerMesh(P, N, SafetyYellow, FLinearColor(0.1f, 0.9f, 0.4f, 1), false); }
UObject* BuildScanner2(UObject* P, FName N) { return ScannerMesh(P, N, FLinearColor(0.2f, 0.25f, 0.3f, 1), FLinearColor(0.2f, 0.6f, 1.2f, 1), true); }

// --- Containers and small kit ---

UObject* BuildBigBucket(UObject* Package, FName AssetName)
{
    // A wide builder's tub in black rubber with two grips and a steel bail to the hand.
    FRenderMeshSection S;
    const FLinearColor Rubber(0.1f, 0.1f, 0.11f, 1);
    AlongZ(S, FVector(0, 0, 0), 13.0, 17.0, 32.0, Rubber, 16);
    AlongZ(S, FVector(0, 0, 31), 17.8, 17.8, 1.8, FLinearColor(0.16f, 0.16f, 0.17f, 1), 16);
    for (const double Y : {18.5, -18.5})
    {
        ZorvMeshKit::AddBox(S, FVector(0, Y, 32), FVector(4, 1.2, 1.2), Rubber);
        ZorvMeshKit::AddBeam(S, FVector(0, Y, 33), FVector(0, Y * 0.3, 45.5), 0.5, Steel);
    }
    ZorvMeshKit::AddBox(S, FVector(0, 0, 46), FVector(0.8, 5.6, 0.8), Steel);
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildAirCanister(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    const FLinearColor Blue(0.2f, 0.45f, 0.85f, 1);
    AlongZ(S, FVector(0, 0, -12), 5.0, 5.0, 22.0, Blue, 14);
    ZorvMeshKit::AddDome(S, FVector(0, 0, 10), 5.0, 3.0, 1.0, 14, 3, Blue);
    AlongZ(S, FVector(0, 0, 12.5), 1.2, 1.2, 3.0, Steel, 8);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 16), FVector(3.0, 0.8, 0.6), Red);
    ZorvMeshKit::AddBox(S, FVector(0, 5.1, 0), FVector(3.0, 0.2, 5.0), FLinearColor(0.95f, 0.95f, 0.95f, 1));
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildRecallBeacon(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddBox(S, FVector(0, 0, 0), FVector(4.5, 4.5, 6.0), SafetyYellow);
    AlongZ(S, FVector(0, 0, 6), 2.8, 2.8, 4.0, FLinearColor(2.0f, 0.3f, 0.1f, 1), 10);
    ZorvMeshKit::AddDome(S, FVector(0, 0, 10), 2.8, 2.0, 1.0, 10, 2, FLinearColor(2.0f, 0.3f, 0.1f, 1));
    AlongZ(S, FVector(3, 3, 6), 0.4, 0.3, 12.0, DarkSteel, 6);
    return Finish(Package, AssetName, std::move(S));
}

void Stick(FRenderMeshSection& S, double Y, double Z)
{
    AlongX(S, -10, 10, 1.6, 1.6, FLinearColor(0.8f, 0.12f, 0.1f, 1), Y, Z, 10);
    AlongX(S, 10, 10.6, 1.7, 1.7, FLinearColor(0.85f, 0.8f, 0.7f, 1), Y, Z, 10);
}

/// A charge whose burning fuse ends at FuseTip: the "Fuse" socket the spark sits on.
UObject* FinishCharge(UObject* Package, FName AssetName, FRenderMeshSection&& S, const FVector& FuseTip)
{
    UObject* Mesh = Finish(Package, AssetName, std::move(S));
    if (UStaticMesh* Static = Cast<UStaticMesh>(Mesh))
    {
        Static->AddSocket(FName("Fuse"), FuseTip);
    }
    return Mesh;
}

UObject* BuildDynamiteStick(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    Stick(S, 0, 0);
    AlongX(S, 10.6, 16, 0.3, 0.3, FLinearColor(0.25f, 0.2f, 0.15f, 1), 0, 0, 5);
    return FinishCharge(Package, AssetName, std::move(S), FVector(16, 0, 0));
}

UObject* BuildDynamiteBundle(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    Stick(S, -1.7, 0);
    Stick(S, 1.7, 0);
    Stick(S, 0, 2.9);
    for (double X : {-5.0, 5.0})
    {
        ZorvMeshKit::AddBox(S, FVector(X, 0, 1.2), FVector(1.0, 3.8, 3.4), FLinearColor(0.75f, 0.7f, 0.6f, 1));
    }
    AlongX(S, 10.6, 17, 0.3, 0.3, FLinearColor(0.25f, 0.2f, 0.15f, 1), 0, 2.9, 5);
    return FinishCharge(Package, AssetName, std::move(S), FVector(17, 0, 2.9));
}

UObject* BuildMiningCharge(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddBox(S, FVector(0, 0, 0), FVector(6, 4.5, 4.5), FLinearColor(0.3f, 0.35f, 0.25f, 1));
    ZorvMeshKit::AddBox(S, FVector(0, 0, 4.8), FVector(3, 2.5, 0.5), SafetyYellow);
    ZorvMeshKit::AddBox(S, FVector(2, 0, 5.6), FVector(0.8, 0.8, 0.5), Red);
    AlongX(S, 6, 11, 0.3, 0.3, FLinearColor(0.25f, 0.2f, 0.15f, 1), 0, 2, 5);
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildShapedCharge(UObject* Package, FName AssetName)
{
    // A cone that points its blast forward, on three short legs.
    FRenderMeshSection S;
    AlongX(S, 0, 14, 7.0, 2.0, FLinearColor(0.55f, 0.5f, 0.2f, 1), 0, 0, 14);
    for (int32 I = 0; I < 3; ++I)
    {
        const double A = 2 * UE_DOUBLE_PI * I / 3;
        AlongX(S, -5, 0, 0.5, 0.5, DarkSteel, 6.5 * std::cos(A), 6.5 * std::sin(A), 6);
    }
    AlongX(S, 14, 18, 0.3, 0.3, FLinearColor(0.25f, 0.2f, 0.15f, 1), 0, 0, 5);
    return Finish(Package, AssetName, std::move(S));
}

// --- Bucket dressing ---

UObject* BuildBucketFill(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 0), 12.8, 1.0, 1.0, 16, FLinearColor(1, 1, 1, 1));
    ZorvMeshKit::AddDome(S, FVector(0, 0, 0.5), 10.0, 2.5, 1.0, 12, 2, FLinearColor(0.9f, 0.9f, 0.9f, 1));
    return Finish(Package, AssetName, std::move(S));
}

#define ZORV_PROP(Name) const FZorvContentRegistration G##Name("/Game/Zorvane/Art/Props/SM_" #Name, &Build##Name);
ZORV_PROP(Pickaxe)
ZORV_PROP(Mattock)
ZORV_PROP(ForgedMattock)
ZORV_PROP(HeirloomPick)
ZORV_PROP(TungstenMattock)
ZORV_PROP(Spade2)
ZORV_PROP(TrenchSpade)
ZORV_PROP(PowerSpade)
ZORV_PROP(MuckCannon)
ZORV_PROP(Jackhammer)
ZORV_PROP(PneumaticBreaker)
ZORV_PROP(HydraulicBreaker)
ZORV_PROP(Drill)
ZORV_PROP(ThermalLance)
ZORV_PROP(Scanner)
ZORV_PROP(Scanner2)
ZORV_PROP(BigBucket)
ZORV_PROP(AirCanister)
ZORV_PROP(RecallBeacon)
ZORV_PROP(DynamiteStick)
ZORV_PROP(DynamiteBundle)
ZORV_PROP(MiningCharge)
ZORV_PROP(ShapedCharge)
ZORV_PROP(BucketFill)
#undef ZORV_PROP
} // namespace
