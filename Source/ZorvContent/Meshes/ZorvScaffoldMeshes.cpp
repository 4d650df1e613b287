// The scaffold kit: galvanised steel pieces on a 50 cm lattice, each built in its own piece
// space (X along the piece from its anchor node, Z up, decks reaching to -Y), sized to the
// scaffold's piece table. Also the loose bolt that the hammer drives home, the Scaffold Kit's
// hammer as it is held, and the translucent hologram material that ghosts and unbolted pieces
// are drawn with. Built the same on every machine.
//
//   "SM_Scaf_BaseJack"   a square foot plate, a threaded screw stem and a wing nut, 25 cm tall
//   "SM_Scaf_Pole_2m/1m" a tube with a rosette collar every 50 cm and a spigot on top
//   "SM_Scaf_Beam_2m/1m" a ledger tube between two wedge-head couplers, 186 / 86 cm
//   "SM_Scaf_Deck_2x1m/1x1m" a steel plank deck with hooked ends, 96 cm wide
//   "SM_Scaf_Ladder_2m"  two stiles and eight rungs, 82 cm wide and 2 m tall
//   "SM_Scaf_Rail_2m/1m" a hand rail and a knee rail, 50 and 100 cm above the deck
//   "SM_Scaf_Bolt"       a hex-headed bolt with its washer, its axis up
//   "SM_ScaffoldHammer"  a steel scaffold hammer with a rubber grip, along +X from the hand

#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshColours::Coupler;
using ZorvMeshColours::GalvanisedBright;
using ZorvMeshColours::GalvanisedDark;
using ZorvMeshColours::GripBlack;
using ZorvMeshColours::PlankSteel;

/// The mesh with its bolt sockets "Bolt_00", "Bolt_01" ... where the hammer drives them in.
UObject* Finish(UObject* Package, FName AssetName, FRenderMeshSection&& S, std::initializer_list<FVector> Bolts = {})
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    UStaticMesh* Static = UStaticMesh::Create(Package, AssetName, Mesh);
    int32 N = 0;
    for (const FVector& Bolt : Bolts)
    {
        Static->AddSocket(FName(Str::Printf("Bolt_%02d", N++)), Bolt);
    }
    return Static;
}

/// A tube along X from X0 to X1 (an octagonal prism) at (Y, Z), Radius thick.
void AddTubeX(FRenderMeshSection& S, double X0, double X1, double Y, double Z, double Radius, const FLinearColor& C)
{
    ZorvMeshKit::AddBox(S, FVector(0.5 * (X0 + X1), Y, Z), FVector(0.5 * (X1 - X0), Radius, Radius * 0.42), C);
    ZorvMeshKit::AddBox(S, FVector(0.5 * (X0 + X1), Y, Z), FVector(0.5 * (X1 - X0), Radius * 0.42, Radius), C);
    ZorvMeshKit::AddBox(S, FVector(0.5 * (X0 + X1), Y, Z), FVector(0.5 * (X1 - X0), Radius * 0.8, Radius * 0.8), C);
}

/// A vertical tube at (X, Y) from Z0 to Z1.
void AddTubeZ(FRenderMeshSection& S, double X, double Y, double Z0, double Z1, double Radius, const FLinearColor& C)
{
    ZorvMeshKit::AddBox(S, FVector(X, Y, 0.5 * (Z0 + Z1)), FVector(Radius, Radius * 0.42, 0.5 * (Z1 - Z0)), C);
    ZorvMeshKit::AddBox(S, FVector(X, Y, 0.5 * (Z0 + Z1)), FVector(Radius * 0.42, Radius, 0.5 * (Z1 - Z0)), C);
    ZorvMeshKit::AddBox(S, FVector(X, Y, 0.5 * (Z0 + Z1)), FVector(Radius * 0.8, Radius * 0.8, 0.5 * (Z1 - Z0)), C);
}

UObject* BuildBaseJack(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddBox(S, FVector(0, 0, 0.75), FVector(10, 10, 0.75), GalvanisedDark);
    // Four gussets stiffen the plate round the stem.
    ZorvMeshKit::AddBox(S, FVector(0, 0, 3), FVector(5, 0.4, 1.6), GalvanisedDark);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 3), FVector(0.4, 5, 1.6), GalvanisedDark);
    // The threaded stem: alternating thread rings up to the node.
    AddTubeZ(S, 0, 0, 1.5, 25, 1.7, GalvanisedBright);
    for (int32 I = 0; I < 9; ++I)
    {
        ZorvMeshKit::AddBox(S, FVector(0, 0, 5.0 + 2.0 * I), FVector(2.0, 2.0, 0.35), GalvanisedDark);
    }
    // The wing nut the pole sits on.
    ZorvMeshKit::AddBox(S, FVector(0, 0, 21), FVector(3.2, 3.2, 1.4), Coupler);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 21.6), FVector(7, 1.0, 0.8), Coupler);
    return Finish(Package, AssetName, std::move(S), {FVector(7, 7, 1.6)});
}

UObject* BuildPole(UObject* Package, FName AssetName, double Height)
{
    FRenderMeshSection S;
    AddTubeZ(S, 0, 0, 0, Height, 3.5, GalvanisedBright);
    // A rosette collar every 50 cm, where beams and ties clip on.
    for (double Z = 50.0; Z <= Height + 0.1; Z += 50.0)
    {
        ZorvMeshKit::AddDisc(S, FVector(0, 0, Z - 6.0), 6.0, 1.0, 1.2, 8, Coupler);
    }
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 8.0), 5.5, 1.0, 1.0, 8, GalvanisedDark);
    // The spigot that the next pole slides over.
    AddTubeZ(S, 0, 0, Height, Height + 6.0, 2.6, GalvanisedDark);
    return Finish(Package, AssetName, std::move(S), {FVector(3.3, 3.3, 6.5)});
}

UObject* BuildBeam(UObject* Package, FName AssetName, double Length)
{
    FRenderMeshSection S;
    const double X0 = 7.0, X1 = Length - 7.0;
    AddTubeX(S, X0 + 6.0, X1 - 6.0, 0, 4.5, 2.4, GalvanisedBright);
    // Wedge-head couplers at both ends, with their wedge standing up.
    for (const double X : {X0 + 3.0, X1 - 3.0})
    {
        ZorvMeshKit::AddBox(S, FVector(X, 0, 4.5), FVector(3.5, 3.5, 4.5), Coupler);
        ZorvMeshKit::AddTaperedBox(S, FVector(X, 0, 10.0), FVector(1.0, 1.6, 2.0), 0.5f, GalvanisedDark);
    }
    return Finish(Package, AssetName, std::move(S), {FVector(12.75, 0, 4.8), FVector(Length - 12.75, 0, 4.8)});
}

UObject* BuildDeck(UObject* Package, FName AssetName, double Length)
{
    FRenderMeshSection S;
    // Three planks side by side with narrow gaps, across the two beams under the ends.
    for (int32 I = 0; I < 3; ++I)
    {
        const double Y = -16.0 - 32.0 * I;
        ZorvMeshKit::AddBox(S, FVector(0.5 * Length, Y, 4.5), FVector(0.5 * Length - 1.0, 15.0, 1.5), PlankSteel);
        // Anti-slip ribs along each plank.
        for (int32 R = 0; R < 3; ++R)
        {
            ZorvMeshKit::AddBox(S, FVector(0.5 * Length, Y - 8.0 + 8.0 * R, 6.1), FVector(0.5 * Length - 4.0, 0.6, 0.2), GalvanisedDark);
        }
    }
    // The hooked end plates that hang over the beams.
    for (const double X : {1.0, Length - 1.0})
    {
        ZorvMeshKit::AddBox(S, FVector(X, -48.0, 2.0), FVector(1.0, 47.0, 4.0), GalvanisedDark);
    }
    return Finish(Package, AssetName, std::move(S), {FVector(0.2, -25, 4.6), FVector(Length - 0.2, -75, 4.6)});
}

UObject* BuildLadder(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    for (const double X : {9.0, 91.0})
    {
        ZorvMeshKit::AddBox(S, FVector(X, 0, 100), FVector(2.0, 3.0, 100), GalvanisedBright);
    }
    for (int32 I = 0; I < 8; ++I)
    {
        AddTubeX(S, 11.0, 89.0, 0, 12.5 + 25.0 * I, 1.4, GalvanisedDark);
    }
    // Hooks at the top that clip over the beam.
    for (const double X : {9.0, 91.0})
    {
        ZorvMeshKit::AddBox(S, FVector(X, 2.5, 198), FVector(2.0, 4.0, 2.0), Coupler);
    }
    return Finish(Package, AssetName, std::move(S), {FVector(6.6, 2.8, 25), FVector(93.4, 2.8, 25), FVector(6.6, 2.8, 125), FVector(93.4, 2.8, 125)});
}

UObject* BuildRail(UObject* Package, FName AssetName, double Length)
{
    FRenderMeshSection S;
    const double X0 = 7.0, X1 = Length - 7.0;
    for (const double Z : {50.0, 100.0})
    {
        AddTubeX(S, X0 + 6.0, X1 - 6.0, 0, Z, 2.2, GalvanisedBright);
        for (const double X : {X0 + 3.0, X1 - 3.0})
        {
            ZorvMeshKit::AddBox(S, FVector(X, 0, Z), FVector(3.5, 3.5, 4.0), Coupler);
        }
    }
    // A toe board along the deck edge.
    ZorvMeshKit::AddBox(S, FVector(0.5 * Length, 0, 7.5), FVector(0.5 * Length - 8.0, 1.0, 7.5), FLinearColor(0.85f, 0.75f, 0.2f, 1.f));
    return Finish(Package, AssetName, std::move(S),
                  {FVector(12.75, 0, 54.4), FVector(Length - 12.75, 0, 54.4), FVector(12.75, 0, 104.4), FVector(Length - 12.75, 0, 104.4)});
}

UObject* BuildBolt(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    const FLinearColor White(1.f, 1.f, 1.f, 1.f);
    // Washer, hex head and the end of the shank standing out along +Z.
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 0.2), 1.9, 1.0, 0.4, 12, White);
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 1.2), 1.45, 1.0, 1.6, 6, White);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 2.6), FVector(0.6, 0.6, 0.7), White);
    return Finish(Package, AssetName, std::move(S));
}

UObject* BuildHammer(UObject* Package, FName AssetName)
{
    FRenderMeshSection S;
    ZorvMeshKit::AddBox(S, FVector(-4, 0, 0), FVector(6, 1.8, 1.8), GripBlack);
    ZorvMeshKit::AddBox(S, FVector(14, 0, 0), FVector(13, 1.3, 1.5), GalvanisedBright);
    // The head: a flat striking face on one side and a spanner jaw on the other.
    ZorvMeshKit::AddBox(S, FVector(29, 0, 2.5), FVector(2.2, 2.2, 6.0), GalvanisedDark);
    ZorvMeshKit::AddDisc(S, FVector(29, 0, 8.5), 2.6, 1.0, 1.2, 8, GalvanisedDark);
    ZorvMeshKit::AddTaperedBox(S, FVector(29, 0, -5.5), FVector(2.0, 1.6, 2.5), 0.35f, GalvanisedDark);
    ZorvMeshKit::AddBox(S, FVector(23, 0, 0), FVector(1.2, 2.4, 2.4), Coupler);
    return Finish(Package, AssetName, std::move(S));
}

FZorvContentRegistration Mesh(const char* Path, UObject* (*Build)(UObject*, FName)) { return FZorvContentRegistration(Path, Build); }

template <double Size> UObject* PoleOf(UObject* P, FName N) { return BuildPole(P, N, Size); }
template <double Size> UObject* BeamOf(UObject* P, FName N) { return BuildBeam(P, N, Size); }
template <double Size> UObject* DeckOf(UObject* P, FName N) { return BuildDeck(P, N, Size); }
template <double Size> UObject* RailOf(UObject* P, FName N) { return BuildRail(P, N, Size); }

const FZorvContentRegistration GJack = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_BaseJack", &BuildBaseJack);
const FZorvContentRegistration GPole2 = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Pole_2m", &PoleOf<200.0>);
const FZorvContentRegistration GPole1 = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Pole_1m", &PoleOf<100.0>);
const FZorvContentRegistration GBeam2 = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Beam_2m", &BeamOf<200.0>);
const FZorvContentRegistration GBeam1 = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Beam_1m", &BeamOf<100.0>);
const FZorvContentRegistration GDeck2 = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Deck_2x1m", &DeckOf<200.0>);
const FZorvContentRegistration GDeck1 = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Deck_1x1m", &DeckOf<100.0>);
const FZorvContentRegistration GLadder = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Ladder_2m", &BuildLadder);
const FZorvContentRegistration GRail2 = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Rail_2m", &RailOf<200.0>);
const FZorvContentRegistration GRail1 = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Rail_1m", &RailOf<100.0>);
const FZorvContentRegistration GBolt = Mesh("/Game/Zorvane/Art/Props/SM_Scaf_Bolt", &BuildBolt);
const FZorvContentRegistration GHammer = Mesh("/Game/Zorvane/Art/Props/SM_ScaffoldHammer", &BuildHammer);

// The hologram: a see-through tint the builder and the pieces set with "Color".
const FZorvContentRegistration GHolo = ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/M_ScaffoldHolo", EMaterialShader::Translucent,
                                                FRenderColor{0.1f, 0.9f, 0.25f, 1.f}, 0.6f, "Opacity", 0.5f);
// The bolts glow in their state's colour.
const FZorvContentRegistration GBoltMaterial = ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/M_ScaffoldBolt", EMaterialShader::Unlit,
                                                        FRenderColor{0.2f, 0.85f, 1.f, 1.f}, 0.6f, "EmissiveScale", 1.0f);
} // namespace
