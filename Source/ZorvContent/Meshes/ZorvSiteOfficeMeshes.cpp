// The site office's art, built the same on every machine from its plan:
//   "SM_SiteOffice"        the wooden office on its raised floor, veranda, windows, back doors,
//                          stockroom, clock-in board and gable roof, standing on its origin, +x out
//                          of the front door
//   "SM_Camp_OfficeDoor"   the office door's panelled green leaf, in its hinge frame (+y across)

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/Meshes/ZorvSiteOfficePlan.h"

namespace
{
TSharedPtr<FRenderMesh> OneSection(void (*Build)(FRenderMeshSection&))
{
    FRenderMeshSection S;
    Build(S);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

const FZorvContentRegistration GSiteOffice =
    ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_SiteOffice", [] { return OneSection(&ZorvSiteOffice::BuildShell); });
const FZorvContentRegistration GOfficeDoor =
    ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Camp/SM_Camp_OfficeDoor", [] { return OneSection(&ZorvSiteOffice::BuildDoorLeaf); });
} // namespace
