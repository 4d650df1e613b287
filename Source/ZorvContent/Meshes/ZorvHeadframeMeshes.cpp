// The timber headframe that stands over a shaft opening: a sill frame round the opening (it
// frames shafts up to 3.3 m across), two front legs leaning in to the head in an A, two back
// stays leaning out towards the winch (-X, behind the frame), girts and cross braces, and a cap
// of two bearers carrying the bearing blocks of the sheave's axle, 532 cm above the collar and
// 53.4 cm behind the shaft's centre, so that the skip rope drops from the wheel's front straight
// down the middle of the shaft and the back rope runs in over its top towards the winch. A small
// pitched rain cap of planks keeps the weather off the wheel. The wheel itself is its own mesh,
// "SM_Headframe_Sheave", so that it turns with the rope. Origin: the collar point, on the ground
// at the shaft's centre. Built the same on every machine.
//
//   "SM_Headframe_Timber"  the frame, its cap and bearings
//   "SM_Headframe_Sheave"  the wheel round its own centre, turning about y

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;

using ZorvMeshColours::Iron;
using ZorvMeshColours::SheaveRed;
using ZorvMeshColours::TimberDark;
using ZorvMeshColours::TimberWeathered;

constexpr double SheaveAxleZ = 532.0;
constexpr double SheaveBackCm = 53.4;
constexpr double SheaveRadius = 53.4;

/// Where a leg running from Foot to Head stands at height Z.
FVector OnLeg(const FVector& Foot, const FVector& Head, double Z)
{
    return Foot + (Head - Foot) * ((Z - Foot.Z) / (Head.Z - Foot.Z));
}

/// A beam between the two legs of a pair (mirrored in y) at height Z.
void AddGirt(FRenderMeshSection& S, const FVector& Foot, const FVector& Head, double Z, double Half, const FLinearColor& C)
{
    const FVector P = OnLeg(Foot, Head, Z);
    AddBeam(S, FVector(P.X, -P.Y, Z), FVector(P.X, P.Y, Z), Half, C);
}

void AddSheaveWheel(FRenderMeshSection& S)
{
    const FVector Centre(0, 0, 0);
    const FVector U(1, 0, 0), V(0, 0, 1);
    // Two flanges either side of the rope groove, and the groove's floor between them.
    ZorvMeshKit::AddBeamRing(S, Centre + FVector(0, -4.5, 0), U, V, SheaveRadius + 1.5, 2.4, 28, SheaveRed);
    ZorvMeshKit::AddBeamRing(S, Centre + FVector(0, 4.5, 0), U, V, SheaveRadius + 1.5, 2.4, 28, SheaveRed);
    ZorvMeshKit::AddBeamRing(S, Centre, U, V, SheaveRadius - 1.5, 2.6, 28, Iron);
    // Six spokes and the hub round the axle.
    for (int32 I = 0; I < 6; ++I)
    {
        const double A = I * 3.14159265358979 / 3.0;
        const FVector Out(std::cos(A), 0, std::sin(A));
        AddBeam(S, Centre + Out * 7.0, Centre + Out * (SheaveRadius - 3.0), 1.8, SheaveRed);
    }
    AddBox(S, Centre, FVector(8, 7, 8), Iron);
    AddBox(S, Centre, FVector(2.6, 12, 2.6), Iron);
}

void AddCapAndBearings(FRenderMeshSection& S)
{
    // Two bearers along the frame over the legs' heads, and a head block across them in front
    // of the wheel.
    for (const double Y : {-30.0, 30.0})
    {
        AddBeam(S, FVector(-72, Y, 552), FVector(44, Y, 552), 10, TimberWeathered);
    }
    AddBox(S, FVector(18, 0, 562), FVector(14, 42, 4), TimberDark);
    // The axle through two bearing blocks hung under the bearers.
    AddBox(S, FVector(-SheaveBackCm, 0, SheaveAxleZ), FVector(2.6, 26, 2.6), Iron);
    for (const double Y : {-22.0, 22.0})
    {
        AddBox(S, FVector(-SheaveBackCm, Y, SheaveAxleZ + 4), FVector(9, 4.5, 9), Iron);
        AddBox(S, FVector(-SheaveBackCm, Y, 540), FVector(13, 6, 2.5), Iron);
    }
    // The rain cap: two posts on the bearers and a pitched roof of planks over the wheel.
    for (const double X : {-112.0, 6.0})
    {
        for (const double Y : {-30.0, 30.0})
        {
            AddBeam(S, FVector(X, Y, 560), FVector(X, Y, 600), 3, TimberDark);
        }
    }
    const FVector RidgeAt(-SheaveBackCm, 0, 642);
    for (const double Y : {-24.0, -16.0, -8.0, 0.0, 8.0, 16.0, 24.0})
    {
        AddBeam(S, FVector(-116, Y, 598), FVector(RidgeAt.X, Y, RidgeAt.Z), 3.6, TimberWeathered);
        AddBeam(S, FVector(10, Y, 598), FVector(RidgeAt.X, Y, RidgeAt.Z), 3.6, TimberWeathered);
    }
}

TSharedPtr<FRenderMesh> MakeHeadframe()
{
    FRenderMeshSection S;
    // The sill frame round the opening, bolted at its corners.
    for (const double Y : {-205.0, 205.0})
    {
        AddBeam(S, FVector(-250, Y, 12), FVector(245, Y, 12), 12, TimberDark);
    }
    for (const double X : {-228.0, 222.0})
    {
        AddBeam(S, FVector(X, -218, 12), FVector(X, 218, 12), 11, TimberDark);
    }
    for (const double X : {-228.0, 222.0})
    {
        for (const double Y : {-205.0, 205.0})
        {
            AddBox(S, FVector(X, Y, 25), FVector(5, 5, 1.5), Iron);
        }
    }
    // Front legs: the A, leaning in to the head; back stays leaning out towards the winch.
    const FVector FrontFoot(40, 200, 24), FrontHead(4, 34, 548);
    const FVector BackFoot(-222, 188, 24), BackHead(-14, 34, 538);
    for (const double Side : {-1.0, 1.0})
    {
        const FVector Mirror(1, Side, 1);
        AddBeam(S, FrontFoot * Mirror, FrontHead * Mirror, 11, TimberWeathered);
        AddBeam(S, BackFoot * Mirror, BackHead * Mirror, 9.5, TimberWeathered);
        // A strut ties each back stay to its leg halfway up, and a knee brace below it.
        AddBeam(S, OnLeg(BackFoot, BackHead, 270) * Mirror, OnLeg(FrontFoot, FrontHead, 270) * Mirror, 6, TimberDark);
        AddBeam(S, OnLeg(BackFoot, BackHead, 60) * Mirror, OnLeg(FrontFoot, FrontHead, 270) * Mirror, 5, TimberDark);
        // Iron shoes where the legs meet the sills.
        AddBox(S, FrontFoot * Mirror + FVector(0, 0, 4), FVector(16, 16, 5), Iron);
        AddBox(S, BackFoot * Mirror + FVector(0, 0, 4), FVector(14, 14, 5), Iron);
    }
    // Girts across the A and across the back stays, with a cross brace in each bay of the A.
    const double Girts[] = {24, 170, 330, 460};
    for (int32 I = 1; I < 4; ++I)
    {
        AddGirt(S, FrontFoot, FrontHead, Girts[I], 7, TimberWeathered);
    }
    AddGirt(S, BackFoot, BackHead, 270, 6, TimberWeathered);
    for (int32 I = 0; I < 3; ++I)
    {
        const FVector Lo = OnLeg(FrontFoot, FrontHead, Girts[I] + 8), Hi = OnLeg(FrontFoot, FrontHead, Girts[I + 1] - 8);
        AddBeam(S, FVector(Lo.X, -Lo.Y, Lo.Z), FVector(Hi.X, Hi.Y, Hi.Z), 4.5, TimberDark);
        AddBeam(S, FVector(Lo.X, Lo.Y, Lo.Z), FVector(Hi.X, -Hi.Y, Hi.Z), 4.5, TimberDark);
    }
    AddCapAndBearings(S);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

const FZorvContentRegistration GHeadframe = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Headframe_Timber", &MakeHeadframe);
const FZorvContentRegistration GSheave = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Headframe_Sheave", &AddSheaveWheel);
} // namespace
