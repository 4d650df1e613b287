#include "ZorvContent/Meshes/ZorvSiteOfficePlan.h"
#include "ZorvContent/ZorvMeshColours.h"

#include "ZorvContent/Meshes/ZorvMeshKit.h"

#include <algorithm>
#include <cmath>

namespace ZorvSiteOffice
{
namespace
{
using ZorvMeshKit::AddBox;

using ZorvMeshColours::BoardA;
using ZorvMeshColours::BoardB;
using ZorvMeshColours::ConcreteGrey;
using ZorvMeshColours::DoorGreen;
using ZorvMeshColours::FeltGreen;
using ZorvMeshColours::FittingCream;
using ZorvMeshColours::GlassTint;
using ZorvMeshColours::OfficeTimber;
using ZorvMeshColours::PlankA;
using ZorvMeshColours::PlankB;
using ZorvMeshColours::RoofRib;
using ZorvMeshColours::RoofSheet;
using ZorvMeshColours::SignRed;
using ZorvMeshColours::SteelGrey;
using ZorvMeshColours::TrimWhite;

FBox Make(double X0, double X1, double Y0, double Y1, double Z0, double Z1)
{
    return FBox(FVector(std::min(X0, X1), std::min(Y0, Y1), std::min(Z0, Z1)), FVector(std::max(X0, X1), std::max(Y0, Y1), std::max(Z0, Z1)));
}

/// An opening in a wall: along the wall from U0 to U1, from Z0 up to Z1.
struct FGap
{
    double U0, U1, Z0, Z1;
};

class FPlanWriter
{
public:
    explicit FPlanWriter(TArray<FPiece>& InOut) : Out(InOut) {}

    void Add(const FBox& Box, EPieceKind Kind, bool bCollides = true) { Out.push_back(FPiece{Box, Kind, bCollides, Part}); }

    /// The part the pieces added from now on belong to.
    EOfficePart Part = EOfficePart::Frame;

    /// A box in a wall's own axes: across the wall from N0 to N1, along it from U0 to U1.
    static FBox WallBox(bool bAcrossX, double N0, double N1, double U0, double U1, double Z0, double Z1)
    {
        return bAcrossX ? Make(N0, N1, U0, U1, Z0, Z1) : Make(U0, U1, N0, N1, Z0, Z1);
    }

    /// A weatherboard wall from floor to wall top with its openings cut out (sorted along it).
    void Wall(bool bAcrossX, double N0, double N1, double U0, double U1, std::initializer_list<FGap> Gaps)
    {
        double At = U0;
        for (const FGap& Gap : Gaps)
        {
            if (Gap.U0 > At)
            {
                Add(WallBox(bAcrossX, N0, N1, At, Gap.U0, FloorTop, WallTop), EPieceKind::Boards);
            }
            if (Gap.Z0 > FloorTop)
            {
                Add(WallBox(bAcrossX, N0, N1, Gap.U0, Gap.U1, FloorTop, Gap.Z0), EPieceKind::Boards);
            }
            if (Gap.Z1 < WallTop)
            {
                Add(WallBox(bAcrossX, N0, N1, Gap.U0, Gap.U1, Gap.Z1, WallTop), EPieceKind::Boards);
            }
            At = Gap.U1;
        }
        if (U1 > At)
        {
            Add(WallBox(bAcrossX, N0, N1, At, U1, FloorTop, WallTop), EPieceKind::Boards);
        }
    }

    /// A glazed window in a wall: the pane (which stops a worker), a mullion and white trims
    /// on both faces with a sill outside. Outward is the sign of the wall's outer face.
    void Window(bool bAcrossX, double N0, double N1, double Outward, const FGap& Gap)
    {
        const double Mid = 0.5 * (N0 + N1);
        Add(WallBox(bAcrossX, Mid - 1.0, Mid + 1.0, Gap.U0, Gap.U1, Gap.Z0, Gap.Z1), EPieceKind::Glass);
        const double UMid = 0.5 * (Gap.U0 + Gap.U1);
        Add(WallBox(bAcrossX, Mid - 2.0, Mid + 2.0, UMid - 2.0, UMid + 2.0, Gap.Z0, Gap.Z1), EPieceKind::Trim, false);
        Add(WallBox(bAcrossX, Mid - 2.0, Mid + 2.0, Gap.U0, Gap.U1, 0.5 * (Gap.Z0 + Gap.Z1) - 2.0, 0.5 * (Gap.Z0 + Gap.Z1) + 2.0),
            EPieceKind::Trim, false);
        const double Outer = Outward > 0.0 ? std::max(N0, N1) : std::min(N0, N1);
        const double Inner = Outward > 0.0 ? std::min(N0, N1) : std::max(N0, N1);
        for (const double Face : {Outer, Inner})
        {
            const double Lip = Face == Outer ? Outward * 3.0 : -Outward * 3.0;
            Add(WallBox(bAcrossX, Face, Face + Lip, Gap.U0 - 7.0, Gap.U0, Gap.Z0 - 7.0, Gap.Z1 + 7.0), EPieceKind::Trim, false);
            Add(WallBox(bAcrossX, Face, Face + Lip, Gap.U1, Gap.U1 + 7.0, Gap.Z0 - 7.0, Gap.Z1 + 7.0), EPieceKind::Trim, false);
            Add(WallBox(bAcrossX, Face, Face + Lip, Gap.U0 - 7.0, Gap.U1 + 7.0, Gap.Z1, Gap.Z1 + 7.0), EPieceKind::Trim, false);
        }
        Add(WallBox(bAcrossX, Outer, Outer + Outward * 7.0, Gap.U0 - 10.0, Gap.U1 + 10.0, Gap.Z0 - 5.0, Gap.Z0), EPieceKind::Trim, false);
    }

private:
    TArray<FPiece>& Out;
};

TArray<FPiece> MakePieces()
{
    TArray<FPiece> Pieces;
    FPlanWriter W(Pieces);
    const double SideWindowX0 = -230.0, SideWindowX1 = -90.0;
    const FGap FrontWindowL{-350.0, -210.0, 110.0, 220.0};
    const FGap FrontWindowR{210.0, 350.0, 110.0, 220.0};
    const FGap SideWindow{SideWindowX0, SideWindowX1, 110.0, 220.0};
    const FGap BackDoors{-80.0, 80.0, FloorTop, 230.0};

    // Floor, veranda deck and the two steps down to the yard.
    W.Part = EOfficePart::Frame;
    W.Add(Make(BackOuter, FrontOuter, -SideOuter, SideOuter, -30.0, FloorTop), EPieceKind::Floor);
    W.Part = EOfficePart::Veranda;
    W.Add(Make(FrontOuter, VerandaEnd, -VerandaHalf, VerandaHalf, -30.0, FloorTop), EPieceKind::Floor);
    W.Add(Make(VerandaEnd, VerandaEnd + 34.0, -110.0, 110.0, -30.0, FloorTop * 2.0 / 3.0), EPieceKind::Timber);
    W.Add(Make(VerandaEnd + 34.0, VerandaEnd + 68.0, -110.0, 110.0, -30.0, FloorTop / 3.0), EPieceKind::Timber);

    W.Part = EOfficePart::FrontWall;
    // Front wall: the door gap (the door actor's leaf and blocker fill it) between two windows.
    W.Wall(true, FrontInner, FrontOuter, -SideOuter, SideOuter, {FrontWindowL, {-DoorHalfGap, DoorHalfGap, FloorTop, DoorTop}, FrontWindowR});
    W.Window(true, FrontInner, FrontOuter, 1.0, FrontWindowL);
    W.Window(true, FrontInner, FrontOuter, 1.0, FrontWindowR);
    // Side walls, a window each.
    W.Part = EOfficePart::WallLeft;
    W.Wall(false, -SideOuter, -SideInner, BackInner, FrontInner, {SideWindow});
    W.Window(false, -SideOuter, -SideInner, -1.0, SideWindow);
    W.Part = EOfficePart::WallRight;
    W.Wall(false, SideInner, SideOuter, BackInner, FrontInner, {SideWindow});
    W.Window(false, SideInner, SideOuter, 1.0, SideWindow);
    W.Part = EOfficePart::BackWall;
    // Back wall with the double doors to the back lot, kept locked: the leaves stop a worker.
    W.Wall(true, BackOuter, BackInner, -SideOuter, SideOuter, {BackDoors});
    W.Add(Make(BackOuter + 3.0, BackInner - 3.0, -80.0, 0.0, FloorTop, 230.0), EPieceKind::Paint);
    W.Add(Make(BackOuter + 3.0, BackInner - 3.0, 0.0, 80.0, FloorTop, 230.0), EPieceKind::Paint);
    W.Add(Make(BackInner, BackInner + 4.0, -96.0, 96.0, 136.0, 146.0), EPieceKind::Steel, false);
    for (const double Y : {-90.0, 90.0})
    {
        W.Add(Make(BackInner, BackInner + 7.0, Y - 4.0, Y + 4.0, 130.0, 152.0), EPieceKind::Steel, false);
    }
    for (const double Y : {-8.0, 8.0})
    {
        W.Add(Make(BackOuter - 4.0, BackOuter, Y - 2.0, Y + 2.0, 100.0, 130.0), EPieceKind::Steel, false);
    }

    W.Part = EOfficePart::Roof;
    // Ceiling boards. Only drawn: nobody reaches it, and what settles on the ground inside
    // (the crew locker) looks down through the roof onto the floor.
    W.Add(Make(BackOuter, FrontOuter, -SideOuter, SideOuter, WallTop, WallTop + 14.0), EPieceKind::Floor, false);

    // Corner posts, door trims, the veranda's posts and rails.
    W.Part = EOfficePart::Frame;
    for (const double X : {BackOuter - 2.0, FrontOuter + 2.0})
    {
        for (const double Y : {-SideOuter - 2.0, SideOuter + 2.0})
        {
            W.Add(Make(X - 8.0, X + 8.0, Y - 8.0, Y + 8.0, FloorTop, WallTop + 6.0), EPieceKind::Timber, false);
            W.Add(Make(X - 16.0, X + 16.0, Y - 16.0, Y + 16.0, -10.0, 6.0), EPieceKind::Concrete, false);
        }
    }
    W.Part = EOfficePart::FrontWall;
    for (const double Face : {FrontOuter, FrontInner - 4.0})
    {
        W.Add(Make(Face, Face + 4.0, -DoorHalfGap - 8.0, -DoorHalfGap, FloorTop, DoorTop + 8.0), EPieceKind::Trim, false);
        W.Add(Make(Face, Face + 4.0, DoorHalfGap, DoorHalfGap + 8.0, FloorTop, DoorTop + 8.0), EPieceKind::Trim, false);
        W.Add(Make(Face, Face + 4.0, -DoorHalfGap - 8.0, DoorHalfGap + 8.0, DoorTop, DoorTop + 8.0), EPieceKind::Trim, false);
    }
    W.Add(Make(FrontOuter, FrontOuter + 4.0, -115.0, 115.0, 262.0, 300.0), EPieceKind::Paint, false);
    W.Add(Make(FrontOuter + 4.0, FrontOuter + 5.0, -105.0, 105.0, 276.0, 286.0), EPieceKind::Trim, false);
    W.Part = EOfficePart::Veranda;
    for (const double Y : {-VerandaHalf + 7.0, VerandaHalf - 7.0})
    {
        W.Add(Make(VerandaEnd - 14.0, VerandaEnd - 2.0, Y - 6.0, Y + 6.0, FloorTop, WallTop), EPieceKind::Timber);
        // Side rail from the wall to the post, and the front rail from the post to the steps.
        W.Add(Make(FrontOuter, VerandaEnd - 8.0, Y - 3.0, Y + 3.0, 92.0, 98.0), EPieceKind::Timber, false);
        W.Add(Make(FrontOuter, VerandaEnd - 8.0, Y - 3.0, Y + 3.0, 48.0, 53.0), EPieceKind::Timber, false);
        W.Add(Make(FrontOuter, VerandaEnd - 8.0, Y - 4.0, Y + 4.0, FloorTop, 98.0), EPieceKind::Timber, false);
        const double Inner = Y > 0.0 ? 110.0 : -110.0;
        W.Add(Make(VerandaEnd - 11.0, VerandaEnd - 5.0, Inner, Y, 92.0, 98.0), EPieceKind::Timber, false);
        W.Add(Make(VerandaEnd - 11.0, VerandaEnd - 5.0, Inner, Y, 48.0, 53.0), EPieceKind::Timber, false);
        W.Add(Make(VerandaEnd - 12.0, VerandaEnd - 4.0, Inner + (Y > 0.0 ? 0.0 : -6.0), Inner + (Y > 0.0 ? 6.0 : 0.0), FloorTop, 98.0),
              EPieceKind::Timber, false);
    }
    // The rails as a worker meets them: one solid each, never drawn.
    for (const double Y : {-VerandaHalf + 7.0, VerandaHalf - 7.0})
    {
        const double Inner = Y > 0.0 ? 110.0 : -110.0;
        W.Add(Make(FrontOuter, VerandaEnd - 2.0, Y - 4.0, Y + 4.0, FloorTop, 98.0), EPieceKind::Fitting, true);
        W.Add(Make(VerandaEnd - 12.0, VerandaEnd - 2.0, Inner, Y, FloorTop, 98.0), EPieceKind::Fitting, true);
    }

    W.Part = EOfficePart::Stockroom;
    // The stockroom in the back corner on the +y side, a doorway from the room.
    // Shallow enough that the walk along the back of the room to the clock-in board passes it.
    W.Wall(true, -452.0, -440.0, 250.0, SideInner, {{300.0, 390.0, FloorTop, 230.0}});
    W.Add(Make(BackInner, -440.0, 244.0, 256.0, FloorTop, WallTop), EPieceKind::Boards);
    for (const double Z : {40.0, 90.0, 140.0, 190.0})
    {
        W.Add(Make(BackInner + 2.0, BackInner + 42.0, 262.0, 432.0, Z, Z + 4.0), EPieceKind::Timber, false);
    }
    for (const double Y : {262.0, 428.0})
    {
        W.Add(Make(BackInner + 2.0, BackInner + 42.0, Y, Y + 4.0, FloorTop, 230.0), EPieceKind::Timber, false);
    }
    W.Add(Make(BackInner + 6.0, BackInner + 38.0, 280.0, 330.0, 44.0, 74.0), EPieceKind::Paint, false);
    W.Add(Make(BackInner + 6.0, BackInner + 36.0, 350.0, 410.0, 94.0, 120.0), EPieceKind::Timber, false);
    W.Add(Make(BackInner + 8.0, BackInner + 34.0, 300.0, 340.0, 144.0, 170.0), EPieceKind::Concrete, false);
    W.Add(Make(BackInner + 2.0, BackInner + 42.0, 262.0, 432.0, FloorTop, 230.0), EPieceKind::Fitting, true);

    W.Part = EOfficePart::Desk;
    // The foreman's desk against the -y wall at the back.
    W.Add(Make(-470.0, -330.0, -438.0, -372.0, 92.0, 97.0), EPieceKind::Timber);
    for (const double X : {-466.0, -338.0})
    {
        for (const double Y : {-434.0, -380.0})
        {
            W.Add(Make(X - 3.0, X + 3.0, Y - 3.0, Y + 3.0, FloorTop, 92.0), EPieceKind::Timber, false);
        }
    }
    W.Add(Make(-440.0, -400.0, -425.0, -395.0, 97.0, 130.0), EPieceKind::Steel, false);
    W.Add(Make(-380.0, -350.0, -420.0, -392.0, 97.0, 101.0), EPieceKind::Trim, false);

    W.Part = EOfficePart::ClockBoard;
    // The clock-in board on the back wall: felt behind the poster, the time clock to its right
    // (towards the back doors), the card rack to its left.
    const FVector Poster = PosterSpot();
    W.Add(Make(BackInner, Poster.X, Poster.Y - 50.0, Poster.Y + 50.0, 110.0, 232.0), EPieceKind::Board, false);
    W.Add(Make(BackInner, Poster.X + 1.0, Poster.Y - 53.0, Poster.Y + 53.0, 229.0, 235.0), EPieceKind::Timber, false);
    W.Add(Make(BackInner, Poster.X + 1.0, Poster.Y - 53.0, Poster.Y + 53.0, 107.0, 113.0), EPieceKind::Timber, false);
    W.Add(Make(BackInner, BackInner + 16.0, Poster.Y + 62.0, Poster.Y + 92.0, 128.0, 172.0), EPieceKind::Fitting, false);
    W.Add(Make(BackInner + 16.0, BackInner + 17.0, Poster.Y + 66.0, Poster.Y + 88.0, 148.0, 168.0), EPieceKind::Trim, false);
    W.Add(Make(BackInner + 16.0, BackInner + 18.0, Poster.Y + 72.0, Poster.Y + 82.0, 134.0, 138.0), EPieceKind::Steel, false);
    for (int32 Slot = 0; Slot < 6; ++Slot)
    {
        const double Z = 120.0 + 16.0 * Slot;
        W.Add(Make(BackInner, BackInner + 6.0, Poster.Y - 92.0, Poster.Y - 62.0, Z, Z + 3.0), EPieceKind::Steel, false);
        W.Add(Make(BackInner + 1.0, BackInner + 4.0, Poster.Y - 88.0, Poster.Y - 80.0, Z + 3.0, Z + 13.0), EPieceKind::Trim, false);
    }

    // Lamp fittings under the ceiling, the stockroom's bulb, the veranda's lamp under its roof
    // and the lamp over the door outside (each a little above its light).
    W.Part = EOfficePart::Roof;
    for (const FVector& Lamp : {FVector(-150.0, -180.0, WallTop), FVector(-150.0, 180.0, WallTop), FVector(120.0, 0.0, WallTop)})
    {
        W.Add(Make(Lamp.X - 30.0, Lamp.X + 30.0, Lamp.Y - 8.0, Lamp.Y + 8.0, Lamp.Z - 6.0, Lamp.Z), EPieceKind::Fitting, false);
    }
    W.Add(Make(-488.0, -472.0, 337.0, 353.0, WallTop - 12.0, WallTop), EPieceKind::Fitting, false);
    W.Add(Make(352.0, 368.0, -172.0, -156.0, WallTop - 6.0, WallTop + 6.0), EPieceKind::Fitting, false);
    W.Add(Make(358.0, 362.0, -166.0, -162.0, WallTop + 6.0, 392.0), EPieceKind::Steel, false);
    W.Part = EOfficePart::FrontWall;
    W.Add(Make(FrontOuter, FrontOuter + 12.0, 84.0, 100.0, 250.0, 268.0), EPieceKind::Fitting, false);
    return Pieces;
}

FLinearColor Shade(const FLinearColor& C, float F) { return FLinearColor(C.R * F, C.G * F, C.B * F, 1.f); }

/// Weatherboards: the box cut into boards 18 cm tall along z, every other one standing a little
/// proud so that the wall shows its lines.
void AddBoards(FRenderMeshSection& S, const FBox& Box)
{
    const FVector E = Box.GetExtent();
    const bool bThinX = E.X < E.Y;
    int32 Row = 0;
    for (double Z = Box.Min.Z; Z < Box.Max.Z - 0.01; Z += 18.0, ++Row)
    {
        const double Top = std::min(Z + 18.0, Box.Max.Z);
        const double Proud = (Row % 2) ? 0.6 : 0.0;
        const FVector Grow(bThinX ? Proud : 0.0, bThinX ? 0.0 : Proud, 0.0);
        const FVector Centre(Box.GetCenter().X, Box.GetCenter().Y, 0.5 * (Z + Top));
        AddBox(S, Centre, FVector(E.X, E.Y, 0.5 * (Top - Z)) + Grow, (Row % 2) ? BoardA : BoardB);
    }
}

/// Planks running along x, 15 cm wide, in two tones.
void AddPlanks(FRenderMeshSection& S, const FBox& Box)
{
    int32 Row = 0;
    for (double Y = Box.Min.Y; Y < Box.Max.Y - 0.01; Y += 15.0, ++Row)
    {
        const double Right = std::min(Y + 15.0, Box.Max.Y);
        const FVector Centre(Box.GetCenter().X, 0.5 * (Y + Right), Box.GetCenter().Z);
        AddBox(S, Centre, FVector(Box.GetExtent().X, 0.5 * (Right - Y) - 0.3, Box.GetExtent().Z), (Row % 3) ? PlankA : PlankB);
    }
}

void AddPiece(FRenderMeshSection& S, const FPiece& Piece)
{
    const FBox& B = Piece.Box;
    switch (Piece.Kind)
    {
    case EPieceKind::Boards:
        AddBoards(S, B);
        return;
    case EPieceKind::Floor:
        AddPlanks(S, B);
        return;
    case EPieceKind::Fitting:
        if (!Piece.bCollides)
        {
            AddBox(S, B.GetCenter(), B.GetExtent(), FittingCream);
        }
        return; // a colliding fitting is a hidden solid (rails, shelving)
    default:
        break;
    }
    const FLinearColor Color = Piece.Kind == EPieceKind::Timber     ? OfficeTimber
                               : Piece.Kind == EPieceKind::Trim     ? TrimWhite
                               : Piece.Kind == EPieceKind::Glass    ? GlassTint
                               : Piece.Kind == EPieceKind::Steel    ? SteelGrey
                               : Piece.Kind == EPieceKind::Concrete ? ConcreteGrey
                               : Piece.Kind == EPieceKind::Paint    ? DoorGreen
                                                                    : FeltGreen;
    AddBox(S, B.GetCenter(), B.GetExtent(), Color);
}

/// A sloping slab from the eave line (y = EaveY, z = EaveZ) up to the ridge (y = 0, z =
/// RidgeZ), X0 to X1 along the building, Thick thick.
void AddRoofSlab(FRenderMeshSection& S, double X0, double X1, double EaveY, double EaveZ, double RidgeZ, double Thick, const FLinearColor& Color)
{
    const double Y0 = std::min(EaveY, 0.0), Y1 = std::max(EaveY, 0.0);
    const double Z0 = EaveY < 0.0 ? EaveZ : RidgeZ, Z1 = EaveY < 0.0 ? RidgeZ : EaveZ;
    const FVector Corners[8] = {{X0, Y0, Z0}, {X1, Y0, Z0}, {X1, Y1, Z1}, {X0, Y1, Z1},
                                {X0, Y0, Z0 + Thick}, {X1, Y0, Z0 + Thick}, {X1, Y1, Z1 + Thick}, {X0, Y1, Z1 + Thick}};
    ZorvMeshKit::AddHexahedron(S, Corners, Color);
}

/// The triangle of boards under a gable, across the wall at X0..X1.
void AddGable(FRenderMeshSection& S, double X0, double X1, double HalfY, double BaseZ, double PeakZ)
{
    const FVector Corners[8] = {{X0, -HalfY, BaseZ}, {X1, -HalfY, BaseZ}, {X1, HalfY, BaseZ}, {X0, HalfY, BaseZ},
                                {X0, 0.0, PeakZ},    {X1, 0.0, PeakZ},    {X1, 0.0, PeakZ},  {X0, 0.0, PeakZ}};
    ZorvMeshKit::AddHexahedron(S, Corners, BoardA);
}
} // namespace

const TArray<FPiece>& Pieces()
{
    static const TArray<FPiece> All = MakePieces();
    return All;
}

void BuildPart(EOfficePart Part, FRenderMeshSection& S)
{
    for (const FPiece& Piece : Pieces())
    {
        if (Piece.Part == Part)
        {
            AddPiece(S, Piece);
        }
    }
    if (Part == EOfficePart::FrontWall)
    {
        // A red stripe on the sign board over the door.
        AddBox(S, FVector(FrontOuter + 5.2, 0.0, 268.0), FVector(0.2, 105.0, 2.0), SignRed);
        return;
    }
    if (Part != EOfficePart::Roof)
    {
        return;
    }
    // Gable roof of corrugated sheet, the ridge along x, carried out over the veranda.
    const double EaveY = SideOuter + 28.0, EaveZ = WallTop - 6.0, RidgeZ = 430.0;
    const double RoofBack = BackOuter - 26.0, RoofFront = VerandaEnd + 10.0;
    for (const double Side : {-1.0, 1.0})
    {
        AddRoofSlab(S, RoofBack, RoofFront, Side * EaveY, EaveZ, RidgeZ, 5.0, RoofSheet);
        for (double X = RoofBack + 10.0; X < RoofFront - 5.0; X += 22.0)
        {
            ZorvMeshKit::AddBeam(S, FVector(X, Side * EaveY, EaveZ + 5.5), FVector(X, 0.0, RidgeZ + 5.5), 1.3, RoofRib);
        }
        // Fascia boards along the eaves.
        AddBox(S, FVector(0.5 * (RoofBack + RoofFront), Side * (EaveY + 1.5), EaveZ - 4.0), FVector(0.5 * (RoofFront - RoofBack), 1.5, 9.0), TrimWhite);
    }
    AddBox(S, FVector(0.5 * (RoofBack + RoofFront), 0.0, RidgeZ + 7.0), FVector(0.5 * (RoofFront - RoofBack), 9.0, 3.0), SteelGrey);
    AddGable(S, FrontInner, FrontOuter, SideOuter, WallTop, RidgeZ - 6.0);
    AddGable(S, BackOuter, BackInner, SideOuter, WallTop, RidgeZ - 6.0);
}

void BuildShell(FRenderMeshSection& S)
{
    for (int32 Part = 0; Part < int32(EOfficePart::Count); ++Part)
    {
        BuildPart(EOfficePart(Part), S);
    }
}

FRenderRoom Room()
{
    FRenderRoom Out;
    Out.InsideMin = {float(BackInner), float(-SideInner), float(FloorTop)};
    Out.InsideMax = {float(FrontInner), float(SideInner), float(WallTop)};
    Out.Openings.push_back({{float(FrontInner), float(-DoorHalfGap), float(FloorTop)}, {float(FrontOuter), float(DoorHalfGap), float(DoorTop)}});
    return Out;
}

const char* PartMeshName(EOfficePart Part)
{
    static const char* const Names[] = {"SM_Camp_OfficeFrame",    "SM_Camp_OfficeVeranda",   "SM_Camp_OfficeFrontWall", "SM_Camp_OfficeBackWall",
                                        "SM_Camp_OfficeWallLeft", "SM_Camp_OfficeWallRight", "SM_Camp_OfficeStockroom", "SM_Camp_OfficeDesk",
                                        "SM_Camp_OfficeClockBoard", "SM_Camp_OfficeRoof"};
    static_assert(sizeof(Names) / sizeof(Names[0]) == size_t(EOfficePart::Count));
    return Part < EOfficePart::Count ? Names[int32(Part)] : "";
}

const TArray<FVector>& LampSpots()
{
    static const TArray<FVector> Spots = {FVector(-150.0, -180.0, 300.0), FVector(-150.0, 180.0, 300.0), FVector(120.0, 0.0, 300.0),
                                          FVector(-480.0, 345.0, 290.0),  FVector(320.0, 92.0, 250.0),   FVector(360.0, -164.0, 305.0)};
    return Spots;
}

void BuildDoorLeaf(FRenderMeshSection& S)
{
    const double X0 = -6.0, X1 = 0.0, Y0 = 0.9, Y1 = 117.9, Z0 = 1.0, Z1 = 219.0;
    const double WinY0 = 30.0, WinY1 = 89.0, WinZ0 = 150.0, WinZ1 = 200.0;
    const FVector XMid(0.5 * (X0 + X1), 0.0, 0.0);
    const auto Slab = [&](double A0, double A1, double B0, double B1, const FLinearColor& C)
    { AddBox(S, FVector(XMid.X, 0.5 * (A0 + A1), 0.5 * (B0 + B1)), FVector(0.5 * (X1 - X0), 0.5 * (A1 - A0), 0.5 * (B1 - B0)), C); };
    Slab(Y0, Y1, Z0, WinZ0, DoorGreen);
    Slab(Y0, Y1, WinZ1, Z1, DoorGreen);
    Slab(Y0, WinY0, WinZ0, WinZ1, DoorGreen);
    Slab(WinY1, Y1, WinZ0, WinZ1, DoorGreen);
    AddBox(S, FVector(XMid.X, 0.5 * (WinY0 + WinY1), 0.5 * (WinZ0 + WinZ1)), FVector(1.0, 0.5 * (WinY1 - WinY0), 0.5 * (WinZ1 - WinZ0)), GlassTint);
    for (const double Face : {X1, X0 - 1.0})
    {
        const double FX = Face + 0.5;
        // Two raised panels, the window's frame, the handle and (outside) a kick plate.
        for (const double PZ : {28.0, 88.0})
        {
            AddBox(S, FVector(FX, 0.5 * (Y0 + Y1), PZ + 25.0), FVector(0.5, 44.0, 24.0), Shade(DoorGreen, 1.15f));
        }
        AddBox(S, FVector(FX, 0.5 * (WinY0 + WinY1), WinZ0 - 2.0), FVector(0.6, 0.5 * (WinY1 - WinY0) + 4.0, 2.0), TrimWhite);
        AddBox(S, FVector(FX, 0.5 * (WinY0 + WinY1), WinZ1 + 2.0), FVector(0.6, 0.5 * (WinY1 - WinY0) + 4.0, 2.0), TrimWhite);
        AddBox(S, FVector(FX, WinY0 - 2.0, 0.5 * (WinZ0 + WinZ1)), FVector(0.6, 2.0, 0.5 * (WinZ1 - WinZ0)), TrimWhite);
        AddBox(S, FVector(FX, WinY1 + 2.0, 0.5 * (WinZ0 + WinZ1)), FVector(0.6, 2.0, 0.5 * (WinZ1 - WinZ0)), TrimWhite);
        const double Out = Face == X1 ? 1.0 : -1.0;
        AddBox(S, FVector(Face + 0.5 + Out * 2.0, 106.0, 105.0), FVector(2.0, 7.0, 2.0), SteelGrey);
        AddBox(S, FVector(Face + 0.5 + Out * 0.5, 110.0, 100.0), FVector(0.5, 3.0, 9.0), SteelGrey);
    }
    AddBox(S, FVector(X1 + 0.6, 0.5 * (Y0 + Y1), 13.0), FVector(0.5, 56.0, 12.0), SteelGrey);
    // Hinges on the hinge edge.
    for (const double Z : {30.0, 110.0, 190.0})
    {
        AddBox(S, FVector(X1 + 0.5, Y0 + 2.0, Z), FVector(0.8, 2.5, 6.0), SteelGrey);
    }
}
} // namespace ZorvSiteOffice
