// The carried kits of the belts, the track, the hoists, the bins and the site machines, under
// "/Game/Zorvane/Art/Props": each machine packed small as a worker carries it to its place,
// 40-90 cm over all, centred on the hand (the origin), +x forward and z up:
//   "SM_Conveyor" ...      a short belt over rollers between two side rails, on folded legs,
//                          with its drive motor; the belt in the kit's colour (red, black, blue,
//                          green, yellow)
//   "SM_InclineRed" ...    a cleated belt tilted up on a tall front trestle, a loading skirt behind
//   "SM_InclineWinch"      a rope drum between two cheek plates on a skid, a motor at its side and
//                          the rope paid out to a hook
//   "SM_SplitterRed"       a hopper housing with one belt stub in and two diverging out, its
//                          diverter flap showing above
//   "SM_ElevatorBlue" ...  a boot with its feed hopper, a casing with buckets on the chain behind
//                          an open face, the rounded head and its spout
//   "SM_Rail"              three lengths of track (rails on timber sleepers) strapped in a bundle
//   "SM_MineCart"          a flared open tub on a bogie of four flanged wheels, couplers each end
//                          (at its own size on the track "SM_MineCartBody", and tipped at the end
//                          of a line over its front "SM_MineCartTipped" or back "SM_MineCartTippedBack")
//   "SM_CargoLift"         a barred cage with a gate, rails on its floor and the hoist on its roof
//   "SM_StorageBin"        a small steel tub on castors with a push handle
//   "SM_BigBin"            a big yellow tub on fork skids with lifting lugs
//   "SM_HeadframeBin"      a tub high on four legs, a tipping lip behind and a gated chute ahead
//   "SM_OrePassBin"        a square hopper under a grizzly grate, a chute out of its throat
//   "SM_Silo"              a tall round bin with a cone roof and a cone bottom, on legs, a ladder
//   "SM_Headframe"         bundled timbers lashed with rope, the red sheave wheel and the hand winch
//   "SM_HeadframeElectric" two steel lattice sections, the sheave, the motor winch with its cable
//   "SM_SinkingStage"      a railed square deck hanging from four ropes to one shackle
//   "SM_Dumper"            a small dumper: tipping skip ahead, seat, wheel and roll bar behind, on
//                          four fat tyres
//   "SM_Excavator"         a mini excavator on two tracks: a house with its cab, the boom, the arm
//                          and the bucket folded ahead, and a dozer blade
// Built the same on every machine.

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;


using ZorvMeshColours::BeltBlack;
using ZorvMeshColours::BeltBlue;
using ZorvMeshColours::BeltGreen;
using ZorvMeshColours::BeltRed;
using ZorvMeshColours::BeltYellow;
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::DeepYellow;
using ZorvMeshColours::Galvanised;
using ZorvMeshColours::Glass;
using ZorvMeshColours::MotorGreen;
using ZorvMeshColours::Rope;
using ZorvMeshColours::Rubber;
using ZorvMeshColours::Rust;
using ZorvMeshColours::SafetyYellow;
using ZorvMeshColours::SheaveRed;
using ZorvMeshColours::Steel;
using ZorvMeshColours::StrapBlue;
using ZorvMeshColours::TimberDark;
using ZorvMeshColours::TimberWeathered;

// The belt colours, as the kits tint their placed belts.

FLinearColor Shade(const FLinearColor& C, float K) { return FLinearColor(C.R * K, C.G * K, C.B * K, C.A); }

TSharedPtr<FRenderMesh> Finish(FRenderMeshSection&& S)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

/// A round bar of Segments sides from A to B.
void AddRod(FRenderMeshSection& S, const FVector& A, const FVector& B, double Radius, const FLinearColor& C, int32 Segments = 10)
{
    ZorvMeshKit::AddRod(S, A, B, Radius, Radius, C, Segments);
}

/// A wheel or drum turning about y: Width wide, centred on Centre.
void AddWheel(FRenderMeshSection& S, const FVector& Centre, double Radius, double Width, const FLinearColor& C, int32 Segments = 14)
{
    AddRod(S, Centre - FVector(0, 0.5 * Width, 0), Centre + FVector(0, 0.5 * Width, 0), Radius, C, Segments);
}

/// Appends Part pitched nose-up by PitchDeg, then turned by YawDeg about z, then moved to At.
void Place(FRenderMeshSection& S, const FRenderMeshSection& Part, double YawDeg, double PitchDeg, const FVector& At)
{
    const FQuat Turn = FQuat(FVector(0, 0, 1), YawDeg * UE_DOUBLE_PI / 180.0) * FQuat(FVector(0, 1, 0), -PitchDeg * UE_DOUBLE_PI / 180.0);
    ZorvMeshKit::AppendTransformed(S, Part, Turn, At);
}

/// An open tub standing on its floor at Base: the floor Bottom (half x, half y) wide, the walls
/// flaring out to Top at Height, Wall thick.
void AddOpenTub(FRenderMeshSection& S, const FVector& Base, const FVector& Bottom, const FVector& Top, double Height, double Wall,
                const FLinearColor& C)
{
    ZorvMeshKit::AddOpenTub(S, Base, Bottom, Top, Height, Wall, C);
    // A rolled rim round the top.
    const FLinearColor Rim = Shade(C, 0.7f);
    const FVector T = Base + FVector(0, 0, Height);
    AddBeam(S, T + FVector(-Top.X, -Top.Y, 0), T + FVector(Top.X, -Top.Y, 0), 0.9, Rim);
    AddBeam(S, T + FVector(-Top.X, Top.Y, 0), T + FVector(Top.X, Top.Y, 0), 0.9, Rim);
    AddBeam(S, T + FVector(-Top.X, -Top.Y, 0), T + FVector(-Top.X, Top.Y, 0), 0.9, Rim);
    AddBeam(S, T + FVector(Top.X, -Top.Y, 0), T + FVector(Top.X, Top.Y, 0), 0.9, Rim);
}

/// Four legs from the corners (±X, ±Y) at Top down to the floor at Bottom, braced across.
void AddLegs(FRenderMeshSection& S, double X, double Y, double Top, double Bottom, double Half, const FLinearColor& C)
{
    for (const double Sx : {-1.0, 1.0})
    {
        for (const double Sy : {-1.0, 1.0})
        {
            AddBeam(S, FVector(Sx * X, Sy * Y, Top), FVector(Sx * X, Sy * Y, Bottom), Half, C);
        }
        const double Mid = 0.5 * (Top + Bottom);
        AddBeam(S, FVector(Sx * X, -Y, Mid), FVector(Sx * X, Y, Mid), 0.6 * Half, C);
    }
}

/// A ladder of two stiles and rungs up the face at X, from Z0 to Z1.
void AddLadder(FRenderMeshSection& S, double X, double Z0, double Z1, double HalfWidth, const FLinearColor& C)
{
    for (const double Y : {-HalfWidth, HalfWidth})
    {
        AddBeam(S, FVector(X, Y, Z0), FVector(X, Y, Z1), 0.6, C);
    }
    for (double Z = Z0 + 3.0; Z < Z1 - 1.0; Z += 5.0)
    {
        AddBeam(S, FVector(X, -HalfWidth, Z), FVector(X, HalfWidth, Z), 0.35, C);
    }
}

// --- Belts ---

/// A belt run along x, Length long and Width wide, its running face at z 0: two side rails, the
/// idler rollers, the belt over them and back under, wrapped round the end drums.
FRenderMeshSection BeltRun(double Length, double Width, const FLinearColor& Belt, bool bCleats)
{
    FRenderMeshSection S;
    const double HalfL = 0.5 * Length, HalfW = 0.5 * Width;
    for (const double Y : {-HalfW - 1.4, HalfW + 1.4})
    {
        AddBox(S, FVector(0, Y, -6.6), FVector(HalfL - 2, 1.1, 2.2), Galvanised);
    }
    const int32 Rollers = std::max(2, int32(Length / 11.0));
    for (int32 I = 0; I < Rollers; ++I)
    {
        const double X = -HalfL + 6 + I * (Length - 12) / (Rollers - 1);
        AddWheel(S, FVector(X, 0, -3.2), 2.6, Width + 2.0, Steel, 10);
    }
    AddBox(S, FVector(0, 0, -0.5), FVector(HalfL, HalfW, 0.5), Belt);
    AddBox(S, FVector(0, 0, -7.5), FVector(HalfL, HalfW, 0.5), Belt);
    for (const double X : {-HalfL, HalfL})
    {
        AddWheel(S, FVector(X, 0, -4), 4.0, Width, Belt, 14);
        AddWheel(S, FVector(X, 0, -4), 1.2, Width + 5.0, DarkSteel, 8);
    }
    if (bCleats)
    {
        for (double X = -HalfL + 3; X < HalfL - 1; X += 6.0)
        {
            AddBox(S, FVector(X, 0, 1.2), FVector(0.5, HalfW - 1.0, 1.2), Shade(Belt, 0.65f));
        }
    }
    return S;
}

/// A folded trestle under a belt: two posts from Top down to Bottom at x, a foot bar across.
void AddTrestle(FRenderMeshSection& S, double X, double HalfW, double Top, double Bottom, const FLinearColor& C)
{
    for (const double Y : {-HalfW, HalfW})
    {
        AddBeam(S, FVector(X, Y, Top), FVector(X, Y, Bottom), 1.0, C);
        AddBox(S, FVector(X, Y, Bottom + 0.6), FVector(3.5, 1.6, 0.6), C);
    }
    AddBeam(S, FVector(X, -HalfW, Bottom + 4), FVector(X, HalfW, Bottom + 4), 0.7, C);
}

/// The drive motor bolted to the belt's side near its head end.
void AddBeltMotor(FRenderMeshSection& S, const FVector& At)
{
    AddWheel(S, At, 3.6, 9.0, DarkSteel, 12);
    AddWheel(S, At + FVector(0, 4.8, 0), 2.6, 1.0, Steel, 12);
    AddBox(S, At + FVector(0, 0, 3.8), FVector(2.0, 2.4, 0.6), DarkSteel);
}

TSharedPtr<FRenderMesh> MakeBeltKit(const FLinearColor& Belt)
{
    FRenderMeshSection S;
    constexpr double Z = 6;
    Place(S, BeltRun(60, 22, Belt, false), 0, 0, FVector(0, 0, Z));
    for (const double X : {-22.0, 22.0})
    {
        AddTrestle(S, X, 12.5, Z - 6, -14, SafetyYellow);
    }
    AddBeltMotor(S, FVector(24, -17.5, Z - 4));
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeConveyor() { return MakeBeltKit(BeltRed); }
TSharedPtr<FRenderMesh> MakeConveyorBlack() { return MakeBeltKit(BeltBlack); }
TSharedPtr<FRenderMesh> MakeConveyorBlue() { return MakeBeltKit(BeltBlue); }
TSharedPtr<FRenderMesh> MakeConveyorGreen() { return MakeBeltKit(BeltGreen); }
TSharedPtr<FRenderMesh> MakeConveyorYellow() { return MakeBeltKit(BeltYellow); }

TSharedPtr<FRenderMesh> MakeInclineKit(const FLinearColor& Belt)
{
    // The belt climbs 20 degrees towards +x; a tall trestle holds its head, a short one its tail.
    FRenderMeshSection S;
    constexpr double Slope = 20.0;
    constexpr double Half = 35.0;
    const double C = std::cos(Slope * UE_DOUBLE_PI / 180.0), Sn = std::sin(Slope * UE_DOUBLE_PI / 180.0);
    Place(S, BeltRun(2 * Half, 20, Belt, true), 0, Slope, FVector(0, 0, 0));
    constexpr double Floor = -24;
    AddTrestle(S, Half * C - 6, 11.5, Half * Sn - 8, Floor, SafetyYellow);
    AddTrestle(S, -Half * C + 6, 11.5, -Half * Sn - 4, Floor, SafetyYellow);
    // The loading skirt over the tail.
    FRenderMeshSection Skirt;
    ZorvMeshKit::AddTaperedBox(Skirt, FVector(0, 0, 0), FVector(6, 8, 3.5), 1.4f, Shade(Belt, 0.8f));
    Place(S, Skirt, 0, Slope, FVector(-(Half - 10) * C, 0, -(Half - 10) * Sn + 5.5));
    AddBeltMotor(S, FVector(Half * C - 3, -16.5, Half * Sn - 4));
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeInclineRed() { return MakeInclineKit(BeltRed); }
TSharedPtr<FRenderMesh> MakeInclineYellow() { return MakeInclineKit(BeltYellow); }

TSharedPtr<FRenderMesh> MakeInclineWinch()
{
    FRenderMeshSection S;
    // The skid: two runners and a deck.
    for (const double Y : {-13.0, 13.0})
    {
        AddBox(S, FVector(0, Y, -14), FVector(16, 2, 2), DarkSteel);
    }
    AddBox(S, FVector(0, 0, -11.5), FVector(14, 15, 0.8), DarkSteel);
    // The cheek plates and the drum between them, the rope wound on it.
    for (const double Y : {-13.0, 13.0})
    {
        const FVector Cheek[8] = {FVector(-11, Y - 1, -11), FVector(11, Y - 1, -11), FVector(11, Y + 1, -11), FVector(-11, Y + 1, -11),
                                  FVector(-5, Y - 1, 8),    FVector(5, Y - 1, 8),    FVector(5, Y + 1, 8),    FVector(-5, Y + 1, 8)};
        ZorvMeshKit::AddHexahedron(S, Cheek, SafetyYellow);
    }
    const FVector Axle(0, 0, 1);
    AddWheel(S, Axle, 6.5, 24, DarkSteel, 16);
    AddWheel(S, Axle, 7.4, 20, Rope, 16);
    for (const double Y : {-10.8, 10.8})
    {
        AddWheel(S, Axle + FVector(0, Y, 0), 10, 1.2, Steel, 16);
    }
    AddWheel(S, Axle, 1.5, 32, DarkSteel, 8);
    // The motor and its gearbox outside one cheek.
    AddBox(S, FVector(0, 17.5, 1), FVector(5, 3, 5), DarkSteel);
    AddWheel(S, FVector(-4, 26, -3), 5.5, 13, MotorGreen, 14);
    AddWheel(S, FVector(-4, 32.8, -3), 3.0, 1.0, DarkSteel, 10);
    // The rope paid out forward to its hook.
    AddRod(S, Axle + FVector(0, 2, 7.4), FVector(30, 2, -6), 0.7, Rope, 6);
    AddBox(S, FVector(31, 2, -8), FVector(1.5, 0.8, 2.5), DarkSteel);
    AddBox(S, FVector(32.5, 2, -11), FVector(2.2, 0.8, 0.8), DarkSteel);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeSplitterRed()
{
    FRenderMeshSection S;
    // The hopper housing on its legs, the diverter flap standing proud of it.
    ZorvMeshKit::AddTaperedBox(S, FVector(0, 0, 4), FVector(10, 10, 8), 1.25f, BeltRed);
    AddBox(S, FVector(0, 0, 12.3), FVector(12.5, 12.5, 0.8), Shade(BeltRed, 0.7f));
    AddBox(S, FVector(1, 0, 16), FVector(8, 0.6, 3.5), SafetyYellow);
    AddRod(S, FVector(-7, 0, 10), FVector(-7, 0, 21), 0.8, DarkSteel, 8);
    AddLegs(S, 8, 8, -4, -18, 1.0, SafetyYellow);
    // One belt in behind, two out ahead at 30 degrees either side, clear of each other.
    Place(S, BeltRun(26, 14, BeltRed, false), 0, 0, FVector(-22, 0, 4));
    for (const double Yaw : {-30.0, 30.0})
    {
        const double A = Yaw * UE_DOUBLE_PI / 180.0;
        Place(S, BeltRun(26, 14, BeltRed, false), Yaw, 0, FVector(11 + 13 * std::cos(A), (Yaw < 0 ? -10 : 10) + 13 * std::sin(A), 0));
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElevatorKit(const FLinearColor& Casing)
{
    FRenderMeshSection S;
    const FLinearColor Trim = Shade(Casing, 0.65f);
    // The boot at the foot, fed by a hopper on its back.
    AddBox(S, FVector(0, 0, -32), FVector(12, 12, 9), Casing);
    AddBox(S, FVector(0, 0, -41.5), FVector(14, 14, 0.8), DarkSteel);
    ZorvMeshKit::AddTaperedBox(S, FVector(-15, 0, -27), FVector(4, 7, 5), 1.6f, Trim);
    // The casing: back and sides, the face left open on the buckets and their chain.
    AddBox(S, FVector(-5, 0, 2), FVector(3, 9, 25), Casing);
    for (const double Y : {-8.5, 8.5})
    {
        AddBox(S, FVector(2, Y, 2), FVector(7, 0.8, 25), Casing);
    }
    AddBox(S, FVector(9, 0, -21.5), FVector(0.8, 9, 1.5), Trim);
    AddBox(S, FVector(9, 0, 25.5), FVector(0.8, 9, 1.5), Trim);
    AddBox(S, FVector(0.5, 0, 2), FVector(0.6, 1.0, 24), DarkSteel);
    for (int32 I = 0; I < 5; ++I)
    {
        AddOpenTub(S, FVector(4.5, 0, -17 + 8.5 * I), FVector(2.2, 5.2, 0), FVector(3.6, 6.2, 0), 4.0, 0.6, Steel);
    }
    // The head: a box capped by the half drum the chain turns over, and the spout ahead.
    AddBox(S, FVector(0, 0, 31), FVector(11, 11, 4), Casing);
    FRenderMeshSection Drum;
    AddWheel(Drum, FVector::ZeroVector, 11, 22, Casing, 16);
    Place(S, Drum, 0, 0, FVector(0, 0, 35));
    AddWheel(S, FVector(0, 0, 35), 2.0, 27, DarkSteel, 8);
    AddBeam(S, FVector(10, 0, 29), FVector(26, 0, 15), 3.2, Steel);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElevatorBlue() { return MakeElevatorKit(BeltBlue); }
TSharedPtr<FRenderMesh> MakeElevatorYellow() { return MakeElevatorKit(BeltYellow); }

// --- Track and carts ---

/// One length of track along x at height Z: two rails on timber sleepers.
void AddTrackLength(FRenderMeshSection& S, double Length, double Z, double Shift)
{
    const double HalfL = 0.5 * Length;
    for (double X = -HalfL + 5; X < HalfL; X += 12.0)
    {
        AddBox(S, FVector(X + Shift, 0, Z + 1.4), FVector(2.6, 14, 1.4), (int32(X) / 12) % 2 ? TimberWeathered : TimberDark);
    }
    for (const double Y : {-9.0, 9.0})
    {
        AddBox(S, FVector(Shift, Y, Z + 3.2), FVector(HalfL, 1.8, 0.4), Steel);
        AddBox(S, FVector(Shift, Y, Z + 4.6), FVector(HalfL, 0.45, 1.0), Steel);
        AddBox(S, FVector(Shift, Y, Z + 6.2), FVector(HalfL, 1.0, 0.7), Galvanised);
    }
}

TSharedPtr<FRenderMesh> MakeRail()
{
    FRenderMeshSection S;
    for (int32 I = 0; I < 3; ++I)
    {
        AddTrackLength(S, 78, -11 + 7.2 * I, I == 1 ? 2.0 : 0.0);
    }
    // Two steel straps round the bundle.
    for (const double X : {-22.0, 24.0})
    {
        AddBox(S, FVector(X, 0, 11.4), FVector(1.4, 15, 0.3), StrapBlue);
        AddBox(S, FVector(X, 0, -11.3), FVector(1.4, 15, 0.3), StrapBlue);
        AddBox(S, FVector(X, -14.9, 0), FVector(1.4, 0.3, 11.5), StrapBlue);
        AddBox(S, FVector(X, 14.9, 0), FVector(1.4, 0.3, 11.5), StrapBlue);
    }
    return Finish(std::move(S));
}

/// A flanged wheel turning about y.
void AddRailWheel(FRenderMeshSection& S, const FVector& Centre, double Radius, double Inward)
{
    AddWheel(S, Centre, Radius, 3.0, DarkSteel, 14);
    AddWheel(S, Centre + FVector(0, Inward * 1.9, 0), Radius + 1.2, 0.8, DarkSteel, 14);
    AddWheel(S, Centre - FVector(0, Inward * 1.6, 0), 1.8, 0.6, Steel, 8);
}

/// The cart's bogie: two side members, the axles and four flanged wheels on a track gauge.
void AddMineCartBogie(FRenderMeshSection& S)
{
    for (const double Y : {-10.0, 10.0})
    {
        AddBox(S, FVector(0, Y, -14), FVector(26, 1.6, 2.4), DarkSteel);
    }
    for (const double X : {-16.0, 16.0})
    {
        AddWheel(S, FVector(X, 0, -20), 1.2, 30, Steel, 8);
        AddBox(S, FVector(X, 0, -13), FVector(2, 11, 1.5), DarkSteel);
        for (const double Y : {-13.5, 13.5})
        {
            AddRailWheel(S, FVector(X, Y, -20), 6.5, Y < 0 ? 1.0 : -1.0);
        }
    }
}

/// The tub, flaring up from its floor at z -11.5, with bands round it.
void AddMineCartTub(FRenderMeshSection& S)
{
    AddOpenTub(S, FVector(0, 0, -11.5), FVector(22, 13, 0), FVector(27, 17, 0), 24, 1.2, Rust);
    for (const double Z : {-4.0, 4.0})
    {
        const double K = (Z + 11.5) / 24.0;
        const double Hx = 22 + 5 * K + 0.6, Hy = 13 + 4 * K + 0.6;
        AddBeam(S, FVector(-Hx, -Hy, Z), FVector(Hx, -Hy, Z), 0.5, DarkSteel);
        AddBeam(S, FVector(-Hx, Hy, Z), FVector(Hx, Hy, Z), 0.5, DarkSteel);
    }
}

void AddMineCartCouplers(FRenderMeshSection& S)
{
    for (const double Sx : {-1.0, 1.0})
    {
        AddBox(S, FVector(Sx * 28.5, 0, -14), FVector(2.5, 2, 1.5), DarkSteel);
        ZorvMeshKit::AddBeamRing(S, FVector(Sx * 32.5, 0, -14), FVector(1, 0, 0), FVector(0, 1, 0), 2.0, 0.4, 8, Steel);
    }
}

TSharedPtr<FRenderMesh> MakeMineCart()
{
    FRenderMeshSection S;
    AddMineCartBogie(S);
    AddMineCartTub(S);
    AddMineCartCouplers(S);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeCargoLift()
{
    FRenderMeshSection S;
    constexpr double H = 18.0, Top = 24.0, Floor = -24.0;
    AddBox(S, FVector(0, 0, Floor), FVector(H + 0.5, H + 0.5, 1.5), DarkSteel);
    // Rails across the floor for the carts to roll in on.
    for (const double Y : {-7.0, 7.0})
    {
        AddBox(S, FVector(0, Y, Floor + 2.2), FVector(H, 0.8, 0.7), Steel);
    }
    AddBox(S, FVector(0, 0, Top), FVector(H + 1, H + 1, 1.2), SafetyYellow);
    for (const double X : {-H, H})
    {
        for (const double Y : {-H, H})
        {
            AddBox(S, FVector(X, Y, 0), FVector(1.1, 1.1, Top - Floor - 24), SafetyYellow);
        }
    }
    // Bars on the back and the sides; the front is the gate, barred across.
    for (double T = -H + 4; T < H - 1; T += 4.0)
    {
        AddBox(S, FVector(-H, T, 0), FVector(0.35, 0.35, Top - 1), DarkSteel);
        AddBox(S, FVector(T, -H, 0), FVector(0.35, 0.35, Top - 1), DarkSteel);
        AddBox(S, FVector(T, H, 0), FVector(0.35, 0.35, Top - 1), DarkSteel);
    }
    for (double Z = Floor + 6; Z < Top - 2; Z += 7.0)
    {
        AddBox(S, FVector(H, 0, Z), FVector(0.5, H - 1, 0.5), SafetyYellow);
    }
    AddBox(S, FVector(H, 0, 0), FVector(0.6, 0.6, Top - 1), SafetyYellow);
    // The crosshead on the roof, its hoist and the rope going up.
    AddBox(S, FVector(0, 0, Top + 2), FVector(3, H, 1.5), DarkSteel);
    AddBox(S, FVector(-6, 0, Top + 5), FVector(5, 6, 3.5), DarkSteel);
    AddWheel(S, FVector(5, 0, Top + 5), 3.5, 8, Steel, 12);
    AddRod(S, FVector(5, 0, Top + 8.5), FVector(5, 0, Top + 18), 0.6, Rope, 6);
    // Guide shoes either side.
    for (const double Y : {-H - 2, H + 2})
    {
        AddBox(S, FVector(0, Y, Top - 4), FVector(2, 1, 2.5), Steel);
        AddBox(S, FVector(0, Y, Floor + 4), FVector(2, 1, 2.5), Steel);
    }
    return Finish(std::move(S));
}

// --- Bins ---

TSharedPtr<FRenderMesh> MakeStorageBin()
{
    FRenderMeshSection S;
    const FLinearColor Body(0.32f, 0.42f, 0.36f, 1.f);
    AddOpenTub(S, FVector(0, 0, -12), FVector(17, 13, 0), FVector(21, 16, 0), 24, 1.2, Body);
    AddBox(S, FVector(0, 0, -13.5), FVector(15, 11, 1.5), DarkSteel);
    for (const double X : {-12.0, 12.0})
    {
        for (const double Y : {-9.0, 9.0})
        {
            AddBox(S, FVector(X, Y, -16), FVector(1.2, 1.0, 1.5), DarkSteel);
            AddWheel(S, FVector(X, Y, -19), 3.0, 2.0, Rubber, 12);
        }
    }
    // The push handle behind.
    for (const double Y : {-10.0, 10.0})
    {
        AddBeam(S, FVector(-20, Y, 6), FVector(-28, Y, 14), 0.8, DarkSteel);
    }
    AddRod(S, FVector(-28, -11, 14), FVector(-28, 11, 14), 1.2, Rubber, 8);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeBigBin()
{
    FRenderMeshSection S;
    AddOpenTub(S, FVector(0, 0, -14), FVector(25, 18, 0), FVector(31, 23, 0), 30, 1.4, SafetyYellow);
    // Fork skids under it and lifting lugs on its ends.
    for (const double Y : {-11.0, 11.0})
    {
        AddOpenTub(S, FVector(0, Y, -19.5), FVector(25, 3.5, 0), FVector(25, 3.5, 0), 5.5, 0.8, DarkSteel);
        AddBox(S, FVector(0, Y, -14), FVector(25, 3.8, 0.6), DarkSteel);
    }
    for (const double X : {-29.0, 29.0})
    {
        for (const double Y : {-14.0, 14.0})
        {
            ZorvMeshKit::AddBeamRing(S, FVector(X + (X > 0 ? 1.5 : -1.5), Y, 12), FVector(1, 0, 0), FVector(0, 0, 1), 2.2, 0.5, 8, DarkSteel);
        }
    }
    AddBox(S, FVector(0, -23.6, 0), FVector(12, 0.3, 4), FLinearColor(0.08f, 0.08f, 0.08f, 1.f));
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeHeadframeBin()
{
    FRenderMeshSection S;
    // The tub high on its legs, the lip the skip tips over behind it.
    AddOpenTub(S, FVector(0, 0, 2), FVector(14, 14, 0), FVector(18, 17, 0), 18, 1.2, Galvanised);
    AddBox(S, FVector(0, 0, 1), FVector(15, 15, 1), DarkSteel);
    AddLegs(S, 13, 13, 1, -34, 1.3, SafetyYellow);
    for (const double Y : {-13.0, 13.0})
    {
        AddBox(S, FVector(0, Y, -33.4), FVector(16, 2, 0.6), SafetyYellow);
    }
    const FVector Lip[8] = {FVector(-19, -15, 19), FVector(-17, -15, 19), FVector(-17, 15, 19), FVector(-19, 15, 19),
                            FVector(-30, -15, 27), FVector(-28, -15, 27), FVector(-28, 15, 27), FVector(-30, 15, 27)};
    ZorvMeshKit::AddHexahedron(S, Lip, Steel);
    // The gated chute out of the front, sloping down.
    const FVector Chute[8] = {FVector(12, -7, 1), FVector(34, -7, -13), FVector(34, 7, -13), FVector(12, 7, 1),
                              FVector(12, -7, 3), FVector(34, -7, -11), FVector(34, 7, -11), FVector(12, 7, 3)};
    ZorvMeshKit::AddHexahedron(S, Chute, Steel);
    for (const double Y : {-7.5, 7.5})
    {
        const FVector Cheek[8] = {FVector(12, Y - 0.5, 3), FVector(34, Y - 0.5, -11), FVector(34, Y + 0.5, -11), FVector(12, Y + 0.5, 3),
                                  FVector(12, Y - 0.5, 7), FVector(34, Y - 0.5, -7), FVector(34, Y + 0.5, -7), FVector(12, Y + 0.5, 7)};
        ZorvMeshKit::AddHexahedron(S, Cheek, Steel);
    }
    AddBox(S, FVector(19, 0, 3), FVector(0.6, 8.5, 4), SafetyYellow);
    AddRod(S, FVector(19, -9, 8), FVector(19, -9, 15), 0.6, DarkSteel, 6);
    AddLadder(S, 14.5, -34, 20, 4, SafetyYellow);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeOrePassBin()
{
    FRenderMeshSection S;
    // The square funnel down to its throat, the grizzly grate over its mouth.
    const FVector Funnel[8] = {FVector(-6, -6, -14), FVector(6, -6, -14), FVector(6, 6, -14), FVector(-6, 6, -14),
                               FVector(-20, -20, 12), FVector(20, -20, 12), FVector(20, 20, 12), FVector(-20, 20, 12)};
    ZorvMeshKit::AddHexahedron(S, Funnel, Rust);
    AddBox(S, FVector(0, 0, 12.8), FVector(21, 21, 1.0), SafetyYellow);
    for (double Y = -18; Y <= 18.1; Y += 4.5)
    {
        AddBox(S, FVector(0, Y, 14.6), FVector(20.5, 0.8, 1.0), DarkSteel);
    }
    for (const double X : {-10.0, 10.0})
    {
        AddBox(S, FVector(X, 0, 14.2), FVector(0.8, 20.5, 0.8), DarkSteel);
    }
    // The throat, its chute and gate.
    AddBox(S, FVector(0, 0, -17), FVector(6.5, 6.5, 3), DarkSteel);
    const FVector Chute[8] = {FVector(0, -5, -22), FVector(20, -5, -30), FVector(20, 5, -30), FVector(0, 5, -22),
                              FVector(0, -5, -19), FVector(20, -5, -27), FVector(20, 5, -27), FVector(0, 5, -19)};
    ZorvMeshKit::AddHexahedron(S, Chute, Steel);
    AddBox(S, FVector(7, 0, -21), FVector(0.6, 6, 4), SafetyYellow);
    AddLegs(S, 16, 16, 9, -32, 1.3, DarkSteel);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeSilo()
{
    FRenderMeshSection S;
    constexpr double R = 15.0, Base = -18.0, Height = 46.0;
    // The shell with two bands, the cone roof and its hatch, the cone bottom and the gate.
    ZorvMeshKit::AddFrustum(S, FVector(0, 0, Base), R, R, Height, 18, Galvanised);
    for (const double Z : {Base + 14, Base + 30})
    {
        ZorvMeshKit::AddFrustum(S, FVector(0, 0, Z), R + 0.4, R + 0.4, 2.0, 18, StrapBlue);
    }
    ZorvMeshKit::AddFrustum(S, FVector(0, 0, Base + Height), R + 0.8, 2.0, 8.0, 18, Steel);
    AddBox(S, FVector(0, 0, Base + Height + 8.4), FVector(2.4, 2.4, 0.8), DarkSteel);
    FRenderMeshSection Cone;
    ZorvMeshKit::AddFrustum(Cone, FVector::ZeroVector, R, 3.0, 12.0, 18, Galvanised);
    ZorvMeshKit::AppendTransformed(S, Cone, FQuat(FVector(1, 0, 0), UE_DOUBLE_PI), FVector(0, 0, Base));
    AddBox(S, FVector(0, 0, Base - 13.5), FVector(3.5, 3.5, 1.5), SafetyYellow);
    // The four legs and the ladder up the side.
    AddLegs(S, 11, 11, Base + 4, -44, 1.2, DarkSteel);
    AddLadder(S, R + 2.0, Base - 8, Base + Height + 3, 3.5, SafetyYellow);
    return Finish(std::move(S));
}

// --- Hoists ---

/// A sheave wheel standing in the x-z plane: two flanges, spokes and a hub.
void AddSheaveWheel(FRenderMeshSection& S, const FVector& Centre, double Radius, const FLinearColor& C)
{
    const FVector U(1, 0, 0), V(0, 0, 1);
    ZorvMeshKit::AddBeamRing(S, Centre + FVector(0, -1.5, 0), U, V, Radius, 1.0, 20, C);
    ZorvMeshKit::AddBeamRing(S, Centre + FVector(0, 1.5, 0), U, V, Radius, 1.0, 20, C);
    ZorvMeshKit::AddBeamRing(S, Centre, U, V, Radius - 1.2, 1.1, 20, DarkSteel);
    for (int32 I = 0; I < 6; ++I)
    {
        const double A = I * UE_DOUBLE_PI / 3.0;
        const FVector Out(std::cos(A), 0, std::sin(A));
        AddBeam(S, Centre + Out * 2.5, Centre + Out * (Radius - 1.5), 0.8, C);
    }
    AddWheel(S, Centre, 2.5, 5.0, DarkSteel, 10);
}

/// A rope lashing round a bundle Half (y, z) across at x.
void AddLashing(FRenderMeshSection& S, double X, double HalfY, double Z0, double Z1, const FLinearColor& C)
{
    AddBeam(S, FVector(X, -HalfY, Z0), FVector(X, HalfY, Z0), 0.6, C);
    AddBeam(S, FVector(X, -HalfY, Z1), FVector(X, HalfY, Z1), 0.6, C);
    AddBeam(S, FVector(X, -HalfY, Z0), FVector(X, -HalfY, Z1), 0.6, C);
    AddBeam(S, FVector(X, HalfY, Z0), FVector(X, HalfY, Z1), 0.6, C);
}

TSharedPtr<FRenderMesh> MakeHeadframe()
{
    FRenderMeshSection S;
    // The frame's legs and girts cut to length, bundled three wide and two high.
    for (int32 Row = 0; Row < 2; ++Row)
    {
        for (int32 Col = 0; Col < 3; ++Col)
        {
            const double Len = Row == 1 && Col != 1 ? 36.0 : 45.0;
            AddBox(S, FVector(Row == 1 ? 2.0 * Col - 2 : 0, -10.5 + 10.5 * Col, -12 + 10.2 * Row), FVector(Len, 5, 5),
                   (Row + Col) % 2 ? TimberDark : TimberWeathered);
        }
    }
    for (const double X : {-26.0, 26.0})
    {
        AddLashing(S, X, 16.2, -17.4, 3.6, Rope);
    }
    // The sheave lashed upright on top, and the hand winch with its crank behind it.
    AddSheaveWheel(S, FVector(8, 0, 18.5), 14, SheaveRed);
    AddBox(S, FVector(8, 0, 4.2), FVector(5, 4, 0.8), DarkSteel);
    for (const double Y : {-8.0, 8.0})
    {
        AddBox(S, FVector(-24, Y, 8), FVector(4, 1, 4.5), DarkSteel);
    }
    AddWheel(S, FVector(-24, 0, 9), 3.5, 15, TimberWeathered, 12);
    AddWheel(S, FVector(-24, 0, 9), 3.9, 11, Rope, 12);
    AddWheel(S, FVector(-24, 0, 9), 0.8, 22, DarkSteel, 6);
    AddBeam(S, FVector(-24, 11, 9), FVector(-24, 11, 16), 0.7, DarkSteel);
    AddRod(S, FVector(-24, 11, 16), FVector(-24, 15, 16), 0.9, TimberDark, 6);
    return Finish(std::move(S));
}

/// A lattice section along x from X0 to X1 at y: two chords and zig-zag bracing between them.
void AddLattice(FRenderMeshSection& S, double X0, double X1, double Y, double Z0, double Z1, const FLinearColor& C)
{
    AddBox(S, FVector(0.5 * (X0 + X1), Y, Z0), FVector(0.5 * (X1 - X0), 1.4, 1.4), C);
    AddBox(S, FVector(0.5 * (X0 + X1), Y, Z1), FVector(0.5 * (X1 - X0), 1.4, 1.4), C);
    const int32 Bays = 7;
    for (int32 I = 0; I < Bays; ++I)
    {
        const double A = X0 + (X1 - X0) * I / Bays, B = X0 + (X1 - X0) * (I + 1) / Bays;
        AddBeam(S, FVector(A, Y, I % 2 ? Z1 : Z0), FVector(B, Y, I % 2 ? Z0 : Z1), 0.6, C);
        AddBeam(S, FVector(A, Y, Z0), FVector(A, Y, Z1), 0.6, C);
    }
    AddBeam(S, FVector(X1, Y, Z0), FVector(X1, Y, Z1), 0.6, C);
}

TSharedPtr<FRenderMesh> MakeHeadframeElectric()
{
    FRenderMeshSection S;
    const FLinearColor Painted(0.3f, 0.42f, 0.58f, 1.f);
    // Two lattice sections of the frame side by side, tied across, on timber dunnage.
    for (const double Y : {-9.0, 9.0})
    {
        AddLattice(S, -42, 42, Y, -12, 4, Painted);
    }
    for (const double X : {-30.0, 30.0})
    {
        AddBox(S, FVector(X, 0, -15.5), FVector(3, 14, 2), TimberWeathered);
        AddLashing(S, X + 4, 11, -13.8, 5.8, StrapBlue);
    }
    // The sheave on top and the electric winch: the motor, the drum with its steel cable.
    AddSheaveWheel(S, FVector(18, 0, 20), 14, Steel);
    AddBox(S, FVector(18, 0, 5.8), FVector(5, 4, 0.8), DarkSteel);
    AddBox(S, FVector(-22, 0, 7), FVector(10, 10, 1.0), DarkSteel);
    for (const double Y : {-8.0, 8.0})
    {
        AddBox(S, FVector(-24, Y, 12), FVector(4, 1, 4.5), Painted);
    }
    AddWheel(S, FVector(-24, 0, 13), 4.0, 15, DarkSteel, 14);
    AddWheel(S, FVector(-24, 0, 13), 4.6, 12, Galvanised, 14);
    AddWheel(S, FVector(-24, 14, 12), 4.5, 10, MotorGreen, 14);
    AddBox(S, FVector(-14, 6, 12), FVector(2.5, 4, 4), FLinearColor(0.85f, 0.85f, 0.82f, 1.f));
    AddBox(S, FVector(-11.3, 6, 13), FVector(0.3, 1.2, 1.2), FLinearColor(0.8f, 0.1f, 0.05f, 1.f));
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeSinkingStage()
{
    FRenderMeshSection S;
    constexpr double H = 24.0, Deck = -22.0, Rail = 14.0;
    // The deck with its toe boards.
    AddBox(S, FVector(0, 0, Deck), FVector(H, H, 1.5), DarkSteel);
    for (double T = -H + 4; T < H; T += 8)
    {
        AddBox(S, FVector(T, 0, Deck + 1.6), FVector(0.4, H - 0.5, 0.2), Steel);
    }
    for (const double Sgn : {-1.0, 1.0})
    {
        AddBox(S, FVector(Sgn * H, 0, Deck + 3), FVector(0.5, H, 1.6), SafetyYellow);
        AddBox(S, FVector(0, Sgn * H, Deck + 3), FVector(H, 0.5, 1.6), SafetyYellow);
    }
    // The railing: posts, a mid rail and a top rail all round, a gap for the gate at the front.
    for (const double X : {-H, 0.0, H})
    {
        for (const double Y : {-H, 0.0, H})
        {
            if (X != 0.0 || Y != 0.0)
            {
                if (!(X == H && Y == 0.0))
                {
                    AddBeam(S, FVector(X, Y, Deck), FVector(X, Y, Deck + Rail + 8), 0.8, SafetyYellow);
                }
            }
        }
    }
    for (const double Z : {Deck + Rail, Deck + Rail + 8})
    {
        AddBeam(S, FVector(-H, -H, Z), FVector(-H, H, Z), 0.6, SafetyYellow);
        AddBeam(S, FVector(-H, -H, Z), FVector(H, -H, Z), 0.6, SafetyYellow);
        AddBeam(S, FVector(-H, H, Z), FVector(H, H, Z), 0.6, SafetyYellow);
        AddBeam(S, FVector(H, -H, Z), FVector(H, -8, Z), 0.6, SafetyYellow);
        AddBeam(S, FVector(H, 8, Z), FVector(H, H, Z), 0.6, SafetyYellow);
    }
    AddBeam(S, FVector(H, -8, Deck), FVector(H, -8, Deck + Rail + 8), 0.8, SafetyYellow);
    AddBeam(S, FVector(H, 8, Deck), FVector(H, 8, Deck + Rail + 8), 0.8, SafetyYellow);
    AddBeam(S, FVector(H, -8, Deck + Rail + 4), FVector(H, 8, Deck + Rail + 4), 0.5, DarkSteel);
    // Four ropes from the corners up to the shackle it hangs by.
    const FVector Shackle(0, 0, 40);
    for (const double X : {-H, H})
    {
        for (const double Y : {-H, H})
        {
            AddRod(S, FVector(X, Y, Deck + Rail + 8), Shackle - FVector(0, 0, 2), 0.5, Steel, 6);
        }
    }
    ZorvMeshKit::AddBeamRing(S, Shackle, FVector(1, 0, 0), FVector(0, 0, 1), 2.6, 0.6, 10, DarkSteel);
    AddRod(S, Shackle + FVector(0, 0, 2.6), Shackle + FVector(0, 0, 8), 0.7, Steel, 6);
    return Finish(std::move(S));
}

// --- Site machines ---

/// A fat tyre and its hub, turning about y.
void AddTyre(FRenderMeshSection& S, const FVector& Centre, double Radius, double Width, const FLinearColor& Hub)
{
    AddWheel(S, Centre, Radius, Width, Rubber, 16);
    const double Out = Centre.Y < 0 ? -1.0 : 1.0;
    AddWheel(S, Centre + FVector(0, Out * 0.5 * Width, 0), 0.55 * Radius, 0.8, Hub, 12);
}

TSharedPtr<FRenderMesh> MakeDumper()
{
    FRenderMeshSection S;
    const FLinearColor Skip(0.9f, 0.45f, 0.08f, 1.f);
    // The chassis on four fat tyres.
    AddBox(S, FVector(0, 0, -10), FVector(28, 10, 3.5), SafetyYellow);
    for (const double X : {-17.0, 17.0})
    {
        for (const double Y : {-15.5, 15.5})
        {
            AddTyre(S, FVector(X, Y, -14), 9.5, 7, SafetyYellow);
        }
        AddWheel(S, FVector(X, 0, -14), 1.6, 26, DarkSteel, 8);
    }
    // The skip ahead, its front sloping up and out, on its tipping pivot.
    AddOpenTub(S, FVector(17, 0, -5), FVector(10, 13, 0), FVector(16, 17, 0), 15, 1.2, Skip);
    AddWheel(S, FVector(8, 0, -6), 1.5, 24, DarkSteel, 8);
    // Behind: the engine cover, the seat, the steering wheel and the roll bar.
    AddBox(S, FVector(-21, 0, -0.5), FVector(7, 10, 6), SafetyYellow);
    AddBox(S, FVector(-20, 0, 6), FVector(6, 9, 0.6), DeepYellow);
    AddBox(S, FVector(-8, 0, -4.5), FVector(5, 8, 2), SafetyYellow);
    AddBox(S, FVector(-8, 0, -0.8), FVector(3.5, 5, 1.5), Rubber);
    AddBox(S, FVector(-11.3, 0, 4), FVector(0.8, 5, 4), Rubber);
    AddRod(S, FVector(-2, 0, -6), FVector(-4, 0, 7), 0.6, DarkSteel, 6);
    ZorvMeshKit::AddBeamRing(S, FVector(-4.3, 0, 7.5), FVector(0.26, 0, 0.97).GetSafeNormal(), FVector(0, 1, 0), 3.6, 0.5, 10, Rubber);
    for (const double Y : {-9.5, 9.5})
    {
        AddBeam(S, FVector(-14, Y, -6), FVector(-14, Y, 22), 0.9, DarkSteel);
    }
    AddBeam(S, FVector(-14, -9.5, 22), FVector(-14, 9.5, 22), 0.9, DarkSteel);
    AddRod(S, FVector(-26, 7, 6), FVector(-26, 7, 14), 0.8, DarkSteel, 6);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeExcavator()
{
    FRenderMeshSection S;
    // The two tracks round their sprockets and idlers, on the undercarriage.
    for (const double Y : {-14.0, 14.0})
    {
        AddBox(S, FVector(0, Y, -16), FVector(20, 5, 5), Rubber);
        for (const double X : {-20.0, 20.0})
        {
            AddWheel(S, FVector(X, Y, -16), 5, 10, Rubber, 14);
        }
        const double Out = Y < 0 ? -1.0 : 1.0;
        for (const double X : {-20.0, -10.0, 0.0, 10.0, 20.0})
        {
            AddWheel(S, FVector(X, Y + Out * 5.1, -16.5), X == -20.0 || X == 20.0 ? 3.4 : 2.2, 0.6, DarkSteel, 10);
        }
    }
    AddBox(S, FVector(0, 0, -13), FVector(14, 9, 3), DarkSteel);
    // The dozer blade ahead of the tracks.
    AddBox(S, FVector(27, 0, -17), FVector(1.5, 19, 4), SafetyYellow);
    for (const double Y : {-8.0, 8.0})
    {
        AddBeam(S, FVector(14, Y, -13), FVector(26, Y, -16), 1.0, DarkSteel);
    }
    // The slewing house: its counterweight behind, the cab on its left, the engine on its right.
    ZorvMeshKit::AddDisc(S, FVector(0, 0, -9.2), 12, 1.0, 1.6, 16, DarkSteel);
    AddBox(S, FVector(-3, 0, -3.5), FVector(16, 13, 4.5), SafetyYellow);
    AddBox(S, FVector(-18.5, 0, -2), FVector(2.5, 13, 6), DeepYellow);
    AddBox(S, FVector(-9, 6.5, 3.5), FVector(7.5, 6, 2.5), SafetyYellow);
    AddBox(S, FVector(1, -6.5, 9), FVector(7, 6.5, 8), Glass);
    for (const double X : {-6.0, 8.0})
    {
        for (const double Y : {-13.0, 0.0})
        {
            AddBox(S, FVector(X, Y, 9), FVector(0.8, 0.8, 8), DarkSteel);
        }
    }
    AddBox(S, FVector(1, -6.5, 17.5), FVector(7.8, 7.2, 0.8), SafetyYellow);
    AddRod(S, FVector(-14, 9, 6), FVector(-14, 9, 14), 0.7, DarkSteel, 6);
    // The boom rising ahead, the arm folded down and the bucket curled in under it.
    const FVector Foot(12, 4, 0), Knee(28, 4, 20), Wrist(36, 4, -2);
    AddBeam(S, Foot, Knee, 2.4, SafetyYellow);
    AddBeam(S, Knee, Wrist, 1.8, SafetyYellow);
    AddRod(S, FVector(12, 4, -4) + FVector(0, 0, 0), FVector(22, 4, 14), 0.9, Steel, 8);
    AddRod(S, Knee + FVector(-2, 0, 3), FVector(34, 4, 4), 0.8, Steel, 8);
    const FVector Bucket[8] = {FVector(30, -1, -12), FVector(38, -1, -12), FVector(38, 9, -12), FVector(30, 9, -12),
                               FVector(33, -2, -2), FVector(40, -2, -4), FVector(40, 10, -4), FVector(33, 10, -2)};
    ZorvMeshKit::AddHexahedron(S, Bucket, DarkSteel);
    for (int32 I = 0; I < 4; ++I)
    {
        ZorvMeshKit::AddTaperedBox(S, FVector(29.5, 0.3 + 2.5 * I, -12), FVector(1.2, 0.7, 1.0), 0.4f, Steel);
    }
    return Finish(std::move(S));
}

// --- Laid track, switches and the cart on the track (full size, cm) ---

/// Boxes cut into Slices along X, so a piece bends smoothly when laid along a curve.
void AddSlicedBar(FRenderMeshSection& S, double X0, double X1, double Y, double Z, const FVector& Half, const FLinearColor& C, int32 Slices)
{
    const double Step = (X1 - X0) / Slices;
    for (int32 I = 0; I < Slices; ++I)
    {
        AddBox(S, FVector(X0 + Step * (I + 0.5), Y, Z), FVector(Step * 0.5, Half.Y, Half.Z), C);
    }
}

/// One metre of track from x -50 to 50, bent along a span by the laid line: four timber
/// sleepers, and two rails 60 cm apart whose heads are the running surface 17.8 cm up. Three
/// slots: "Wood" (sleepers), "SteelDark" (rail webs, feet and tie plates), "SteelBare" (the
/// polished heads).
TSharedPtr<FRenderMesh> MakeRailTrack()
{
    FRenderMeshSection Wood, Dark, Bare;
    for (int32 I = 0; I < 4; ++I)
    {
        const double X = -37.5 + 25.0 * I;
        AddBox(Wood, FVector(X, 0, 4.5), FVector(7, 52, 4.5), I % 2 ? TimberWeathered : TimberDark);
        for (const double Y : {-30.0, 30.0})
        {
            AddBox(Dark, FVector(X, Y, 9.4), FVector(6, 7, 0.4), DarkSteel);
        }
    }
    for (const double Y : {-30.0, 30.0})
    {
        AddSlicedBar(Dark, -50, 50, Y, 10.6, FVector(0, 5.0, 0.8), DarkSteel, 16);
        AddSlicedBar(Dark, -50, 50, Y, 13.7, FVector(0, 1.1, 2.3), DarkSteel, 16);
        AddSlicedBar(Bare, -50, 50, Y, 16.9, FVector(0, 2.6, 0.9), Galvanised, 16);
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Wood));
    Mesh->SetSection(1, std::move(Dark));
    Mesh->SetSection(2, std::move(Bare));
    return Mesh;
}

/// The switch stand: a cast box on a sleeper-like foot, its hinge lugs on top (it stands on its
/// origin; the lever's hinge is 60 cm up).
TSharedPtr<FRenderMesh> MakeTrackSwitchStand()
{
    FRenderMeshSection S;
    AddBox(S, FVector(0, 0, 4), FVector(40, 22, 4), TimberDark);
    AddBox(S, FVector(0, 0, 30), FVector(24, 16, 22), DarkSteel);
    AddBox(S, FVector(0, 0, 53), FVector(26, 18, 1.5), DarkSteel);
    for (const double X : {-8.0, 8.0})
    {
        AddBox(S, FVector(X, 0, 58), FVector(2, 6, 5), DarkSteel);
    }
    // The throw rod running off to the points.
    AddRod(S, FVector(0, 16, 14), FVector(0, 110, 9), 1.4, Steel, 8);
    return Finish(std::move(S));
}

/// The lever from its hinge up: a tapered bar 1.8 m long with a hand grip.
TSharedPtr<FRenderMesh> MakeTrackSwitchLever()
{
    FRenderMeshSection S;
    ZorvMeshKit::AddRod(S, FVector(0, 0, 0), FVector(0, 0, 175), 3.2, 2.2, Steel, 10);
    AddRod(S, FVector(0, 0, 150), FVector(0, 0, 172), 3.0, Rubber, 10);
    AddBox(S, FVector(0, 0, 2), FVector(4, 4, 4), DarkSteel);
    return Finish(std::move(S));
}

/// The knob lamp on the lever's top, white so the lamp colour reads.
TSharedPtr<FRenderMesh> MakeTrackSwitchKnob()
{
    FRenderMeshSection S;
    ZorvMeshKit::AddDome(S, FVector(0, 0, 176), 8, 10, 1.0, 14, 4, FLinearColor::White);
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 176), 8, 1.0, 2, 14, FLinearColor::White);
    return Finish(std::move(S));
}

/// The signal disc: a round target on its short post, white so the lamp colour reads.
TSharedPtr<FRenderMesh> MakeTrackSwitchTarget()
{
    FRenderMeshSection S;
    ZorvMeshKit::AddDisc(S, FVector::ZeroVector, 28, 1.0, 2.5, 20, FLinearColor::White);
    ZorvMeshKit::AddBeamRing(S, FVector(0, 0, 1.4), FVector(1, 0, 0), FVector(0, 1, 0), 28, 1.0, 20, FLinearColor(0.85f, 0.85f, 0.85f, 1.f));
    return Finish(std::move(S));
}

/// The mine cart at its own size on the track, from the kit's parts in kit units: scaled up so
/// that its wheels stand on the running surface (the cart's origin), with the brake lever at the
/// back end. The tub is the section given.
TSharedPtr<FRenderMesh> MineCartAtSize(FRenderMeshSection S)
{
    constexpr double Scale = 2.4;
    for (FRenderVec3& P : S.Positions)
    {
        P = FRenderVec3{float(P.X * Scale), float(P.Y * Scale), float(P.Z * Scale + 26.5 * Scale)};
    }
    // The brake: a handle on a quadrant at the back end, the shoe on the rear wheels.
    AddBox(S, FVector(-72, 30, 28), FVector(3, 1.5, 10), DarkSteel);
    AddRod(S, FVector(-72, 34, 22), FVector(-82, 34, 62), 1.6, Steel, 8);
    AddRod(S, FVector(-82, 34, 58), FVector(-82, 34, 66), 2.4, Rubber, 8);
    AddBox(S, FVector(-38, 36, 16), FVector(6, 1.5, 3), DarkSteel);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeMineCartBody() { return MineCartAtSize(MakeMineCart()->Sections[0]); }

/// The cart at the end of its line with the tub tipped over one end (EndSign +1: over its
/// front, +x; -1: over its back): the tub turns 48 degrees about the lower edge of that end, so
/// its mouth faces down past the coupler and its far end stands up off the bogie.
TSharedPtr<FRenderMesh> MakeMineCartTippedOver(double EndSign)
{
    constexpr double TipDeg = 48.0;
    FRenderMeshSection S;
    AddMineCartBogie(S);
    AddMineCartCouplers(S);
    FRenderMeshSection Tub;
    AddMineCartTub(Tub);
    const FVector Hinge(EndSign * 23.0, 0, -11.5);
    const FQuat Turn(FVector(0, 1, 0), EndSign * TipDeg * UE_DOUBLE_PI / 180.0);
    for (FRenderVec3& P : Tub.Positions)
    {
        P = FRenderVec3{float(P.X - Hinge.X), float(P.Y - Hinge.Y), float(P.Z - Hinge.Z)};
    }
    ZorvMeshKit::AppendTransformed(S, Tub, Turn, Hinge);
    return MineCartAtSize(std::move(S));
}

TSharedPtr<FRenderMesh> MakeMineCartTipped() { return MakeMineCartTippedOver(1.0); }
TSharedPtr<FRenderMesh> MakeMineCartTippedBack() { return MakeMineCartTippedOver(-1.0); }

/// Names a mesh's sections, in order, as its material slots.
FZorvContentRegistration SlottedMesh(const char* Path, TSharedPtr<FRenderMesh> (*Make)(), TArray<FName> Slots)
{
    return FZorvContentRegistration(Path, [Make, Slots](UObject* Package, FName Name) -> UObject* {
        UStaticMesh* Mesh = UStaticMesh::Create(Package, Name, Make());
        Mesh->MaterialSlotNames = Slots;
        return Mesh;
    });
}

const FZorvContentRegistration GRailTrack =
    SlottedMesh("/Game/Zorvane/Art/Props/SM_RailTrack", &MakeRailTrack, {FName("Wood"), FName("SteelDark"), FName("SteelBare")});

#define ZORV_KIT(Name) const FZorvContentRegistration G##Name = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_" #Name, &Make##Name);
ZORV_KIT(Conveyor)
ZORV_KIT(ConveyorBlack)
ZORV_KIT(ConveyorBlue)
ZORV_KIT(ConveyorGreen)
ZORV_KIT(ConveyorYellow)
ZORV_KIT(InclineRed)
ZORV_KIT(InclineYellow)
ZORV_KIT(InclineWinch)
ZORV_KIT(SplitterRed)
ZORV_KIT(ElevatorBlue)
ZORV_KIT(ElevatorYellow)
ZORV_KIT(Rail)
ZORV_KIT(MineCart)
ZORV_KIT(CargoLift)
ZORV_KIT(StorageBin)
ZORV_KIT(BigBin)
ZORV_KIT(HeadframeBin)
ZORV_KIT(OrePassBin)
ZORV_KIT(Silo)
ZORV_KIT(Headframe)
ZORV_KIT(HeadframeElectric)
ZORV_KIT(SinkingStage)
ZORV_KIT(Dumper)
ZORV_KIT(Excavator)
ZORV_KIT(MineCartBody)
ZORV_KIT(MineCartTipped)
ZORV_KIT(MineCartTippedBack)
#undef ZORV_KIT
const FZorvContentRegistration GTrackSwitchLever = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_TrackSwitch_Lever", &MakeTrackSwitchLever);
const FZorvContentRegistration GTrackSwitchKnob = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_TrackSwitch_Knob", &MakeTrackSwitchKnob);
const FZorvContentRegistration GTrackSwitchTarget = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_TrackSwitch_Target", &MakeTrackSwitchTarget);
const FZorvContentRegistration GTrackSwitchStandArt = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_TrackSwitch_Stand", &MakeTrackSwitchStand);
} // namespace
