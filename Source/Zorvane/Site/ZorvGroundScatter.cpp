/*
 * Turns the growing triangles of the ground into placed grass and scatter transforms. A hash of
 * each spacing square gives one candidate point and the draw state for its placement, so the same
 * triangles, salt and seed give the same points in the same order. FZorvGrowingSurface takes its
 * triangles through Add, is binned by Finish and then sampled; Sample hands a candidate to Decide,
 * then reads its probes, then calls Keep. PlaceClump and PlaceScatter turn a candidate into a
 * transform or drop it, asking an FZorvDugGrid that must have received its dug vertices before.
 */
#include "Zorvane/Site/ZorvGroundScatter.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/SeedMix.h"
#include "Zorvane/Site/ZorvCounterDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Edge of a dug-distance square. IsNearDug adds 10 cm, half of this edge, so the two change
// together.
constexpr float SquareCm = 20.f;

#define ZORV_DRESS "/Game/Zorvane/Art/Dressing/"
#define ZORV_GROUND "/Game/Zorvane/Art/Ground/"

// Leans only 12% of the way from straight up towards the normal: on a 45 degree slope the result
// tilts about 5 degrees, so plants stay nearly upright.
FVector LeanUp(const FVector& N) { return (FVector(0, 0, 1) + (N - FVector(0, 0, 1)) * 0.12).GetSafeNormal(); }

// The turn about the up axis, then the tilt that takes z onto Up.
FQuat StandingRotation(const FVector& Up, float Turn)
{
    // The right-hand factor acts first. Turn is a share of a full turn, so 0.25 turns the piece by
    // 90 degrees.
    return FQuat::FindBetweenNormals(FVector(0, 0, 1), Up) * FQuat(FVector(0, 0, 1), UE_DOUBLE_TWO_PI * Turn);
}
} // namespace

namespace
{
// The four probes round a candidate, 32 cm out and 22 cm down: all solid keeps it.
bool ProbesSolid(const FVector& Point, const std::function<bool(const FVector&)>& IsSolid)
{
    // Worked out at the first call and shared by all later ones; the language makes that first
    // initialisation happen once even when several threads arrive together. The first probe is
    // about (29.5, 12.5, -22).
    static const struct FProbes
    {
        FVector Offsets[4];
        FProbes()
        {
            for (int32 K = 0; K < 4; ++K)
            {
                const double Angle = 0.4 + K * (UE_DOUBLE_TWO_PI / 4.0);
                Offsets[K] = FVector(32.0 * std::cos(Angle), 32.0 * std::sin(Angle), -22.0);
            }
        }
    } Probes;
    // Stops at the first probe that is not solid, so IsSolid may be asked fewer than four times.
    for (const FVector& Offset : Probes.Offsets)
    {
        if (!IsSolid(Point + Offset))
        {
            return false;
        }
    }
    return true;
}

// The squares of spacing Spacing under an extent seen from above.
struct FSquareRange
{
    // Both ends belong to the range.
    int32 I0, I1, J0, J1;

    // Floor, not truncation, keeps squares left of zero apart: with spacing 50, x = -5 lies in
    // square -1, where a plain cast would give 0.
    FSquareRange(double MinX, double MaxX, double MinY, double MaxY, float Spacing)
        : I0(int32(std::floor(MinX / Spacing))), I1(int32(std::floor(MaxX / Spacing))), J0(int32(std::floor(MinY / Spacing))),
          J1(int32(std::floor(MaxY / Spacing)))
    {
    }
    bool Holds(int32 I, int32 J) const { return I >= I0 && I <= I1 && J >= J0 && J <= J1; }
};

// A NaN fails the first comparison, so it is refused along with zero, negative and infinite
// spacings. Callers divide by the spacing.
bool ValidSpacing(float Spacing) { return Spacing > 0.f && std::isfinite(Spacing); }

constexpr double BinCm = 25.0;
// Bins are found by multiplying: the same monotonic rounding for a point and the extents it
// may fall in, so no triangle is ever missed.
constexpr double BinsPerCm = 1.0 / BinCm;
constexpr double BinSlackCm = FZorvGrowingSurface::BinSlackCm;

// Every candidate of a triangle with spacing Spacing inside it, in square order, with the draw
// state its placement starts from.
template <typename FOnCandidate>
void SampleFrame(const FZorvGrowingSurface::FFrame& Frame, float Spacing, uint32 Salt, int32 Seed, const FOnCandidate& OnCandidate)
{
    // Lift divides by the determinant, so a triangle without an area must not get past here.
    if (!ValidSpacing(Spacing) || !Frame.HasArea())
    {
        return;
    }
    const FSquareRange Squares(Frame.MinX, Frame.MaxX, Frame.MinY, Frame.MaxY, Spacing);
    for (int32 J = Squares.J0; J <= Squares.J1; ++J)
    {
        for (int32 I = Squares.I0; I <= Squares.I1; ++I)
        {
            const uint32 L = ZorvGroundScatter::SquareKey(I, J, Salt, Seed);
            // The hash values at L and L + 1 shift the point within its square, and placement is
            // handed L + 2, past both. Sample repeats this formula for binned ground; the two must
            // stay alike or the points would depend on which path ran.
            const double X = (I + ZorvCounterDraw::Fraction(L + 1)) * Spacing, Y = (J + ZorvCounterDraw::Fraction(L)) * Spacing;
            FVector Point;
            if (Frame.Lift(X, Y, Point))
            {
                OnCandidate(Point, L + 2);
            }
        }
    }
}
} // namespace

// The row number is the kind: it feeds the sampling salt, the patch noise offset and the tint, so
// inserting or moving a row changes where later kinds lie and how they look. StandsUp and IsPlant
// search the mesh paths for words, so renaming a mesh can change how its kind is placed.
const FZorvScatterKind ZorvGroundScatter::Kinds[NumKinds] = {
    {ZORV_DRESS "SM_Pebble_A.SM_Pebble_A", 0.1f, 1.6f, 3.4f, 2.5f, true, 3000.f, true, FLinearColor(0.46f, 0.42f, 0.36f, 1.f)},
    {ZORV_DRESS "SM_Pebble_B.SM_Pebble_B", 0.08f, 1.6f, 3.4f, 2.5f, true, 3000.f, true, FLinearColor(0.40f, 0.39f, 0.37f, 1.f)},
    {ZORV_DRESS "SM_Pebble_C.SM_Pebble_C", 0.07f, 1.6f, 3.4f, 2.5f, true, 3000.f, true, FLinearColor(0.50f, 0.42f, 0.32f, 1.f)},
    {ZORV_DRESS "SM_RockKnuckle_A.SM_RockKnuckle_A", 0.02f, 0.8f, 1.6f, 6.f, true, 5500.f, true, FLinearColor(0.47f, 0.43f, 0.38f, 1.f)},
    {ZORV_DRESS "SM_RockKnuckle_B.SM_RockKnuckle_B", 0.015f, 0.8f, 1.6f, 6.f, true, 5500.f, true, FLinearColor(0.43f, 0.41f, 0.37f, 1.f)},
    {ZORV_GROUND "SM_FlatStone_A.SM_FlatStone_A", 0.02f, 0.8f, 1.5f, 3.f, false, 5000.f, true, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_FlatStone_B.SM_FlatStone_B", 0.016f, 0.8f, 1.5f, 3.f, false, 5000.f, true, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_FlatStone_C.SM_FlatStone_C", 0.012f, 0.8f, 1.5f, 3.f, false, 5000.f, true, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_Twig_A.SM_Twig_A", 0.035f, 0.8f, 1.3f, 0.5f, true, 2400.f, false, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_Twig_B.SM_Twig_B", 0.03f, 0.8f, 1.3f, 0.5f, true, 2400.f, false, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_Twig_C.SM_Twig_C", 0.025f, 0.8f, 1.3f, 0.5f, true, 2400.f, false, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_PineCone.SM_PineCone", 0.03f, 0.8f, 1.3f, 1.f, true, 1800.f, false, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_Fern_A.SM_Fern_A", 0.012f, 0.8f, 1.3f, 2.f, true, 4200.f, true, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_Fern_B.SM_Fern_B", 0.01f, 0.8f, 1.3f, 2.f, true, 4200.f, true, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_Mushroom_Cluster.SM_Mushroom_Cluster", 0.004f, 0.8f, 1.4f, 0.5f, true, 1800.f, false, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_GrassTuft_Tall.SM_GrassTuft_Tall", 0.2f, 0.7f, 1.3f, 1.f, true, 3600.f, false, FLinearColor(1, 1, 1, 1)},
    {ZORV_GROUND "SM_Clover_Patch.SM_Clover_Patch", 0.05f, 0.8f, 1.5f, 0.5f, true, 2400.f, false, FLinearColor(1, 1, 1, 1)},
};

// Indexed by the OutClump that PlaceClump returns, so the order must match its 0, 1 and 2.
const char* const ZorvGroundScatter::ClumpPaths[3] = {"/Game/Zorvane/Art/Foliage/SM_GrassClump_A.SM_GrassClump_A",
                                                      "/Game/Zorvane/Art/Foliage/SM_GrassClump_B.SM_GrassClump_B",
                                                      "/Game/Zorvane/Art/Foliage/SM_GrassClump_C.SM_GrassClump_C"};

FZorvDugGrid::FZorvDugGrid(const FVector2D& Min, const FVector2D& Max, float MarginCm) : Origin(Min)
{
    // The extra square holds points lying exactly on the far edge: 100 cm gives 5 + 1 squares, and
    // x = Max falls in square 5. An inverted extent still gets one square.
    Width = std::max(int32(std::ceil((Max.X - Min.X) / SquareCm)) + 1, 1);
    Height = std::max(int32(std::ceil((Max.Y - Min.Y) / SquareCm)) + 1, 1);
    // Squares to visit on each side of a dug vertex: a margin of 60 gives 1 + 3 = 4, so up to 9 by
    // 9 squares per vertex.
    Reach = 1 + int32(std::ceil(MarginCm / SquareCm));
    // Row after row, V * Width + U. The huge start value stands for no dug vertex within reach.
    Distance.assign(size_t(Width) * size_t(Height), 1e30f);
}

// Lowers the distance of the squares round the vertex, measured to their centres. The vertex
// itself may lie outside the grid: its indices may be negative or too large, and the loops clamp
// to the squares that exist.
void FZorvDugGrid::AddDugVertex(double X, double Y)
{
    const int32 I = int32(std::floor((X - Origin.X) / SquareCm)), J = int32(std::floor((Y - Origin.Y) / SquareCm));
    for (int32 V = std::max(J - Reach, 0); V <= std::min(J + Reach, Height - 1); ++V)
    {
        for (int32 U = std::max(I - Reach, 0); U <= std::min(I + Reach, Width - 1); ++U)
        {
            const double CX = Origin.X + (U + 0.5) * SquareCm, CY = Origin.Y + (V + 0.5) * SquareCm;
            const float D = float(std::sqrt((CX - X) * (CX - X) + (CY - Y) * (CY - Y)));
            float& Cell = Distance[size_t(V) * size_t(Width) + size_t(U)];
            Cell = std::min(Cell, D);
            // Set only when a square was really reached, so a vertex too far outside leaves HasDug
            // false.
            bAny = true;
        }
    }
}

bool FZorvDugGrid::IsNearDug(double X, double Y, float RadiusCm) const
{
    if (!bAny)
    {
        return false;
    }
    const int32 I = int32(std::floor((X - Origin.X) / SquareCm)), J = int32(std::floor((Y - Origin.Y) / SquareCm));
    if (I < 0 || J < 0 || I >= Width || J >= Height)
    {
        return false;
    }
    // The whole square answers alike, by the distance from its centre. A radius of 18 is true for
    // squares whose centre lies less than 28 cm from a dug vertex.
    return Distance[size_t(J) * size_t(Width) + size_t(I)] < RadiusCm + 10.f;
}

// Solves for the weights of the second and third corner seen from above, then blends the heights.
// With corners (0,0,0), (100,0,10), (0,100,20) and the point (25,50), the determinant is 10000,
// the weights are 0.25 and 0.5, and the height is 2.5 + 10 = 12.5. Either winding works. The
// triangle must have an area, and OutPoint is left alone on false.
bool FZorvGrowingSurface::FFrame::Lift(double X, double Y, FVector& OutPoint) const
{
    const double PX = X - AX, PY = Y - AY;
    const double NB = PX * E2Y - E2X * PY, NC = E1X * PY - PX * E1Y;
    // Most candidates tested lie outside: the signs of the numerators tell without dividing
    // (for a determinant this size no quotient can round to zero).
    if (std::fabs(Det) <= 1e100 && (Det > 0.0 ? (NB < 0.0 || NC < 0.0) : (NB > 0.0 || NC > 0.0)))
    {
        return false;
    }
    const double WB = NB / Det, WC = NC / Det;
    // Points exactly on an edge count as inside, so a candidate on an edge shared by two triangles
    // is taken by both.
    if (WB < 0.0 || WC < 0.0 || WB + WC > 1.0)
    {
        return false;
    }
    OutPoint = FVector(X, Y, AZ + WB * DZB + WC * DZC);
    return true;
}

FZorvGrowingSurface::FZorvGrowingSurface(const TArray<FZorvGrowingTriangle>& InTriangles)
{
    Reserve(InTriangles.size());
    for (const FZorvGrowingTriangle& T : InTriangles)
    {
        Add(FFrame(T.A, T.B, T.C));
    }
    Finish();
}

void FZorvGrowingSurface::Reserve(size_t NumTriangles)
{
    // Frames and Loose run in parallel: the same index means the same triangle in both.
    Frames.reserve(NumTriangles);
    Loose.reserve(NumTriangles);
}

void FZorvGrowingSurface::Finish()
{
    // BinsX at 0 marks the surface as not binned, which Sample reads as the sign to go triangle by
    // triangle. Both early returns below leave it so.
    BinsX = BinsY = 0;
    SmallStarts.clear();
    SmallTriangles.clear();
    BigStarts.clear();
    BigTriangles.clear();
    if (Frames.empty())
    {
        return;
    }
    if (!std::isfinite(MinX) || !std::isfinite(MaxX) || !std::isfinite(MinY) || !std::isfinite(MaxY) || MaxX - MinX > 1e7 || MaxY - MinY > 1e7)
    {
        // Ground this large or broken is never a grass cell: its triangles are sampled one
        // after another.
        return;
    }
    // From here MinX and MinY are the origin of the bins, no longer the bare extent; a second
    // Finish would move them again. Every loose box starts at or after them, so the casts below
    // truncate non-negative values and act as floor.
    MinX -= BinSlackCm;
    MinY -= BinSlackCm;
    // A ground from 0 to 100 cm starts at -1 and gives int(102 / 25) + 1 = 5 bins.
    BinsX = int32((MaxX + BinSlackCm - MinX) * BinsPerCm) + 1;
    BinsY = int32((MaxY + BinSlackCm - MinY) * BinsPerCm) + 1;
    // Nearly every triangle of the ground reaches no further than into the next bin along
    // each axis: it is filed once, under the bin of its lowest corner, and a candidate looks
    // in its own bin and the three below and left of it. The few larger ones are filed under
    // every bin they reach. A triangle without an area seen from above takes no candidate, so
    // it is left out.
    const auto SpanOf = [this](const FLoose& Box, int32& X0, int32& X1, int32& Y0, int32& Y1) {
        X0 = int32((Box.MinX - MinX) * BinsPerCm);
        X1 = std::min(int32((Box.MaxX - MinX) * BinsPerCm), BinsX - 1);
        Y0 = int32((Box.MinY - MinY) * BinsPerCm);
        Y1 = std::min(int32((Box.MaxY - MinY) * BinsPerCm), BinsY - 1);
    };
    const size_t NumBins = size_t(BinsX) * size_t(BinsY);
    // One slot more than there are bins: the count of bin B goes into slot B + 1, so the running
    // sum turns counts into starts and the last slot holds the total.
    SmallStarts.assign(NumBins + 1, 0);
    BigStarts.assign(NumBins + 1, 0);
    const int32 Count = int32(Frames.size());
    // Each triangle's bin when it is small, -1 when it is large, -2 without an area.
    TArray<int32> Filed(static_cast<size_t>(Count));
    bool bAnyBig = false;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (!Frames[size_t(Index)].HasArea())
        {
            Filed[size_t(Index)] = -2;
            continue;
        }
        int32 X0, X1, Y0, Y1;
        SpanOf(Loose[size_t(Index)], X0, X1, Y0, Y1);
        // A triangle 20 cm wide has a loose box of 22 cm, less than a bin, so it is always small
        // along that axis.
        if (X1 <= X0 + 1 && Y1 <= Y0 + 1)
        {
            const int32 Bin = Y0 * BinsX + X0;
            Filed[size_t(Index)] = Bin;
            ++SmallStarts[size_t(Bin) + 1];
            continue;
        }
        Filed[size_t(Index)] = -1;
        bAnyBig = true;
        for (int32 Y = Y0; Y <= Y1; ++Y)
        {
            // Points one slot on, so that Row[X] counts bin (X, Y) in the slot after its own, as
            // for the small ones.
            int32* Row = &BigStarts[size_t(Y) * size_t(BinsX) + 1];
            for (int32 X = X0; X <= X1; ++X)
            {
                ++Row[X];
            }
        }
    }
    // Counts of 2, 0 and 3 become the starts 0, 2, 2, 5: bin 2 owns entries 2 to 4 and bin 1 owns
    // none.
    for (size_t B = 1; B <= NumBins; ++B)
    {
        SmallStarts[B] += SmallStarts[B - 1];
    }
    SmallTriangles.resize(size_t(SmallStarts.back()));
    // A copy of the starts serves as the write position of each bin, since the starts themselves
    // must survive for Sample. Filling in triangle order leaves each bin's list ascending.
    TArray<int32> Fill(SmallStarts.begin(), SmallStarts.end() - 1);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (Filed[size_t(Index)] >= 0)
        {
            SmallTriangles[size_t(Fill[size_t(Filed[size_t(Index)])]++)] = Index;
        }
    }
    // BigTriangles stays empty here, and Sample then skips the big lists altogether.
    if (!bAnyBig)
    {
        return;
    }
    for (size_t B = 1; B <= NumBins; ++B)
    {
        BigStarts[B] += BigStarts[B - 1];
    }
    BigTriangles.resize(size_t(BigStarts.back()));
    Fill.assign(BigStarts.begin(), BigStarts.end() - 1);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (Filed[size_t(Index)] != -1)
        {
            continue;
        }
        int32 X0, X1, Y0, Y1;
        // Must give the same span as in the counting pass, or entries would spill into the next
        // bin's part of the list.
        SpanOf(Loose[size_t(Index)], X0, X1, Y0, Y1);
        for (int32 Y = Y0; Y <= Y1; ++Y)
        {
            int32* Row = &Fill[size_t(Y) * size_t(BinsX)];
            for (int32 X = X0; X <= X1; ++X)
            {
                BigTriangles[size_t(Row[X]++)] = Index;
            }
        }
    }
}

// Wraps the other overload: Decide takes every candidate and only remembers it, and Keep places
// the remembered one. This works because Keep follows its own Decide before the next candidate is
// offered.
void FZorvGrowingSurface::Sample(float Spacing, uint32 Salt, int32 Seed, const std::function<bool(const FVector&)>& IsSolid,
                                 const std::function<void(int32, const FVector&, uint32)>& Place) const
{
    int32 Index = 0;
    FVector Point;
    uint32 State = 0;
    Sample(
        Spacing, Salt, Seed, IsSolid,
        [&](int32 InIndex, const FVector& InPoint, uint32 InState) {
            Index = InIndex;
            Point = InPoint;
            State = InState;
            return true;
        },
        [&] { Place(Index, Point, State); });
}

void FZorvGrowingSurface::Sample(float Spacing, uint32 Salt, int32 Seed, const std::function<bool(const FVector&)>& IsSolid,
                                 const std::function<bool(int32, const FVector&, uint32)>& Decide, const std::function<void()>& Keep) const
{
    if (!ValidSpacing(Spacing) || Frames.empty())
    {
        return;
    }
    if (BinsX == 0)
    {
        for (int32 Index = 0; Index < int32(Frames.size()); ++Index)
        {
            // Decide's answer does not depend on the probes, so it may come first.
            SampleFrame(Frames[size_t(Index)], Spacing, Salt, Seed, [&](const FVector& P, uint32 State) {
                if (Decide(Index, P, State) && ProbesSolid(P, IsSolid))
                {
                    Keep();
                }
            });
        }
        return;
    }
    // Every square over the triangles once: its candidate, then the triangles of its bin that
    // take it. A triangle visits its squares row by row, so the hits, found in that order,
    // sorted stably by triangle give the order of sampling triangle after triangle.
    struct FHit
    {
        int32 Triangle;
        uint32 State;
        FVector Point;
    };
    TArray<FHit> Hits;
    // MinX and MinY carry the binning slack, so a few squares may lie beyond the triangles; their
    // candidates simply hit nothing.
    const int32 I0 = int32(std::floor(MinX / Spacing)), I1 = int32(std::floor(MaxX / Spacing));
    const int32 J0 = int32(std::floor(MinY / Spacing)), J1 = int32(std::floor(MaxY / Spacing));
    // Nearly every square's candidate lands on one triangle of a cell's ground.
    Hits.reserve(size_t(I1 - I0 + 1) * size_t(J1 - J0 + 1));
    for (int32 J = J0; J <= J1; ++J)
    {
        for (int32 I = I0; I <= I1; ++I)
        {
            const uint32 L = ZorvGroundScatter::SquareKey(I, J, Salt, Seed);
            const double X = (I + ZorvCounterDraw::Fraction(L + 1)) * Spacing, Y = (J + ZorvCounterDraw::Fraction(L)) * Spacing;
            const double BX = (X - MinX) * BinsPerCm, BY = (Y - MinY) * BinsPerCm;
            // Written with negations so that a NaN is refused too. The check comes before the
            // casts because a square at the border can put its candidate outside the bins.
            if (!(BX >= 0.0) || !(BY >= 0.0) || BX >= BinsX || BY >= BinsY)
            {
                continue;
            }
            const int32 CX = int32(BX), CY = int32(BY);
            const auto Test = [&](int32 Index) {
                const FLoose& Box = Loose[size_t(Index)];
                // The cheap box test spares most triangles of the bins the full one.
                if (X < Box.MinX || X > Box.MaxX || Y < Box.MinY || Y > Box.MaxY)
                {
                    return;
                }
                const FFrame& Frame = Frames[size_t(Index)];
                FVector Point;
                // SampleFrame visits only the squares of the triangle's own range; Holds applies
                // the same limit here, so rounding at a border cannot add a hit that the other
                // path lacks.
                if (Frame.Lift(X, Y, Point) && FSquareRange(Frame.MinX, Frame.MaxX, Frame.MinY, Frame.MaxY, Spacing).Holds(I, J))
                {
                    Hits.push_back({Index, L + 2, Point});
                }
            };
            // The small triangles of this bin and the one left of it are filed side by side,
            // and so are those of the two bins below.
            const size_t Left = size_t(std::max(CX - 1, 0));
            // With 10 bins a row, a candidate in bin (3, 2) reads bins 12 to 13 and 22 to 23, each
            // pair as one run. At column or row 0 the clamp leaves just the bins that exist. A
            // small triangle is filed once, so it is tested at most once per candidate.
            for (int32 Row = std::max(CY - 1, 0); Row <= CY; ++Row)
            {
                const size_t RowStart = size_t(Row) * size_t(BinsX);
                for (int32 At = SmallStarts[RowStart + Left], End = SmallStarts[RowStart + size_t(CX) + 1]; At < End; ++At)
                {
                    Test(SmallTriangles[size_t(At)]);
                }
            }
            if (!BigTriangles.empty())
            {
                const size_t Bin = size_t(CY) * size_t(BinsX) + size_t(CX);
                for (int32 At = BigStarts[Bin]; At < BigStarts[Bin + 1]; ++At)
                {
                    Test(BigTriangles[size_t(At)]);
                }
            }
        }
    }
    // The sort has to be stable: hits of one triangle compare equal and must keep their square
    // order.
    std::stable_sort(Hits.begin(), Hits.end(), [](const FHit& A, const FHit& B) { return A.Triangle < B.Triangle; });
    for (const FHit& Hit : Hits)
    {
        // Decide comes first so that dropped candidates cost no probes, and Keep follows at once
        // because it refers to the candidate Decide last took.
        if (Decide(Hit.Triangle, Hit.Point, Hit.State) && ProbesSolid(Hit.Point, IsSolid))
        {
            Keep();
        }
    }
}

namespace ZorvGroundScatter
{
FIntPoint CellOfChunk(const FIntVector& Chunk)
{
    // Integer division truncates towards zero, so negatives are handled apart: chunks -2 and -1 go
    // to cell -1 and chunk -3 to cell -2, while -1 / 2 would put chunk -1 into cell 0.
    auto FloorHalf = [](int32 V) { return V >= 0 ? V / 2 : -((-V + 1) / 2); };
    return FIntPoint(FloorHalf(Chunk.X), FloorHalf(Chunk.Y));
}

// 1.35 is the scale PlaceClump reaches at a draw of 1. A half extent of 50 gives 67.5 cm, more
// than the 0.9 * 1.35 * 50 = 60.75 it then asks the dug grid for.
float Margin(float LargestHalfExtentCm) { return std::max(60.f, 1.35f * LargestHalfExtentCm); }

uint32 SquareKey(int32 I, int32 J, uint32 Salt, int32 Seed)
{
    // Unsigned arithmetic wraps by definition, so negative squares and seeds hash the same
    // everywhere. Changing a constant moves every candidate.
    return SeedMix(SeedMix(uint32(I) * 73856093u, uint32(J) * 19349663u), Salt + uint32(Seed) * 0x85EBCA77u);
}


void SampleTriangle(const FZorvGrowingTriangle& T, float Spacing, uint32 Salt, int32 Seed, const std::function<bool(const FVector&)>& IsSolid,
                    const std::function<void(const FVector&, uint32)>& Place)
{
    // Unlike the surface's Decide, Place runs only after the probes have passed.
    SampleFrame(FZorvGrowingSurface::FFrame(T.A, T.B, T.C), Spacing, Salt, Seed, [&](const FVector& Point, uint32 State) {
        if (ProbesSolid(Point, IsSolid))
        {
            Place(Point, State);
        }
    });
}

bool PlaceClump(const FVector& P, const FVector& N, uint32 State, const FVector2D& Offset, const FZorvDugGrid& Dug, const float (&HalfExtents)[3],
                int32& OutClump, FTransform& OutTransform)
{
    // Each noise field is read only where the draw leaves its answer open.
    const auto B = [&] { return FMath::PerlinNoise2D(float(P.X / 1600.0 + 4.1 + Offset.X), float(P.Y / 1600.0 + 7.3 + Offset.Y)); };
    const auto D = [&] { return FMath::PerlinNoise2D(float(P.X / 2300.0 - 9.4 - Offset.X), float(P.Y / 2300.0 + 2.6 - Offset.Y)); };
    // One draw picks the clump: 0.03 gives clump 1 without reading noise, 0.2 gives clump 1 only
    // where D is above 0.28 and otherwise clump 0, and 0.5 gives clump 2 only where B is above
    // 0.22. The draws for turn and scale follow in a fixed order; swapping them changes the grass.
    const float E = ZorvCounterDraw::Draw(State);
    // B below 0.32 where d is above 0.28, else below 0.05; C above 0.4 where b is above 0.22,
    // else above 0.9.
    if (E < 0.05f || (E < 0.32f && D() > 0.28f))
    {
        OutClump = 1;
    }
    else if (E > 0.9f || (E > 0.4f && B() > 0.22f))
    {
        OutClump = 2;
    }
    else
    {
        OutClump = 0;
    }
    const FQuat Rotation = StandingRotation(LeanUp(N), ZorvCounterDraw::Draw(State));
    const float Scale = 0.75f + 0.6f * ZorvCounterDraw::Draw(State);
    // A clump without a usable extent counts as 20 cm.
    const float Half = HalfExtents[OutClump] > 0.f ? HalfExtents[OutClump] : 20.f;
    // At scale 1 and a half extent of 20 the radius is 18 cm. On this return OutClump is already
    // set but OutTransform is not, so callers must go by the result.
    if (Dug.IsNearDug(P.X, P.Y, 0.9f * Scale * Half))
    {
        return false;
    }
    // Sinks 2 cm along the surface normal, not along the leaned up direction.
    OutTransform = FTransform(Rotation, P - N * 2.0, FVector(Scale, Scale, Scale));
    return true;
}

bool StandsUp(int32 Kind)
{
    // Read once per kind: every candidate asks.
    static const struct FStanding
    {
        bool bUp[NumKinds];
        FStanding()
        {
            for (int32 K = 0; K < NumKinds; ++K)
            {
                const char* Path = Kinds[K].MeshPath;
                // Case matters in this search, and any match counts as true. Clover is not listed,
                // so it lies along the surface.
                bUp[K] = std::strstr(Path, "Fern") || std::strstr(Path, "Tuft") || std::strstr(Path, "Mushroom");
            }
        }
    } Standing;
    // A kind out of range is answered with false before the table is read.
    return Kind >= 0 && Kind < NumKinds && Standing.bUp[Kind];
}

bool IsPlant(int32 Kind)
{
    // Kind must be a valid row, as nothing checks it here. The search ignores case and differs
    // from StandsUp: clover is a plant that does not stand, and mushrooms stand but are no plants.
    const char* Path = Kinds[Kind].MeshPath;
    return strcasestr(Path, "Fern") || strcasestr(Path, "GrassTuft") || strcasestr(Path, "Clover");
}

bool PlaceScatter(int32 Kind, const FVector& P, const FVector& N, uint32 State, const FVector2D& Offset, const FZorvDugGrid& Dug, float HalfExtentCm,
                  FTransform& OutTransform)
{
    const FZorvScatterKind& Row = Kinds[Kind];
    // Only patchy kinds spend a draw here, so switching the flag of a kind also changes the turn
    // and scale of its pieces.
    if (Row.bPatchy)
    {
        const float Noise = FMath::PerlinNoise2D(float(P.X / 900.0 + 3.7 * Kind - Offset.Y), float(P.Y / 900.0 - 2.9 * Kind + Offset.X));
        // Noise of -0.15 or less gives weight 0, 0.025 gives 0.5, and 0.2 or more gives 1, where
        // the patch is full.
        const float Weight = std::clamp((Noise + 0.15f) / 0.35f, 0.f, 1.f);
        if (ZorvCounterDraw::Draw(State) > Weight)
        {
            return false;
        }
    }
    const FVector Up = StandsUp(Kind) ? LeanUp(N) : N;
    const FQuat Rotation = StandingRotation(Up, ZorvCounterDraw::Draw(State));
    // A draw of 0.5 between 1.6 and 3.4 gives a scale of 2.5.
    const float Scale = Row.ScaleMin + (Row.ScaleMax - Row.ScaleMin) * ZorvCounterDraw::Draw(State);
    const float Half = HalfExtentCm > 0.f ? HalfExtentCm : 20.f;
    if (Dug.IsNearDug(P.X, P.Y, 0.9f * Scale * Half))
    {
        return false;
    }
    // The sink depth is in plain centimetres and does not grow with the scale.
    OutTransform = FTransform(Rotation, P - N * double(Row.SinkCm), FVector(Scale, Scale, Scale));
    return true;
}

FLinearColor InstanceTint(int32 Kind, int32 J)
{
    // Brightness runs from 0.85 to 1.15 with the fraction, and 0.5 leaves the tint as it is. It
    // depends only on the kind and the index, so an instance that changes its index changes its
    // shade. Channels are not clamped: a white tint can exceed 1.
    const float F = 0.85f + 0.3f * ZorvCounterDraw::Fraction(uint32(Kind) + uint32(J) * 0x9E3779B1u);
    const FLinearColor& T = Kinds[Kind].Tint;
    return FLinearColor(T.R * F, T.G * F, T.B * F, 1.f);
}
} // namespace ZorvGroundScatter
