// The moving and glowing parts the processing machines hang on their bodies, under
// "/Game/Zorvane/Art/Props", each centred on the point the machine places it at:
//   "SM_OreWasher_Drum"    the washer's perforated trommel drum along x, 70 cm long, 32 cm round,
//                          with hoops at its ends and middle and lifter bars inside the shell
//   "SM_Crusher_Flywheel"  a spoked cast flywheel 90 cm across turning about y, with its hub
//   "SM_Smelter_Mouth"     the arched fire mouth of the smelter, facing +x, painted by the glow
//   "SM_GlassKiln_Window"  the kiln's round peep window, facing +x, painted by the glow

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::Steel;

constexpr double Pi = 3.14159265358979;
const FLinearColor Hot(1.f, 0.85f, 0.6f, 1.f);

void BuildOreWasherDrum(FRenderMeshSection& S)
{
    ZorvMeshKit::AddRod(S, FVector(-35, 0, 0), FVector(35, 0, 0), 30.0, 30.0, Steel, 18);
    for (double X : {-33.0, 0.0, 33.0})
    {
        ZorvMeshKit::AddRod(S, FVector(X - 2.5, 0, 0), FVector(X + 2.5, 0, 0), 32.0, 32.0, DarkSteel, 18);
    }
    // The holes of the screen: dark studs in rows round the shell.
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 K = 0; K < 12; ++K)
        {
            const double A = 2.0 * Pi * (K + 0.5 * (Row % 2)) / 12.0;
            const double X = -24.0 + 16.0 * Row;
            ZorvMeshKit::AddBox(S, FVector(X, 30.2 * std::cos(A), 30.2 * std::sin(A)), FVector(2.0, 1.6, 1.6), DarkSteel);
        }
    }
    ZorvMeshKit::AddRod(S, FVector(-42, 0, 0), FVector(42, 0, 0), 4.0, 4.0, DarkSteel, 10);
}

void BuildCrusherFlywheel(FRenderMeshSection& S)
{
    const FLinearColor CastIron(0.24f, 0.24f, 0.26f, 1.f);
    ZorvMeshKit::AddBeamRing(S, FVector::ZeroVector, FVector(1, 0, 0), FVector(0, 0, 1), 42.0, 4.0, 24, CastIron);
    for (int32 K = 0; K < 6; ++K)
    {
        const double A = 2.0 * Pi * K / 6.0;
        ZorvMeshKit::AddBeam(S, FVector(7.0 * std::cos(A), 0, 7.0 * std::sin(A)), FVector(39.0 * std::cos(A), 0, 39.0 * std::sin(A)), 2.2, CastIron);
    }
    ZorvMeshKit::AddRod(S, FVector(0, -7, 0), FVector(0, 7, 0), 8.0, 8.0, DarkSteel, 12);
    // A yellow mark on the rim shows the wheel turning.
    ZorvMeshKit::AddBox(S, FVector(0, 0, 42.0), FVector(3.0, 4.6, 4.6), FLinearColor(0.9f, 0.75f, 0.1f, 1.f));
}

void BuildSmelterMouth(FRenderMeshSection& S)
{
    // A rectangle under a half-round arch, a few cm proud of the firebox front.
    ZorvMeshKit::AddBox(S, FVector(0, 0, -6), FVector(1.5, 18, 12), Hot);
    for (int32 K = 0; K < 8; ++K)
    {
        const double A = Pi * (K + 0.5) / 8.0;
        ZorvMeshKit::AddBox(S, FVector(0, 16.0 * std::cos(A), 6.0 + 10.0 * std::sin(A) * 0.5), FVector(1.5, 2.4, 5.0 * std::sin(A) + 0.5), Hot);
    }
}

void BuildGlassKilnWindow(FRenderMeshSection& S)
{
    ZorvMeshKit::AddRod(S, FVector(-1.5, 0, 0), FVector(1.5, 0, 0), 14.0, 14.0, Hot, 20);
}

const FZorvContentRegistration GDrum = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_OreWasher_Drum", &BuildOreWasherDrum);
const FZorvContentRegistration GFlywheel = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Crusher_Flywheel", &BuildCrusherFlywheel);
const FZorvContentRegistration GMouth = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Smelter_Mouth", &BuildSmelterMouth);
const FZorvContentRegistration GWindow = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_GlassKiln_Window", &BuildGlassKilnWindow);
} // namespace
