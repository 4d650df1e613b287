// "SM_HardHat": a site hard hat: a safety-yellow dome with a raised ridge front to back and a
// brim that widens into a peak at the front. Its origin is the centre of the rim, x forward,
// z up; about 27 cm long and 24 cm wide.

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"

namespace
{
UObject* BuildHardHat(UObject* Package, FName AssetName)
{
    const FLinearColor Yellow(1.0f, 0.78f, 0.08f, 1.0f);
    const FLinearColor Ridge(0.92f, 0.7f, 0.06f, 1.0f);
    FRenderMeshSection S;
    ZorvMeshKit::AddDome(S, FVector(0, 0, 0), 13.0, 12.0, 0.92, 16, 5, Yellow);
    ZorvMeshKit::AddDisc(S, FVector(1.5, 0, 0.2), 15.5, 0.84, 1.2, 20, Yellow);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 11.2), FVector(10.5, 1.3, 1.4), Ridge);
    // The peak over the eyes.
    ZorvMeshKit::AddTaperedBox(S, FVector(14.5, 0, 0.4), FVector(3.5, 8.5, 0.7), 0.8f, Yellow);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    UStaticMesh* Hat = UStaticMesh::Create(Package, AssetName, Mesh);
    Hat->MaterialSlotNames = {FName("M_SafetyYellow")};
    return Hat;
}

const FZorvContentRegistration GHardHat("/Game/Zorvane/Art/Props/SM_HardHat", &BuildHardHat);
} // namespace
