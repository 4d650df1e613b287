// The camp's fire: the fire pit (a ring of field stones round crossed, charred logs on a bed
// of glowing embers), the flame tongue, the smoke puff and the spark the fire animates, and
// their materials. Built the same on every machine.

#include "Engine/Core/RandomStream.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvEffectMeshes.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979;

// A log Length long and Radius thick (square section) lying at height Z, turned by Yaw
// radians and tilted so one end rests higher (Rise cm).
void AddLog(FRenderMeshSection& Section, double Yaw, double Length, double Radius, double Z, double Rise, const FLinearColor& Color)
{
    const FVector Along(std::cos(Yaw), std::sin(Yaw), 0.0);
    const FVector Side(-std::sin(Yaw), std::cos(Yaw), 0.0);
    auto Corner = [&](double A, double S, double H)
    {
        const double Lift = (A + 1.0) * 0.5 * Rise;
        return Along * (A * Length * 0.5) + Side * (S * Radius) + FVector(0.0, 0.0, Z + H * Radius + Lift);
    };
    // Bottom face (-x-y, +x-y, +x+y, -x+y) then the top face, in the log's own frame.
    const FVector Corners[8] = {Corner(-1, -1, -1), Corner(1, -1, -1), Corner(1, 1, -1), Corner(-1, 1, -1),
                                Corner(-1, -1, 1),  Corner(1, -1, 1),  Corner(1, 1, 1),  Corner(-1, 1, 1)};
    ZorvMeshKit::AddHexahedron(Section, Corners, Color);
}

TSharedPtr<FRenderMesh> MakeCampfire()
{
    FRenderMeshSection Pit;
    FRandomStream Stream(0x43616D70);
    // Ten field stones in a ring 40 cm out, each its own size and shade of grey.
    for (int32 I = 0; I < 10; ++I)
    {
        const double A = I * 2.0 * Pi / 10.0 + Stream.FRandRange(-0.08f, 0.08f);
        const double R = Stream.FRandRange(9.f, 12.f);
        const float Grey = Stream.FRandRange(0.16f, 0.26f);
        ZorvMeshKit::AddDome(Pit, FVector(40.0 * std::cos(A), 40.0 * std::sin(A), 0.0), R, R * Stream.FRandRange(0.8f, 1.1f), 0.8, 7, 3,
                             FLinearColor(Grey, Grey * 0.97f, Grey * 0.93f, 1.f));
    }
    // Four logs leaning into a loose cross, charred towards the middle.
    const FLinearColor Bark(0.16f, 0.09f, 0.05f, 1.f);
    const FLinearColor Char(0.08f, 0.06f, 0.05f, 1.f);
    for (int32 I = 0; I < 4; ++I)
    {
        const double Yaw = I * Pi / 4.0 + 0.2;
        AddLog(Pit, Yaw, 62.0, 5.0, 5.0 + 4.0 * (I % 2), 6.0, I % 2 ? Bark : Char);
    }
    // A bed of ash under it all.
    ZorvMeshKit::AddDisc(Pit, FVector(0.0, 0.0, 0.5), 30.0, 1.0, 1.0, 14, FLinearColor(0.2f, 0.19f, 0.18f, 1.f));

    // The glowing embers: their own slot, drawn by the ember material.
    FRenderMeshSection Embers;
    ZorvMeshKit::AddDome(Embers, FVector(0.0, 0.0, 1.0), 22.0, 7.0, 1.0, 12, 3, FLinearColor(1.f, 0.42f, 0.1f, 1.f));
    for (int32 I = 0; I < 7; ++I)
    {
        const double A = I * 2.0 * Pi / 7.0;
        ZorvMeshKit::AddBox(Embers, FVector(14.0 * std::cos(A), 14.0 * std::sin(A), 6.0), FVector(3.0, 2.5, 2.0),
                            FLinearColor(1.f, 0.55f, 0.15f, 1.f));
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Pit));
    Mesh->SetSection(1, std::move(Embers));
    return Mesh;
}

// A flame tongue: a tall teardrop, wide at the bottom and drawn to a point 46 cm up, yellow at
// the root going orange at the tip.
TSharedPtr<FRenderMesh> MakeFireTongue()
{
    FRenderMeshSection Section;
    const int32 Segments = 8;
    const int32 Rings = 6;
    const double Height = 46.0;
    auto Radius = [&](double V) { return 11.0 * std::sin(Pi * std::pow(V, 0.55)) * (1.0 - 0.2 * V) + 0.3; };
    TArray<FRenderVec3> Ring;
    for (int32 R = 0; R <= Rings; ++R)
    {
        const double V = double(R) / Rings;
        const double Rad = R == Rings ? 0.0 : Radius(std::max(V, 0.02));
        const FRenderColor Color{1.f, float(0.9 - 0.5 * V), float(0.35 - 0.3 * V), 1.f};
        for (int32 S = 0; S < Segments; ++S)
        {
            const double A = S * 2.0 * Pi / Segments;
            Section.Positions.push_back({float(Rad * std::cos(A)), float(Rad * std::sin(A)), float(V * Height)});
            Section.Normals.push_back({float(std::cos(A)), float(std::sin(A)), 0.3f});
            Section.Colors.push_back(Color);
        }
    }
    for (int32 R = 0; R < Rings; ++R)
    {
        for (int32 S = 0; S < Segments; ++S)
        {
            const uint32 A = uint32(R * Segments + S), B = uint32(R * Segments + (S + 1) % Segments);
            const uint32 C = A + Segments, D = B + Segments;
            Section.Triangles.insert(Section.Triangles.end(), {A, B, D, A, D, C});
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

// A smoke puff: a soft lump 40 cm across.
TSharedPtr<FRenderMesh> MakeSmokePuff()
{
    FRenderMeshSection Section = ZorvEffectMeshes::MakeClod();
    for (FRenderVec3& P : Section.Positions)
    {
        P = {P.X * 0.4f, P.Y * 0.4f, P.Z * 0.45f};
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

// A spark: a bright fleck 2 cm across.
TSharedPtr<FRenderMesh> MakeSpark()
{
    FRenderMeshSection Section;
    ZorvMeshKit::AddBox(Section, FVector::ZeroVector, FVector(1.0, 1.0, 1.0), FLinearColor(1.f, 0.8f, 0.35f, 1.f));
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

// The flames of a lit campfire standing on their own: five tongues of the fire, the tallest in
// the middle and four smaller ones leaning out round it.
TSharedPtr<FRenderMesh> MakeCampfireFlame()
{
    const FRenderMeshSection Tongue = MakeFireTongue()->Sections[0];
    FRenderMeshSection Section;
    ZorvMeshKit::AppendTransformed(Section, Tongue, FQuat::Identity, FVector(0.0, 0.0, 2.0));
    for (int32 I = 0; I < 4; ++I)
    {
        const double A = I * 2.0 * Pi / 4.0 + 0.4;
        const FVector Out(std::cos(A), std::sin(A), 0.0);
        // Leaning 15 degrees outwards and three quarters the height.
        const FQuat Lean(FVector(-Out.Y, Out.X, 0.0), 0.26);
        FRenderMeshSection Small = Tongue;
        for (FRenderVec3& P : Small.Positions)
        {
            P = {P.X * 0.8f, P.Y * 0.8f, P.Z * 0.72f};
        }
        ZorvMeshKit::AppendTransformed(Section, Small, Lean, Out * 11.0 + FVector(0.0, 0.0, 2.0));
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

using ZorvMeshKit::MeshAsset;


// The pit's stones and logs, then its embers, the slot the fire's glowing material goes on.
const FZorvContentRegistration GCampfire("/Game/Zorvane/Art/Props/SM_Campfire",
                                         [](UObject* Package, FName Name) -> UObject*
                                         {
                                             UStaticMesh* Pit = UStaticMesh::Create(Package, Name, MakeCampfire());
                                             Pit->MaterialSlotNames = {FName("M_CampfirePit"), FName("M_EmissiveFire")};
                                             return Pit;
                                         });
const FZorvContentRegistration GFireTongue = MeshAsset("/Game/Zorvane/Art/Props/SM_FireTongue", &MakeFireTongue);
const FZorvContentRegistration GCampfireFlame = MeshAsset("/Game/Zorvane/Art/Props/SM_CampfireFlame", &MakeCampfireFlame);
const FZorvContentRegistration GSmokePuff = MeshAsset("/Game/Zorvane/Art/Props/SM_FireSmokePuff", &MakeSmokePuff);
const FZorvContentRegistration GSpark = MeshAsset("/Game/Zorvane/Art/Props/SM_FireSpark", &MakeSpark);

// Embers and flames give off their own light; smoke is a thin grey veil, each puff as opaque
// as its own custom float says; a spark glows by the life it has left.
const FZorvContentRegistration GEmbers =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_FireEmbers", EMaterialShader::Unlit, FRenderColor{1.f, 0.45f, 0.15f, 1.f}, 1.0f, "EmissiveScale", 1.6f);
const FZorvContentRegistration GFlame =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_FireFlame", EMaterialShader::Unlit, FRenderColor{1.f, 0.55f, 0.22f, 1.f}, 1.0f, "EmissiveScale", 1.5f);
const FZorvContentRegistration GSmoke =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_FireSmoke", EMaterialShader::Translucent, FRenderColor{0.22f, 0.21f, 0.2f, 1.f}, 1.0f, "Opacity", 1.0f, true);
const FZorvContentRegistration GSparkMaterial =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_FireSpark", EMaterialShader::Unlit, FRenderColor{1.f, 0.7f, 0.3f, 1.f}, 1.0f, "EmissiveScale", 4.0f, true);
} // namespace
