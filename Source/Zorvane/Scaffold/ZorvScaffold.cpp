/*
 * Decides where scaffold pieces may stand, what carries them and when they may be bolted or taken
 * down, on a half-metre grid placed by a frame's origin and yaw. The geometry helpers turn an
 * entry into ends, corners and node cells; Validate looks for those among the other entries, asks
 * the world about ground and rock, and has ComputeSupportLevels judge the height. CanRemove runs
 * Validate with and without a piece to find what depends on it. Nothing is kept between calls, so
 * indices hold only for the list they came from. The rest covers meshes, bolts, hints and saved
 * settings.
 */
#include "Zorvane/Scaffold/ZorvScaffold.h"

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// Rows must stay in the order of EZorvScafPiece, because GetPieceDef uses the enum's number as the
// index. The first number is the bolt count and the third the span in half-metre cells, so a 2 m
// pole spans 4. A ladder's span is its width; its height of four cells is written out where it is
// needed.
const FZorvScafPieceDef GPieceTable[ZorvScaffold::NumKinds] = {
    {"Base jack", "SM_Scaf_BaseJack", 1, 100, 0, FVector(20, 20, 28), "PBaseJack"},
    {"Pole 2 m", "SM_Scaf_Pole_2m", 1, 200, 4, FVector(7, 7, 200), "PPole"},
    {"Pole 1 m", "SM_Scaf_Pole_1m", 1, 100, 2, FVector(7, 7, 100), "PPoleShort"},
    {"Beam 2 m", "SM_Scaf_Beam_2m", 2, 100, 4, FVector(186, 7, 9), "PBeam"},
    {"Beam 1 m", "SM_Scaf_Beam_1m", 2, 100, 2, FVector(86, 7, 9), "PBeamShort"},
    {"Deck 2 x 1 m", "SM_Scaf_Deck_2x1m", 2, 200, 4, FVector(200, 96, 6), "PDeck"},
    {"Deck 1 x 1 m", "SM_Scaf_Deck_1x1m", 2, 100, 2, FVector(100, 96, 6), "PDeckSmall"},
    {"Ladder 2 m", "SM_Scaf_Ladder_2m", 4, 200, 2, FVector(82, 6, 200), "PLadder"},
    {"Guard rail 2 m", "SM_Scaf_Rail_2m", 4, 100, 4, FVector(186, 7, 58), "PRail"},
    {"Guard rail 1 m", "SM_Scaf_Rail_1m", 4, 100, 2, FVector(86, 7, 58), "PRailShort"},
    {"Wall tie", "SM_Scaf_Beam_1m", 2, 200, 0, FVector(86, 7, 9), "PWallTie"},
};

FText Reason(const char* Key, const char* Source) { return FText::MakeLocalized("ZorvScaffold", Key, Source); }

FZorvScafCheck Blocked(const char* Key, const char* Source)
{
    FZorvScafCheck Check;
    Check.State = EZorvScafCheckState::Blocked;
    Check.Reason = Reason(Key, Source);
    return Check;
}

int32 Span(const FZorvScafEntry& E) { return ZorvScaffold::GetPieceDef(E.Type).SpanCells; }

FVector ToVec(const FIntVector& C) { return FVector(double(C.X), double(C.Y), double(C.Z)); }

bool SameColumn(const FIntVector& A, const FIntVector& B) { return A.X == B.X && A.Y == B.Y; }

/// The level range a beam or rail occupies: beams their own level, rails one and two above.
void LevelRange(const FZorvScafEntry& E, int32& Lo, int32& Hi)
{
    const bool bRail = ZorvScaffold::IsRail(E.Type);
    // A rail in cell level 4 takes up levels 5 and 6, while a beam there takes up level 4 only.
    Lo = E.Cell.Z + (bRail ? 1 : 0);
    Hi = E.Cell.Z + (bRail ? 2 : 0);
}

// Text that is no number reads as 0. strtod also accepts "nan" and "inf", which is why
// ApplySettings passes its values through Finite.
double ReadNumber(const FString& Text) { return std::strtod(Text.c_str(), nullptr); }

bool ReadList(const FString& Text, TArray<double>& Out)
{
    // Cleared first because ApplySettings uses one list for several keys. The result is true
    // whatever was read, so a caller that needs a set length has to check it.
    Out.clear();
    for (const FString& Part : Str::Split(Text, ",", true))
    {
        Out.push_back(ReadNumber(Part));
    }
    return true;
}
} // namespace

FText FZorvScafPieceDef::GetDisplayName() const { return FText::MakeLocalized("ZorvScaffold", NameKey, DisplayName); }

namespace ZorvScaffold
{
// Kinds above 10 get the wall tie's row, which keeps the index inside the table.
const FZorvScafPieceDef& GetPieceDef(EZorvScafPiece Kind) { return GPieceTable[std::min<int32>(int32(Kind), 10)]; }

FString PieceMeshPath(EZorvScafPiece Kind)
{
    const char* Mesh = GetPieceDef(Kind).Mesh;
    return Str::Printf("/Game/Zorvane/Art/Props/%s.%s", Mesh, Mesh);
}

bool IsPole(EZorvScafPiece K) { return K == EZorvScafPiece::Pole || K == EZorvScafPiece::PoleShort; }
bool IsBeam(EZorvScafPiece K) { return K == EZorvScafPiece::Beam || K == EZorvScafPiece::BeamShort; }
bool IsDeck(EZorvScafPiece K) { return K == EZorvScafPiece::Deck || K == EZorvScafPiece::DeckSmall; }
bool IsRail(EZorvScafPiece K) { return K == EZorvScafPiece::Rail || K == EZorvScafPiece::RailShort; }

// Only the low two bits count, so a turn of 5 is the same as 1. One step is one cell along the
// frame's X or Y.
FIntVector RotToDir(int32 Rot)
{
    switch (Rot & 3)
    {
    case 0:
        return {1, 0, 0};
    case 1:
        return {0, 1, 0};
    case 2:
        return {-1, 0, 0};
    default:
        return {0, -1, 0};
    }
}

// The side a deck spreads to from its cell: for direction (1, 0) it is (0, -1), for (0, 1) it is
// (1, 0). Deck corners and centres both depend on this choice.
FIntVector RotToSide(int32 Rot)
{
    const FIntVector D = RotToDir(Rot);
    return {D.Y, -D.X, 0};
}

FVector YawDir(double YawDeg)
{
    const double R = YawDeg * UE_DOUBLE_PI / 180.0;
    return FVector(std::cos(R), std::sin(R), 0.0);
}

FVector WorldToLocalSafe(const FTransform& ToWorld, const FVector& WorldPoint)
{
    const FVector Unscaled = ToWorld.GetRotation().Inverse().RotateVector(WorldPoint - ToWorld.GetLocation());
    const FVector S = ToWorld.GetScale3D();
    // An axis scaled to almost nothing gives 0 here and not an infinite coordinate.
    auto Div = [](double V, double D) { return std::abs(D) < 1e-8 ? 0.0 : V / D; };
    return FVector(Div(Unscaled.X, S.X), Div(Unscaled.Y, S.Y), Div(Unscaled.Z, S.Z));
}

// The frame turns about the vertical only, so levels stay level. With 50 cm cells and a yaw of 90,
// cell (2, 0, 1) lies 100 cm along world Y and 50 cm above the origin.
FVector FrameToWorld(const FZorvScafFrame& Frame, const FVector& CellPoint)
{
    const FVector Local = CellPoint * CellCm;
    const FVector X = YawDir(Frame.Yaw);
    const FVector Y(-X.Y, X.X, 0.0);
    return Frame.Origin + X * Local.X + Y * Local.Y + FVector(0.0, 0.0, Local.Z);
}

FVector CellToWorld(const FZorvScafFrame& Frame, const FIntVector& Cell) { return FrameToWorld(Frame, ToVec(Cell)); }

// Goes along the horizontal direction, so it suits beams, decks and rails. The top of a pole is
// Cell.Z plus its span instead.
FIntVector FarEnd(const FZorvScafEntry& E) { return E.Cell + RotToDir(E.Rot) * Span(E); }

FVector GetEntryCentre(const FZorvScafFrame& Frame, const FZorvScafEntry& E)
{
    const FVector C = ToVec(E.Cell);
    const FVector D = ToVec(RotToDir(E.Rot));
    const FVector P = ToVec(RotToSide(E.Rot));
    const double S = double(Span(E));
    FVector Local = C;
    switch (E.Type)
    {
    case EZorvScafPiece::BaseJack:
        Local = C - FVector(0.0, 0.0, 0.25);
        break;
    case EZorvScafPiece::Pole:
    case EZorvScafPiece::PoleShort:
        Local = C + FVector(0.0, 0.0, S / 2.0);
        break;
    case EZorvScafPiece::Beam:
    case EZorvScafPiece::BeamShort:
        Local = C + D * (S / 2.0);
        break;
    case EZorvScafPiece::Deck:
    case EZorvScafPiece::DeckSmall:
        // P adds one cell, half of the deck's two-cell width: a 2 m deck in cell (0, 0, 4) with
        // turn 0 has its centre at (2, -1, 4).
        Local = C + D * (S / 2.0) + P;
        break;
    case EZorvScafPiece::Ladder:
        // One cell along is the middle of the two-cell bay and two levels up the middle of the
        // ladder's four.
        Local = C + D + FVector(0.0, 0.0, 2.0);
        break;
    case EZorvScafPiece::Rail:
    case EZorvScafPiece::RailShort:
        Local = C + D * (S / 2.0) + FVector(0.0, 0.0, 1.5);
        break;
    default:
        // Half the tie's length in cells: an extent of 80 cm gives 0.8 of a cell, or 40 cm.
        // Extents under 40 count as 40.
        Local = C + D * (double(std::max(E.ExtentCm, 40.f)) / 100.0);
        break;
    }
    return FrameToWorld(Frame, Local);
}

// Lists the cells where a jack or pole has to be found. Decks and base jacks give an empty list,
// since the first rest on beams and the second on the ground.
TArray<FIntVector> GetNodeCells(const FZorvScafEntry& E)
{
    const FIntVector Up(0, 0, 1);
    switch (E.Type)
    {
    case EZorvScafPiece::Pole:
    case EZorvScafPiece::PoleShort:
    case EZorvScafPiece::WallTie:
        return {E.Cell};
    case EZorvScafPiece::Beam:
    case EZorvScafPiece::BeamShort:
        return {E.Cell, FarEnd(E)};
    case EZorvScafPiece::Ladder:
    {
        const FIntVector B = E.Cell + RotToDir(E.Rot) * 2;
        return {E.Cell, B, E.Cell + Up * 4, B + Up * 4};
    }
    case EZorvScafPiece::Rail:
    case EZorvScafPiece::RailShort:
    {
        const FIntVector F = FarEnd(E);
        return {E.Cell + Up, E.Cell + Up * 2, F + Up, F + Up * 2};
    }
    default:
        return {};
    }
}

// A pole answers for the levels above its foot up to and including its top: from level 0 with span
// 4 that is 1 to 4. The foot belongs to whatever stands below, so at a joint the lower pole is the
// one found. Gives the index of the first match, or -1.
int32 FindSupportAt(const TArray<FZorvScafEntry>& Entries, const FIntVector& Node)
{
    for (int32 I = 0; I < int32(Entries.size()); ++I)
    {
        const FZorvScafEntry& E = Entries[I];
        if (E.Type == EZorvScafPiece::BaseJack && E.Cell == Node)
        {
            return I;
        }
        if (IsPole(E.Type) && SameColumn(E.Cell, Node) && E.Cell.Z < Node.Z && Node.Z <= E.Cell.Z + Span(E))
        {
            return I;
        }
    }
    return -1;
}

// Both points must lie on one and the same beam, which may reach past them, so a 2 m beam can
// carry the 1 m edge of a deck.
int32 FindBeamThrough(const TArray<FZorvScafEntry>& Entries, const FIntVector& A, const FIntVector& B)
{
    for (int32 I = 0; I < int32(Entries.size()); ++I)
    {
        const FZorvScafEntry& E = Entries[I];
        if (!IsBeam(E.Type) || E.Cell.Z != A.Z)
        {
            continue;
        }
        const FIntVector D = RotToDir(E.Rot);
        const int32 S = Span(E);
        auto OnLine = [&](const FIntVector& Q)
        {
            const FIntVector Off = Q - E.Cell;
            if (Off.Z != 0)
            {
                return false;
            }
            // T is the distance along the beam. Comparing Off with D * T then rules out points
            // beside it: for a beam along X, offset (2, 1) gives T = 2 but isn't (2, 0).
            const int32 T = Off.X * D.X + Off.Y * D.Y;
            return T >= 0 && T <= S && Off == D * T;
        };
        if (OnLine(A) && OnLine(B))
        {
            return I;
        }
    }
    return -1;
}

// A to A2 is the deck's near edge and B to B2 its far edge. Each is two cells long and needs a
// beam of its own in Validate.
void GetDeckCorners(const FZorvScafEntry& Deck, FIntVector& A, FIntVector& A2, FIntVector& B, FIntVector& B2)
{
    const FIntVector P = RotToSide(Deck.Rot);
    A = Deck.Cell;
    A2 = A + P * 2;
    B = FarEnd(Deck);
    B2 = B + P * 2;
}

void GetDeckBounds(const FZorvScafEntry& Deck, FIntVector& Min, FIntVector& Max)
{
    FIntVector A, A2, B, B2;
    GetDeckCorners(Deck, A, A2, B, B2);
    // Corner A isn't always the lowest one, as turned decks run towards negative X or Y, so the
    // bounds are taken over all four corners.
    Min = A.ComponentMin(A2).ComponentMin(B).ComponentMin(B2);
    Max = A.ComponentMax(A2).ComponentMax(B).ComponentMax(B2);
}

bool SegmentsOverlap(const FIntVector& A, const FIntVector& B, const FIntVector& C, const FIntVector& D)
{
    // Lines on one level are compared in plan; the callers check the levels themselves.
    const int32 DX = B.X - A.X;
    const int32 DY = B.Y - A.Y;
    // Exactly one axis may change. A diagonal or zero-length first segment overlaps nothing.
    if ((DX != 0) == (DY != 0))
    {
        return false;
    }
    const int32 L = std::abs(DX + DY);
    const int32 UX = DX != 0 ? (DX > 0 ? 1 : -1) : 0;
    const int32 UY = DY != 0 ? (DY > 0 ? 1 : -1) : 0;
    auto Along = [&](const FIntVector& Q, int32& T)
    {
        T = (Q.X - A.X) * UX + (Q.Y - A.Y) * UY;
        return Q.X == A.X + T * UX && Q.Y == A.Y + T * UY;
    };
    int32 TC = 0, TD = 0;
    if (!Along(C, TC) || !Along(D, TD))
    {
        return false;
    }
    // The shared length must be more than zero, so pieces that meet end to end pass. With A to B
    // covering 0 to 4, a segment from 4 to 8 shares 0 cells, one from 3 to 7 shares 1.
    return std::min(std::max(TC, TD), L) - std::max(std::min(TC, TD), 0) > 0;
}

bool IsLadderBayBlocked(const TArray<FZorvScafEntry>& Entries, const FIntVector& A, const FIntVector& B, int32 Lo, int32 Hi)
{
    for (const FZorvScafEntry& E : Entries)
    {
        // A ladder holds the levels from its cell to four above, both included; Lo to Hi is the
        // range the caller wants to use.
        if (E.Type != EZorvScafPiece::Ladder || Hi < E.Cell.Z || Lo > E.Cell.Z + 4)
        {
            continue;
        }
        if (SegmentsOverlap(A, B, E.Cell, E.Cell + RotToDir(E.Rot) * 2))
        {
            return true;
        }
    }
    return false;
}

bool IsRockBetween(const IZorvScafWorld& World, const FZorvScafFrame& Frame, const FVector& First, const FVector& Last)
{
    if (!World.HasTerrain())
    {
        return false;
    }
    // Steps are 25 cm at most and both ends are sampled: 150 cm makes 6 steps and 7 samples. At
    // least one step is kept so that two equal points don't lead to a division by zero.
    const int32 N = std::max(1, int32(std::ceil(FVector::Dist(First, Last) * CellCm / 25.0)));
    for (int32 I = 0; I <= N; ++I)
    {
        const double T = double(I) / double(N);
        if (World.IsSolidAt(FrameToWorld(Frame, First + (Last - First) * T)))
        {
            return true;
        }
    }
    return false;
}

// Gives each jack and pole the number of levels it has left. A jack has 3 and each pole one less
// than what it stands on, so a plain stack of poles reads 2, 1, 0. A clamped pole gets 3 again,
// and a beam passes the better end's level to the other. Entries that carry nothing, and poles
// with no support, stay at -99.
void ComputeSupportLevels(const TArray<FZorvScafEntry>& Entries, TArray<int32>& OutLevels, bool bTightTiesOnly)
{
    const int32 Num = int32(Entries.size());
    OutLevels.assign(Num, -99);
    TArray<int32> Below(Num, -1);
    TArray<bool> Clamped(Num, false);
    TArray<std::pair<int32, int32>> Links;
    for (int32 I = 0; I < Num; ++I)
    {
        const FZorvScafEntry& E = Entries[I];
        if (E.Type == EZorvScafPiece::BaseJack)
        {
            OutLevels[I] = 3;
        }
        else if (IsPole(E.Type))
        {
            Below[I] = FindSupportAt(Entries, E.Cell);
        }
    }
    for (const FZorvScafEntry& E : Entries)
    {
        // With bTightTiesOnly, a tie that isn't fully bolted yet lends no height.
        if (E.Type == EZorvScafPiece::WallTie && (!bTightTiesOnly || E.bAllTight))
        {
            const int32 C = FindSupportAt(Entries, E.Cell);
            if (C >= 0)
            {
                Clamped[C] = true;
            }
        }
        else if (IsBeam(E.Type))
        {
            const int32 C1 = FindSupportAt(Entries, E.Cell);
            const int32 C2 = FindSupportAt(Entries, FarEnd(E));
            // A beam links two supports only when both of its ends are carried.
            if (C1 >= 0 && C2 >= 0)
            {
                Links.emplace_back(C1, C2);
            }
        }
    }
    for (int32 Pass = 0; Pass < Num + 4; ++Pass)
    {
        bool bChanged = false;
        // Levels only ever go up, so the order of the entries doesn't change the result, and a
        // pass that raises nothing ends the loop.
        auto Raise = [&](int32 I, int32 Level)
        {
            if (Level > OutLevels[I])
            {
                OutLevels[I] = Level;
                bChanged = true;
            }
        };
        for (int32 I = 0; I < Num; ++I)
        {
            if (!IsPole(Entries[I].Type))
            {
                continue;
            }
            if (Below[I] >= 0)
            {
                // A pole standing on an unsupported one would get -100, which isn't above -99, so
                // it stays unsupported.
                Raise(I, OutLevels[Below[I]] - 1);
            }
            if (Clamped[I])
            {
                Raise(I, 3);
            }
        }
        for (const auto& [L1, L2] : Links)
        {
            const int32 Top = std::max(OutLevels[L1], OutLevels[L2]);
            // Only poles are raised. A base jack keeps its 3 even when a beam is joined to it.
            if (IsPole(Entries[L1].Type))
            {
                Raise(L1, Top);
            }
            if (IsPole(Entries[L2].Type))
            {
                Raise(L2, Top);
            }
        }
        if (!bChanged)
        {
            break;
        }
    }
}

// Runs the checks for the candidate's type first and the height and bolt checks after them.
// Geometry that doesn't fit returns at once; a piece that fits but can't be bolted yet returns
// Hold with its level. Entries must not hold the candidate itself, or it would be in its own way.
FZorvScafCheck Validate(const IZorvScafWorld& World, const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Entries,
                        const FZorvScafEntry& Cand, bool bBoltMode)
{
    const FIntVector C = Cand.Cell;
    const FIntVector D = RotToDir(Cand.Rot);
    const int32 S = Span(Cand);
    const int32 Kind = int32(Cand.Type);
    TArray<int32> Supports;
    FZorvScafCheck Pass;
    Pass.State = EZorvScafCheckState::Ready;

    // Needed before the switch, whose default branch is meant for beams and rails and would treat
    // an unknown kind as a beam.
    if (Kind > 10)
    {
        return Blocked("InWay", "Something's in the way");
    }
    switch (Cand.Type)
    {
    case EZorvScafPiece::BaseJack:
    {
        for (const FZorvScafEntry& E : Entries)
        {
            if (E.Type == EZorvScafPiece::BaseJack && E.Cell == C)
            {
                return Blocked("InWay", "Something's in the way");
            }
        }
        if (FindSupportAt(Entries, C) >= 0)
        {
            return Blocked("InWay", "Something's in the way");
        }
        const FVector P = CellToWorld(Frame, C);
        FVector Impact, Normal;
        bool bOnTerrain = false;
        // The trace runs from 4 cm above the cell to 90 cm below. Hitting something that isn't
        // terrain is refused just like hitting nothing.
        if (!World.TraceGround(P + FVector(0, 0, 4), P - FVector(0, 0, 90), Impact, Normal, bOnTerrain) || !bOnTerrain)
        {
            return Blocked("NoGround", "No ground under the base jack");
        }
        // How far the ground lies below the cell; 4 to 56 cm is accepted, both included. A cell at
        // height 100 over ground at 70 gives a drop of 30, which becomes the jack's extent.
        const float Drop = float(P.Z - Impact.Z);
        FZorvScafCheck Fail;
        if (Drop < 4.f)
        {
            Fail = Blocked("GroundHigh", "The ground is too high here - dig it level");
        }
        else if (Drop > 56.f)
        {
            Fail = Blocked("GroundLow", "No ground under the base jack");
        }
        else if (Normal.Z < 0.6)
        {
            Fail = Blocked("Steep", "Too steep for a base jack");
        }
        if (!Fail.Reason.IsEmpty())
        {
            // Drop and ground height are filled in on a refusal as well, so the caller still
            // learns where the ground was found.
            Fail.ExtentCm = Drop;
            Fail.GroundZ = float(Impact.Z);
            return Fail;
        }
        Pass.ExtentCm = Drop;
        Pass.GroundZ = float(Impact.Z);
        break;
    }
    case EZorvScafPiece::Pole:
    case EZorvScafPiece::PoleShort:
    {
        const int32 I = FindSupportAt(Entries, C);
        if (I < 0)
        {
            return Blocked("PoleBase", "Stand it on a base jack or on top of another pole");
        }
        // A pole can start only at the very top of another. Over a pole from level 0 with span 4,
        // level 4 is fine and level 2 is inside it.
        if (IsPole(Entries[I].Type) && Entries[I].Cell.Z + Span(Entries[I]) != C.Z)
        {
            return Blocked("InWay", "Something's in the way");
        }
        for (const FZorvScafEntry& E : Entries)
        {
            // Catches a pole that starts well but runs into one above it: a new pole from 2 to 6
            // shares two levels with one that begins at 4. Poles that only touch share none.
            if (IsPole(E.Type) && SameColumn(E.Cell, C) && std::min(E.Cell.Z + Span(E), C.Z + S) - std::max(E.Cell.Z, C.Z) > 0)
            {
                return Blocked("InWay", "Something's in the way");
            }
        }
        const FVector Col = ToVec(C);
        // Starts a little above the foot, so ground right at the joint doesn't count as rock in
        // the way.
        if (IsRockBetween(World, Frame, Col + FVector(0, 0, 0.6), Col + FVector(0, 0, double(S))))
        {
            return Blocked("Rock", "Rock in the way");
        }
        Supports.push_back(I);
        break;
    }
    case EZorvScafPiece::Deck:
    case EZorvScafPiece::DeckSmall:
    {
        FIntVector A, A2, B, B2;
        GetDeckCorners(Cand, A, A2, B, B2);
        const int32 B1 = FindBeamThrough(Entries, A, A2);
        const int32 B2i = FindBeamThrough(Entries, B, B2);
        if (B1 < 0 || B2i < 0)
        {
            FZorvScafCheck Fail;
            Fail.Reason = FText::Format(Reason("DeckBeams", "Lay it across two beams {0} m apart"), FText::AsNumber(S / 2));
            return Fail;
        }
        FIntVector Min, Max;
        GetDeckBounds(Cand, Min, Max);
        for (const FZorvScafEntry& E : Entries)
        {
            if (!IsDeck(E.Type) || E.Cell.Z != C.Z)
            {
                continue;
            }
            FIntVector OMin, OMax;
            GetDeckBounds(E, OMin, OMax);
            // Decks clash only when they overlap along both axes, so decks lying edge to edge on
            // one level are accepted.
            if (std::min(Max.X, OMax.X) - std::max(Min.X, OMin.X) > 0 && std::min(Max.Y, OMax.Y) - std::max(Min.Y, OMin.Y) > 0)
            {
                return Blocked("InWay", "Something's in the way");
            }
        }
        const FVector VA = ToVec(A);
        const FVector VB2 = ToVec(B2);
        const FVector Lift(0, 0, 0.5);
        // Samples three points on the deck's diagonal, half a cell above it, beginning with the
        // middle.
        for (const double T : {0.5, 0.2, 0.8})
        {
            if (World.HasTerrain() && World.IsSolidAt(FrameToWorld(Frame, VA * (1.0 - T) + VB2 * T + Lift)))
            {
                return Blocked("Rock", "Rock in the way");
            }
        }
        Supports.push_back(B1);
        Supports.push_back(B2i);
        break;
    }
    case EZorvScafPiece::Ladder:
    {
        for (const FIntVector& Node : GetNodeCells(Cand))
        {
            // All four corners of the bay must be carried, so the poles have to reach the ladder's
            // top level as well as its foot.
            const int32 I = FindSupportAt(Entries, Node);
            if (I < 0)
            {
                return Blocked("LadderPoles", "A ladder fits between two poles 1 m apart, from one level to the next");
            }
            Supports.push_back(I);
        }
        const FIntVector BayEnd = C + D * 2;
        // Only the three levels between foot and top are tested, which lets ladders be stacked:
        // with one at levels 0 to 4, a new one at 4 asks for 5 to 7 and doesn't clash.
        if (IsLadderBayBlocked(Entries, C, BayEnd, C.Z + 1, C.Z + 3))
        {
            return Blocked("InWay", "Something's in the way");
        }
        for (const FZorvScafEntry& E : Entries)
        {
            if (!IsBeam(E.Type) && !IsRail(E.Type))
            {
                continue;
            }
            int32 Lo, Hi;
            LevelRange(E, Lo, Hi);
            // Unlike the ladder test above, this includes the foot and top levels, so a beam
            // across the bay at either end blocks it too.
            if (Hi >= C.Z && Lo <= C.Z + 4 && SegmentsOverlap(C, BayEnd, E.Cell, FarEnd(E)))
            {
                return Blocked("BayBeams", "Clear the beams and rails out of this bay first");
            }
        }
        const FVector Mid = ToVec(C + D);
        if (IsRockBetween(World, Frame, Mid + FVector(0, 0, 0.5), Mid + FVector(0, 0, 3.5)))
        {
            return Blocked("Rock", "Rock in the way");
        }
        break;
    }
    case EZorvScafPiece::WallTie:
    {
        const int32 I = FindSupportAt(Entries, C);
        // A base jack can answer FindSupportAt as well, but a tie needs a pole.
        if (I < 0 || !IsPole(Entries[I].Type))
        {
            return Blocked("TiePole", "Clamp a wall tie to a pole collar");
        }
        for (const FZorvScafEntry& E : Entries)
        {
            // Ties on the same collar may point different ways; only the same quarter turn is a
            // duplicate.
            if (E.Type == EZorvScafPiece::WallTie && E.Cell == C && (E.Rot & 3) == (Cand.Rot & 3))
            {
                return Blocked("InWay", "Something's in the way");
            }
        }
        const FVector Start = CellToWorld(Frame, C);
        const FVector Dir = YawDir(double(Cand.Rot & 3) * 90.0 + double(Frame.Yaw));
        bool bFound = false;
        if (World.HasTerrain())
        {
            // Looks outward in 5 cm steps and stops at the first solid point. The extent goes 6 cm
            // further so the tie ends inside the rock: solid at 45 gives 51.
            for (int32 Dist = 20; Dist <= 110; Dist += 5)
            {
                if (World.IsSolidAt(Start + Dir * double(Dist)))
                {
                    Pass.ExtentCm = float(Dist + 6);
                    bFound = true;
                    break;
                }
            }
        }
        if (!bFound)
        {
            return Blocked("TieNoRock", "No rock or earth within 1 m to tie into");
        }
        Supports.push_back(I);
        break;
    }
    default:
    {
        const bool bRail = IsRail(Cand.Type);
        for (const FIntVector& Node : GetNodeCells(Cand))
        {
            const int32 I = FindSupportAt(Entries, Node);
            if (I < 0)
            {
                if (bRail)
                {
                    return Blocked("RailPoles", "Rails need poles standing 1 m above the deck on both ends");
                }
                FZorvScafCheck Fail;
                Fail.Reason = FText::Format(Reason("BeamPoles", "Line it up between two poles {0} m apart"), FText::AsNumber(S / 2));
                return Fail;
            }
            Supports.push_back(I);
        }
        const FIntVector Far = FarEnd(Cand);
        for (const FZorvScafEntry& E : Entries)
        {
            // Beams are compared with beams and rails with rails, on the same cell level only.
            if (IsRail(E.Type) != bRail || (!IsRail(E.Type) && !IsBeam(E.Type)) || E.Cell.Z != C.Z)
            {
                continue;
            }
            if (SegmentsOverlap(C, Far, E.Cell, FarEnd(E)))
            {
                return Blocked("InWay", "Something's in the way");
            }
        }
        const int32 Lo = bRail ? C.Z + 1 : C.Z;
        const int32 Hi = bRail ? C.Z + 2 : C.Z;
        if (IsLadderBayBlocked(Entries, C, Far, Lo, Hi))
        {
            return Blocked("Bay", "Keep the ladder bay clear");
        }
        const FVector Height(0, 0, bRail ? 1.5 : 0.0);
        const FVector VD = ToVec(D);
        // Both ends are drawn in by a fifth of a cell, so rock touching a pole isn't held against
        // the piece. For a rail the line runs midway between its two levels.
        if (IsRockBetween(World, Frame, ToVec(C) + VD * 0.2 + Height, ToVec(Far) - VD * 0.2 + Height))
        {
            return Blocked("Rock", "Rock in the way");
        }
        break;
    }
    }

    // Support: how far the candidate stands above what carries the tower.
    TArray<FZorvScafEntry> All = Entries;
    // The candidate goes in last, so its own level is Levels.back() and the indices found in
    // Entries still fit.
    All.push_back(Cand);
    TArray<int32> Levels;
    ComputeSupportLevels(All, Levels, bBoltMode);
    int32 Level = 3;
    // A pole uses its own level and a deck the lowest level at the ends of its two beams. Beams,
    // rails and ladders take the lowest of their supports. Jacks and wall ties keep 3, since they
    // bring support themselves.
    if (IsPole(Cand.Type))
    {
        Level = Levels.back();
    }
    else if (IsDeck(Cand.Type))
    {
        for (const int32 BeamIndex : Supports)
        {
            const FZorvScafEntry& Beam = Entries[BeamIndex];
            for (const FIntVector& End : {Beam.Cell, FarEnd(Beam)})
            {
                const int32 Carrier = FindSupportAt(Entries, End);
                Level = std::min(Level, Carrier >= 0 ? Levels[Carrier] : -99);
            }
        }
    }
    else if (Cand.Type != EZorvScafPiece::BaseJack && Cand.Type != EZorvScafPiece::WallTie)
    {
        for (const int32 I : Supports)
        {
            Level = std::min(Level, Levels[I]);
        }
    }
    Pass.Level = Level;
    // On a jack with level 3, the first two poles get 2 and 1 and can be bolted; a third gets 0
    // and is held until a tie or beam raises it. Hold isn't Blocked, and CanRemove depends on that
    // difference.
    if (Level <= 0)
    {
        Pass.State = EZorvScafCheckState::Hold;
        Pass.Reason = Reason("TieIt", "Won't bolt yet: too high. A tower rises 2 levels above the ground or a wall tie - tie the level below to the rock");
        return Pass;
    }
    if (bBoltMode)
    {
        // When bolting, everything the piece rests on must already be tight, which makes a tower
        // go up from the bottom.
        for (const int32 I : Supports)
        {
            if (!Entries[I].bAllTight)
            {
                Pass.State = EZorvScafCheckState::Hold;
                Pass.Reason = Reason("BoltBelow", "Won't bolt yet: bolt what it rests on first");
                return Pass;
            }
        }
    }
    Pass.Reason = Reason("Ok", "Ready to bolt");
    return Pass;
}

// Refuses when another piece would lose its place or its height. Others must not contain Self,
// which is added only where a check needs it.
bool CanRemove(const IZorvScafWorld& World, const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Others, const FZorvScafEntry& Self,
               FText* OutReason)
{
    const bool bBuilt = Self.bAllTight;
    for (int32 I = 0; I < int32(Others.size()); ++I)
    {
        const FZorvScafEntry& E = Others[I];
        // Once Self is fully bolted, pieces that aren't don't hold it back.
        if (bBuilt && !E.bAllTight)
        {
            continue;
        }
        // E is taken out before it is validated, as it would otherwise clash with itself.
        TArray<FZorvScafEntry> Rest = Others;
        Rest.erase(Rest.begin() + I);
        if (Validate(World, Frame, Rest, E, false).State != EZorvScafCheckState::Blocked)
        {
            continue;
        }
        Rest.push_back(Self);
        // Second try with Self back in the list. E depends on Self only if this one passes; a
        // piece that is blocked either way has some other cause and doesn't stop the removal.
        if (Validate(World, Frame, Rest, E, false).State != EZorvScafCheckState::Blocked)
        {
            if (OutReason)
            {
                *OutReason = FText::Format(Reason("Dependent", "The {0} relies on it - take that down first."),
                                           GetPieceDef(E.Type).GetDisplayName());
            }
            return false;
        }
    }
    const bool bTie = Self.Type == EZorvScafPiece::WallTie;
    // A tie or beam can hold up the height of poles that don't stand on it, and the loop above
    // doesn't see that because lost height gives Hold and not Blocked. So the levels are compared
    // with and without Self.
    if (bBuilt && (bTie || IsBeam(Self.Type)))
    {
        TArray<FZorvScafEntry> With = Others;
        With.push_back(Self);
        TArray<int32> LevelsWith, LevelsWithout;
        ComputeSupportLevels(With, LevelsWith, false);
        ComputeSupportLevels(Others, LevelsWithout, false);
        for (int32 I = 0; I < int32(Others.size()); ++I)
        {
            if (IsPole(Others[I].Type) && Others[I].bAllTight && LevelsWith[I] > 0 && LevelsWithout[I] < 1)
            {
                if (OutReason)
                {
                    *OutReason = bTie ? Reason("TieNeeded", "The levels above rely on this tie - take them down first.")
                                      : Reason("BeamNeeded", "The levels above rely on this beam - take them down first.");
                }
                return false;
            }
        }
    }
    return true;
}

FTransform PieceMeshTransform(EZorvScafPiece Kind, float ExtentCm)
{
    if (Kind == EZorvScafPiece::BaseJack)
    {
        // The jack stretches downwards from its cell: an extent of 40 puts the mesh 40 cm lower at
        // 1.6 times its height. Up to 25 it stays at -25 and full size.
        const double E = std::max(double(ExtentCm), 1.0);
        return FTransform(FQuat::Identity, FVector(0.0, 0.0, -std::max(E, 25.0)), FVector(1.0, 1.0, E > 25.0 ? E / 25.0 : 1.0));
    }
    if (int32(Kind) >= int32(EZorvScafPiece::WallTie))
    {
        // A tie is a 1 m beam mesh scaled along X, so an extent of 51 cm gives 0.51. It never gets
        // shorter than 20 cm.
        return FTransform(FQuat::Identity, FVector::ZeroVector, FVector(std::max(double(ExtentCm), 20.0) / 100.0, 1.0, 1.0));
    }
    return FTransform();
}

void GetBoltPlacement(EZorvScafPiece Kind, int32 N, float ExtentCm, FVector& OutPosition, FVector& OutAxis)
{
    const FZorvScafPieceDef& Def = GetPieceDef(Kind);
    // Mirrors the 12.75 cm of the first bolt at the other end: on a piece with span 4 that is
    // 187.25.
    const double Far = double(Def.SpanCells) * 50.0 - 12.75;
    OutAxis = FVector(0.0, 0.0, 1.0);
    switch (int32(Kind) > 10 ? EZorvScafPiece::WallTie : Kind)
    {
    case EZorvScafPiece::BaseJack:
        // Uses the same 25 cm minimum as PieceMeshTransform, so the bolt stays 1.6 cm above the
        // jack's bottom: with an extent of 40 it sits at -38.4.
        OutPosition = FVector(7.0, 7.0, 1.6 - std::max(double(ExtentCm), 25.0));
        break;
    case EZorvScafPiece::Pole:
    case EZorvScafPiece::PoleShort:
        OutPosition = FVector(3.3, 3.3, 6.5);
        OutAxis = FVector(0.707, 0.707, 0.0);
        break;
    case EZorvScafPiece::Beam:
    case EZorvScafPiece::BeamShort:
        OutPosition = N == 0 ? FVector(12.75, 0.0, 4.8) : FVector(Far, 0.0, 4.8);
        break;
    case EZorvScafPiece::Deck:
    case EZorvScafPiece::DeckSmall:
        OutPosition = N == 0 ? FVector(0.2, -25.0, 4.6) : FVector(double(Def.SpanCells) * 50.0 - 0.2, -75.0, 4.6);
        break;
    case EZorvScafPiece::Ladder:
        // Even bolt numbers go on the near side and odd ones on the far side; 0 and 1 are the
        // lower pair, 2 and 3 the upper. Rails number theirs in the same way.
        OutPosition = FVector(N % 2 == 0 ? 6.6 : 93.4, 2.8, N < 2 ? 25.0 : 125.0);
        OutAxis = FVector(0.0, 1.0, 0.0);
        break;
    case EZorvScafPiece::Rail:
    case EZorvScafPiece::RailShort:
        OutPosition = FVector(N % 2 == 0 ? 12.75 : Far, 0.0, N < 2 ? 54.4 : 104.4);
        break;
    default:
        // The second bolt sits 8 cm short of the tie's end, so 51 gives 43. Extents below 30 count
        // as 30, which keeps it beyond the first bolt.
        OutPosition = N == 0 ? FVector(12.75, 0.0, 4.8) : FVector(std::max(double(ExtentCm), 30.0) - 8.0, 0.0, 4.8);
        break;
    }
}

FLinearColor BoltColor(int32 State)
{
    switch (std::clamp(State, 0, 3))
    {
    case 0:
        return FLinearColor(0.20f, 0.85f, 1.00f, 1.f);
    case 1:
        return FLinearColor(0.68f, 0.04f, 0.03f, 1.f);
    case 2:
        return FLinearColor(0.85f, 0.47f, 0.01f, 1.f);
    default:
        return FLinearColor(0.10f, 0.55f, 0.06f, 1.f);
    }
}

float BoltEmissiveStrength(int32 State) { return State == 0 ? 2.f : 0.f; }

// Kind is the row number in GPieceTable, so a change in the order there has to be made here too.
// Other numbers give an empty hint.
FText PieceHint(int32 Kind)
{
    switch (Kind)
    {
    case 0:
        return NSLOCTEXT("ZorvBuilder", "HJack", "aim at level ground to start a tower (or beside one to widen it)");
    case 1:
    case 2:
        return NSLOCTEXT("ZorvBuilder", "HPole", "aim at a base jack or the top of a pole");
    case 3:
    case 4:
        return NSLOCTEXT("ZorvBuilder", "HBeam", "aim between two poles");
    case 5:
    case 6:
        return NSLOCTEXT("ZorvBuilder", "HDeck", "aim between two parallel beams");
    case 7:
        return NSLOCTEXT("ZorvBuilder", "HLadder", "aim between two poles 1 m apart, one level high");
    case 8:
    case 9:
        return NSLOCTEXT("ZorvBuilder", "HRail", "aim along a deck edge, poles reaching 1 m above it");
    case 10:
        return NSLOCTEXT("ZorvBuilder", "HTie", "aim at a pole collar near the shaft wall (within 1 m)");
    default:
        return FText();
    }
}

// Writes the piece as key=value pairs that ApplySettings looks up by key, so their order doesn't
// matter but the names must match. Bolt states are joined by commas, as in "3,2", and sdone is
// written only when it is set.
FString CaptureSettings(const FZorvScafSettings& S)
{
    FString Bolts;
    for (size_t I = 0; I < S.Bolts.size(); ++I)
    {
        Bolts += (I ? "," : "") + Str::Printf("%d", int32(S.Bolts[I]));
    }
    return Str::Printf("ssid=%d;stype=%d;scell=%d,%d,%d;srot=%d;sext=%.2f;sbolts=%s;sorg=%.2f,%.2f,%.2f;syaw=%.3f;spaid=%d", S.StructureId,
                       std::min<int32>(int32(S.Type), 10), S.Cell.X, S.Cell.Y, S.Cell.Z, int32(S.Rot & 3), double(S.ExtentCm), Bolts.c_str(),
                       S.Frame.Origin.X, S.Frame.Origin.Y, S.Frame.Origin.Z, double(S.Frame.Yaw), S.bPaid ? 1 : 0) +
           (S.bCompletionNoted ? ";sdone=1" : "");
}

// A key that isn't there leaves its field as it was. The bolt list is the exception, as it is
// always resized to fit the type.
void ApplySettings(FZorvScafSettings& S, const TMap<FString, FString>& Settings)
{
    auto Find = [&](const char* Key) -> const FString*
    {
        auto It = Settings.find(Key);
        return It == Settings.end() ? nullptr : &It->second;
    };
    // Integers and extents are read as plain numbers; what is not finite reads 0.
    auto Finite = [](double V) { return std::isfinite(V) ? V : 0.0; };
    // Clamped before the cast, because converting a double outside the range of int32 is
    // undefined.
    auto ToInt = [&](double V) { return int32(std::clamp(Finite(V), -2147483647.0, 2147483647.0)); };
    if (const FString* V = Find("ssid"))
    {
        S.StructureId = ToInt(ReadNumber(*V));
    }
    if (const FString* V = Find("stype"))
    {
        S.Type = EZorvScafPiece(std::clamp(ToInt(ReadNumber(*V)), 0, 10));
    }
    TArray<double> List;
    // Applied only with exactly three numbers, so a cut-off list leaves the old cell whole.
    if (const FString* V = Find("scell"); V && ReadList(*V, List) && List.size() == 3)
    {
        S.Cell = FIntVector(ToInt(List[0]), ToInt(List[1]), ToInt(List[2]));
    }
    if (const FString* V = Find("srot"))
    {
        S.Rot = uint8(ToInt(ReadNumber(*V)) & 3);
    }
    if (const FString* V = Find("sext"))
    {
        S.ExtentCm = float(Finite(ReadNumber(*V)));
    }
    if (const FString* V = Find("sorg"); V && ReadList(*V, List) && List.size() == 3)
    {
        S.Frame.Origin = FVector(double(float(Finite(List[0]))), double(float(Finite(List[1]))), double(float(Finite(List[2]))));
    }
    if (const FString* V = Find("syaw"))
    {
        S.Frame.Yaw = float(Finite(ReadNumber(*V)));
    }
    if (const FString* V = Find("spaid"))
    {
        S.bPaid = ToInt(ReadNumber(*V)) != 0;
    }
    // Has to come after stype, which sets the number of bolts. Missing states start at 0 and
    // surplus ones are ignored: a wall tie has 2 bolts, so "3,3,3" fills two.
    S.Bolts.resize(size_t(GetPieceDef(S.Type).BoltCount), 0);
    if (const FString* V = Find("sbolts"); V && ReadList(*V, List))
    {
        for (size_t I = 0; I < List.size() && I < S.Bolts.size(); ++I)
        {
            S.Bolts[I] = uint8(std::clamp(ToInt(List[I]), 0, 3));
        }
    }
    // A piece saved fully bolted was counted when its last bolt went in, whether or not the
    // save carries the mark (older saves do not).
    const bool bAllTight = !S.Bolts.empty() && std::all_of(S.Bolts.begin(), S.Bolts.end(), [](uint8 B) { return B >= 3; });
    if (const FString* V = Find("sdone"))
    {
        S.bCompletionNoted = ToInt(ReadNumber(*V)) != 0;
    }
    // A fully bolted piece counts as noted even if sdone is 0.
    S.bCompletionNoted = S.bCompletionNoted || bAllTight;
}
} // namespace ZorvScaffold
