// The blasting box's two-digit LED, built the same on every machine:
//   "SM_Sign_BlastPanel"  a dark display window in a steel bezel, its face towards +x at x 0.65;
//                         two digits fit on it side by side, their middles 2.2 cm either side of
//                         y 0 and 1.4 cm below the plate's origin
//   "SM_Sign_LedSegment"  one bar of a seven-segment digit, 1.9 cm long along y with pointed
//                         ends; the box rolls it upright for the side bars. White: the box's
//                         lit and dark looks colour it.
// and "MM_Prop", the plain prop material those looks are instances of.

#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/RenderMaterial.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <algorithm>

namespace
{
using ZorvMeshKit::AddBox;
using ZorvMeshKit::AddHexahedron;
using ZorvMeshKit::SectionAsset;

const FLinearColor Window(0.035f, 0.02f, 0.02f, 1.f);

void BuildBlastPanel(FRenderMeshSection& S)
{
    const double Mid = -1.4;
    AddBox(S, FVector(0.3, 0, Mid), FVector(0.35, 4.3, 3.1), Window);
    // The bezel stands a little proud of the window all round.
    AddBox(S, FVector(0.4, 0, Mid + 3.35), FVector(0.4, 4.6, 0.3), ZorvMeshColours::DarkSteelDeepest);
    AddBox(S, FVector(0.4, 0, Mid - 3.35), FVector(0.4, 4.6, 0.3), ZorvMeshColours::DarkSteelDeepest);
    for (double Y : {-4.45, 4.45})
    {
        AddBox(S, FVector(0.4, Y, Mid), FVector(0.4, 0.15, 3.1), ZorvMeshColours::DarkSteelDeepest);
    }
    // Four screw heads in the corners of the bezel.
    for (double Y : {-4.2, 4.2})
    {
        for (double Z : {Mid - 3.35, Mid + 3.35})
        {
            AddBox(S, FVector(0.85, Y, Z), FVector(0.08, 0.18, 0.18), ZorvMeshColours::SteelDim);
        }
    }
}

void BuildLedSegment(FRenderMeshSection& S)
{
    // A flat bar, full height in the middle and pointed at both ends, 0.16 cm thick: each half
    // is a straight body and a wedge closing to a line at the tip.
    const double HalfX = 0.08;
    const double HalfLen = 0.95;
    const double Tip = 0.2;
    const double HalfZ = 0.2;
    for (double Side : {-1.0, 1.0})
    {
        const double Y0 = 0.0;
        const double Y1 = Side * (HalfLen - Tip);
        const double Y2 = Side * HalfLen;
        const double LowY = std::min(Y0, Y1);
        const double HighY = std::max(Y0, Y1);
        const FVector Body[8] = {FVector(-HalfX, LowY, -HalfZ), FVector(HalfX, LowY, -HalfZ), FVector(HalfX, HighY, -HalfZ),
                                 FVector(-HalfX, HighY, -HalfZ), FVector(-HalfX, LowY, HalfZ), FVector(HalfX, LowY, HalfZ),
                                 FVector(HalfX, HighY, HalfZ),   FVector(-HalfX, HighY, HalfZ)};
        AddHexahedron(S, Body, FLinearColor::White);
        const double A = std::min(Y1, Y2);
        const double B = std::max(Y1, Y2);
        const double ZA = Side > 0 ? HalfZ : 0.01;
        const double ZB = Side > 0 ? 0.01 : HalfZ;
        const FVector Point[8] = {FVector(-HalfX, A, -ZA), FVector(HalfX, A, -ZA), FVector(HalfX, B, -ZB), FVector(-HalfX, B, -ZB),
                                  FVector(-HalfX, A, ZA),  FVector(HalfX, A, ZA),  FVector(HalfX, B, ZB),  FVector(-HalfX, B, ZB)};
        AddHexahedron(S, Point, FLinearColor::White);
    }
}

const FZorvContentRegistration GBlastPanel = SectionAsset("/Game/Zorvane/Art/Signs/SM_Sign_BlastPanel", &BuildBlastPanel);
const FZorvContentRegistration GLedSegment = SectionAsset("/Game/Zorvane/Art/Signs/SM_Sign_LedSegment", &BuildLedSegment);

// Lit and a little glossy; every prop look that tints itself is an instance of it.
const FZorvContentRegistration GPropMaterial("/Game/Zorvane/Art/PropMaterials/MM_Prop",
                                             [](UObject* Package, FName Name) -> UObject*
                                             {
                                                 auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/Art/PropMaterials/MM_Prop",
                                                                                                   EMaterialShader::VertexColor);
                                                 Material->SetScalarParameterValue("Roughness", 0.5f);
                                                 return UMaterialInterface::Create(Package, Name, std::move(Material));
                                             });
} // namespace
