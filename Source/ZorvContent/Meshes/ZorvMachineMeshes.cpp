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

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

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
}

void BuildGlassKiln(FRenderMeshSection& S)
{
    AddBox(S, FVector(-10, 0, 20), FVector(82, 66, 20), Brick);                  // the plinth
    ZorvMeshKit::AddDome(S, FVector(-10, 0, 40), 64.0, 110.0, 1.0, 20, 6, KilnWhite);
    AddBox(S, FVector(48, 0, 95), FVector(8, 20, 20), KilnWhite);                // the window's boss
    Hopper(S, FVector(-50, 0, 140), 22, 40, Steel);
    ZorvMeshKit::AddRod(S, FVector(20, -30, 120), FVector(30, -34, 200), 8.0, 7.0, DarkSteel, 10); // the flue
    Shelf(S, 62, 128, 48);
}

const FZorvContentRegistration GWasher = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_OreWasher", &BuildOreWasher);
const FZorvContentRegistration GCrusher = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Crusher", &BuildCrusher);
const FZorvContentRegistration GSmelter = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Smelter", &BuildSmelter);
const FZorvContentRegistration GKiln = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_GlassKiln", &BuildGlassKiln);
} // namespace
