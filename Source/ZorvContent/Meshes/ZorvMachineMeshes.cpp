// The processing machines as they stand on the site, under "/Game/Zorvane/Art/Props", built full
// size on their origin (the floor under the machine's middle), +x towards the chute, z up; the
// kits carry them shrunk to an armful. Each leaves room for the parts the machine adds itself
// (the washer's drum, the crusher's flywheel, the furnaces' mouth glow and product tray):
//   "SM_OreWasher"  a blue wash tank on a steel frame with a drum cradle, a feed hopper at the
//                   back and a sloping chute at the front, and its motor
//   "SM_Crusher"    a jaw crusher: two heavy yellow cheek plates round the jaws, a feed hopper
//                   on top, the flywheel's gap between the cheeks, a discharge chute in front
//   "SM_Smelter"    a brick furnace on a steel skid with a charging hopper on top, a chimney,
//                   the fire mouth in its front and the ingot shelf before it
//   "SM_GlassKiln"  a domed white kiln on a brick plinth with a charging hopper, a flue, the
//                   peep window in front and the block shelf before it
//   "SM_Generator"  a coal generator on a skid inside a yellow lifting frame: the coal bunker at
//                   the back, the finned engine block with its cylinder heads and fire door, the
//                   flywheel, the green dynamo at the front, the exhaust silencer and stack, and
//                   the control panel with its gauge
//   "SM_PartsBin"   the company parts bin: a long blue steel bin with four open bays side by side
//                   along x, their floors 14 cm up where the bin lays its stock, a low labelled
//                   lip at the front (+y), a tall back wall with a shelf of parts boxes and the
//                   "PARTS" sign board
//   "SM_DrillRig"   the mining bot: a crawler rig on two tracks, its yellow power pack at the
//                   back, the operator's panel, and at the front a tall mast with the drill head
//                   and a spiral auger down to the ground ahead, the work box beyond it (the bot
//                   stands it at 0.8 of this size: 200 by 120 cm of tracks)
// Each machine but the bin has a dark lamp socket where its status lamp sits:
//   "SM_MachineLamp" the lamp's lens standing on its socket, painted white for the lamp's colour

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::SafetyYellow;
using ZorvMeshColours::Steel;
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;
using ZorvMeshKit::AddTaperedBox;

const FLinearColor WasherBlue(0.18f, 0.36f, 0.62f, 1.f);
const FLinearColor Brick(0.55f, 0.25f, 0.18f, 1.f);
const FLinearColor KilnWhite(0.78f, 0.75f, 0.68f, 1.f);
const FLinearColor CastIron(0.2f, 0.19f, 0.18f, 1.f);
const FLinearColor CompanyBlue(0.07f, 0.19f, 0.48f, 1.f);
const FLinearColor LabelWhite(0.92f, 0.92f, 0.88f, 1.f);

/// The dark socket a status lamp stands on, its top at Top.
void LampSocket(FRenderMeshSection& S, const FVector& Top)
{
    AddBox(S, Top - FVector(0, 0, 1.5), FVector(7.0, 7.0, 1.5), ZorvMeshColours::DarkSteelDeep);
}

/// A lamp post from the floor point Foot up to the socket at Top.
void LampPost(FRenderMeshSection& S, const FVector& Foot, const FVector& Top)
{
    AddBeam(S, Foot, Top - FVector(0, 0, 3), 1.6, DarkSteel);
    LampSocket(S, Top);
}

/// Four legs and a top frame, HalfX by HalfY, Height tall.
void Frame(FRenderMeshSection& S, double X, double Y, double HalfX, double HalfY, double Height, const FLinearColor& C)
{
    for (double SX : {-1.0, 1.0})
    {
        for (double SY : {-1.0, 1.0})
        {
            AddBeam(S, FVector(X + SX * HalfX, Y + SY * HalfY, 0), FVector(X + SX * HalfX, Y + SY * HalfY, Height), 3.0, C);
        }
        AddBeam(S, FVector(X + SX * HalfX, Y - HalfY, Height), FVector(X + SX * HalfX, Y + HalfY, Height), 3.0, C);
    }
    AddBeam(S, FVector(X - HalfX, Y - HalfY, Height), FVector(X + HalfX, Y - HalfY, Height), 3.0, C);
    AddBeam(S, FVector(X - HalfX, Y + HalfY, Height), FVector(X + HalfX, Y + HalfY, Height), 3.0, C);
}

/// A feed hopper: a funnel opening upwards from a throat at Throat, Half wide at the top.
void Hopper(FRenderMeshSection& S, const FVector& Throat, double Half, double Height, const FLinearColor& C)
{
    AddTaperedBox(S, Throat + FVector(0, 0, 0.5 * Height), FVector(0.45 * Half, 0.45 * Half, 0.5 * Height), 2.2f, C);
    AddBox(S, Throat + FVector(0, 0, Height), FVector(Half + 1.5, Half + 1.5, 1.5), DarkSteel);
}

/// The product shelf in front of a furnace mouth, from X0 to X1 at height Z.
void Shelf(FRenderMeshSection& S, double X0, double X1, double Z)
{
    AddBox(S, FVector(0.5 * (X0 + X1), 0, Z - 2), FVector(0.5 * (X1 - X0), 40, 2), DarkSteel);
    for (double Y : {-40.0, 40.0})
    {
        AddBox(S, FVector(0.5 * (X0 + X1), Y, Z + 2), FVector(0.5 * (X1 - X0), 1.5, 4), Steel);
        AddBeam(S, FVector(X1 - 4, Y, 0), FVector(X1 - 4, Y, Z - 4), 2.5, DarkSteel);
    }
}

void BuildOreWasher(FRenderMeshSection& S)
{
    Frame(S, 0, -10, 72, 48, 70, DarkSteel);
    AddBox(S, FVector(0, -10, 45), FVector(70, 46, 24), WasherBlue);            // the wash tank
    AddBox(S, FVector(0, -10, 70.5), FVector(66, 42, 1.5), FLinearColor(0.16f, 0.22f, 0.26f, 1.f)); // its water
    for (double X : {-40.0, 40.0})
    {
        AddBox(S, FVector(X + 8, -10, 78), FVector(5, 38, 8), DarkSteel);      // the drum's cradle
    }
    Hopper(S, FVector(-58, -10, 100), 30, 32, WasherBlue);
    AddBeam(S, FVector(-58, -10, 100), FVector(-24, -10, 95), 8.0, Steel);       // the feed into the drum
    // The chute: a sloping trough down to the mouth at the front.
    AddBeam(S, FVector(60, -10, 80), FVector(95, -10, 57), 9.0, Steel);
    AddBox(S, FVector(95, -10, 55), FVector(6, 12, 2), DarkSteel);
    // The motor and its belt guard on the far side.
    ZorvMeshKit::AddRod(S, FVector(-10, 38, 88), FVector(30, 38, 88), 13.0, 13.0, FLinearColor(0.2f, 0.42f, 0.25f, 1.f), 14);
    AddBox(S, FVector(40, 42, 92), FVector(8, 4, 16), SafetyYellow);
    LampPost(S, FVector(66, 30, 70), FVector(66, 30, 102));
}

void BuildCrusher(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 12), FVector(92, 72, 12), DarkSteel);                // the bed
    for (double Y : {-1.0, 1.0})
    {
        // A cheek plate either side of the flywheel gap, with its stiffening ribs.
        AddBox(S, FVector(-5, Y * 50, 85), FVector(62, 14, 61), SafetyYellow);
        for (double X : {-50.0, 0.0, 45.0})
        {
            AddBox(S, FVector(X, Y * 66, 80), FVector(4, 3, 54), SafetyYellow);
        }
    }
    AddBox(S, FVector(-40, 0, 85), FVector(14, 36, 55), DarkSteel);              // the fixed jaw
    AddBox(S, FVector(25, 0, 40), FVector(30, 36, 10), DarkSteel);               // the jaws' outlet
    for (int32 I = 0; I < 5; ++I)
    {
        AddTaperedBox(S, FVector(-24, -28 + 14 * I, 60 + 8 * (I % 2)), FVector(3, 3, 6), 0.3f, Steel); // jaw teeth
    }
    Hopper(S, FVector(-35, 0, 146), 42, 22, SafetyYellow);
    // The discharge chute out of the front.
    AddBeam(S, FVector(55, 0, 40), FVector(118, 0, 44), 10.0, Steel);
    AddBox(S, FVector(118, 0, 42), FVector(4, 14, 6), DarkSteel);
    LampSocket(S, FVector(45, -50, 149));
}

void BuildSmelter(FRenderMeshSection& S)
{
    AddBox(S, FVector(-10, 0, 4), FVector(90, 70, 4), DarkSteel);                // the skid
    AddTaperedBox(S, FVector(-12, 0, 80), FVector(68, 64, 72), 0.86f, Brick);    // the furnace
    AddBox(S, FVector(53, 0, 78), FVector(4, 26, 22), FLinearColor(0.12f, 0.1f, 0.09f, 1.f)); // the mouth's dark surround
    AddBox(S, FVector(-12, 0, 154), FVector(60, 56, 3), DarkSteel);              // the top plate
    Hopper(S, FVector(-45, 0, 157), 24, 20, Steel);
    ZorvMeshKit::AddRod(S, FVector(-55, 38, 150), FVector(-55, 38, 196), 11.0, 9.0, DarkSteel, 12); // the chimney
    for (double Z : {30.0, 70.0, 115.0})
    {
        AddBox(S, FVector(-12, 0, Z), FVector(70, 66, 2.5), DarkSteel);          // the binding straps
    }
    Shelf(S, 62, 128, 48);
    LampSocket(S, FVector(35, -45, 160));
}

void BuildGlassKiln(FRenderMeshSection& S)
{
    AddBox(S, FVector(-10, 0, 20), FVector(82, 66, 20), Brick);                  // the plinth
    ZorvMeshKit::AddDome(S, FVector(-10, 0, 40), 64.0, 110.0, 1.0, 20, 6, KilnWhite);
    AddBox(S, FVector(48, 0, 95), FVector(8, 20, 20), KilnWhite);                // the window's boss
    Hopper(S, FVector(-50, 0, 140), 22, 40, Steel);
    ZorvMeshKit::AddRod(S, FVector(20, -30, 120), FVector(30, -34, 200), 8.0, 7.0, DarkSteel, 10); // the flue
    Shelf(S, 62, 128, 48);
    LampPost(S, FVector(60, -56, 40), FVector(60, -56, 78));
}

void BuildGenerator(FRenderMeshSection& S)
{
    // The skid: two runners, their cross members and the deck plate.
    for (double Y : {-38.0, 38.0})
    {
        AddBox(S, FVector(0, Y, 5), FVector(88, 5, 5), DarkSteel);
    }
    for (double X : {-78.0, 0.0, 78.0})
    {
        AddBox(S, FVector(X, 0, 6), FVector(4, 36, 4), DarkSteel);
    }
    AddBox(S, FVector(0, 0, 11), FVector(84, 40, 1.5), DarkSteel);
    // The lifting frame round it all, with the crane eye in the middle of its top.
    Frame(S, 0, 0, 84, 42, 112, SafetyYellow);
    AddBeam(S, FVector(-84, 0, 112), FVector(84, 0, 112), 2.5, SafetyYellow);
    ZorvMeshKit::AddBeamRing(S, FVector(0, 0, 121), FVector(1, 0, 0), FVector(0, 0, 1), 6.0, 1.2, 12, DarkSteel);
    // The coal bunker, the fuel tank of a coal set: a flared steel box heaped with coal.
    AddBox(S, FVector(-58, 0, 17), FVector(16, 22, 5), DarkSteel);
    AddTaperedBox(S, FVector(-58, 0, 60), FVector(17, 24, 38), 1.25f, DarkSteel);
    AddBox(S, FVector(-58, 0, 96), FVector(20, 29, 1.5), FLinearColor(0.05f, 0.05f, 0.05f, 1.f));
    for (int32 K = 0; K < 7; ++K)
    {
        AddTaperedBox(S, FVector(-70 + 4.0 * K, -18 + 6.0 * ((K * 5) % 7), 98.5), FVector(3.2, 2.8, 1.6), 0.5f, FLinearColor(0.08f, 0.08f, 0.09f, 1.f));
    }
    AddBox(S, FVector(-58, -24.8, 80), FVector(12, 0.6, 2.5), SafetyYellow); // the bunker's fill line
    AddBeam(S, FVector(-42, 0, 30), FVector(-30, 0, 26), 5.0, DarkSteel);      // the stoker chute
    // The engine block with its fins, the cylinder heads and rocker cover, the fire door.
    AddBox(S, FVector(-5, 0, 41), FVector(26, 25, 29), CastIron);
    for (double Z : {24.0, 32.0, 40.0, 48.0, 56.0, 64.0})
    {
        AddBox(S, FVector(-5, 0, Z), FVector(27.5, 26.5, 0.8), CastIron);
    }
    for (double X : {-20.0, -5.0, 10.0})
    {
        ZorvMeshKit::AddRod(S, FVector(X, 0, 70), FVector(X, 0, 84), 8.5, 7.5, CastIron, 12);
    }
    AddBox(S, FVector(-5, 0, 86), FVector(23, 6, 2.5), DarkSteel);
    AddBox(S, FVector(-14, -26, 28), FVector(8, 0.8, 6), DarkSteel);
    AddBox(S, FVector(-14, -26.8, 28), FVector(6, 0.3, 4), FLinearColor(3.0f, 1.2f, 0.25f, 1.f)); // the fire glowing through
    // The flywheel on the crankshaft, with the mark that shows it turning.
    ZorvMeshKit::AddRod(S, FVector(22, 0, 42), FVector(29, 0, 42), 25.0, 25.0, CastIron, 20);
    ZorvMeshKit::AddRod(S, FVector(20, 0, 42), FVector(31, 0, 42), 6.0, 6.0, DarkSteel, 10);
    AddBox(S, FVector(25.5, 0, 66), FVector(3.8, 4, 2), SafetyYellow);
    // The dynamo, its ribs, end bell, feet, terminal box and the cable off the set.
    const FLinearColor Green(0.16f, 0.4f, 0.22f, 1.f);
    ZorvMeshKit::AddRod(S, FVector(34, 0, 42), FVector(74, 0, 42), 21.0, 21.0, Green, 18);
    for (double X : {42.0, 54.0, 66.0})
    {
        ZorvMeshKit::AddRod(S, FVector(X - 1, 0, 42), FVector(X + 1, 0, 42), 22.5, 22.5, Green, 18);
    }
    ZorvMeshKit::AddRod(S, FVector(74, 0, 42), FVector(81, 0, 42), 15.0, 10.0, DarkSteel, 14);
    AddBox(S, FVector(54, 0, 17), FVector(16, 15, 5), DarkSteel);
    AddBox(S, FVector(54, 0, 66), FVector(8, 7, 4), DarkSteel);
    AddBeam(S, FVector(54, 7, 66), FVector(70, 36, 14), 1.5, ZorvMeshColours::RubberDim);
    // The exhaust: the manifold up to the silencer drum and the stack with its rain cap.
    AddBeam(S, FVector(-5, 7, 84), FVector(-18, 28, 100), 3.0, DarkSteel);
    ZorvMeshKit::AddRod(S, FVector(-50, 28, 100), FVector(-16, 28, 100), 9.0, 9.0, DarkSteel, 14);
    ZorvMeshKit::AddRod(S, FVector(-45, 28, 100), FVector(-45, 28, 150), 5.0, 5.0, DarkSteel, 12);
    ZorvMeshKit::AddRod(S, FVector(-45, 28, 150), FVector(-45, 28, 152), 8.0, 8.0, FLinearColor(0.1f, 0.1f, 0.1f, 1.f), 12);
    // The control panel at the front corner: the board, its gauge with the needle, two buttons,
    // and the socket of the status lamp on top.
    AddBeam(S, FVector(80, -36, 12), FVector(80, -36, 66), 1.8, DarkSteel);
    AddBox(S, FVector(80, -36, 80), FVector(4, 11, 14), DarkSteel);
    AddBox(S, FVector(84.3, -36, 86), FVector(0.3, 6, 6), LabelWhite);
    AddBeam(S, FVector(84.7, -36, 86), FVector(84.7, -32, 89), 0.4, ZorvMeshColours::RedBright);
    AddBox(S, FVector(84.4, -41, 73), FVector(0.5, 2, 2), FLinearColor(0.1f, 0.6f, 0.15f, 1.f));
    AddBox(S, FVector(84.4, -31, 73), FVector(0.5, 2, 2), ZorvMeshColours::RedBright);
    LampSocket(S, FVector(80, -36, 97));
}

/// One letter of the sign, 3 by 5 cells, from the top row down; bit 2 is the left column.
struct FSignLetter
{
    uint8 Rows[5];
};

void BuildPartsBin(FRenderMeshSection& S)
{
    // The bays are where the bin lays its stock: bay k holds its parts from x = 34k - 56 to
    // 34k - 29 and y -19 to 19, their feet on the floor 14 cm up.
    const double Mid = 8.5, HalfLong = 70.5;
    for (double X : {-56.0, 73.0})
    {
        for (double Y : {-21.0, 21.0})
        {
            AddBox(S, FVector(X, Y, 5), FVector(4, 4, 5), DarkSteel);
        }
    }
    AddBox(S, FVector(Mid, 0, 12), FVector(HalfLong, 26, 2), CompanyBlue);
    for (int32 K = 0; K < 4; ++K)
    {
        AddBox(S, FVector(34.0 * K - 42.5, 0, 13.9), FVector(15, 22, 0.2), ZorvMeshColours::SteelDim); // the worn bay floor
    }
    for (double X : {Mid - HalfLong + 1, Mid + HalfLong - 1})
    {
        AddBox(S, FVector(X, 0, 31), FVector(1, 26, 17), CompanyBlue);
        AddBox(S, FVector(X, 0, 48.6), FVector(1.3, 26, 0.6), SafetyYellow);
    }
    for (double X : {-25.5, 8.5, 42.5})
    {
        AddBox(S, FVector(X, 1, 26), FVector(0.8, 24, 12), CompanyBlue);
    }
    // The low lip at the front and a label on it for every bay.
    AddBox(S, FVector(Mid, 25, 17.5), FVector(HalfLong, 1, 3.5), CompanyBlue);
    for (int32 K = 0; K < 4; ++K)
    {
        AddBox(S, FVector(34.0 * K - 42.5, 26.2, 17.5), FVector(7, 0.2, 2.2), LabelWhite);
        AddBox(S, FVector(34.0 * K - 48.0, 26.45, 17.5), FVector(1.2, 0.1, 1.2), SafetyYellow);
    }
    // The back wall with its corner posts, the shelf of parts boxes and the sign board.
    AddBox(S, FVector(Mid, -25, 55), FVector(HalfLong, 1, 41), CompanyBlue);
    for (double X : {Mid - HalfLong + 1.5, Mid + HalfLong - 1.5})
    {
        AddBox(S, FVector(X, -23, 55), FVector(1.5, 2, 41), DarkSteel);
    }
    AddBox(S, FVector(Mid, -17, 61), FVector(HalfLong - 3, 7, 0.8), ZorvMeshColours::SteelDim);
    const FLinearColor BoxColours[3] = {SafetyYellow, ZorvMeshColours::RedBright, FLinearColor(0.2f, 0.45f, 0.75f, 1.f)};
    for (int32 K = 0; K < 9; ++K)
    {
        const double X = -54.0 + 15.5 * K;
        ZorvMeshKit::AddOpenTub(S, FVector(X, -17, 61.8), FVector(5.5, 5, 0), FVector(6, 5.5, 0), 6.0, 0.6, BoxColours[K % 3]);
    }
    AddBox(S, FVector(Mid, -23.4, 86), FVector(52, 0.6, 8), SafetyYellow);
    AddBox(S, FVector(Mid, -26.2, 88), FVector(HalfLong, 0.2, 2), SafetyYellow); // the company stripe behind
    static const FSignLetter Word[5] = {{{7, 5, 7, 4, 4}}, {{2, 5, 7, 5, 5}}, {{6, 5, 6, 5, 5}}, {{7, 2, 2, 2, 2}}, {{3, 4, 2, 1, 6}}};
    // Read from the front (+y): the word runs along +x.
    const double Cell = 2.4, Left = Mid - 9.5 * Cell;
    for (int32 L = 0; L < 5; ++L)
    {
        for (int32 Row = 0; Row < 5; ++Row)
        {
            for (int32 Col = 0; Col < 3; ++Col)
            {
                if (Word[L].Rows[Row] & (4 >> Col))
                {
                    const double X = Left + (4 * L + Col + 0.5) * Cell;
                    AddBox(S, FVector(X, -22.6, 86 + (2 - Row) * Cell), FVector(0.5 * Cell, 0.3, 0.5 * Cell), ZorvMeshColours::DarkSteelDeep);
                }
            }
        }
    }
}

void BuildDrillRig(FRenderMeshSection& S)
{
    const FLinearColor Rubber(0.07f, 0.07f, 0.08f, 1.f);
    // The two crawler tracks, their pads and the sprockets at both ends.
    for (double Y : {-58.0, 58.0})
    {
        AddBox(S, FVector(0, Y, 20), FVector(112, 16, 18), Rubber);
        for (int32 K = 0; K < 15; ++K)
        {
            AddBox(S, FVector(-105.0 + 15.0 * K, Y, 38.5), FVector(3, 17, 1.2), DarkSteel);
        }
        for (double X : {-106.0, 106.0})
        {
            ZorvMeshKit::AddRod(S, FVector(X, Y - 17.5, 20), FVector(X, Y + 17.5, 20), 19.0, 19.0, Rubber, 16);
            ZorvMeshKit::AddRod(S, FVector(X, Y - 18.5, 20), FVector(X, Y + 18.5, 20), 7.0, 7.0, Steel, 10);
        }
    }
    // The deck across the tracks.
    AddBox(S, FVector(-5, 0, 44), FVector(112, 66, 4), DarkSteel);
    // The power pack: a yellow housing with its radiator grille, the exhaust and the fuel cap.
    AddBox(S, FVector(-62, 0, 88), FVector(46, 56, 40), SafetyYellow);
    AddBox(S, FVector(-62, 0, 129), FVector(48, 58, 1.5), DarkSteel);
    for (int32 K = 0; K < 6; ++K)
    {
        AddBox(S, FVector(-108.6, 0, 66.0 + 8.0 * K), FVector(0.8, 44, 2), DarkSteel);
    }
    ZorvMeshKit::AddRod(S, FVector(-40, 34, 130), FVector(-40, 34, 168), 4.5, 4.0, DarkSteel, 10);
    ZorvMeshKit::AddRod(S, FVector(-80, -30, 130), FVector(-80, -30, 136), 5.0, 5.0, FLinearColor(0.6f, 0.1f, 0.08f, 1.f), 10);
    // The operator's panel on its post at the side, with its levers.
    AddBeam(S, FVector(10, -60, 48), FVector(10, -60, 110), 2.5, DarkSteel);
    AddBox(S, FVector(10, -60, 118), FVector(12, 5, 9), CastIron);
    for (double X : {4.0, 10.0, 16.0})
    {
        AddBeam(S, FVector(X, -62, 126), FVector(X - 2, -64, 138), 0.8, FLinearColor(0.8f, 0.1f, 0.08f, 1.f));
    }
    // The mast at the front: two yellow rails with their cross braces, the ram that raises it
    // and the crown block on top.
    for (double Y : {-18.0, 18.0})
    {
        AddBox(S, FVector(98, Y, 150), FVector(6, 4, 102), SafetyYellow);
    }
    for (double Z : {70.0, 120.0, 170.0, 220.0})
    {
        AddBeam(S, FVector(98, -18, Z), FVector(98, 18, Z + 30), 1.6, SafetyYellow);
    }
    AddBox(S, FVector(98, 0, 256), FVector(10, 24, 6), DarkSteel);
    ZorvMeshKit::AddRod(S, FVector(20, 0, 50), FVector(92, 0, 180), 5.0, 4.0, Steel, 10);
    // The drill head riding the mast, and the spiral auger down to the ground ahead of the rig.
    AddBox(S, FVector(112, 0, 150), FVector(12, 16, 16), CastIron);
    ZorvMeshKit::AddRod(S, FVector(118, 0, 134), FVector(118, 0, 8), 4.0, 4.0, Steel, 10);
    for (int32 K = 0; K < 10; ++K)
    {
        const double Z = 14.0 + 12.0 * K;
        const double A = 0.9 * K;
        const FVector Out(std::cos(A) * 11.0, std::sin(A) * 11.0, 0.0);
        AddBeam(S, FVector(118, 0, Z) - Out, FVector(118, 0, Z + 6.0) + Out, 1.2, Steel);
    }
    ZorvMeshKit::AddFrustum(S, FVector(118, 0, 0), 2.0, 8.0, 10.0, 10, DarkSteel);
}

void BuildMachineLamp(FRenderMeshSection& S)
{
    // A lens on a short collar, lit all over by the lamp's colour.
    const FLinearColor Lens(1.f, 1.f, 1.f, 1.f);
    ZorvMeshKit::AddRod(S, FVector(0, 0, 0), FVector(0, 0, 2.5), 6.5, 6.5, FLinearColor(0.5f, 0.5f, 0.5f, 1.f), 16);
    ZorvMeshKit::AddRod(S, FVector(0, 0, 2.5), FVector(0, 0, 11), 5.5, 5.5, Lens, 16);
    ZorvMeshKit::AddDome(S, FVector(0, 0, 11), 5.5, 4.5, 1.0, 16, 3, Lens);
}

const FZorvContentRegistration GWasher = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_OreWasher", &BuildOreWasher);
const FZorvContentRegistration GCrusher = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Crusher", &BuildCrusher);
const FZorvContentRegistration GSmelter = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Smelter", &BuildSmelter);
const FZorvContentRegistration GKiln = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_GlassKiln", &BuildGlassKiln);
const FZorvContentRegistration GGenerator = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Generator", &BuildGenerator);
const FZorvContentRegistration GPartsBin = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_PartsBin", &BuildPartsBin);
const FZorvContentRegistration GDrillRig = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_DrillRig", &BuildDrillRig);
const FZorvContentRegistration GLamp = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_MachineLamp", &BuildMachineLamp);
} // namespace
