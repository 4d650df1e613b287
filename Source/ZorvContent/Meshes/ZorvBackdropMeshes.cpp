// The backdrop's pines, power pole and the plain cylinder its cables are drawn with. Built the
// same on every machine.

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979;

// Which ends of a cone are closed.
enum class ECaps : uint8
{
    None,
    Bottom,
    Both,
};

// A cone (or a cylinder when TopRadius = BottomRadius) around the Z axis, its sides wound to
// face out and its ends closed as Caps says.
void AddCone(FRenderMeshSection& Section, double BaseZ, double Height, double BottomRadius, double TopRadius, int32 Segments, const FRenderColor& Color,
             ECaps Caps = ECaps::Both)
{
    const uint32 First = uint32(Section.Positions.size());
    const double Slope = (BottomRadius - TopRadius) / std::max(Height, 1e-3);
    for (int32 S = 0; S < Segments; ++S)
    {
        const double A = S * 2.0 * Pi / Segments;
        const float C = float(std::cos(A)), N = float(std::sin(A));
        const float L = float(std::sqrt(1.0 + Slope * Slope));
        Section.Positions.push_back({float(BottomRadius) * C, float(BottomRadius) * N, float(BaseZ)});
        Section.Positions.push_back({float(TopRadius) * C, float(TopRadius) * N, float(BaseZ + Height)});
        for (int32 K = 0; K < 2; ++K)
        {
            Section.Normals.push_back({C / L, N / L, float(Slope) / L});
            Section.Colors.push_back(Color);
        }
    }
    for (int32 S = 0; S < Segments; ++S)
    {
        const uint32 B0 = First + uint32(2 * S), T0 = B0 + 1;
        const uint32 B1 = First + uint32(2 * ((S + 1) % Segments)), T1 = B1 + 1;
        Section.Triangles.insert(Section.Triangles.end(), {B0, B1, T1});
        // A pointed cone's second triangle of each side would have no area: both top corners
        // are the tip.
        if (TopRadius > 0.0)
        {
            Section.Triangles.insert(Section.Triangles.end(), {B0, T1, T0});
        }
    }
    // Caps: the bottom and, for a cut cone, the top.
    for (int32 Cap = 0; Cap < (Caps == ECaps::Both ? 2 : Caps == ECaps::Bottom ? 1 : 0); ++Cap)
    {
        const double Z = Cap == 0 ? BaseZ : BaseZ + Height;
        const double R = Cap == 0 ? BottomRadius : TopRadius;
        if (R <= 0.0)
        {
            continue;
        }
        const uint32 Centre = uint32(Section.Positions.size());
        Section.Positions.push_back({0.f, 0.f, float(Z)});
        Section.Normals.push_back({0.f, 0.f, Cap == 0 ? -1.f : 1.f});
        Section.Colors.push_back(Color);
        for (int32 S = 0; S < Segments; ++S)
        {
            const double A = S * 2.0 * Pi / Segments;
            Section.Positions.push_back({float(R * std::cos(A)), float(R * std::sin(A)), float(Z)});
            Section.Normals.push_back({0.f, 0.f, Cap == 0 ? -1.f : 1.f});
            Section.Colors.push_back(Color);
        }
        for (int32 S = 0; S < Segments; ++S)
        {
            const uint32 P = Centre + 1 + uint32(S), Q = Centre + 1 + uint32((S + 1) % Segments);
            if (Cap == 0)
            {
                Section.Triangles.insert(Section.Triangles.end(), {Centre, Q, P});
            }
            else
            {
                Section.Triangles.insert(Section.Triangles.end(), {Centre, P, Q});
            }
        }
    }
}

// A pine: a brown trunk under Tiers stacked, narrowing cones of dark needles.
TSharedPtr<FRenderMesh> MakePine(double Height, int32 Tiers, double Spread, float Shade)
{
    FRenderMeshSection Section;
    AddCone(Section, 0.0, Height * 0.35, 22.0, 14.0, 7, FRenderColor{0.23f, 0.15f, 0.09f, 1.f});
    for (int32 T = 0; T < Tiers; ++T)
    {
        const double F = double(T) / Tiers;
        const double Base = Height * (0.18 + 0.72 * F);
        const double Radius = Spread * (1.0 - 0.75 * F);
        AddCone(Section, Base, Height * 0.34, Radius, 0.0, 9,
                FRenderColor{0.06f * Shade, (0.2f + 0.04f * float(F)) * Shade, 0.08f * Shade, 1.f});
    }
    // Every cone is capped: no back face shows, and the renderer may leave them all out.
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    Mesh->bClosed = true;
    return Mesh;
}

// The same pine as seen from 40 m and more, where its tiers blur into one dark spire: two
// rounded cones of needles over a bare trunk, under a fifth of the full tree's triangles. Only
// the lower cone's underside is closed: the upper cone's base and the lower one's top lie
// inside the other cone, and the trunk's ends inside the lower cone and the ground, so no
// back face shows.
TSharedPtr<FRenderMesh> MakeFarPine(double Height, double Spread, float Shade)
{
    FRenderMeshSection Section;
    AddCone(Section, 0.0, Height * 0.3, 20.0, 14.0, 4, FRenderColor{0.23f, 0.15f, 0.09f, 1.f}, ECaps::None);
    AddCone(Section, Height * 0.18, Height * 0.5, Spread * 0.95, Spread * 0.35, 6, FRenderColor{0.06f * Shade, 0.205f * Shade, 0.08f * Shade, 1.f},
            ECaps::Bottom);
    AddCone(Section, Height * 0.55, Height * 0.45, Spread * 0.5, 0.0, 6, FRenderColor{0.06f * Shade, 0.225f * Shade, 0.08f * Shade, 1.f}, ECaps::None);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    Mesh->bClosed = true;
    return Mesh;
}

// The same pine as seen from 100 m and more, a few dozen pixels tall with its two needle cones
// run into one outline: a single five-sided spire over the far pine's whole outline, closed
// underneath, on a three-sided trunk, half the far pine's triangles.
TSharedPtr<FRenderMesh> MakeDistantPine(double Height, double Spread, float Shade)
{
    FRenderMeshSection Section;
    AddCone(Section, 0.0, Height * 0.3, 20.0, 14.0, 3, FRenderColor{0.23f, 0.15f, 0.09f, 1.f}, ECaps::None);
    AddCone(Section, Height * 0.18, Height * 0.82, Spread * 0.95, 0.0, 5, FRenderColor{0.06f * Shade, 0.215f * Shade, 0.08f * Shade, 1.f},
            ECaps::Bottom);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    Mesh->bClosed = true;
    return Mesh;
}

// A wooden power pole 8.3 m tall with a crossarm, two side insulators and one on top, where
// the three wires hang.
TSharedPtr<FRenderMesh> MakePowerPole()
{
    FRenderMeshSection Section;
    const FLinearColor Wood(0.3f, 0.22f, 0.15f, 1.f);
    const FLinearColor Porcelain(0.82f, 0.84f, 0.86f, 1.f);
    ZorvMeshKit::AddTaperedBox(Section, FVector(0.0, 0.0, 400.0), FVector(14.0, 14.0, 400.0), 0.7f, Wood);
    ZorvMeshKit::AddBox(Section, FVector(21.0, 0.0, 750.0), FVector(7.0, 105.0, 6.0), Wood);
    // Diagonal braces from the pole to the arm.
    ZorvMeshKit::AddBox(Section, FVector(12.0, -40.0, 725.0), FVector(2.0, 30.0, 2.0), Wood);
    ZorvMeshKit::AddBox(Section, FVector(12.0, 40.0, 725.0), FVector(2.0, 30.0, 2.0), Wood);
    ZorvMeshKit::AddBox(Section, FVector(21.3, -88.7, 760.0), FVector(3.5, 3.5, 5.0), Porcelain);
    ZorvMeshKit::AddBox(Section, FVector(21.3, 83.3, 762.0), FVector(3.5, 3.5, 7.0), Porcelain);
    ZorvMeshKit::AddBox(Section, FVector(4.1, -3.0, 806.0), FVector(3.5, 3.5, 6.0), Porcelain);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

// The engine's plain cylinder: 100 cm across and 100 cm tall around its centre.
TSharedPtr<FRenderMesh> MakeCylinder()
{
    FRenderMeshSection Section;
    AddCone(Section, -50.0, 100.0, 50.0, 50.0, 12, FRenderColor{1.f, 1.f, 1.f, 1.f});
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

using ZorvMeshKit::MeshAsset;

const FZorvContentRegistration GPineA = MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_A", [] { return MakePine(1400.0, 5, 330.0, 1.f); });
const FZorvContentRegistration GPineB = MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_B", [] { return MakePine(1800.0, 6, 360.0, 0.85f); });
const FZorvContentRegistration GPineC = MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_C", [] { return MakePine(1100.0, 4, 300.0, 1.15f); });
const FZorvContentRegistration GFarPineA = MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_A_Far", [] { return MakeFarPine(1400.0, 330.0, 1.f); });
const FZorvContentRegistration GFarPineB = MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_B_Far", [] { return MakeFarPine(1800.0, 360.0, 0.85f); });
const FZorvContentRegistration GFarPineC = MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_C_Far", [] { return MakeFarPine(1100.0, 300.0, 1.15f); });
const FZorvContentRegistration GDistantPineA =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_A_Distant", [] { return MakeDistantPine(1400.0, 330.0, 1.f); });
const FZorvContentRegistration GDistantPineB =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_B_Distant", [] { return MakeDistantPine(1800.0, 360.0, 0.85f); });
const FZorvContentRegistration GDistantPineC =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Pine_C_Distant", [] { return MakeDistantPine(1100.0, 300.0, 1.15f); });
const FZorvContentRegistration GPole = MeshAsset("/Game/Zorvane/Art/Props/SM_PowerPole", &MakePowerPole);
const FZorvContentRegistration GCylinder = MeshAsset("/Engine/BasicShapes/Cylinder", &MakeCylinder);
} // namespace
