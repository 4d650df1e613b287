// The hoist's moving kit: the winches that stand on the ground behind a headframe, their rope
// drums (their own meshes, so that they turn with the rope), the electric winch's control lever
// and the skip bucket that hangs in the shaft. Origins: the winches on the ground under their
// middle; the drums at their axles, turning about y; the lever at its pivot; the skip on the
// ground under its middle, with the "Hook" socket where the rope holds its bail. Built the same
// on every machine.
//
//   "SM_Winch_Hand"            two timber skids, steel cheeks and a ratchet, the drum at 75 cm
//   "SM_Winch_Hand_Drum"       a 12.6 cm barrel wound with rope, flanges and two crank handles
//   "SM_Winch_Electric"        a steel skid with the motor, gearbox and control box
//   "SM_Winch_Electric_Drum"   a 14.7 cm barrel wound with rope between wide flanges
//   "SM_Winch_Electric_Lever"  the control lever with its red knob
//   "SM_Skip_Bucket"           a round yellow skip with banded rims and a bail to the hook

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;
using ZorvMeshKit::AddRod;

using namespace ZorvMeshColours;

constexpr double Pi = 3.14159265358979;

/// A round open tub standing on Base: the floor R0 across, walls flaring to R1 at Height, Wall thick.
void AddRoundTub(FRenderMeshSection& S, const FVector& Base, double R0, double R1, double Height, double Wall, int32 Sides, const FLinearColor& C)
{
    ZorvMeshKit::AddDisc(S, Base + FVector(0, 0, 0.5 * Wall), R0, 1.0, Wall, Sides, C);
    for (int32 I = 0; I < Sides; ++I)
    {
        const double A0 = 2.0 * Pi * I / Sides, A1 = 2.0 * Pi * (I + 1) / Sides;
        auto At = [&](double A, double R, double Z) { return Base + FVector(R * std::cos(A), R * std::sin(A), Z); };
        const FVector Corners[8] = {At(A0, R0 - Wall, 0), At(A0, R0, 0), At(A1, R0, 0), At(A1, R0 - Wall, 0),
                                    At(A0, R1 - Wall, Height), At(A0, R1, Height), At(A1, R1, Height), At(A1, R1 - Wall, Height)};
        ZorvMeshKit::AddHexahedron(S, Corners, C);
    }
}

/// A rope drum turning about y: a barrel of Radius wound with rope, flanges at ±HalfLength.
void AddDrum(FRenderMeshSection& S, double Radius, double HalfLength, double FlangeRadius)
{
    const FVector Side(0, 1, 0);
    AddRod(S, Side * -HalfLength, Side * HalfLength, Radius - 1.5, Radius - 1.5, DarkSteel, 14);
    // The wound rope: a few turns standing proud of the barrel.
    for (double Y = -HalfLength + 3.0; Y < HalfLength - 2.0; Y += 3.2)
    {
        AddRod(S, Side * (Y - 1.4), Side * (Y + 1.4), Radius, Radius, DarkSteelDeep, 14);
    }
    for (const double Y : {-HalfLength, HalfLength})
    {
        AddRod(S, Side * (Y - 1.5), Side * (Y + 1.5), FlangeRadius, FlangeRadius, SheaveRed, 18);
    }
    // A flat on each flange's rim shows the turning.
    for (const double Y : {-HalfLength, HalfLength})
    {
        AddBox(S, FVector(0, Y, FlangeRadius - 1.0), FVector(4, 2, 1.5), SafetyYellow);
    }
}

TSharedPtr<FRenderMesh> One(FRenderMeshSection&& S)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

TSharedPtr<FRenderMesh> MakeHandWinch()
{
    FRenderMeshSection S;
    for (const double Y : {-45.0, 45.0})
    {
        AddBeam(S, FVector(-60, Y, 7), FVector(60, Y, 7), 7, TimberWeathered);
    }
    for (const double X : {-50.0, 50.0})
    {
        AddBeam(S, FVector(X, -52, 16), FVector(X, 52, 16), 5, TimberDark);
    }
    // Two steel cheeks, an A each, carrying the axle's bearings at 75 cm.
    for (const double Y : {-36.0, 36.0})
    {
        AddBeam(S, FVector(-42, Y, 18), FVector(0, Y, 75), 3.5, Grey);
        AddBeam(S, FVector(42, Y, 18), FVector(0, Y, 75), 3.5, Grey);
        AddBeam(S, FVector(-28, Y, 38), FVector(28, Y, 38), 2.5, Grey);
        AddBox(S, FVector(0, Y, 75), FVector(7, 4, 7), Iron);
    }
    // The ratchet wheel and its pawl that hold the load between pulls.
    AddRod(S, FVector(0, 40, 75), FVector(0, 44, 75), 16, 16, Iron, 16);
    AddBeam(S, FVector(-26, 43, 48), FVector(-12, 43, 62), 2, SafetyYellow);
    return One(std::move(S));
}

TSharedPtr<FRenderMesh> MakeHandDrum()
{
    FRenderMeshSection S;
    AddDrum(S, 12.6, 30.0, 22.0);
    // The axle runs out through the cheeks to a crank handle each side, opposite each other.
    AddRod(S, FVector(0, -56, 0), FVector(0, 56, 0), 2.4, 2.4, Iron, 8);
    for (const double Side : {-1.0, 1.0})
    {
        const FVector Hub(0, Side * 54, 0), Throw(0, Side * 54, -Side * 30);
        AddBeam(S, Hub, Throw, 2.2, Iron);
        AddRod(S, Throw, Throw + FVector(0, Side * 16, 0), 2.6, 2.6, WoodDark, 8);
    }
    return One(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElectricWinch()
{
    FRenderMeshSection S;
    // The skid: two channels and cross members.
    for (const double Y : {-42.0, 42.0})
    {
        AddBox(S, FVector(-10, Y, 6), FVector(82, 5, 6), DarkSteelBlue);
    }
    for (const double X : {-80.0, 0.0, 62.0})
    {
        AddBox(S, FVector(X, 0, 10), FVector(5, 44, 4), DarkSteelBlue);
    }
    // The drum's bearing cheeks.
    for (const double Y : {-40.0, 40.0})
    {
        AddBox(S, FVector(32, Y, 30), FVector(16, 3, 28), MotorGreen);
        AddBox(S, FVector(32, Y, 52), FVector(6, 4, 6), Iron);
    }
    // The motor, its fan cowl and the gearbox between it and the drum.
    AddRod(S, FVector(-30, -30, 40), FVector(-30, 24, 40), 20, 20, MotorGreen, 16);
    AddRod(S, FVector(-30, -36, 40), FVector(-30, -30, 40), 17, 20, DarkSteel, 16);
    for (double Y = -26.0; Y < 22.0; Y += 6.0)
    {
        AddBox(S, FVector(-30, Y, 60.5), FVector(12, 1, 1), MotorGreen);
    }
    AddBox(S, FVector(2, 28, 40), FVector(14, 10, 22), DarkSteel);
    // The control box at the back corner, the lever's pivot on top.
    AddBox(S, FVector(-62, 40, 82), FVector(13, 9, 28), SafetyYellow);
    AddBox(S, FVector(-62, 49.5, 90), FVector(8, 0.6, 8), NearBlack);
    AddBox(S, FVector(-62, 40, 113), FVector(5, 6, 3), Iron);
    AddBox(S, FVector(-62, 40, 30), FVector(4, 4, 24), DarkSteel);
    return One(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElectricDrum()
{
    FRenderMeshSection S;
    AddDrum(S, 14.7, 34.0, 26.0);
    AddRod(S, FVector(0, -42, 0), FVector(0, 42, 0), 3.0, 3.0, Iron, 8);
    return One(std::move(S));
}

TSharedPtr<FRenderMesh> MakeLever()
{
    FRenderMeshSection S;
    AddRod(S, FVector(0, -3, 0), FVector(0, 3, 0), 2.2, 2.2, Iron, 8);
    AddRod(S, FVector(0, 0, 0), FVector(0, 0, 30), 1.3, 1.0, Steel, 8);
    AddRod(S, FVector(0, 0, 29), FVector(0, 0, 36), 3.0, 3.0, Red, 10);
    return One(std::move(S));
}

constexpr double SkipHookZ = 169.1;

UObject* BuildSkip(UObject* Package, FName Name)
{
    FRenderMeshSection S;
    AddRoundTub(S, FVector::ZeroVector, 40.0, 46.0, 95.0, 2.5, 20, SafetyYellow);
    // Banded rims at the foot and the lip, and a scuffed steel foot ring.
    AddRoundTub(S, FVector(0, 0, 88), 45.6, 47.4, 7.0, 3.0, 20, DarkSteel);
    AddRoundTub(S, FVector(0, 0, 0), 40.5, 41.6, 6.0, 3.0, 20, DarkSteel);
    // Trunnions either side and the bail from them up to the hook's eye.
    for (const double Y : {-1.0, 1.0})
    {
        AddRod(S, FVector(0, Y * 46, 70), FVector(0, Y * 54, 70), 4.0, 4.0, Iron, 8);
        AddBeam(S, FVector(0, Y * 53, 70), FVector(0, Y * 12, 158), 2.2, DarkSteel);
    }
    AddBeam(S, FVector(0, -12, 158), FVector(0, 12, 158), 2.5, DarkSteel);
    ZorvMeshKit::AddBeamRing(S, FVector(0, 0, SkipHookZ - 3.0), FVector(1, 0, 0), FVector(0, 0, 1), 6.0, 1.3, 10, Iron);
    UStaticMesh* Mesh = UStaticMesh::Create(Package, Name, One(std::move(S)));
    if (Mesh)
    {
        Mesh->AddSocket(FName("Hook"), FVector(0, 0, SkipHookZ));
    }
    return Mesh;
}

const FZorvContentRegistration GHandWinch = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Winch_Hand", &MakeHandWinch);
const FZorvContentRegistration GHandDrum = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Winch_Hand_Drum", &MakeHandDrum);
const FZorvContentRegistration GElectricWinch = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Winch_Electric", &MakeElectricWinch);
const FZorvContentRegistration GElectricDrum = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Winch_Electric_Drum", &MakeElectricDrum);
const FZorvContentRegistration GLever = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Winch_Electric_Lever", &MakeLever);
const FZorvContentRegistration GSkip("/Game/Zorvane/Art/Props/SM_Skip_Bucket", &BuildSkip);
} // namespace
