// The laid belts and their fittings, +x along the belt, z up, the belt's running surface at z 0:
//   "SM_BeltSpline_2m"   two metres of belt, cut in ten slices so it bends along a span: the
//                        ribbed rubber over five steel idler rollers on their brackets, the
//                        return run underneath, and the two side stringers in the kit's colour
//                        (slots "Rubber", "BeltTier", "SteelDark")
//   "SM_BeltLeg"         a support leg a metre tall hanging from its top at z 0: two posts, a
//                        cross brace, a head beam and two foot plates (scaled to its height)
//   "SM_BeltPlough"      the split junction's diverter blade across the belt ("SafetyYellow")
//   "SM_BeltChute"       the chute from the plough down to the branch: a sloped tray with lips
//   "SM_BeltMergeChute"  the merge's wide tray with low side lips
//   "SM_BeltSkirt"       a rubber skirt strip hanging from its steel clamp bar
//   "SM_BeltJunctionPost" the post of the filter lamp on its base plate
//   "SM_BeltFilterLamp"  the lamp: a glass dome on a steel cap (its colour is the filter's)
//   "SM_BeltSplitter"    the placed splitter, 100 x 130 x 90 cm from its foot at the origin: a
//                        painted housing on four legs with its intake hopper at the back, the
//                        diverter flap between two sloping outlet chutes that reach forward to
//                        the outlets at (100, +-45, 90), and the lamp post at its back corner
//                        (slots "BeltTier", "SteelDark", "SafetyYellow")
//   "SM_BeltCleat"       one rubber cleat standing across the belt, its foot at z 0
// and the belt materials "/Game/Zorvane/Art/Belts/MM_BeltSurface" (dark rubber whose ribs slide
// with the belt's "Speed") and "MM_BeltTier" (plain paint the kit colours). Built the same on
// every machine.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Image/Image.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMaterial.h"
#include "Engine/Render/RenderTexture.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshKit::AddBox;
using ZorvMeshKit::AddRod;
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::Galvanised;
using ZorvMeshColours::Rubber;

constexpr double BeltLength = 200.0;
constexpr int32 Slices = 10;
constexpr double BeltHalfWidth = 25.0;
/// Centimetres of belt per repeat of the rib texture; the surface material pans by the same.
constexpr double RibTilingCm = 25.0;

const FLinearColor White(1.f, 1.f, 1.f, 1.f);

// A long box along x from X0 to X1 cut into slices, so the spline bend follows it.
void AddSlicedBox(FRenderMeshSection& Section, double X0, double X1, double Y, double Z, double HalfY, double HalfZ, const FLinearColor& Color)
{
    const double Step = (X1 - X0) / Slices;
    for (int32 I = 0; I < Slices; ++I)
    {
        const double A = X0 + Step * I;
        AddBox(Section, FVector(A + 0.5 * Step, Y, Z), FVector(0.5 * Step, HalfY, HalfZ), Color);
    }
}

// Rib coordinates for every vertex: U along the belt in rib repeats, V across it.
void MapRibs(FRenderMeshSection& Section)
{
    Section.UV[0].clear();
    for (const FRenderVec3& P : Section.Positions)
    {
        Section.UV[0].push_back({float(P.X / RibTilingCm), float((P.Y + BeltHalfWidth) / (2.0 * BeltHalfWidth))});
    }
}

TSharedPtr<FRenderMesh> MakeBeltSpline()
{
    FRenderMeshSection Belt, Tier, Steel;
    // The carrying run and the return run underneath, both ribbed rubber.
    AddSlicedBox(Belt, 0.0, BeltLength, 0.0, -1.0, BeltHalfWidth, 1.0, White);
    AddSlicedBox(Belt, 0.0, BeltLength, 0.0, -17.0, BeltHalfWidth - 1.0, 0.8, White);
    MapRibs(Belt);
    // Side stringers: a channel each side, the lip standing a little above the belt.
    for (const double Side : {-1.0, 1.0})
    {
        AddSlicedBox(Tier, 0.0, BeltLength, Side * 30.0, -8.0, 1.5, 9.0, White);
        AddSlicedBox(Tier, 0.0, BeltLength, Side * 27.5, 1.2, 2.5, 0.8, White);
    }
    // Idler rollers across the frame with their bearing brackets, and return rollers below.
    for (int32 K = 0; K < 5; ++K)
    {
        const double X = 20.0 + 40.0 * K;
        AddRod(Steel, FVector(X, -BeltHalfWidth - 1.0, -5.5), FVector(X, BeltHalfWidth + 1.0, -5.5), 3.5, 3.5, Galvanised, 10);
        AddRod(Steel, FVector(X, -BeltHalfWidth, -20.5), FVector(X, BeltHalfWidth, -20.5), 2.5, 2.5, Galvanised, 8);
        for (const double Side : {-1.0, 1.0})
        {
            AddBox(Steel, FVector(X, Side * 27.5, -9.0), FVector(2.5, 1.0, 5.5), DarkSteel);
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Belt));
    Mesh->SetSection(1, std::move(Tier));
    Mesh->SetSection(2, std::move(Steel));
    return Mesh;
}

TSharedPtr<FRenderMesh> MakeBeltLeg()
{
    FRenderMeshSection Frame;
    for (const double Side : {-1.0, 1.0})
    {
        AddBox(Frame, FVector(0.0, Side * 26.0, -50.0), FVector(2.5, 2.5, 50.0), Galvanised);
        AddBox(Frame, FVector(0.0, Side * 26.0, -99.0), FVector(9.0, 7.0, 1.0), DarkSteel);
    }
    AddBox(Frame, FVector(0.0, 0.0, -2.0), FVector(3.0, 31.0, 2.0), DarkSteel);
    AddBox(Frame, FVector(0.0, 0.0, -55.0), FVector(1.5, 24.0, 1.5), Galvanised);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Frame));
    return Mesh;
}

TSharedPtr<FRenderMesh> OneSection(FRenderMeshSection Section)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

TSharedPtr<FRenderMesh> MakePlough()
{
    FRenderMeshSection Blade;
    // The blade stands across the belt; its foot is a rubber scraper strip.
    AddBox(Blade, FVector(0.0, 0.0, 4.0), FVector(1.5, 37.0, 6.0), White);
    AddBox(Blade, FVector(0.0, 0.0, -1.0), FVector(1.0, 36.0, 1.0), Rubber);
    AddBox(Blade, FVector(-4.0, 0.0, 9.0), FVector(3.0, 37.0, 1.0), White);
    return OneSection(std::move(Blade));
}

// A flat steel tray HalfX by HalfY with a lip LipHalf high along each end across x.
TSharedPtr<FRenderMesh> MakeTray(double HalfX, double HalfY, double LipHalf)
{
    FRenderMeshSection Tray;
    AddBox(Tray, FVector(0.0, 0.0, 0.0), FVector(HalfX, HalfY, 1.0), Galvanised);
    for (const double Side : {-1.0, 1.0})
    {
        AddBox(Tray, FVector(Side * (HalfX - 1.0), 0.0, LipHalf), FVector(1.0, HalfY, LipHalf), DarkSteel);
    }
    return OneSection(std::move(Tray));
}

TSharedPtr<FRenderMesh> MakeChute() { return MakeTray(25.0, 21.0, 4.0); }

TSharedPtr<FRenderMesh> MakeMergeChute() { return MakeTray(31.0, 28.0, 3.0); }

TSharedPtr<FRenderMesh> MakeSkirt()
{
    FRenderMeshSection Skirt;
    AddBox(Skirt, FVector(0.0, 0.0, 0.0), FVector(31.0, 0.8, 10.0), Rubber);
    AddBox(Skirt, FVector(0.0, 0.0, 11.0), FVector(31.0, 1.5, 1.5), DarkSteel);
    return OneSection(std::move(Skirt));
}

TSharedPtr<FRenderMesh> MakePost()
{
    FRenderMeshSection Post;
    AddBox(Post, FVector(0.0, 0.0, 0.0), FVector(3.0, 3.0, 31.0), White);
    AddBox(Post, FVector(0.0, 0.0, -30.0), FVector(8.0, 8.0, 1.0), DarkSteel);
    AddBox(Post, FVector(0.0, 0.0, 31.5), FVector(4.5, 4.5, 0.8), DarkSteel);
    return OneSection(std::move(Post));
}

TSharedPtr<FRenderMesh> MakeLamp()
{
    FRenderMeshSection Lamp;
    ZorvMeshKit::AddFrustum(Lamp, FVector(0.0, 0.0, -8.0), 6.0, 6.0, 4.0, 12, White);
    ZorvMeshKit::AddDome(Lamp, FVector(0.0, 0.0, -4.0), 5.5, 9.0, 1.0, 12, 4, White);
    return OneSection(std::move(Lamp));
}

TSharedPtr<FRenderMesh> MakeSplitter()
{
    FRenderMeshSection Paint, Steel, Flap;
    // The housing on its legs, the funnel of the intake over its back half.
    AddBox(Paint, FVector(-5.0, 0.0, 62.0), FVector(40.0, 50.0, 24.0), White);
    ZorvMeshKit::AddTaperedBox(Paint, FVector(-22.0, 0.0, 96.0), FVector(20.0, 34.0, 10.0), 1.45f, White);
    AddBox(Paint, FVector(-22.0, 0.0, 106.5), FVector(29.5, 49.5, 1.0), White);
    for (const double X : {-38.0, 28.0})
    {
        for (const double Y : {-44.0, 44.0})
        {
            AddBox(Steel, FVector(X, Y, 19.0), FVector(3.0, 3.0, 19.0), Galvanised);
            AddBox(Steel, FVector(X, Y, 1.0), FVector(7.0, 7.0, 1.0), DarkSteel);
        }
    }
    AddBox(Steel, FVector(-5.0, 0.0, 37.0), FVector(36.0, 46.0, 1.5), DarkSteel);
    // The two outlet chutes: sloped trays with side lips from the front face to the outlets.
    for (const double Y : {-45.0, 45.0})
    {
        const FVector From(35.0, Y, 96.0), To(102.0, Y, 93.0);
        const FVector Mid = (From + To) * 0.5;
        const double Pitch = std::atan2(From.Z - To.Z, To.X - From.X);
        FRenderMeshSection Tray;
        AddBox(Tray, FVector(0.0, 0.0, 0.0), FVector(34.0, 19.0, 1.0), Galvanised);
        for (const double Side : {-1.0, 1.0})
        {
            AddBox(Tray, FVector(0.0, Side * 18.0, 4.0), FVector(34.0, 1.0, 4.0), DarkSteel);
        }
        ZorvMeshKit::AppendTransformed(Steel, Tray, FRotator(-Pitch * 180.0 / 3.14159265358979323846, 0.0, 0.0).Quaternion(), Mid);
        // The chute's mouth in the housing.
        AddBox(Steel, FVector(35.5, Y, 92.0), FVector(1.0, 20.0, 8.0), DarkSteel);
    }
    // The diverter flap stands up between the chutes' mouths.
    AddBox(Flap, FVector(30.0, 0.0, 96.0), FVector(8.0, 1.5, 12.0), White);
    AddBox(Flap, FVector(22.0, 0.0, 88.0), FVector(1.5, 1.5, 4.0), White);
    // The lamp's post on the back corner, the lamp itself a part of its own on top.
    AddBox(Steel, FVector(-38.0, -50.0, 122.0), FVector(2.0, 2.0, 16.0), DarkSteel);
    AddBox(Steel, FVector(-38.0, -50.0, 138.5), FVector(3.5, 3.5, 0.5), DarkSteel);
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Paint));
    Mesh->SetSection(1, std::move(Steel));
    Mesh->SetSection(2, std::move(Flap));
    return Mesh;
}

TSharedPtr<FRenderMesh> MakeCleat()
{
    FRenderMeshSection Cleat;
    // A flat-topped rubber lip across the belt with a wider foot.
    AddBox(Cleat, FVector(0.0, 0.0, 2.5), FVector(1.0, BeltHalfWidth - 2.0, 2.5), Rubber);
    AddBox(Cleat, FVector(0.0, 0.0, 0.4), FVector(2.0, BeltHalfWidth - 1.5, 0.4), Rubber);
    return OneSection(std::move(Cleat));
}

FZorvContentRegistration Slotted(const char* Path, TSharedPtr<FRenderMesh> (*Make)(), TArray<FName> Slots)
{
    return FZorvContentRegistration(Path, [Make, Slots](UObject* Package, FName Name) -> UObject* {
        UStaticMesh* Mesh = UStaticMesh::Create(Package, Name, Make());
        Mesh->MaterialSlotNames = Slots;
        return Mesh;
    });
}

// Dark rubber ribs: a raised rib every repeat, lighter where it catches the light.
TSharedPtr<FRenderTexture> RibTexture()
{
    FImage Image(32, 8);
    for (int32 X = 0; X < Image.Width; ++X)
    {
        const bool bRib = X < 6;
        const uint8 Shade = bRib ? 150 : (X < 8 ? 60 : 96);
        for (int32 Y = 0; Y < Image.Height; ++Y)
        {
            uint8* P = Image.At(X, Y);
            P[0] = P[1] = P[2] = Shade;
            P[3] = 255;
        }
    }
    return std::make_shared<FRenderTexture>(std::move(Image));
}

const FZorvContentRegistration GBeltSpline =
    Slotted("/Game/Zorvane/Art/Props/SM_BeltSpline_2m", &MakeBeltSpline, {FName("Rubber"), FName("BeltTier"), FName("SteelDark")});
const FZorvContentRegistration GBeltLeg = Slotted("/Game/Zorvane/Art/Props/SM_BeltLeg", &MakeBeltLeg, {FName("SteelDark")});
const FZorvContentRegistration GPlough = Slotted("/Game/Zorvane/Art/Props/SM_BeltPlough", &MakePlough, {FName("SafetyYellow")});
const FZorvContentRegistration GChute = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_BeltChute", &MakeChute);
const FZorvContentRegistration GMergeChute = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_BeltMergeChute", &MakeMergeChute);
const FZorvContentRegistration GSkirt = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_BeltSkirt", &MakeSkirt);
const FZorvContentRegistration GPost = Slotted("/Game/Zorvane/Art/Props/SM_BeltJunctionPost", &MakePost, {FName("SafetyYellow")});
const FZorvContentRegistration GLamp = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_BeltFilterLamp", &MakeLamp);
const FZorvContentRegistration GSplitter =
    Slotted("/Game/Zorvane/Art/Props/SM_BeltSplitter", &MakeSplitter, {FName("BeltTier"), FName("SteelDark"), FName("SafetyYellow")});
const FZorvContentRegistration GCleat = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_BeltCleat", &MakeCleat);

const FZorvContentRegistration GBeltSurface("/Game/Zorvane/Art/Belts/MM_BeltSurface",
                                            [](UObject* Package, FName Name) -> UObject*
                                            {
                                                auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/Art/Belts/MM_BeltSurface",
                                                                                                  EMaterialShader::VertexColor);
                                                Material->SetVectorParameterValue("Color", FRenderColor{0.11f, 0.11f, 0.12f, 1.f});
                                                Material->SetScalarParameterValue("Roughness", 0.85f);
                                                Material->SetScalarParameterValue("PanTilingCm", float(RibTilingCm));
                                                Material->SetScalarParameterValue("Speed", 0.f);
                                                Material->SetTextureParameterValue("BaseTexture", RibTexture());
                                                return UMaterialInterface::Create(Package, Name, std::move(Material));
                                            });
const FZorvContentRegistration GBeltTier("/Game/Zorvane/Art/Belts/MM_BeltTier",
                                         [](UObject* Package, FName Name) -> UObject*
                                         {
                                             auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/Art/Belts/MM_BeltTier",
                                                                                               EMaterialShader::VertexColor);
                                             Material->SetScalarParameterValue("Roughness", 0.5f);
                                             return UMaterialInterface::Create(Package, Name, std::move(Material));
                                         });
} // namespace
