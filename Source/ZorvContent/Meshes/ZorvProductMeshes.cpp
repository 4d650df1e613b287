// The products of the furnaces, under "/Game/Zorvane/Art/Props", each standing on its base at the
// origin with its length along x, so trays and shelves stack them layer on layer:
//   "SM_Ingot"       a cast bar 18 cm long, 8 wide, 5 high, its top narrower than its foot, with
//                    the mould's dished top face
//   "SM_GlassBlock"  a glass building block 16 by 11 by 9 cm with bevelled edges and a ribbed face
// Both are painted white-grey: the resource's find material gives them iron, copper, cobalt or
// glass colours on the tray.

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"

namespace
{
const FLinearColor Cast(0.82f, 0.82f, 0.84f, 1.f);
const FLinearColor Mould(0.7f, 0.7f, 0.72f, 1.f);

void BuildIngot(FRenderMeshSection& S)
{
    // The foot, the tapering body and a shallow dish where the metal shrank as it cooled.
    ZorvMeshKit::AddBox(S, FVector(0, 0, 0.4), FVector(9.0, 4.0, 0.4), Mould);
    ZorvMeshKit::AddTaperedBox(S, FVector(0, 0, 2.7), FVector(8.8, 3.9, 1.9), 0.78f, Cast);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 4.62), FVector(6.2, 2.4, 0.2), Mould);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 4.85), FVector(6.6, 2.8, 0.15), Cast);
}

void BuildGlassBlock(FRenderMeshSection& S)
{
    // A core with slightly smaller bevel slabs on every side, and three ribs across the face.
    ZorvMeshKit::AddBox(S, FVector(0, 0, 4.5), FVector(7.4, 5.0, 4.0), Cast);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 4.5), FVector(8.0, 4.6, 3.6), Mould);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 4.5), FVector(7.0, 5.5, 3.6), Mould);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 4.5), FVector(7.0, 4.6, 4.5), Mould);
    for (double X : {-4.0, 0.0, 4.0})
    {
        ZorvMeshKit::AddBox(S, FVector(X, 0, 9.05), FVector(0.6, 4.2, 0.1), Cast);
    }
}

const FZorvContentRegistration GIngot = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Ingot", &BuildIngot);
const FZorvContentRegistration GGlassBlock = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_GlassBlock", &BuildGlassBlock);
} // namespace
