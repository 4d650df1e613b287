// Camp furniture under "/Game/Zorvane/Art/Props" (the workbench and the scaffold frame are with the
// camp's dressing), each standing on its origin, +x its front, z up:
//   "SM_ClockInBoard"    the crew's clock-in board on two posts: a timber board of badge hooks
//                        with a clock face on top and a little roof over it
//   "SM_ElevatorCage"    a mine lift's cage: a steel frame with mesh sides, an open front gate
//                        and the hoisting bow on its roof
//   "SM_FloodlightTower" a towable light mast: a trailer on two wheels, a mast and four lamps

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using namespace ZorvMeshColours;
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;
using ZorvMeshKit::AddRod;

void BuildClockInBoard(FRenderMeshSection& S)
{
    for (double Y : {-55.0, 55.0})
    {
        AddBox(S, FVector(0, Y, 90), FVector(5, 5, 90), TimberDark);
    }
    AddBox(S, FVector(2, 0, 120), FVector(3, 65, 45), Timber);
    // Rows of badge hooks, every other one with a card on it.
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Col = 0; Col < 8; ++Col)
        {
            const FVector Hook(6, -49.0 + 14.0 * Col, 150.0 - 18.0 * Row);
            AddBox(S, Hook, FVector(1.5, 0.8, 0.8), SteelDim);
            if ((Row + Col) % 2 == 0)
            {
                AddBox(S, Hook + FVector(0.5, 0, -7), FVector(0.6, 4.5, 6), Card);
            }
        }
    }
    // The clock on top, and the roof that keeps the rain off both.
    AddRod(S, FVector(4, 0, 180), FVector(8, 0, 180), 14, 14, OffWhite, 20);
    AddBeam(S, FVector(10, 0, 180), FVector(10, 0, 190), 0.8, InkBlack);
    AddBeam(S, FVector(10, 0, 180), FVector(10, 7, 180), 0.8, InkBlack);
    AddBox(S, FVector(4, 0, 199), FVector(14, 72, 2), RoofSheet);
}

void BuildElevatorCage(FRenderMeshSection& S)
{
    const double HX = 90, HY = 70, H = 230;
    for (double X : {-HX, HX})
    {
        for (double Y : {-HY, HY})
        {
            AddBox(S, FVector(X, Y, H / 2), FVector(3, 3, H / 2), Yellow);
        }
    }
    AddBox(S, FVector(0, 0, 3), FVector(HX + 3, HY + 3, 3), DarkSteel);
    AddBox(S, FVector(0, 0, H), FVector(HX + 3, HY + 3, 3), DarkSteel);
    // Mesh sides: upright wires every 12 cm and rails every 30 cm on three walls; the front gate
    // stands open, folded to one side.
    for (double Y : {-HY, HY})
    {
        for (double X = -HX + 12; X < HX; X += 12)
        {
            AddBeam(S, FVector(X, Y, 6), FVector(X, Y, H - 3), 0.5, GalvanisedDull);
        }
        for (double Z = 36; Z < H; Z += 30)
        {
            AddBeam(S, FVector(-HX, Y, Z), FVector(HX, Y, Z), 0.7, GalvanisedDull);
        }
    }
    for (double Y = -HY + 12; Y < HY; Y += 12)
    {
        AddBeam(S, FVector(-HX, Y, 6), FVector(-HX, Y, H - 3), 0.5, GalvanisedDull);
    }
    for (double Z = 36; Z < H; Z += 30)
    {
        AddBeam(S, FVector(-HX, -HY, Z), FVector(-HX, HY, Z), 0.7, GalvanisedDull);
    }
    for (double Y = HY - 10; Y > HY - 40; Y -= 8)
    {
        AddBeam(S, FVector(HX + 4, Y, 10), FVector(HX + 4, Y, 200), 0.8, Yellow);
    }
    // The bow on the roof that the rope takes.
    AddBeam(S, FVector(0, -HY, H), FVector(0, -12, H + 45), 2.5, DarkSteel);
    AddBeam(S, FVector(0, HY, H), FVector(0, 12, H + 45), 2.5, DarkSteel);
    AddBox(S, FVector(0, 0, H + 48), FVector(6, 14, 4), DarkSteel);
    AddRod(S, FVector(0, 0, H + 52), FVector(0, 0, H + 70), 2.2, 2.2, SteelDim);
}

void BuildFloodlightTower(FRenderMeshSection& S)
{
    // The trailer: a yellow box on two wheels, a drawbar and four outriggers on pads.
    AddBox(S, FVector(0, 0, 60), FVector(80, 50, 32), SafetyYellow);
    AddBox(S, FVector(0, 0, 94), FVector(82, 52, 2), DarkSteel);
    for (double Y : {-56.0, 56.0})
    {
        AddRod(S, FVector(0, Y, 30), FVector(0, Y + (Y > 0 ? 14.0 : -14.0), 30), 30, 30, RubberDim, 16);
        AddRod(S, FVector(0, Y, 30), FVector(0, Y + (Y > 0 ? 16.0 : -16.0), 30), 12, 12, SteelDim, 10);
    }
    AddBeam(S, FVector(80, 0, 45), FVector(170, 0, 35), 3, DarkSteel);
    AddRod(S, FVector(170, 0, 35), FVector(170, 0, 10), 2, 2, DarkSteel);
    for (double X : {-70.0, 70.0})
    {
        for (double Y : {-1.0, 1.0})
        {
            const FVector Out(X * 1.25, Y * 95, 8);
            AddBeam(S, FVector(X, Y * 48, 40), Out + FVector(0, 0, 4), 2.5, DarkSteel);
            AddBox(S, Out, FVector(8, 8, 2), DarkSteel);
        }
    }
    // The mast in three telescoping sections, and the lamp bar with four lamps facing +x.
    AddRod(S, FVector(-40, 0, 96), FVector(-40, 0, 330), 7, 7, Galvanised, 12);
    AddRod(S, FVector(-40, 0, 330), FVector(-40, 0, 560), 5.5, 5.5, Galvanised, 12);
    AddRod(S, FVector(-40, 0, 560), FVector(-40, 0, 740), 4, 4, Galvanised, 12);
    AddBox(S, FVector(-40, 0, 745), FVector(5, 75, 4), DarkSteel);
    for (double Y : {-60.0, -20.0, 20.0, 60.0})
    {
        AddBox(S, FVector(-34, Y, 770), FVector(8, 17, 17), DarkSteelDeep);
        AddBox(S, FVector(-25.5, Y, 770), FVector(0.8, 14, 14), LightShade);
        AddBeam(S, FVector(-40, Y, 749), FVector(-40, Y, 753), 1.5, DarkSteel);
    }
}

const FZorvContentRegistration GClockInBoard = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_ClockInBoard", &BuildClockInBoard);
const FZorvContentRegistration GElevatorCage = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_ElevatorCage", &BuildElevatorCage);
const FZorvContentRegistration GFloodlightTower =
    ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_FloodlightTower", &BuildFloodlightTower);
} // namespace
