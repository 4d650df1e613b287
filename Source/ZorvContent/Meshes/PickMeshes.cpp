// The pick, held at the grip (the origin) with the head towards +x and z up:
//   "SM_Pickaxe"  a wooden haft with a rubber grip and a steel head across it, a long spike
//                 curving up and a broad chisel end curving down, ~80 cm long, ~56 cm tip to tip

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"

#include <utility>

namespace
{
const FLinearColor Wood(0.55f, 0.36f, 0.18f, 1.0f);
const FLinearColor Steel(0.55f, 0.57f, 0.60f, 1.0f);
const FLinearColor DarkSteel(0.22f, 0.23f, 0.25f, 1.0f);
const FLinearColor Grip(0.12f, 0.12f, 0.12f, 1.0f);

/// One segment of the head from (X0, Z0) to (X1, Z1), half widths W0 and W1 across y and H0
/// and H1 along the segment's normal.
void AddHeadSegment(FRenderMeshSection& S, double X0, double Z0, double X1, double Z1, double W0, double W1, double H0, double H1)
{
    // The kit's corner order wants the lower end first, the +x face as the first four.
    if (Z0 > Z1)
    {
        std::swap(X0, X1);
        std::swap(Z0, Z1);
        std::swap(W0, W1);
        std::swap(H0, H1);
    }
    const FVector At[8] = {FVector(X0 + H0, -W0, Z0), FVector(X1 + H1, -W1, Z1), FVector(X1 + H1, W1, Z1), FVector(X0 + H0, W0, Z0),
                           FVector(X0 - H0, -W0, Z0), FVector(X1 - H1, -W1, Z1), FVector(X1 - H1, W1, Z1), FVector(X0 - H0, W0, Z0)};
    ZorvMeshKit::AddHexahedron(S, At, Steel);
}

UObject* BuildPickaxe(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddBox(S, FVector(4, 0, 0), FVector(9, 2.3, 2.3), Grip);
    ZorvMeshKit::AddTaperedBox(S, FVector(44, 0, 0), FVector(32, 1.9, 2.1), 1.25f, Wood);
    // The eye around the haft's end, then the spike up and the chisel down, each bending back.
    ZorvMeshKit::AddBox(S, FVector(79, 0, 0), FVector(4, 2.8, 4.5), DarkSteel);
    AddHeadSegment(S, 79, 4, 77, 16, 2.2, 1.6, 2.6, 2.0);
    AddHeadSegment(S, 77, 16, 72, 26, 1.6, 0.9, 2.0, 1.2);
    AddHeadSegment(S, 72, 26, 66, 31, 0.9, 0.2, 1.2, 0.3);
    AddHeadSegment(S, 79, -4, 77, -15, 2.2, 3.2, 2.6, 1.6);
    AddHeadSegment(S, 77, -15, 73, -23, 3.2, 3.8, 1.6, 0.6);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return UStaticMesh::Create(Package, AssetName, Mesh);
}

const FZorvContentRegistration GPickaxe("/Game/Zorvane/Art/Props/SM_Pickaxe", &BuildPickaxe);
} // namespace
