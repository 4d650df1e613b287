// The held meshes of the access, power and haulage kits, under "/Game/Zorvane/Art/Props".
//
// The ladder kinds are also what the ladder actor shows once put down, so each stands on its
// origin like "SM_Ladder" (z up, the climber on the +x side) and keeps its frame: stiles 44 cm
// apart, 3 m tall, rungs every 30 cm. What a kind adds stays within the ladder's climbing volume:
//   "SM_TimberLadder"   thick timber stiles and rungs, steel tie rods and shoes
//   "SM_Ladderway"      a galvanised fixed ladder on wall brackets with a grated landing behind
//   "SM_CagedLadderway" the ladderway with a yellow safety cage of hoops and straps
//   "SM_RackClimber"    a steel mast with a toothed rack and a motor climber riding it
//
// The rest are kits whose machine is carried to its place packed small, held at a grip at the
// origin, +x forward, z up:
//   "SM_BlastingBox"    a firing box with a T plunger, two terminals and a reel of wire; it stands
//                       on its origin (the LED plates go on its long sides)
//   "SM_SinkingRound"   a carry tray of nine cartridges wired to one lead
//   "SM_CollectorBot"   a little tracked bot with a scoop and an amber beacon
//   "SM_DeliveryDrone"  a four-rotor drone on skids with a cargo hook
//   "SM_Wheelbarrow"    a tray on one wheel, with two handles and two legs, standing on the ground
//   "SM_BucketCart"     a small motor cart with a tipping bed, a bucket in its rack and a step

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshColours::Amber;
using ZorvMeshColours::DarkSteelDeep;
using ZorvMeshColours::GalvanisedDull;
using ZorvMeshColours::Olive;
using ZorvMeshColours::Plank;
using ZorvMeshColours::RedBright;
using ZorvMeshColours::RubberDim;
using ZorvMeshColours::SteelDim;
using ZorvMeshColours::Timber;
using ZorvMeshColours::TimberLight;
using ZorvMeshColours::Yellow;
using ZorvMeshColours::Zinc;

using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;
using ZorvMeshKit::FLadderFrame;

/// A round part from A to B, radius R0 at A and R1 at B.
void Rod(FRenderMeshSection& S, const FVector& A, const FVector& B, double R0, double R1, const FLinearColor& C, int32 Sides = 12)
{
    ZorvMeshKit::AddRod(S, A, B, R0, R1, C, Sides);
}

/// A wheel turning about y: a tyre, Width wide, round a lighter hub.
void Wheel(FRenderMeshSection& S, const FVector& Centre, double Radius, double Width, const FLinearColor& Hub)
{
    const FVector Half(0, 0.5 * Width, 0);
    Rod(S, Centre - Half, Centre + Half, Radius, Radius, RubberDim, 14);
    Rod(S, Centre - Half * 1.15, Centre + Half * 1.15, Radius * 0.45, Radius * 0.45, Hub, 10);
}

/// A thin-walled open tub: a floor HalfX by HalfY round FloorCentre and four walls Height tall,
/// Wall cm thick, leaning out so that the rim is RimGrow cm wider every way.
void OpenTub(FRenderMeshSection& S, const FVector& FloorCentre, double HalfX, double HalfY, double Height, double RimGrow, double Wall,
             const FLinearColor& C)
{
    ZorvMeshKit::AddOpenTub(S, FloorCentre, FVector(HalfX, HalfY, 0), FVector(HalfX + RimGrow, HalfY + RimGrow, 0), Height, Wall, C);
}

// --- Ladder kinds ---

/// The aluminium ladder's frame with stiles and rungs of another section.
FLadderFrame LadderKind(double StileHalfX, double StileHalfY, double RungHalf, double RungHalfLength)
{
    FLadderFrame Frame;
    Frame.StileHalfX = StileHalfX;
    Frame.StileHalfY = StileHalfY;
    Frame.RungHalf = RungHalf;
    Frame.RungHalfLength = RungHalfLength;
    return Frame;
}

void BuildTimberLadder(FRenderMeshSection& S)
{
    const FLadderFrame Frame = LadderKind(4.0, 3.0, 2.4, 19.0);
    ZorvMeshKit::AddLadderFrame(S, Frame, Timber, TimberLight);
    // Tie rods under every third rung keep the stiles from spreading; steel shoes at the feet.
    for (double Z = Frame.FirstRung + Frame.Pitch; Z < Frame.Height; Z += 3 * Frame.Pitch)
    {
        AddBox(S, FVector(0, 0, Z - 4.5), FVector(0.5, 24.5, 0.5), DarkSteelDeep);
    }
    for (double Y : {-Frame.HalfSpan, Frame.HalfSpan})
    {
        AddBox(S, FVector(0, Y, 3), FVector(4.5, 3.0, 3), DarkSteelDeep);
    }
}

// The fixed ladderway: galvanised flat-bar stiles, brackets back to the wall and a grated landing
// behind the stiles that the climber steps off onto, the stiles rising past it as hand holds.
void AddLadderway(FRenderMeshSection& S)
{
    const FLadderFrame Frame = LadderKind(4.0, 1.2, 1.4, 21.0);
    ZorvMeshKit::AddLadderFrame(S, Frame, GalvanisedDull, GalvanisedDull);
    for (double Y : {-Frame.HalfSpan, Frame.HalfSpan})
    {
        AddBox(S, FVector(0, Y, 1), FVector(6, 2.5, 1), DarkSteelDeep); // base plates
        for (double Z : {45.0, 140.0})
        {
            AddBox(S, FVector(-11, Y, Z), FVector(7, 1.2, 2), DarkSteelDeep);
            AddBox(S, FVector(-18.5, Y, Z), FVector(0.8, 2.8, 6), DarkSteelDeep);
        }
        // The landing's side rails and the braces under it.
        AddBeam(S, FVector(-46, Y, 262), FVector(-46, Y, 290), 1.2, Yellow);
        AddBeam(S, FVector(-44, Y, 249), FVector(-4, Y, 205), 1.2, DarkSteelDeep);
    }
    const double DeckZ = 250.0; // between the rungs at 235 and 265
    AddBox(S, FVector(-26, 0, DeckZ), FVector(22, 23, 1.2), DarkSteelDeep);
    for (int32 Bar = 0; Bar < 7; ++Bar)
    {
        AddBox(S, FVector(-45 + 6.5 * Bar, 0, DeckZ + 1.6), FVector(0.6, 22.5, 0.4), GalvanisedDull);
    }
    AddBox(S, FVector(-47, 0, DeckZ + 6), FVector(1.0, 23, 5), Yellow); // toe board
    AddBox(S, FVector(-46, 0, 290), FVector(1.2, 23.5, 1.2), Yellow);   // hand rail
}

void BuildLadderway(FRenderMeshSection& S) { AddLadderway(S); }

void BuildCagedLadderway(FRenderMeshSection& S)
{
    AddLadderway(S);
    // Hoops from a little above head height to the top, bowed out over the climber's back, and
    // straps down their length.
    constexpr int32 Segments = 8;
    const double Depth = 44.0, HalfWidth = 23.0;
    auto On = [&](double A, double Z) { return FVector(Depth * std::sin(A), -HalfWidth * std::cos(A), Z); };
    for (double Z = 115.0; Z < 300.0; Z += 45.0)
    {
        for (int32 I = 0; I < Segments; ++I)
        {
            AddBeam(S, On(UE_DOUBLE_PI * I / Segments, Z), On(UE_DOUBLE_PI * (I + 1) / Segments, Z), 1.0, Yellow);
        }
    }
    for (int32 Strap = 1; Strap < 6; ++Strap)
    {
        const double A = UE_DOUBLE_PI * Strap / 6.0;
        AddBeam(S, On(A, 113.0), On(A, 297.0), 0.8, Yellow);
    }
}

void BuildRackClimber(FRenderMeshSection& S)
{
    // The mast: the ladder frame in dark steel, cross-braced at the back.
    const FLadderFrame Frame;
    ZorvMeshKit::AddLadderFrame(S, Frame, DarkSteelDeep, SteelDim);
    for (double Z = 0.0; Z < 270.0; Z += 60.0)
    {
        AddBeam(S, FVector(-3.5, -20, Z + 2), FVector(-3.5, 20, Z + 58), 0.8, SteelDim);
    }
    // The toothed rack up the front.
    AddBox(S, FVector(3.2, 0, 150), FVector(1.4, 3.0, 150), SteelDim);
    for (double Z = 5.0; Z < 298.0; Z += 6.0)
    {
        AddBox(S, FVector(5.2, 0, Z), FVector(0.8, 2.6, 1.4), GalvanisedDull);
    }
    // The climber: a yellow gear case on the rack with its motor, a control box, a grated step
    // and a hand rail round the rider.
    AddBox(S, FVector(8.5, 0, 72), FVector(2.0, 16, 30), DarkSteelDeep);
    AddBox(S, FVector(17, 0, 86), FVector(7, 13, 12), Yellow);
    Rod(S, FVector(15, -11, 102), FVector(15, 11, 102), 6, 6, DarkSteelDeep);
    AddBox(S, FVector(17, 0, 66), FVector(6, 9, 6), Yellow);
    AddBox(S, FVector(24.5, -8, 90), FVector(1, 4, 4), DarkSteelDeep);
    AddBox(S, FVector(25.8, -9.5, 91), FVector(0.5, 1.2, 1.2), FLinearColor(0.2f, 1.f, 0.3f, 1.f));
    AddBox(S, FVector(25.8, -6.5, 91), FVector(0.5, 1.2, 1.2), RedBright);
    AddBox(S, FVector(22, 0, 44), FVector(13, 18, 1.5), SteelDim);
    for (int32 Bar = 0; Bar < 5; ++Bar)
    {
        AddBox(S, FVector(12 + 5 * Bar, 0, 46), FVector(0.5, 17, 0.5), DarkSteelDeep);
    }
    for (double Y : {-17.0, 17.0})
    {
        AddBeam(S, FVector(34, Y, 45), FVector(34, Y, 120), 1.2, Yellow);
        AddBeam(S, FVector(10, Y, 120), FVector(34, Y, 120), 1.2, Yellow);
        AddBeam(S, FVector(10, Y, 45), FVector(10, Y, 120), 1.2, Yellow);
    }
    AddBeam(S, FVector(34, -17, 120), FVector(34, 17, 120), 1.2, Yellow);
}

// --- Packed kits ---

void BuildBlastingBox(FRenderMeshSection& S)
{
    // Stands on its origin, the T plunger on top; the LED plates sit on the two long sides
    // (y +-12.45, 13.5 up), so the body's sides are at y +-12.4.
    AddBox(S, FVector(0, 0, 13.5), FVector(15, 12.4, 13.5), Olive);
    AddBox(S, FVector(0, 0, 27.5), FVector(15.5, 12.9, 1.0), DarkSteelDeep); // lid
    AddBox(S, FVector(15.2, 0, 12), FVector(0.3, 8, 6), Yellow);             // warning plate
    AddBox(S, FVector(15.4, 0, 14), FVector(0.3, 6, 1.2), DarkSteelDeep);
    AddBox(S, FVector(0, 0, 1), FVector(15.6, 13.0, 1.0), DarkSteelDeep);    // the foot rim
    Rod(S, FVector(0, 0, 28), FVector(0, 0, 40.5), 1.4, 1.4, SteelDim, 8);
    AddBox(S, FVector(0, 0, 41), FVector(1.6, 9, 1.6), RubberDim);
    AddBox(S, FVector(0, 0, 29), FVector(3, 3, 0.8), DarkSteelDeep);
    // The firing terminals on the lid and the reel of wire on the back.
    Rod(S, FVector(10, -6, 28), FVector(10, -6, 33), 1.3, 1.1, RedBright, 8);
    Rod(S, FVector(10, 6, 28), FVector(10, 6, 33), 1.3, 1.1, RubberDim, 8);
    Rod(S, FVector(-15, 0, 12), FVector(-19, 0, 12), 6.5, 6.5, FLinearColor(0.85f, 0.6f, 0.1f, 1.f), 14);
    for (double X : {-15.0, -19.0})
    {
        Rod(S, FVector(X, 0, 12), FVector(X - 0.8, 0, 12), 8, 8, DarkSteelDeep, 14);
    }
}

void BuildSinkingRound(FRenderMeshSection& S)
{
    // A shallow wooden tray held by its back grip, nine cartridges standing in a three-by-three
    // pattern, each one's lead running to a single firing line.
    OpenTub(S, FVector(14, 0, -8), 12, 12, 7, 0.0, 1.2, Plank);
    for (double Y : {-5.0, 5.0})
    {
        AddBox(S, FVector(0, Y, -2), FVector(2.2, 1.0, 1.0), Plank);
    }
    AddBox(S, FVector(-2.5, 0, -2), FVector(1.2, 6.5, 1.4), RubberDim);
    const FLinearColor Cartridge(0.9f, 0.55f, 0.18f, 1.f);
    const FVector Collector(14, 0, 12);
    for (int32 Row = 0; Row < 3; ++Row)
    {
        for (int32 Col = 0; Col < 3; ++Col)
        {
            const FVector Foot(6 + 8 * Row, -8 + 8 * Col, -6.8);
            Rod(S, Foot, Foot + FVector(0, 0, 12), 2.4, 2.4, Cartridge, 10);
            Rod(S, Foot + FVector(0, 0, 12), Foot + FVector(0, 0, 13), 2.5, 1.8, RedBright, 10);
            AddBeam(S, Foot + FVector(0, 0, 13), Collector, 0.25, (Row + Col) % 2 ? Yellow : FLinearColor(0.1f, 0.45f, 0.9f, 1.f));
        }
    }
    AddBox(S, Collector, FVector(1.5, 1.5, 1.5), DarkSteelDeep);
    AddBeam(S, Collector, FVector(-6, 4, 4), 0.35, RedBright);
}

void BuildCollectorBot(FRenderMeshSection& S)
{
    // Carried by the bar over its back: a yellow body on two rubber tracks, a scoop ahead.
    AddBox(S, FVector(0, 0, -14), FVector(17, 10, 6), Yellow);
    AddBox(S, FVector(-4, 0, -7.5), FVector(9, 8, 0.6), DarkSteelDeep);
    for (double Y : {-14.5, 14.5})
    {
        AddBox(S, FVector(0, Y, -21), FVector(19, 4, 5), RubberDim);
        for (double X : {-14.0, 0.0, 14.0})
        {
            Rod(S, FVector(X, Y < 0 ? -18.7 : 18.7, -21), FVector(X, Y < 0 ? -19.3 : 19.3, -21), 3.6, 3.6, SteelDim, 10);
        }
        AddBeam(S, FVector(-6, Y * 0.55, -8), FVector(-6, Y * 0.55, 0), 0.9, DarkSteelDeep);
    }
    AddBox(S, FVector(-6, 0, 0), FVector(1.2, 8.5, 1.2), RubberDim);
    // The scoop on its two arms.
    for (double Y : {-8.0, 8.0})
    {
        AddBeam(S, FVector(14, Y, -12), FVector(24, Y, -20), 1.0, DarkSteelDeep);
    }
    const FVector Scoop[8] = {FVector(21, -11, -26), FVector(33, -12, -25), FVector(33, 12, -25), FVector(21, 11, -26),
                              FVector(20, -11, -14), FVector(27, -12, -17), FVector(27, 12, -17), FVector(20, 11, -14)};
    ZorvMeshKit::AddHexahedron(S, Scoop, SteelDim);
    // Sensor eyes and the amber beacon.
    AddBox(S, FVector(17.2, -5, -12), FVector(0.4, 2, 1.2), RubberDim);
    AddBox(S, FVector(17.2, 5, -12), FVector(0.4, 2, 1.2), RubberDim);
    Rod(S, FVector(8, 0, -8), FVector(8, 0, -4.5), 2.6, 2.6, DarkSteelDeep, 10);
    Rod(S, FVector(8, 0, -4.5), FVector(8, 0, -1), 2.2, 2.0, Amber, 10);
}

void BuildDeliveryDrone(FRenderMeshSection& S)
{
    // Held by the handle on top of the body; four arms out to the rotors.
    const FLinearColor Shell(0.9f, 0.9f, 0.88f, 1.f);
    AddBox(S, FVector(0, 0, -7), FVector(9, 7, 3.5), Shell);
    ZorvMeshKit::AddDome(S, FVector(0, 0, -3.5), 6.5, 2.5, 1.0, 12, 2, Shell);
    AddBox(S, FVector(9.2, 0, -7), FVector(0.4, 3, 1.2), RubberDim);
    AddBox(S, FVector(0, 0, 0), FVector(1.0, 5.5, 1.0), RubberDim);
    for (double Y : {-5.0, 5.0})
    {
        AddBox(S, FVector(0, Y, -1.5), FVector(1.0, 1.0, 1.5), RubberDim);
    }
    for (int32 Arm = 0; Arm < 4; ++Arm)
    {
        const double A = UE_DOUBLE_PI / 4 + Arm * UE_DOUBLE_PI / 2;
        const FVector Tip(22 * std::cos(A), 22 * std::sin(A), -5);
        AddBeam(S, FVector(5 * std::cos(A), 5 * std::sin(A), -6), Tip, 1.1, DarkSteelDeep);
        Rod(S, Tip - FVector(0, 0, 2.5), Tip + FVector(0, 0, 1.5), 2.0, 2.0, DarkSteelDeep, 10);
        // A guard ring round each rotor; the two-bladed rotors of the front arms are red.
        ZorvMeshKit::AddBeamRing(S, Tip + FVector(0, 0, 2), FVector(1, 0, 0), FVector(0, 1, 0), 10.5, 0.5, 16, DarkSteelDeep);
        const FVector Blade(9.5 * std::cos(A + 1.2), 9.5 * std::sin(A + 1.2), 0);
        AddBeam(S, Tip + FVector(0, 0, 2.2) - Blade, Tip + FVector(0, 0, 2.2) + Blade, 0.5, Arm == 0 || Arm == 3 ? RedBright : SteelDim);
    }
    // Skids and the cargo hook.
    for (double Y : {-7.0, 7.0})
    {
        AddBeam(S, FVector(-4, Y, -10.5), FVector(-6, Y * 1.3, -16), 0.6, DarkSteelDeep);
        AddBeam(S, FVector(4, Y, -10.5), FVector(6, Y * 1.3, -16), 0.6, DarkSteelDeep);
        AddBox(S, FVector(0, Y * 1.3, -16.5), FVector(10, 0.8, 0.8), DarkSteelDeep);
    }
    AddBeam(S, FVector(0, 0, -10.5), FVector(0, 0, -14), 0.4, SteelDim);
    AddBox(S, FVector(0, 0, -15), FVector(0.5, 1.8, 1.0), Yellow);
}

void BuildWheelbarrow(FRenderMeshSection& S)
{
    // Standing on its wheel and legs on the ground (z = 0), the wheel ahead along x. The pushing
    // code knows three points of this model: the axle (41, 0, 20.5), the grips (-67, 0, 53) and
    // the middle of its bounds (-7.45, 0, 36.1); keep them where they are.
    const FLinearColor Paint(0.15f, 0.45f, 0.2f, 1.f);
    const FVector Axle(41.0, 0.0, 20.5);
    for (double Y : {-24.0, 24.0})
    {
        const double Side = Y > 0.0 ? 1.0 : -1.0;
        AddBox(S, FVector(-67.0, Y, 53.0), FVector(7.7, 1.8, 1.8), RubberDim);
        // Each handle drops under the back of the tray and runs on under its floor to the axle.
        const FVector UnderBack(-30.0, 16.0 * Side, 33.5);
        AddBeam(S, FVector(-59.5, Y, 53.0), UnderBack, 1.5, Timber);
        AddBeam(S, UnderBack, Axle + FVector(0, 5.0 * Side, 0), 1.5, Timber);
        // A leg under the back of the tray, and the stay from the leg to the axle.
        AddBeam(S, UnderBack, FVector(-32.0, 18.0 * Side, 1.6), 1.2, DarkSteelDeep);
        AddBox(S, FVector(-32.0, 18.0 * Side, 0.8), FVector(4.0, 1.5, 0.8), DarkSteelDeep);
        AddBeam(S, FVector(-31.0, 17.0 * Side, 12.0), Axle + FVector(-8.0, 5.5 * Side, 0), 0.8, DarkSteelDeep);
    }
    // The tray is as wide at its floor as the bottom layer of clods lies.
    OpenTub(S, FVector(-3.0, 0.0, 35.5), 36.0, 27.0, 36.7, 3.0, 1.2, Paint);
    Wheel(S, Axle, 18.8, 8.0, SteelDim);
}

void BuildBucketCart(FRenderMeshSection& S)
{
    // Steered from the handlebar at the hand; the rider's step behind the motor, the bucket in its
    // rack on the motor's hood and the tipping bed ahead, on four small wheels.
    const FLinearColor Orange(0.92f, 0.42f, 0.06f, 1.f);
    AddBox(S, FVector(0, 0, 0), FVector(1.4, 13, 1.4), DarkSteelDeep);
    for (double Y : {-12.0, 12.0})
    {
        AddBox(S, FVector(0, Y, 0), FVector(2.5, 2.0, 2.0), RubberDim);
    }
    AddBeam(S, FVector(0, 0, 0), FVector(8, 0, -30), 1.3, DarkSteelDeep);
    AddBox(S, FVector(34, 0, -40), FVector(34, 13, 2.0), DarkSteelDeep); // chassis
    AddBox(S, FVector(-2, 0, -42), FVector(6, 12, 1.0), SteelDim);      // the step
    for (double X : {-6.0, -2.0, 2.0})
    {
        AddBox(S, FVector(X, 0, -40.8), FVector(0.5, 11, 0.3), DarkSteelDeep);
    }
    AddBox(S, FVector(16, 0, -30), FVector(10, 12, 8), Orange); // motor hood
    AddBox(S, FVector(6, 0, -30), FVector(0.4, 8, 5), DarkSteelDeep);
    // The bucket rack and its bucket.
    for (double Y : {-8.0, 8.0})
    {
        AddBeam(S, FVector(10, Y, -22), FVector(10, Y, -12), 0.6, DarkSteelDeep);
        AddBeam(S, FVector(22, Y, -22), FVector(22, Y, -12), 0.6, DarkSteelDeep);
    }
    ZorvMeshKit::AddBeamRing(S, FVector(16, 0, -12), FVector(1, 0, 0), FVector(0, 1, 0), 8.0, 0.6, 12, DarkSteelDeep);
    Rod(S, FVector(16, 0, -22), FVector(16, 0, -8), 5.5, 7.0, Zinc, 14);
    ZorvMeshKit::AddBeamRing(S, FVector(16, 0, -8), FVector(0, 1, 0), FVector(0, 0, 1), 7.0, 0.3, 10, DarkSteelDeep);
    // The tipping bed on its hinge at the front.
    OpenTub(S, FVector(49, 0, -36), 16, 12, 14, 2.0, 1.2, Orange);
    Rod(S, FVector(66, -10, -37), FVector(66, 10, -37), 1.2, 1.2, DarkSteelDeep, 8);
    for (double X : {10.0, 58.0})
    {
        for (double Y : {-15.5, 15.5})
        {
            Wheel(S, FVector(X, Y, -44), 8.0, 4.0, SteelDim);
        }
    }
}

#define ZORV_KIT_MESH(Name) const FZorvContentRegistration G##Name = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_" #Name, &Build##Name);
ZORV_KIT_MESH(TimberLadder)
ZORV_KIT_MESH(Ladderway)
ZORV_KIT_MESH(CagedLadderway)
ZORV_KIT_MESH(RackClimber)
ZORV_KIT_MESH(BlastingBox)
ZORV_KIT_MESH(SinkingRound)
ZORV_KIT_MESH(CollectorBot)
ZORV_KIT_MESH(DeliveryDrone)
ZORV_KIT_MESH(Wheelbarrow)
ZORV_KIT_MESH(BucketCart)
#undef ZORV_KIT_MESH
} // namespace
