// The worker's hand tools for digging and finishing the ground, held at the grip (the origin)
// with the working end towards +x and z up, all but the pail:
//   "SM_Shovel"          a wooden shaft with a D-grip behind and a steel blade ahead, ~105 cm
//   "SM_Bucket"          a galvanised pail standing on its floor at the origin, wider at the rim,
//                        its wire bail rising to the grip 46 cm up: the hand holds it there, and
//                        the spoil in it heaps up from its floor
//   "SM_GardenRake"      a shaft ending in a narrow steel head with ten teeth pointing down
//   "SM_LandscapeRake"   the same with a wide aluminium head and sixteen teeth
//   "SM_PlateCompactor"  a heavy steel plate under a red engine block and a guide handle

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::Grip;
using ZorvMeshColours::Steel;
using ZorvMeshColours::Wood;
using ZorvMeshColours::Zinc;

UObject* Finish(UObject* Package, FName AssetName, FRenderMeshSection&& S)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return UStaticMesh::Create(Package, AssetName, Mesh);
}

/// A round-ish shaft along x from X0 to X1 (a slim box), Radius cm thick.
void AddShaft(FRenderMeshSection& S, double X0, double X1, double Radius, const FLinearColor& Color)
{
    ZorvMeshKit::AddBox(S, FVector(0.5 * (X0 + X1), 0, 0), FVector(0.5 * (X1 - X0), Radius, Radius), Color);
}

UObject* BuildShovel(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    // D-grip behind the hand: two cheeks and a cross bar.
    ZorvMeshKit::AddBox(S, FVector(-10, 0, 0), FVector(1.2, 5.5, 1.4), Grip);
    ZorvMeshKit::AddBox(S, FVector(-5, 5, 0), FVector(5, 1, 1.2), Grip);
    ZorvMeshKit::AddBox(S, FVector(-5, -5, 0), FVector(5, 1, 1.2), Grip);
    AddShaft(S, 0, 78, 1.8, Wood);
    // The socket (a tapered collar) and the blade, dished slightly with a raised centre rib.
    ZorvMeshKit::AddTaperedBox(S, FVector(81, 0, 0), FVector(3, 2.6, 2.6), 1.5f, DarkSteel);
    const FVector Blade[8] = {FVector(84, -11, -0.4), FVector(106, -12.5, -2.5), FVector(106, 12.5, -2.5), FVector(84, 11, -0.4),
                              FVector(84, -11, 0.4),  FVector(106, -12.5, -1.7), FVector(106, 12.5, -1.7), FVector(84, 11, 0.4)};
    ZorvMeshKit::AddHexahedron(S, Blade, Steel);
    ZorvMeshKit::AddBox(S, FVector(92, 0, 0.6), FVector(7, 0.8, 0.5), DarkSteel);
    // The tip comes to a shallow point.
    const FVector Tip[8] = {FVector(106, -12.5, -2.5), FVector(112, -2, -3.2), FVector(112, 2, -3.2), FVector(106, 12.5, -2.5),
                            FVector(106, -12.5, -1.7), FVector(112, -2, -2.6), FVector(112, 2, -2.6), FVector(106, 12.5, -1.7)};
    ZorvMeshKit::AddHexahedron(S, Tip, Steel);
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildBucket(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    // A ring of tapered staves wider at the rim, and a floor.
    constexpr int32 Staves = 14;
    constexpr double Bottom = 0.0;
    constexpr double Top = 28.0;
    for (int32 I = 0; I < Staves; ++I)
    {
        const double A0 = 2.0 * UE_DOUBLE_PI * double(I) / Staves;
        const double A1 = 2.0 * UE_DOUBLE_PI * double(I + 1) / Staves;
        auto At = [](double A, double R, double Z) { return FVector(R * std::cos(A), R * std::sin(A), Z); };
        const FVector Stave[8] = {At(A0, 11.0, Bottom), At(A1, 11.0, Bottom), At(A1, 10.2, Bottom), At(A0, 10.2, Bottom),
                                  At(A0, 14.0, Top),    At(A1, 14.0, Top),    At(A1, 13.2, Top),    At(A0, 13.2, Top)};
        ZorvMeshKit::AddHexahedron(S, Stave, I % 2 ? Zinc : Steel);
    }
    ZorvMeshKit::AddDisc(S, FVector(0, 0, Bottom + 0.5), 10.6, 1.0, 1.0, Staves, Steel);
    // The ears on the rim and the wire bail rising from them to the wooden grip.
    for (const double Y : {13.8, -13.8})
    {
        ZorvMeshKit::AddBox(S, FVector(0, Y, Top), FVector(1.2, 0.8, 1.0), DarkSteel);
        ZorvMeshKit::AddBeam(S, FVector(0, Y, Top + 1.0), FVector(0, Y * 0.35, 45.6), 0.4, DarkSteel);
    }
    ZorvMeshKit::AddBox(S, FVector(0, 0, 45.6), FVector(0.4, 4.9, 0.4), DarkSteel);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 46.0), FVector(1.2, 4.5, 1.2), Grip);
    return Finish(Package, AssetName, std::move(S));
}

/// A rake: a shaft to +x ending in a head across y with Teeth teeth hanging down.
UObject* BuildRake(UObject* Package, FName AssetName, double HeadHalfWidth, int32 Teeth, const FLinearColor& HeadColor)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddBox(S, FVector(-3, 0, 0), FVector(3, 2.2, 2.2), Grip);
    AddShaft(S, 0, 120, 1.6, Wood);
    ZorvMeshKit::AddTaperedBox(S, FVector(122, 0, 0), FVector(2.5, 2.2, 2.2), 1.3f, DarkSteel);
    ZorvMeshKit::AddBox(S, FVector(125.5, 0, -0.5), FVector(1.5, HeadHalfWidth, 1.6), HeadColor);
    for (int32 I = 0; I < Teeth; ++I)
    {
        const double Y = -HeadHalfWidth + 1.0 + (2.0 * HeadHalfWidth - 2.0) * double(I) / double(Teeth - 1);
        ZorvMeshKit::AddTaperedBox(S, FVector(126.5, Y, -5.5), FVector(0.6, 0.5, 3.5), 1.0f, HeadColor);
    }
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildGardenRake(UObject* Package, FName AssetName)
{
    return BuildRake(Package, AssetName, 16.0, 10, Steel);
}

UObject* BuildLandscapeRake(UObject* Package, FName AssetName)
{
    return BuildRake(Package, AssetName, 36.0, 16, FLinearColor(0.74f, 0.76f, 0.78f, 1.0f));
}

UObject* BuildPlateCompactor(UObject* Package, FName AssetName)
{
    const FLinearColor Red(0.78f, 0.12f, 0.06f, 1.0f);
    FRenderMeshSection S;
    // The guide handle in the hands, running forward and down to the machine.
    ZorvMeshKit::AddBox(S, FVector(0, 0, 0), FVector(1.6, 18, 1.6), Grip);
    ZorvMeshKit::AddBox(S, FVector(0, 17, 0), FVector(1.2, 1.2, 1.2), DarkSteel);
    const FVector Arm[8] = {FVector(0, -1.2, -1.2), FVector(62, -1.2, -46), FVector(62, 1.2, -46), FVector(0, 1.2, -1.2),
                            FVector(0, -1.2, 1.2),  FVector(62, -1.2, -43.6), FVector(62, 1.2, -43.6), FVector(0, 1.2, 1.2)};
    ZorvMeshKit::AddHexahedron(S, Arm, DarkSteel);
    // Engine and its frame on the plate.
    ZorvMeshKit::AddBox(S, FVector(82, 0, -50), FVector(16, 13, 10), Red);
    ZorvMeshKit::AddBox(S, FVector(82, 0, -38), FVector(8, 9, 2.5), DarkSteel);
    ZorvMeshKit::AddDisc(S, FVector(82, 14, -50), 6, 1.0, 1.5, 12, DarkSteel);
    // The heavy vibrating plate, its front edge turned up.
    ZorvMeshKit::AddBox(S, FVector(84, 0, -64), FVector(26, 22, 2.5), Steel);
    const FVector Lip[8] = {FVector(110, -22, -66.5), FVector(115, -22, -60), FVector(115, 22, -60), FVector(110, 22, -66.5),
                            FVector(110, -22, -61.5), FVector(113, -22, -57.5), FVector(113, 22, -57.5), FVector(110, 22, -61.5)};
    ZorvMeshKit::AddHexahedron(S, Lip, Steel);
    return Finish(Package, AssetName, std::move(S));
}

const FZorvContentRegistration GShovel("/Game/Zorvane/Art/Props/SM_Shovel", &BuildShovel);
const FZorvContentRegistration GBucket("/Game/Zorvane/Art/Props/SM_Bucket", &BuildBucket);
const FZorvContentRegistration GGardenRake("/Game/Zorvane/Art/Props/SM_GardenRake", &BuildGardenRake);
const FZorvContentRegistration GLandscapeRake("/Game/Zorvane/Art/Props/SM_LandscapeRake", &BuildLandscapeRake);
const FZorvContentRegistration GPlateCompactor("/Game/Zorvane/Art/Props/SM_PlateCompactor", &BuildPlateCompactor);
} // namespace
