// The work lamp that hangs on a cable over a shaft and swings when bumped: a cone of green
// enamel, white inside, open underneath, round a pearl bulb on its socket, with a wire guard
// below the rim and the eye the cable hooks into on top. Origin: the lamp body's centre, where
// the cable ends; z up, the shade below. The point light hangs 26 cm down, just under the rim,
// so the bulb and the shade's white inside catch it.
//
//   "SM_HangingLamp"  the whole lamp: the slot "Shade" (painted by vertex colour) and the slot
//                     "Bulb", which the lamp lights with "MI_LampBulb" while it hangs
//   "MI_LampBulb"     the bulb's warm glow, unlit

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::DarkSteelDeep;

const FLinearColor Enamel(0.13f, 0.27f, 0.14f, 1.f);
const FLinearColor EnamelInside(0.86f, 0.86f, 0.8f, 1.f);
const FLinearColor Bulb(1.0f, 0.93f, 0.72f, 1.f);

constexpr double NeckZ = -5.0;
constexpr double NeckRadius = 4.5;
constexpr double RimZ = -22.0;
constexpr double RimRadius = 19.0;
constexpr double GuardZ = -31.0;
constexpr int32 Segments = 20;

/// One skin of an open cone from the neck to the rim, its faces turned out (bInside false) or
/// in, Inset cm inside the outer skin.
void AddShadeSkin(FRenderMeshSection& S, bool bInside, double Inset, const FLinearColor& C)
{
    const FRenderColor Col{C.R, C.G, C.B, C.A};
    const double Slope = (RimRadius - NeckRadius) / (NeckZ - RimZ);
    for (int32 I = 0; I < Segments; ++I)
    {
        const double A0 = 2.0 * UE_DOUBLE_PI * I / Segments;
        const double A1 = 2.0 * UE_DOUBLE_PI * (I + 1) / Segments;
        const double Mid = 0.5 * (A0 + A1);
        // The outward normal of a cone widening downwards leans down.
        FVector Normal = FVector(std::cos(Mid), std::sin(Mid), -Slope).GetSafeNormal();
        if (bInside)
        {
            Normal = -Normal;
        }
        const double R0 = NeckRadius - Inset, R1 = RimRadius - Inset;
        const FVector Quad[4] = {FVector(R0 * std::cos(A0), R0 * std::sin(A0), NeckZ), FVector(R0 * std::cos(A1), R0 * std::sin(A1), NeckZ),
                                 FVector(R1 * std::cos(A1), R1 * std::sin(A1), RimZ), FVector(R1 * std::cos(A0), R1 * std::sin(A0), RimZ)};
        const uint32 Base = uint32(S.Positions.size());
        for (const FVector& P : Quad)
        {
            S.Positions.push_back(FRenderVec3{float(P.X), float(P.Y), float(P.Z)});
            S.Normals.push_back(FRenderVec3{float(Normal.X), float(Normal.Y), float(Normal.Z)});
            S.Colors.push_back(Col);
        }
        if (bInside)
        {
            S.Triangles.insert(S.Triangles.end(), {Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
        }
        else
        {
            S.Triangles.insert(S.Triangles.end(), {Base, Base + 2, Base + 1, Base, Base + 3, Base + 2});
        }
    }
}

TSharedPtr<FRenderMesh> MakeHangingLamp()
{
    FRenderMeshSection S, Glass;
    // The eye the cable hooks into, and the socket's cap that closes the shade's neck.
    ZorvMeshKit::AddBeamRing(S, FVector(0, 0, 5.0), FVector(1, 0, 0), FVector(0, 0, 1), 3.0, 0.6, 10, DarkSteel);
    ZorvMeshKit::AddRod(S, FVector(0, 0, 2.0), FVector(0, 0, NeckZ - 1.0), 2.2, 3.0, DarkSteelDeep);
    ZorvMeshKit::AddFrustum(S, FVector(0, 0, NeckZ - 0.6), NeckRadius + 0.8, NeckRadius + 0.4, 1.4, Segments, Enamel);
    // The shade, enamel outside and white inside, with a rolled rim.
    AddShadeSkin(S, false, 0.0, Enamel);
    AddShadeSkin(S, true, 0.5, EnamelInside);
    ZorvMeshKit::AddBeamRing(S, FVector(0, 0, RimZ), FVector(1, 0, 0), FVector(0, 1, 0), RimRadius - 0.2, 0.7, Segments, Enamel);
    // The bulb on its brass-dark socket, hanging in the shade's throat.
    ZorvMeshKit::AddRod(S, FVector(0, 0, NeckZ - 1.0), FVector(0, 0, -10.0), 1.8, 1.8, DarkSteel);
    ZorvMeshKit::AddRod(Glass, FVector(0, 0, -10.0), FVector(0, 0, -13.0), 1.8, 4.0, Bulb, 12);
    ZorvMeshKit::AddRod(Glass, FVector(0, 0, -13.0), FVector(0, 0, -19.0), 4.0, 1.2, Bulb, 12);
    // The wire guard: four bows from the rim down to a small ring under the bulb.
    for (int32 I = 0; I < 4; ++I)
    {
        const double A = UE_DOUBLE_PI * (0.25 + 0.5 * I);
        const FVector Out(std::cos(A), std::sin(A), 0.0);
        const FVector Rim = Out * (RimRadius - 2.0) + FVector(0, 0, RimZ);
        const FVector Knee = Out * 11.0 + FVector(0, 0, -28.5);
        const FVector Foot = Out * 4.0 + FVector(0, 0, GuardZ);
        ZorvMeshKit::AddRod(S, Rim, Knee, 0.35, 0.35, DarkSteel, 5);
        ZorvMeshKit::AddRod(S, Knee, Foot, 0.35, 0.35, DarkSteel, 5);
    }
    ZorvMeshKit::AddBeamRing(S, FVector(0, 0, GuardZ), FVector(1, 0, 0), FVector(0, 1, 0), 4.0, 0.4, 8, DarkSteel);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    Mesh->SetSection(1, std::move(Glass));
    return Mesh;
}

const FZorvContentRegistration GHangingLamp(
    "/Game/Zorvane/Art/Props/SM_HangingLamp",
    [](UObject* Package, FName Name) -> UObject*
    {
        UStaticMesh* Mesh = UStaticMesh::Create(Package, Name, MakeHangingLamp());
        Mesh->MaterialSlotNames = {FName("Shade"), FName("Bulb")};
        return Mesh;
    });
const FZorvContentRegistration GBulbMaterial = ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_LampBulb", EMaterialShader::Unlit,
                                                                          FRenderColor{1.f, 0.85f, 0.55f, 1.f}, 1.f, "EmissiveScale", 1.2f);
} // namespace
