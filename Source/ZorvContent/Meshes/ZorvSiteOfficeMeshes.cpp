// The site office's art, built the same on every machine from its plan:
//   "SM_SiteOffice"        the wooden office on its raised floor, veranda, windows, back doors,
//                          stockroom, clock-in board and gable roof, standing on its origin, +x out
//                          of the front door
//   "SM_Camp_OfficeDoor"   the office door's panelled green leaf, in its hinge frame (+y across)
//   "SM_Camp_Office<part>" each part of the same building on its own, in the office frame: the
//                          frame, veranda, front wall, back wall, both side walls, stockroom,
//                          desk, clock-in board and roof, as the office stands them up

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
TSharedPtr<FRenderMesh> OnePart(ZorvSiteOffice::EOfficePart Part)
{
    FRenderMeshSection S;
    ZorvSiteOffice::BuildPart(Part, S);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    if (Part == ZorvSiteOffice::EOfficePart::Frame)
    {
        Mesh->Room = std::make_shared<const FRenderRoom>(ZorvSiteOffice::Room());
    }
    return Mesh;
}

template <ZorvSiteOffice::EOfficePart Part> FZorvContentRegistration PartAsset()
{
    return ZorvMeshKit::MeshAsset((FString("/Game/Zorvane/Art/Camp/") + ZorvSiteOffice::PartMeshName(Part)).c_str(), [] { return OnePart(Part); });
}

using EPart = ZorvSiteOffice::EOfficePart;
const FZorvContentRegistration GOfficeParts[] = {PartAsset<EPart::Frame>(),     PartAsset<EPart::Veranda>(),   PartAsset<EPart::FrontWall>(),
                                                 PartAsset<EPart::BackWall>(),  PartAsset<EPart::WallLeft>(),  PartAsset<EPart::WallRight>(),
                                                 PartAsset<EPart::Stockroom>(), PartAsset<EPart::Desk>(),      PartAsset<EPart::ClockBoard>(),
                                                 PartAsset<EPart::Roof>()};
static_assert(sizeof(GOfficeParts) / sizeof(GOfficeParts[0]) == size_t(ZorvSiteOffice::EOfficePart::Count));
const FZorvContentRegistration GOfficeDoor =
    ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Camp/SM_Camp_OfficeDoor", [] { return OneSection(&ZorvSiteOffice::BuildDoorLeaf); });
} // namespace
