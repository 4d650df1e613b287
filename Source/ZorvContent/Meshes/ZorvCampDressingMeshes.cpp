// The camp's dressing and the yard's odds and ends: the crew's ridge tent, the picnic table, a
// cooler, folding camp chairs, a timber pallet, the workbench, a portable site cabin, the
// company time capsule and the camp's tube-and-fitting scaffold frame with its plank deck.
// Each stands on its origin; built the same on every machine.

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"

#include <cmath>

namespace
{
using namespace ZorvMeshKit;

constexpr double Pi = 3.14159265358979;

const FLinearColor Canvas(0.28f, 0.42f, 0.22f, 1.f);
const FLinearColor CanvasDark(0.18f, 0.28f, 0.15f, 1.f);
const FLinearColor Timber(0.55f, 0.38f, 0.2f, 1.f);
const FLinearColor TimberPale(0.7f, 0.55f, 0.34f, 1.f);
const FLinearColor TimberDark(0.36f, 0.24f, 0.13f, 1.f);
const FLinearColor Steel(0.55f, 0.57f, 0.6f, 1.f);
const FLinearColor SteelDark(0.25f, 0.26f, 0.28f, 1.f);
const FLinearColor Rope(0.78f, 0.72f, 0.58f, 1.f);
const FLinearColor SafetyYellow(0.93f, 0.72f, 0.08f, 1.f);
const FLinearColor OffWhite(0.86f, 0.85f, 0.8f, 1.f);

/// A slab between two edges: A0-A1 on one side and B0-B1 on the other, Thick cm through.
void AddPanel(FRenderMeshSection& S, const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1, double Thick, const FLinearColor& C)
{
    const FVector Up(0, 0, Thick);
    const FVector Corners[8] = {A0, A1, B1, B0, A0 + Up, A1 + Up, B1 + Up, B0 + Up};
    AddHexahedron(S, Corners, C);
}

// A ridge tent 220 cm long and 180 wide: two pitched sheets over a ridge pole 125 cm up, closed
// gable ends with a darker door flap on the front, guy lines and pegs at the corners.
void BuildTent(FRenderMeshSection& S)
{
    const double L = 110.0, W = 90.0, H = 125.0;
    AddPanel(S, FVector(-L, -W, 0), FVector(L, -W, 0), FVector(-L, 0, H), FVector(L, 0, H), 2.0, Canvas);
    AddPanel(S, FVector(-L, W, 0), FVector(L, W, 0), FVector(-L, 0, H), FVector(L, 0, H), 2.0, Canvas);
    for (const double X : {-L, L})
    {
        // A gable end: a triangle as a solid whose top edge closes to the ridge.
        const double T = X > 0 ? 1.5 : -1.5;
        const FVector Corners[8] = {FVector(X, -W, 0), FVector(X + T, -W, 0), FVector(X + T, W, 0), FVector(X, W, 0),
                                    FVector(X, 0, H),  FVector(X + T, 0, H),  FVector(X + T, 0, H), FVector(X, 0, H)};
        AddHexahedron(S, Corners, X > 0 ? Canvas : CanvasDark);
    }
    // The door flap and its toggles on the front.
    const FVector Flap[8] = {FVector(L + 1.6, -32, 0), FVector(L + 3.0, -32, 0), FVector(L + 3.0, 32, 0), FVector(L + 1.6, 32, 0),
                             FVector(L + 1.6, -2, 92),  FVector(L + 3.0, -2, 92),  FVector(L + 3.0, 2, 92),  FVector(L + 1.6, 2, 92)};
    AddHexahedron(S, Flap, CanvasDark);
    AddRod(S, FVector(-L - 8, 0, 0), FVector(-L - 8, 0, H + 12), 1.5, 1.5, SteelDark, 6);
    AddRod(S, FVector(L + 8, 0, 0), FVector(L + 8, 0, H + 12), 1.5, 1.5, SteelDark, 6);
    AddRod(S, FVector(-L - 8, 0, H + 4), FVector(L + 8, 0, H + 4), 1.2, 1.2, SteelDark, 6);
    for (const double X : {-1.0, 1.0})
    {
        for (const double Y : {-1.0, 1.0})
        {
            const FVector Peg(X * (L + 40), Y * (W + 45), 0);
            AddRod(S, FVector(X * (L + 8), 0, H + 8), Peg + FVector(0, 0, 6), 0.5, 0.5, Rope, 4);
            AddBox(S, Peg + FVector(0, 0, 6), FVector(1.2, 1.2, 6), Steel);
        }
    }
}

// A picnic table: five top planks 75 cm up, a bench plank either side and splayed A-frame legs.
void BuildPicnicTable(FRenderMeshSection& S)
{
    for (int32 I = 0; I < 5; ++I)
    {
        AddBox(S, FVector(0, -30 + 15 * I, 74), FVector(90, 6.8, 2.5), I % 2 ? Timber : TimberPale);
    }
    for (const double Y : {-58.0, 58.0})
    {
        AddBox(S, FVector(0, Y - 6, 44), FVector(90, 6.5, 2.5), Timber);
        AddBox(S, FVector(0, Y + 6, 44), FVector(90, 6.5, 2.5), TimberPale);
    }
    for (const double X : {-62.0, 62.0})
    {
        // Raised by the beam's half thickness across its slope, so the feet rest on the ground.
        AddBeam(S, FVector(X, -72, 2.3), FVector(X, -10, 72), 3.5, TimberDark);
        AddBeam(S, FVector(X, 72, 2.3), FVector(X, 10, 72), 3.5, TimberDark);
        AddBox(S, FVector(X, 0, 40), FVector(3.5, 70, 3.0), TimberDark);
        AddBox(S, FVector(X, 0, 70), FVector(3.5, 38, 3.0), TimberDark);
    }
}

// A cooler: a blue box with a white lid, grip recesses at the ends and a swing handle.
void BuildCooler(FRenderMeshSection& S)
{
    const FLinearColor Blue(0.12f, 0.35f, 0.7f, 1.f);
    AddTaperedBox(S, FVector(0, 0, 17), FVector(31, 20, 17), 1.04f, Blue);
    AddBox(S, FVector(0, 0, 37), FVector(33, 22, 3.5), OffWhite);
    for (const double X : {-32.5, 32.5})
    {
        AddBox(S, FVector(X, 0, 26), FVector(1.2, 8, 2.5), SteelDark);
    }
    AddRod(S, FVector(-24, 0, 41), FVector(-24, 0, 47), 1.0, 1.0, SteelDark, 6);
    AddRod(S, FVector(24, 0, 41), FVector(24, 0, 47), 1.0, 1.0, SteelDark, 6);
    AddRod(S, FVector(-24, 0, 47), FVector(24, 0, 47), 1.2, 1.2, OffWhite, 6);
    AddBox(S, FVector(0, -20.8, 30), FVector(6, 0.6, 2), SafetyYellow);
}

// A folding camp chair: crossed tube legs, a sagging red seat, a backrest and arm rests with a
// cup holder on the right.
void BuildCampChair(FRenderMeshSection& S)
{
    const FLinearColor Seat(0.7f, 0.16f, 0.12f, 1.f);
    for (const double Y : {-25.0, 25.0})
    {
        AddRod(S, FVector(-25, Y, 1.1), FVector(22, Y, 45), 1.1, 1.1, SteelDark, 6);
        AddRod(S, FVector(22, Y, 1.1), FVector(-25, Y, 45), 1.1, 1.1, SteelDark, 6);
        AddRod(S, FVector(-25, Y, 45), FVector(-34, Y, 95), 1.1, 1.1, SteelDark, 6);
        AddRod(S, FVector(-20, Y, 62), FVector(22, Y, 62), 1.2, 1.2, SteelDark, 6);
        AddBox(S, FVector(2, Y, 63.5), FVector(20, 3.5, 1.2), Seat);
    }
    AddPanel(S, FVector(-24, -24, 40), FVector(-24, 24, 40), FVector(20, -24, 44), FVector(20, 24, 44), 1.5, Seat);
    AddPanel(S, FVector(-26, -24, 48), FVector(-26, 24, 48), FVector(-33, -24, 92), FVector(-33, 24, 92), 1.5, Seat);
    AddOpenTub(S, FVector(16, 31, 58), FVector(3.5, 3.5, 0), FVector(4, 4, 0), 7.0, 0.6, Seat);
}

// A timber pallet 120 by 80: seven top boards on three stringers of blocks, three bottom boards.
void BuildPallet(FRenderMeshSection& S)
{
    for (int32 I = 0; I < 7; ++I)
    {
        AddBox(S, FVector(-51 + 17 * I, 0, 13.5), FVector(5, 40, 1.1), I % 3 ? TimberPale : Timber);
    }
    for (const double Y : {-34.0, 0.0, 34.0})
    {
        AddBox(S, FVector(0, Y, 11.4), FVector(60, 5, 1.0), Timber);
        for (const double X : {-52.0, 0.0, 52.0})
        {
            AddBox(S, FVector(X, Y, 6.1), FVector(7, 5, 4.3), TimberDark);
        }
        AddBox(S, FVector(0, Y, 0.9), FVector(60, 5, 0.9), TimberPale);
    }
}

// A workbench: a thick timber top 90 cm up on four square legs, a low shelf with a crate, a
// steel vice at one end and a hammer and a saw on the top.
void BuildWorkbench(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 87), FVector(90, 35, 3), TimberPale);
    for (const double X : {-84.0, 84.0})
    {
        for (const double Y : {-29.0, 29.0})
        {
            AddBox(S, FVector(X, Y, 42), FVector(4, 4, 42), TimberDark);
        }
        AddBox(S, FVector(X, 0, 70), FVector(3, 29, 3), TimberDark);
    }
    AddBox(S, FVector(0, 0, 22), FVector(84, 30, 1.5), Timber);
    AddBox(S, FVector(-40, 0, 33), FVector(18, 14, 10), TimberDark);
    // The vice: its fixed jaw, the sliding jaw and the screw bar.
    AddBox(S, FVector(78, -30, 95), FVector(8, 5, 5), FLinearColor(0.15f, 0.3f, 0.55f, 1.f));
    AddBox(S, FVector(78, -40, 95), FVector(8, 3, 5), FLinearColor(0.15f, 0.3f, 0.55f, 1.f));
    AddRod(S, FVector(78, -52, 94), FVector(78, -30, 94), 1.0, 1.0, Steel, 6);
    AddRod(S, FVector(70, -52, 94), FVector(86, -52, 94), 0.8, 0.8, Steel, 6);
    // A hammer and a hand saw lying on the top.
    AddRod(S, FVector(-10, 10, 91.5), FVector(18, 14, 91.5), 1.3, 1.3, Timber, 6);
    AddBox(S, FVector(19, 14, 92), FVector(2, 5, 2), SteelDark);
    AddBox(S, FVector(-50, -12, 90.5), FVector(22, 7, 0.4), Steel);
    AddBox(S, FVector(-76, -12, 91.5), FVector(5, 4, 1.5), FLinearColor(0.6f, 0.15f, 0.1f, 1.f));
}

// A portable site cabin 600 by 240, 260 high: a white box on steel skids with a shallow roof,
// the door with its steps on the long side, two windows, a vent and the company stripe.
void BuildSiteCabin(FRenderMeshSection& S)
{
    const FLinearColor Wall(0.84f, 0.84f, 0.8f, 1.f);
    const FLinearColor Glass(0.28f, 0.38f, 0.46f, 1.f);
    AddBox(S, FVector(0, 0, 140), FVector(300, 120, 115), Wall);
    AddBox(S, FVector(0, 0, 259), FVector(305, 125, 4), SteelDark);
    for (const double Y : {-90.0, 90.0})
    {
        AddBox(S, FVector(0, Y, 12), FVector(300, 8, 12), SteelDark);
    }
    AddBox(S, FVector(0, -120.5, 215), FVector(300, 1, 8), SafetyYellow);
    // The door, its handle and the steps below it.
    AddBox(S, FVector(-170, -121, 125), FVector(45, 1.5, 100), FLinearColor(0.2f, 0.32f, 0.5f, 1.f));
    AddBox(S, FVector(-140, -124, 120), FVector(5, 2, 2), Steel);
    for (int32 I = 0; I < 3; ++I)
    {
        AddBox(S, FVector(-170, -135 - 15 * I, 20 - 7 * I), FVector(50, 8, 2.5), SteelDark);
    }
    for (const double X : {40.0, 200.0})
    {
        AddBox(S, FVector(X, -121, 160), FVector(55, 1.5, 40), Glass);
        AddBox(S, FVector(X, -122, 160), FVector(56, 0.8, 2), Wall);
        AddBox(S, FVector(X, -122.5, 118), FVector(58, 3, 2), SteelDark);
    }
    AddBox(S, FVector(301, 0, 210), FVector(1.5, 20, 15), SteelDark);
}

// The company time capsule: a sealed steel cylinder on a plinth, a domed cap held by bolts, two
// bands and the brass plate on its front.
void BuildTimeCapsule(FRenderMeshSection& S)
{
    const FLinearColor Brass(0.75f, 0.6f, 0.25f, 1.f);
    AddBox(S, FVector(0, 0, 4), FVector(28, 28, 4), FLinearColor(0.5f, 0.5f, 0.48f, 1.f));
    AddFrustum(S, FVector(0, 0, 8), 20.0, 20.0, 62.0, 16, Steel);
    AddDome(S, FVector(0, 0, 70), 21.0, 14.0, 1.0, 16, 4, Steel);
    AddFrustum(S, FVector(0, 0, 66), 21.5, 21.5, 4.0, 16, SteelDark);
    for (const double Z : {22.0, 48.0})
    {
        AddFrustum(S, FVector(0, 0, Z), 20.8, 20.8, 3.0, 16, SteelDark);
    }
    for (int32 I = 0; I < 8; ++I)
    {
        const double A = I * 2.0 * Pi / 8.0;
        AddBox(S, FVector(21.6 * std::cos(A), 21.6 * std::sin(A), 68), FVector(1.2, 1.2, 1.2), Brass);
    }
    AddBox(S, FVector(20.4, 0, 36), FVector(0.6, 9, 6), Brass);
}

// One bay of the camp's tube-and-fitting scaffold: four standards 2 m apart by 1 m on base
// plates, ledgers at three lifts, transoms and a face brace.
void BuildScaffoldFrame(FRenderMeshSection& S)
{
    const double Tube = 2.4;
    for (const double X : {-100.0, 100.0})
    {
        for (const double Y : {-50.0, 50.0})
        {
            AddBox(S, FVector(X, Y, 0.5), FVector(8, 8, 0.5), SteelDark);
            AddRod(S, FVector(X, Y, 0), FVector(X, Y, 400), Tube, Tube, Steel, 8);
        }
    }
    for (const double Z : {15.0, 200.0, 390.0})
    {
        for (const double Y : {-50.0, 50.0})
        {
            AddRod(S, FVector(-110, Y, Z), FVector(110, Y, Z), Tube, Tube, Steel, 8);
        }
        for (const double X : {-100.0, 100.0})
        {
            AddRod(S, FVector(X, -60, Z + 5), FVector(X, 60, Z + 5), Tube, Tube, Steel, 8);
        }
    }
    AddRod(S, FVector(-100, -53, 15), FVector(100, -53, 390), Tube, Tube, SteelDark, 8);
    // Toe-board clips and the couplers where ledgers meet standards.
    for (const double X : {-100.0, 100.0})
    {
        for (const double Z : {15.0, 200.0, 390.0})
        {
            AddBox(S, FVector(X, -50, Z), FVector(4, 4, 4), SafetyYellow);
            AddBox(S, FVector(X, 50, Z), FVector(4, 4, 4), SafetyYellow);
        }
    }
}

// The scaffold's working platform: five boards 2 m long across a 1 m bay, their ends banded, and
// toe boards along both long sides.
void BuildScaffoldDeck(FRenderMeshSection& S)
{
    for (int32 I = 0; I < 5; ++I)
    {
        AddBox(S, FVector(0, -40 + 20 * I, 2.5), FVector(100, 9.5, 2.5), I % 2 ? Timber : TimberPale);
        for (const double X : {-96.0, 96.0})
        {
            AddBox(S, FVector(X, -40 + 20 * I, 2.6), FVector(2, 9.6, 2.6), SteelDark);
        }
    }
    for (const double Y : {-51.0, 51.0})
    {
        AddBox(S, FVector(0, Y, 12), FVector(100, 1.5, 7.5), SafetyYellow);
    }
}

const FZorvContentRegistration GTent = SectionAsset("/Game/Zorvane/Art/Props/SM_Tent", &BuildTent);
const FZorvContentRegistration GPicnicTable = SectionAsset("/Game/Zorvane/Art/Props/SM_PicnicTable", &BuildPicnicTable);
const FZorvContentRegistration GCooler = SectionAsset("/Game/Zorvane/Art/Props/SM_Cooler", &BuildCooler);
const FZorvContentRegistration GCampChair = SectionAsset("/Game/Zorvane/Art/Props/SM_CampChair", &BuildCampChair);
const FZorvContentRegistration GPallet = SectionAsset("/Game/Zorvane/Art/Props/SM_Pallet", &BuildPallet);
const FZorvContentRegistration GWorkbench = SectionAsset("/Game/Zorvane/Art/Props/SM_Workbench", &BuildWorkbench);
const FZorvContentRegistration GSiteCabin = SectionAsset("/Game/Zorvane/Art/Props/SM_SiteCabin", &BuildSiteCabin);
const FZorvContentRegistration GTimeCapsule = SectionAsset("/Game/Zorvane/Art/Props/SM_TimeCapsule", &BuildTimeCapsule);
const FZorvContentRegistration GScaffoldFrame = SectionAsset("/Game/Zorvane/Art/Props/SM_ScaffoldFrame", &BuildScaffoldFrame);
const FZorvContentRegistration GScaffoldDeck = SectionAsset("/Game/Zorvane/Art/Props/SM_ScaffoldDeck", &BuildScaffoldDeck);
} // namespace
