// The camp's company kit and what a crew puts down, built the same on every machine. Each stands
// on its origin (z up) and faces +x unless said:
//   "SM_Terminal"            a grey steel kiosk with a tilted cyan screen, a keyboard ledge and a card reader
//   "SM_SellHopper"          a yellow steel funnel on four legs with a spout and a dark rim
//   "SM_HopperT2..T5_*"      timber sideboards, a red motor feeder, a second funnel, a rail loadout gantry
//   "SM_Sign_*"              boards on posts (blue catalog, green work orders, red company, the hopper's gauge)
//   "SM_Sign_GaugeNeedle"    a red needle pointing up from its pivot
//   "SM_WorkLight"           a floodlight head on a mast over a splayed tripod
//   "SM_Ladder"              two aluminium rails with rungs every 30 cm, 3 m tall
//   "SM_VentFan"             a round fan guard on a stand; "SM_VentFan_Blades" four blades about x
//   "SM_Charger"             a charging cabinet with a green lamp, a cable and a cradle
//   "SM_SupportBeam"         a timber prop set: two posts and a cap; "SM_SupportArch" a steel arch
//                            (its kit's "SM_SteelArch" is the same arch)
//   "SM_LoreNote"            a paper poster with a red header, facing +x
//   "SM_Look_Locker"         a tall green staff locker with vent slots and a handle
//   "SM_Dispenser"           a yellow hatch cabinet with a sloped roller rack and a stop
//   "SM_Camp_HatchFlap"      the dark steel flap that hangs in the hatch
//   "SM_Camp_CatalogCounter" the office's sales counter: green panelled front, plank top with the
//                            open catalog, a brass bell and the order screen at the back
//   "/Engine/BasicShapes/Cube" the plain metre cube
// and the materials the camp's actors ask for (the pile tint, the prop paints).

#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMaterial.h"
#include "ZorvContent/Meshes/ZorvEffectMeshes.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979;
using ZorvMeshColours::DarkSteelDeepest;
using ZorvMeshColours::Grey;
using ZorvMeshColours::Ink;
using ZorvMeshColours::OffWhite;
using ZorvMeshColours::Paper;
using ZorvMeshColours::SteelDim;
using ZorvMeshColours::Timber;
using ZorvMeshColours::Yellow;

using ZorvMeshKit::AddBox;

using ZorvMeshKit::AddBeam;
using ZorvMeshKit::SectionAsset;

// A ring of Segments beams in the y-z plane at X, Radius round Centre.
void AddRingYZ(FRenderMeshSection& S, const FVector& Centre, double Radius, double Half, int32 Segments, const FLinearColor& Color)
{
    ZorvMeshKit::AddBeamRing(S, Centre, FVector(0, 1, 0), FVector(0, 0, 1), Radius, Half, Segments, Color);
}



void BuildTerminal(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 4), FVector(32, 42, 4), DarkSteelDeepest);            // plinth
    AddBox(S, FVector(-4, 0, 70), FVector(24, 38, 62), Grey);              // cabinet
    AddBox(S, FVector(18, 0, 96), FVector(10, 36, 2), DarkSteelDeepest);          // keyboard ledge
    AddBox(S, FVector(22, -24, 100), FVector(4, 6, 2), SteelDim);             // card reader
    // The screen housing, tilted back, with its glowing face.
    const FVector Lo(10, 0, 132), Hi(-2, 0, 158);
    AddBeam(S, Lo, Hi, 1.0, Grey);
    const FVector C[8] = {FVector(6, -34, 130), FVector(18, -34, 132), FVector(18, 34, 132), FVector(6, 34, 130),
                          FVector(-8, -34, 158), FVector(4, -34, 160), FVector(4, 34, 160), FVector(-8, 34, 158)};
    ZorvMeshKit::AddHexahedron(S, C, DarkSteelDeepest);
    const FVector G[8] = {FVector(18.5, -30, 134), FVector(19.5, -30, 134), FVector(19.5, 30, 134), FVector(18.5, 30, 134),
                          FVector(4.5, -30, 157), FVector(5.5, -30, 157), FVector(5.5, 30, 157), FVector(4.5, 30, 157)};
    ZorvMeshKit::AddHexahedron(S, G, FLinearColor(0.25f, 0.75f, 0.95f, 1.f));
    AddBox(S, FVector(-4, 0, 164), FVector(16, 40, 3), Yellow);            // company stripe on the roof
}

void BuildHopper(FRenderMeshSection& S)
{
    for (int32 I = 0; I < 4; ++I)
    {
        const double X = (I & 1) ? 60 : -60, Y = (I & 2) ? 60 : -60;
        AddBeam(S, FVector(X, Y, 0), FVector(X * 0.9, Y * 0.9, 60), 4.0, DarkSteelDeepest);
    }
    // The funnel: narrow at 40 cm, wide at the rim.
    const FVector C[8] = {FVector(-30, -30, 35), FVector(30, -30, 35), FVector(30, 30, 35), FVector(-30, 30, 35),
                          FVector(-78, -78, 104), FVector(78, -78, 104), FVector(78, 78, 104), FVector(-78, 78, 104)};
    ZorvMeshKit::AddHexahedron(S, C, Yellow);
    for (int32 Side = 0; Side < 4; ++Side)
    {
        const double A = Side * Pi / 2.0;
        const FVector Along(std::cos(A), std::sin(A), 0);
        const FVector Across(-std::sin(A), std::cos(A), 0);
        AddBox(S, Along * 78.0 + FVector(0, 0, 107), FVector(std::fabs(Across.X) * 80 + 3, std::fabs(Across.Y) * 80 + 3, 4), DarkSteelDeepest);
    }
    AddBox(S, FVector(0, 0, 25), FVector(16, 16, 12), DarkSteelDeepest); // spout
    AddBox(S, FVector(0, 0, 66), FVector(50, 50, 2), DarkSteelDeepest);  // the grate inside
}

void BuildSideboards(FRenderMeshSection& S)
{
    for (int32 Board = 0; Board < 2; ++Board)
    {
        const double Z = 116 + Board * 13;
        AddBox(S, FVector(0, -82, Z), FVector(82, 3, 6), Timber);
        AddBox(S, FVector(0, 82, Z), FVector(82, 3, 6), Timber);
        AddBox(S, FVector(-82, 0, Z), FVector(3, 82, 6), Timber);
    }
    for (double Y : {-82.0, 82.0})
    {
        for (double X : {-80.0, 0.0, 80.0})
        {
            AddBox(S, FVector(X, Y, 122), FVector(3, 4, 16), DarkSteelDeepest);
        }
    }
}

void BuildFeeder(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 96, 60), FVector(24, 14, 16), FLinearColor(0.7f, 0.12f, 0.08f, 1.f)); // motor
    AddBox(S, FVector(30, 96, 60), FVector(6, 10, 10), DarkSteelDeepest);                               // gearbox
    AddBeam(S, FVector(0, 86, 48), FVector(0, 40, 40), 3.0, SteelDim);                              // drive shaft
    AddBox(S, FVector(0, 100, 80), FVector(20, 8, 2), SteelDim);                                    // guard
}

void BuildBank(FRenderMeshSection& S)
{
    FRenderMeshSection Second;
    BuildHopper(Second);
    for (FRenderVec3& P : Second.Positions)
    {
        P.Y -= 175.f;
    }
    S = std::move(Second);
    AddBox(S, FVector(0, -88, 108), FVector(70, 8, 3), DarkSteelDeepest); // the walkway between them
}

void BuildLoadout(FRenderMeshSection& S)
{
    for (double X : {-90.0, 90.0})
    {
        AddBox(S, FVector(X, 160, 170), FVector(6, 6, 170), SteelDim);
        AddBox(S, FVector(X, -160, 170), FVector(6, 6, 170), SteelDim);
        AddBox(S, FVector(X, 0, 336), FVector(6, 166, 6), SteelDim);
    }
    AddBox(S, FVector(0, 0, 336), FVector(96, 8, 6), SteelDim);
    AddBox(S, FVector(0, 0, 250), FVector(40, 40, 40), Yellow);                // the loadout bin
    AddBeam(S, FVector(0, 0, 210), FVector(0, 0, 150), 10.0, DarkSteelDeepest);       // chute
    for (double Y : {-75.0, 75.0})
    {
        AddBox(S, FVector(0, Y, 3), FVector(220, 4, 3), SteelDim);                 // rails
    }
    for (int32 Tie = -5; Tie <= 5; ++Tie)
    {
        AddBox(S, FVector(Tie * 40.0, 0, 1), FVector(8, 95, 1.5), Timber);     // ties
    }
}

// A board on two posts; Face is the board's colour, the white lines stand for its lettering.
void BuildSign(FRenderMeshSection& S, const FLinearColor& Face, double Bottom, double Top, double HalfWidth)
{
    for (double Y : {-HalfWidth + 6, HalfWidth - 6})
    {
        AddBox(S, FVector(-2, Y, 0.5 * Top), FVector(2.5, 2.5, 0.5 * Top), DarkSteelDeepest);
    }
    AddBox(S, FVector(1, 0, 0.5 * (Bottom + Top)), FVector(2, HalfWidth, 0.5 * (Top - Bottom)), Face);
    const double Height = Top - Bottom;
    AddBox(S, FVector(3.2, 0, Top - 0.25 * Height), FVector(0.3, HalfWidth * 0.78, Height * 0.09), OffWhite);
    AddBox(S, FVector(3.2, -HalfWidth * 0.18, Top - 0.55 * Height), FVector(0.3, HalfWidth * 0.6, Height * 0.05), OffWhite);
    AddBox(S, FVector(3.2, -HalfWidth * 0.3, Top - 0.75 * Height), FVector(0.3, HalfWidth * 0.48, Height * 0.05), OffWhite);
}

void BuildHopperSign(FRenderMeshSection& S)
{
    for (double Y : {-40.0, 40.0})
    {
        AddBox(S, FVector(0, Y, 80), FVector(2.5, 2.5, 80), DarkSteelDeepest);
    }
    AddBox(S, FVector(2, 0, 130), FVector(2, 46, 30), FLinearColor(0.1f, 0.32f, 0.16f, 1.f));
    // The gauge: a white face with green, amber and red bands round the top, pivot at z 132.
    AddBox(S, FVector(4.5, 0, 134), FVector(0.5, 22, 22), OffWhite);
    const FLinearColor Bands[3] = {FLinearColor(0.1f, 0.6f, 0.15f, 1.f), FLinearColor(0.95f, 0.65f, 0.05f, 1.f), FLinearColor(0.85f, 0.1f, 0.05f, 1.f)};
    for (int32 I = 0; I < 9; ++I)
    {
        const double A = (-120.0 + 30.0 * I) * Pi / 180.0; // the needle's sweep, empty at the left
        AddBox(S, FVector(5.2, -18.0 * std::sin(A), 132 + 18.0 * std::cos(A)), FVector(0.4, 2.2, 2.2), Bands[std::min(I / 3, 2)]);
    }
    AddBox(S, FVector(4.2, 0, 108), FVector(0.4, 30, 3), OffWhite); // the "SELL" plate
}

void BuildNeedle(FRenderMeshSection& S)
{
    AddBox(S, FVector(0.5, 0, 8), FVector(0.5, 0.8, 9), FLinearColor(0.8f, 0.05f, 0.03f, 1.f));
    AddBox(S, FVector(0.8, 0, 0), FVector(0.8, 1.6, 1.6), Ink);
}

void BuildWorkLight(FRenderMeshSection& S)
{
    for (int32 Leg = 0; Leg < 3; ++Leg)
    {
        const double A = Leg * 2.0 * Pi / 3.0 + Pi;
        AddBeam(S, FVector(45 * std::cos(A), 45 * std::sin(A), 0), FVector(0, 0, 70), 1.6, DarkSteelDeepest);
    }
    AddBeam(S, FVector(0, 0, 60), FVector(0, 0, 158), 2.0, SteelDim); // mast
    AddBox(S, FVector(4, 0, 158), FVector(4, 14, 2), DarkSteelDeepest);    // yoke
    // The lamp head, pitched down, yellow with a bright lens.
    const FVector C[8] = {FVector(0, -16, 152), FVector(16, -16, 146), FVector(16, 16, 146), FVector(0, 16, 152),
                          FVector(4, -16, 178), FVector(22, -16, 172), FVector(22, 16, 172), FVector(4, 16, 178)};
    ZorvMeshKit::AddHexahedron(S, C, Yellow);
    const FVector L[8] = {FVector(16.5, -13, 148), FVector(17.5, -13, 148), FVector(17.5, 13, 148), FVector(16.5, 13, 148),
                          FVector(21.5, -13, 170), FVector(22.5, -13, 170), FVector(22.5, 13, 170), FVector(21.5, 13, 170)};
    ZorvMeshKit::AddHexahedron(S, L, FLinearColor(1.f, 0.97f, 0.85f, 1.f));
}

void BuildLadder(FRenderMeshSection& S)
{
    const FLinearColor Alu(0.72f, 0.74f, 0.76f, 1.f);
    ZorvMeshKit::AddLadderFrame(S, ZorvMeshKit::FLadderFrame(), Alu, Alu);
    for (double Y : {-22.0, 22.0})
    {
        AddBox(S, FVector(0, Y, 2), FVector(4, 3, 2), Ink); // rubber feet
    }
}

void BuildVentFan(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 4), FVector(40, 40, 4), DarkSteelDeepest);
    for (double Y : {-30.0, 30.0})
    {
        AddBeam(S, FVector(0, Y, 8), FVector(0, Y * 1.3, 64), 2.5, SteelDim);
    }
    AddRingYZ(S, FVector(0, 0, 64), 42, 3.0, 16, Yellow);
    AddRingYZ(S, FVector(10, 0, 64), 42, 1.2, 16, SteelDim);
    for (int32 Wire = 0; Wire < 4; ++Wire)
    {
        const double A = Wire * Pi / 4.0;
        AddBeam(S, FVector(11, 42 * std::cos(A), 64 + 42 * std::sin(A)), FVector(11, -42 * std::cos(A), 64 - 42 * std::sin(A)), 0.6, SteelDim);
    }
    AddBox(S, FVector(-12, 0, 64), FVector(10, 12, 12), DarkSteelDeepest); // motor
}

void BuildFanBlades(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 0), FVector(3, 6, 6), DarkSteelDeepest);
    for (int32 Blade = 0; Blade < 4; ++Blade)
    {
        const double A = Blade * Pi / 2.0;
        const FVector Out(0, std::cos(A), std::sin(A));
        const FVector Side(0, -std::sin(A), std::cos(A));
        const FVector C[8] = {Out * 5 - Side * 5 + FVector(-1.5, 0, 0), Out * 5 - Side * 5 + FVector(1.5, 0, 0), Out * 5 + Side * 5 + FVector(1.5, 0, 0),
                              Out * 5 + Side * 5 + FVector(-1.5, 0, 0), Out * 36 - Side * 11 + FVector(-2, 0, 0), Out * 36 - Side * 11 + FVector(0, 0, 0),
                              Out * 36 + Side * 11 + FVector(2, 0, 0),  Out * 36 + Side * 11 + FVector(0, 0, 0)};
        ZorvMeshKit::AddHexahedron(S, C, Grey);
    }
}

void BuildCharger(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 60), FVector(26, 28, 60), FLinearColor(0.2f, 0.3f, 0.45f, 1.f));
    AddBox(S, FVector(27, 0, 95), FVector(1, 16, 10), Ink);                                     // display
    AddBox(S, FVector(28, 10, 96), FVector(0.8, 3, 3), FLinearColor(0.2f, 1.f, 0.3f, 1.f));     // green lamp
    AddBox(S, FVector(32, 0, 62), FVector(6, 18, 3), DarkSteelDeepest);                                // cradle
    AddBeam(S, FVector(26, -24, 80), FVector(36, -26, 30), 1.5, Ink);                           // cable
    AddBox(S, FVector(0, 0, 121), FVector(28, 30, 2), Yellow);
}

void BuildSupportBeam(FRenderMeshSection& S)
{
    for (double Y : {-85.0, 85.0})
    {
        AddBox(S, FVector(0, Y, 115), FVector(12, 12, 115), Timber);
        AddBox(S, FVector(0, Y, 4), FVector(16, 16, 4), DarkSteelDeepest);
    }
    AddBox(S, FVector(0, 0, 238), FVector(14, 100, 12), Timber);
    for (double Y : {-60.0, 60.0})
    {
        AddBeam(S, FVector(0, Y * 1.3, 200), FVector(0, Y * 0.6, 228), 4.0, Timber); // braces
    }
}

void BuildSupportArch(FRenderMeshSection& S)
{
    const FLinearColor Arch(0.3f, 0.32f, 0.36f, 1.f);
    const int32 Segments = 10;
    for (int32 I = 0; I < Segments; ++I)
    {
        const double A0 = Pi * I / Segments, A1 = Pi * (I + 1) / Segments;
        AddBeam(S, FVector(0, 140 * std::cos(A0), 150 + 140 * std::sin(A0)), FVector(0, 140 * std::cos(A1), 150 + 140 * std::sin(A1)), 9.0, Arch);
    }
    for (double Y : {-140.0, 140.0})
    {
        AddBox(S, FVector(0, Y, 75), FVector(9, 9, 75), Arch);
        AddBox(S, FVector(0, Y, 3), FVector(18, 18, 3), DarkSteelDeepest);
    }
}

void BuildLoreNote(FRenderMeshSection& S)
{
    AddBox(S, FVector(0.5, 0, 0), FVector(0.5, 11, 15), Paper);
    AddBox(S, FVector(1.1, 0, 11), FVector(0.2, 10, 3), FLinearColor(0.8f, 0.1f, 0.08f, 1.f));
    for (int32 Line = 0; Line < 5; ++Line)
    {
        AddBox(S, FVector(1.1, -1.0 + (Line % 2) * 1.5, 4.0 - Line * 3.5), FVector(0.15, 8.5 - (Line % 2) * 1.5, 0.6), Ink);
    }
}

void BuildLocker(FRenderMeshSection& S)
{
    const FLinearColor Green(0.16f, 0.42f, 0.3f, 1.f);
    AddBox(S, FVector(0, 0, 95), FVector(28, 24, 95), Green);
    AddBox(S, FVector(28.5, 0, 95), FVector(0.6, 0.6, 92), Ink);                 // the gap of the doors
    AddBox(S, FVector(29.2, 5, 100), FVector(1.2, 1.2, 8), SteelDim);               // handle
    for (int32 Slot = 0; Slot < 4; ++Slot)
    {
        AddBox(S, FVector(28.6, -12, 170 - Slot * 5), FVector(0.4, 8, 1.0), Ink); // vent slots
        AddBox(S, FVector(28.6, 12, 170 - Slot * 5), FVector(0.4, 8, 1.0), Ink);
    }
    AddBox(S, FVector(0, 0, 2), FVector(29, 25, 2), DarkSteelDeepest);
}

void BuildDispenser(FRenderMeshSection& S)
{
    AddBox(S, FVector(-76, 0, 100), FVector(4, 60, 100), Yellow);          // back wall with the hatch
    AddBox(S, FVector(-65, 0, 190), FVector(15, 60, 15), Yellow);          // lintel
    for (double Y : {-58.0, 58.0})
    {
        AddBox(S, FVector(-65, Y, 100), FVector(15, 2, 100), Yellow);      // cheeks
    }
    AddBox(S, FVector(-77, 0, 135), FVector(1, 42, 30), Ink);              // the dark hatch opening
    AddBox(S, FVector(-56, 0, 210), FVector(6, 8, 5), FLinearColor(1.f, 0.6f, 0.1f, 1.f)); // lamp
    // The roller rack down from the hatch to the stop, on two legs.
    const FVector Top(-70, 0, 110), Bottom(80, 0, 35);
    for (double Y : {-46.0, 46.0})
    {
        AddBeam(S, Top + FVector(0, Y, 3), Bottom + FVector(0, Y, 3), 3.0, DarkSteelDeepest);
    }
    for (int32 Roller = 0; Roller < 9; ++Roller)
    {
        const FVector At = Top + (Bottom - Top) * ((Roller + 0.5) / 9.0) + FVector(0, 0, -1);
        AddBox(S, At, FVector(3, 42, 3), SteelDim);
    }
    AddBox(S, FVector(79, 0, 46), FVector(3, 46, 15), Yellow);             // stop
    AddBeam(S, FVector(60, -40, 0), FVector(60, -40, 40), 3.0, DarkSteelDeepest);
    AddBeam(S, FVector(60, 40, 0), FVector(60, 40, 40), 3.0, DarkSteelDeepest);
}

void BuildHatchFlap(FRenderMeshSection& S)
{
    AddBox(S, FVector(1, 0, -29), FVector(1, 37, 29), DarkSteelDeepest);
    AddBox(S, FVector(2.2, 0, -2), FVector(0.4, 36, 1.5), Yellow); // the hinge strip
}

void BuildCatalogCounter(FRenderMeshSection& S)
{
    const FLinearColor CompanyGreen(0.14f, 0.3f, 0.2f, 1.f);
    const FLinearColor PanelGreen(0.18f, 0.37f, 0.25f, 1.f);
    const FLinearColor Brass(0.72f, 0.55f, 0.2f, 1.f);
    const FLinearColor ScreenCyan(0.3f, 0.8f, 0.95f, 1.f);
    AddBox(S, FVector(-2, 0, 5), FVector(26, 58, 5), DarkSteelDeepest); // kick plinth
    AddBox(S, FVector(0, 0, 53), FVector(28, 60, 43), CompanyGreen);   // the carcass
    for (const double Y : {-30.0, 30.0})
    {
        AddBox(S, FVector(28.6, Y, 53), FVector(0.8, 25, 33), PanelGreen); // raised front panels
    }
    AddBox(S, FVector(29.2, 0, 92), FVector(0.6, 58, 2), Yellow); // the company stripe under the top
    AddBox(S, FVector(3, 0, 99), FVector(33, 64, 3), Timber);     // plank top, proud at the front
    for (const double Y : {-63.0, -21.0, 21.0, 63.0})
    {
        AddBox(S, FVector(3, Y, 102.1), FVector(33, 0.4, 0.1), Ink); // plank joints
    }
    // The catalog lying open for the customer, a pencil beside it.
    AddBox(S, FVector(14, -6, 102.6), FVector(12, 10, 0.6), Paper);
    AddBox(S, FVector(14, 14.5, 102.6), FVector(12, 10, 0.6), OffWhite);
    AddBox(S, FVector(14, 4.25, 102.4), FVector(12.5, 0.5, 0.4), Ink);
    for (const double X : {8.0, 12.0, 16.0, 20.0})
    {
        AddBox(S, FVector(X, -6, 103.25), FVector(0.5, 7, 0.05), Ink);
    }
    ZorvMeshKit::AddRod(S, FVector(10, 30, 102.8), FVector(22, 34, 102.8), 0.5, 0.5, Yellow, 6);
    // The brass bell and its button.
    ZorvMeshKit::AddDisc(S, FVector(20, 48, 102.5), 5.5, 1.0, 1.0, 12, DarkSteelDeepest);
    ZorvMeshKit::AddDome(S, FVector(20, 48, 103), 5.0, 4.5, 1.0, 12, 3, Brass);
    AddBox(S, FVector(20, 48, 108), FVector(0.7, 0.7, 1.0), Brass);
    // The order screen on the back of the top, turned to the customer.
    AddBox(S, FVector(-18, -32, 104), FVector(8, 8, 2), Grey);
    AddBox(S, FVector(-18, -32, 122), FVector(9, 17, 14), Grey);
    AddBox(S, FVector(-8.7, -32, 123), FVector(0.4, 14, 10), ScreenCyan);
    AddBox(S, FVector(-8.4, -32, 127), FVector(0.2, 10, 0.6), Ink);
    AddBox(S, FVector(-8.4, -34, 123), FVector(0.2, 8, 0.6), Ink);
}

const FZorvContentRegistration GCube = SectionAsset("/Engine/BasicShapes/Cube", [](FRenderMeshSection& S) { AddBox(S, FVector(0.0, 0.0, 0.0), FVector(50.0, 50.0, 50.0), OffWhite); });
const FZorvContentRegistration GTerminal = SectionAsset("/Game/Zorvane/Art/Props/SM_Terminal", &BuildTerminal);
const FZorvContentRegistration GHopper = SectionAsset("/Game/Zorvane/Art/Props/SM_SellHopper", &BuildHopper);
const FZorvContentRegistration GT2 = SectionAsset("/Game/Zorvane/Art/Props/SM_HopperT2_Sideboards", &BuildSideboards);
const FZorvContentRegistration GT3 = SectionAsset("/Game/Zorvane/Art/Props/SM_HopperT3_Feeder", &BuildFeeder);
const FZorvContentRegistration GT4 = SectionAsset("/Game/Zorvane/Art/Props/SM_HopperT4_Bank", &BuildBank);
const FZorvContentRegistration GT5 = SectionAsset("/Game/Zorvane/Art/Props/SM_HopperT5_Loadout", &BuildLoadout);
const FZorvContentRegistration GSignCatalog = SectionAsset("/Game/Zorvane/Art/Signs/SM_Sign_Catalog", [](FRenderMeshSection& S) {
    BuildSign(S, FLinearColor(0.08f, 0.26f, 0.62f, 1.f), 175, 235, 46);
});
const FZorvContentRegistration GSignOrders = SectionAsset("/Game/Zorvane/Art/Signs/SM_Sign_WorkOrders", [](FRenderMeshSection& S) {
    BuildSign(S, FLinearColor(0.1f, 0.45f, 0.2f, 1.f), 175, 235, 46);
});
const FZorvContentRegistration GSignCompany = SectionAsset("/Game/Zorvane/Art/Signs/SM_Sign_Company", [](FRenderMeshSection& S) {
    BuildSign(S, FLinearColor(0.62f, 0.1f, 0.08f, 1.f), 175, 235, 46);
});
const FZorvContentRegistration GSignHopper = SectionAsset("/Game/Zorvane/Art/Signs/SM_Sign_Hopper", &BuildHopperSign);
const FZorvContentRegistration GNeedle = SectionAsset("/Game/Zorvane/Art/Signs/SM_Sign_GaugeNeedle", &BuildNeedle);
const FZorvContentRegistration GWorkLight = SectionAsset("/Game/Zorvane/Art/Props/SM_WorkLight", &BuildWorkLight);
const FZorvContentRegistration GLadder = SectionAsset("/Game/Zorvane/Art/Props/SM_Ladder", &BuildLadder);
const FZorvContentRegistration GVentFan = SectionAsset("/Game/Zorvane/Art/Props/SM_VentFan", &BuildVentFan);
const FZorvContentRegistration GFanBlades = SectionAsset("/Game/Zorvane/Art/Props/SM_VentFan_Blades", &BuildFanBlades);
const FZorvContentRegistration GCharger = SectionAsset("/Game/Zorvane/Art/Props/SM_Charger", &BuildCharger);
const FZorvContentRegistration GBeam = SectionAsset("/Game/Zorvane/Art/Props/SM_SupportBeam", &BuildSupportBeam);
const FZorvContentRegistration GArch = SectionAsset("/Game/Zorvane/Art/Props/SM_SupportArch", &BuildSupportArch);
// The steel arch kit shows the very arch it puts up.
const FZorvContentRegistration GSteelArch = SectionAsset("/Game/Zorvane/Art/Props/SM_SteelArch", &BuildSupportArch);
const FZorvContentRegistration GNote = SectionAsset("/Game/Zorvane/Art/Props/SM_LoreNote", &BuildLoreNote);
const FZorvContentRegistration GLocker = SectionAsset("/Game/Zorvane/Art/Looks/SM_Look_Locker", &BuildLocker);
const FZorvContentRegistration GDispenser = SectionAsset("/Game/Zorvane/Art/Machines/SM_Dispenser", &BuildDispenser);
const FZorvContentRegistration GHatchFlap = SectionAsset("/Game/Zorvane/Art/Camp/SM_Camp_HatchFlap", &BuildHatchFlap);
const FZorvContentRegistration GCatalogCounter = SectionAsset("/Game/Zorvane/Art/Camp/SM_Camp_CatalogCounter", &BuildCatalogCounter);

// The pile's material: lit, rough, its colour the pile's (the instance tint).
const FZorvContentRegistration GPileMaterial =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Terrain/M_Pile", EMaterialShader::VertexColor, FRenderColor{1.f, 1.f, 1.f, 1.f}, 0.95f);
const FZorvContentRegistration GSteelDark =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_SteelDark", EMaterialShader::VertexColor, FRenderColor{0.16f, 0.17f, 0.19f, 1.f}, 0.5f);
const FZorvContentRegistration GSteelBare =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_SteelBare", EMaterialShader::VertexColor, FRenderColor{0.55f, 0.57f, 0.6f, 1.f}, 0.35f);
const FZorvContentRegistration GSafetyYellow =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_SafetyYellow", EMaterialShader::VertexColor, FRenderColor{0.95f, 0.72f, 0.08f, 1.f}, 0.6f);
const FZorvContentRegistration GEmissiveAmber =
    ZorvMeshKit::MaterialAsset("/Game/Zorvane/Art/PropMaterials/MI_EmissiveAmber", EMaterialShader::Unlit, FRenderColor{1.f, 0.6f, 0.12f, 1.f}, 1.f, "EmissiveScale", 1.5f);
} // namespace
