// UZorvSplinePlanner: finding a start and planning one segment from it toward the aim.

#include "Zorvane/Rails/ZorvSplinePlanner.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Rails/ZorvSplines.h"

#include <algorithm>
#include <cmath>

// Turns an aim into a start on or off existing lines, then into knots and tangents for one
// segment. FindStart offers a start; PlanSegment copies it into the plan, adjusts it, and works in
// two passes: first the curve seen from above, then the heights along it. Splitting them keeps
// turn radius and grade as separate checks, joined again when the knots are written out. Nothing
// is stored between calls: results go into the caller's start or plan, and lines in the world are
// looked up afresh each time.
#define LOCTEXT_NAMESPACE "ZorvSpline"

namespace
{
/// The lines of a kind: segments of its class or a subclass.
template <typename FVisit> void ForEachLine(const UWorld* World, UClass* Class, FVisit&& Visit)
{
    for (TActorIterator<AZorvSplineSegment> It(World, Class); It; ++It)
    {
        // A return inside a visitor skips just this line and the walk goes on, so visitors that
        // want the nearest line must compare against a best gap they share.
        Visit(*It);
    }
}

FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.0); }

/// The horizontal unit vector of V; zero when it has no horizontal length.
FVector FlatUnit(const FVector& V)
{
    // A nearly vertical vector counts as having no heading; callers get zero instead of a unit
    // vector made from rounding noise.
    const FVector F = Flat(V);
    return F.SizeSquared() < 1e-8 ? FVector::ZeroVector : F.GetSafeNormal(0.0);
}

double Dot2D(const FVector& A, const FVector& B) { return A.X * B.X + A.Y * B.Y; }

// Positive when B lies on the +Y side of a +X facing A. The sign gives the arc its turning side,
// and the size feeds the curvature.
double Cross2D(const FVector& A, const FVector& B) { return A.X * B.Y - A.Y * B.X; }

/// The horizontal Hermite derivative (first and second) at U.
FVector HermiteVelocity(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, double U)
{
    return P0 * (6 * U * U - 6 * U) + T0 * (3 * U * U - 4 * U + 1) + P1 * (6 * U - 6 * U * U) + T1 * (3 * U * U - 2 * U);
}

FVector HermiteAcceleration(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, double U)
{
    return P0 * (12 * U - 6) + T0 * (6 * U - 4) + P1 * (6 - 12 * U) + T1 * (6 * U - 2);
}

// Halves go up, also below zero: 12.5 gives 13 and -2.5 gives -2.
int64 RoundHalfUp(double X) { return int64(std::floor(X + 0.5)); }

FText Metres(float Cm) { return ZorvSplines::MetresText(Cm); }
} // namespace

void UZorvSplinePlanner::SetError(FZorvLinePlan& Plan, const FText& Message)
{
    // Checks run from the basic to the detailed, and a bad aim often trips several, so the
    // earliest message is the one kept.
    if (Plan.Error.IsEmpty())
    {
        Plan.Error = Message;
    }
    Plan.bOk = false;
}

// Searches in two rounds, free ends first and line sides second, so an end within reach wins even
// when a side is closer. When neither is found the start stays at Point with no line attached.
void UZorvSplinePlanner::FindStart(const UWorld* World, const UZorvSplineKind* Kind, const FZorvLineRules& Rules, const FVector& Point,
                                   FZorvLineStart& OutStart)
{
    OutStart = FZorvLineStart();
    OutStart.bSet = true;
    OutStart.Point = Point;
    UClass* Class = Kind ? Kind->GetSegmentClass() : nullptr;
    if (!World || !Class)
    {
        return;
    }
    // The aim usually hits the ground while the line sits at deck height, so the allowed height
    // gap grows with the deck: a 300 cm deck accepts lines less than 450 cm above or below the
    // aim.
    const double Reach = double(Rules.DeckHeightCm) + 150.0;
    // A free end nearby continues that line.
    double Best = 90.0;
    bool bFound = false;
    ForEachLine(World, Class, [&](AZorvSplineSegment* Line) {
        TArray<FZorvLineEnd> Ends;
        Line->GetFreeEnds(Ends, nullptr);
        for (const FZorvLineEnd& End : Ends)
        {
            // A one-way line can be continued from its far end but not from its beginning, where
            // new pieces would run against it.
            if (Rules.bOneWay && !End.bAtEnd)
            {
                continue;
            }
            // Nearness is measured from above, with height tested separately; otherwise a raised
            // deck would use up the 90 cm by its height alone.
            const double Gap = FVector::Dist2D(End.Point, Point);
            if (Gap < Best && std::fabs(End.Point.Z - Point.Z) < Reach)
            {
                Best = Gap;
                bFound = true;
                OutStart.Kind = EZorvLineStartKind::LineEnd;
                OutStart.Point = End.Point;
                OutStart.Dir = End.Dir;
                OutStart.Segment = End.Segment;
                OutStart.bAtEnd = End.bAtEnd;
            }
        }
    });
    if (bFound)
    {
        return;
    }
    // Else a line's side, kept clear of its ends, branches off it.
    Best = 70.0;
    ForEachLine(World, Class, [&](AZorvSplineSegment* Line) {
        const float Length = Line->GetLength();
        // A line shorter than twice the clearance has no spot clear of both ends: with 200 cm
        // clearance, a 350 cm line is passed over.
        if (!Line->CanBranchFrom() || Length < 2.f * Rules.EndClearanceCm)
        {
            return;
        }
        float Along = 0.f;
        double Gap = Line->FindClosestDistance(Point, Along);
        // For raised lines the horizontal gap replaces the measured one, so aiming at the ground
        // below the deck still picks the line. Outside the height reach the measured gap stands.
        if (Rules.DeckHeightCm > 0.f)
        {
            const FVector On = Line->GetLocationAtDistance(Along);
            if (std::fabs(On.Z - Point.Z) < Reach)
            {
                Gap = FVector::Dist2D(On, Point);
            }
        }
        if (!(Gap < Best))
        {
            return;
        }
        if (!Rules.bOneWay && Line->Knots.size() > 2)
        {
            // A two-way line with inner knots branches only at one of them.
            TArray<float> KnotDistances;
            Line->GetKnotDistances(KnotDistances);
            bool bKnot = false;
            float Nearest = 0.f;
            for (size_t K = 1; K + 1 < KnotDistances.size(); ++K)
            {
                const float D = KnotDistances[K];
                // Keeps the inner knot nearest the aimed spot, ignoring knots too close to either
                // end. The first and last knots are outside the loop's range already.
                if (D >= Rules.EndClearanceCm && D <= Length - Rules.EndClearanceCm &&
                    (!bKnot || std::fabs(D - Along) < std::fabs(Nearest - Along)))
                {
                    Nearest = D;
                    bKnot = true;
                }
            }
            if (!bKnot)
            {
                return;
            }
            // The branch point moves to the knot, which may be well away from the aim; the gap
            // compared between lines is still the one to the line itself, not to the knot.
            Along = Nearest;
        }
        else if (Along < Rules.EndClearanceCm || Along > Length - Rules.EndClearanceCm)
        {
            return;
        }
        Best = Gap;
        OutStart.Kind = EZorvLineStartKind::LineSide;
        OutStart.Point = Line->GetLocationAtDistance(Along);
        OutStart.Dir = Line->GetDirectionAtDistance(Along);
        OutStart.Segment = Line;
        OutStart.bAtEnd = false;
        OutStart.Dist = Along;
    });
}

// Refusals after the first check go through SetError without returning, so a refused plan still
// receives its points, length and price. The stages depend on each other's order: the start must
// be settled before the end is chosen, and the end before the curve is shaped.
bool UZorvSplinePlanner::PlanSegment(const UWorld* World, const UZorvSplineKind* Kind, const FZorvLineRules& Rules, const FZorvLineStart& From,
                                     const FVector& Aim, bool bStraight, FZorvLinePlan& OutPlan)
{
    OutPlan = FZorvLinePlan();
    OutPlan.Start = From;
    UClass* Class = Kind ? Kind->GetSegmentClass() : nullptr;
    if (!World || !From.bSet || !Class)
    {
        return false;
    }
    // A reference, so the shifts and turns below end up in the plan's own start while From keeps
    // what the caller asked for.
    FZorvLineStart& S = OutPlan.Start;
    const double Reach = double(Rules.DeckHeightCm) + 150.0;

    // A branch leaves a one-way line beside it, a two-way line either way along it.
    FVector Side = FVector::ZeroVector;
    bool bHasSide = false;
    if (S.Kind == EZorvLineStartKind::LineSide)
    {
        if (Rules.bOneWay)
        {
            const FVector N = FlatUnit(S.Dir);
            Side = FVector(-N.Y, N.X, 0.0);
            // The side begins as one perpendicular of the line and flips when the aim lies on the
            // other, so the branch leaves toward the aim.
            if (Dot2D(Aim - S.Point, Side) < 0.0)
            {
                Side = -Side;
            }
            S.Point += Side * double(Rules.BranchOffsetCm);
            S.Point.Z -= Rules.BranchDropCm;
            // With no direction the branch counts as undirected and runs straight out from its
            // shifted start, unless it joins a free end.
            S.Dir = FVector::ZeroVector;
            bHasSide = true;
        }
        else if (Dot2D(Aim - S.Point, S.Dir) < 0.0)
        {
            S.Dir = -S.Dir;
        }
    }
    const FVector StartPoint = S.Point;
    // Read after the branch adjustments above, which may have cleared or reversed the direction.
    const bool bDirected = !S.Dir.IsNearlyZero(0.001);
    const FVector D0 = bDirected ? FlatUnit(S.Dir) : FVector::ZeroVector;
    // Rise per horizontal cm. The 0.2 floor limits steep directions: (0.8, 0, 0.6) gives 0.75,
    // while straight up gives 5 instead of a division by zero.
    const double S0 = bDirected ? S.Dir.Z / std::max(S.Dir.Size2D(), 0.2) : 0.0;

    // The end joins a free line end near the aim...
    FVector E = Aim;
    FVector EndDir = FVector::ZeroVector;
    bool bJoined = false;
    double Best = 90.0;
    ForEachLine(World, Class, [&](AZorvSplineSegment* Line) {
        TArray<FZorvLineEnd> Ends;
        Line->GetFreeEnds(Ends, nullptr);
        for (const FZorvLineEnd& End : Ends)
        {
            // The end being continued lies at the start itself and must not be offered as the end
            // to join.
            if (S.Kind == EZorvLineStartKind::LineEnd && End.Segment == S.Segment && End.bAtEnd == S.bAtEnd)
            {
                continue;
            }
            // Ends within 50 cm of the start are too near to join, and a one-way line can be
            // joined at its beginning but not at its far end.
            if (FVector::DistSquared(End.Point, StartPoint) < 2500.0 || (Rules.bOneWay && End.bAtEnd))
            {
                continue;
            }
            const double Gap = FVector::Dist2D(End.Point, Aim);
            if (Gap < Best && std::fabs(End.Point.Z - Aim.Z) < Reach)
            {
                Best = Gap;
                bJoined = true;
                E = End.Point;
                // A free end's direction points out of its line. The new segment arrives there
                // heading in, so the direction is reversed.
                EndDir = -End.Dir;
                OutPlan.JoinSegment = End.Segment;
                OutPlan.bJoinAtEnd = End.bAtEnd;
            }
        }
    });
    // ...or merges onto a one-way line's side.
    bool bMerged = false;
    if (Rules.bOneWay && !bJoined)
    {
        Best = 70.0;
        ForEachLine(World, Class, [&](AZorvSplineSegment* Line) {
            const float Length = Line->GetLength();
            // The line the start came from is left out, so a segment can't merge back onto its own
            // source.
            if (Length < 2.f * Rules.EndClearanceCm || Line == From.Segment.Get())
            {
                return;
            }
            float Along = 0.f;
            Line->FindClosestDistance(Aim, Along);
            const FVector On = Line->GetLocationAtDistance(Along);
            const double Gap = FVector::Dist2D(On, Aim);
            // The merge point must be clear of both ends of the line and at least 150 cm from the
            // start as seen from above (22500 is 150 squared).
            if (Gap < Best && std::fabs(On.Z - Aim.Z) <= Reach && Along >= Rules.EndClearanceCm && Along <= Length - Rules.EndClearanceCm &&
                FVector::DistSquared(Flat(On), Flat(StartPoint)) >= 22500.0)
            {
                Best = Gap;
                bMerged = true;
                OutPlan.MergeSegment = Line;
                OutPlan.MergeDist = Along;
                E = On + FVector(0.0, 0.0, Rules.MergeDropCm);
            }
        });
    }
    const bool bJoinOrMerge = bJoined || bMerged;

    // The length limit cuts a free aim short; a join that far is refused.
    double H = FVector::Dist2D(StartPoint, E);
    if (H > Rules.MaxLengthCm)
    {
        if (bJoinOrMerge)
        {
            SetError(OutPlan, FText::Format(LOCTEXT("TooFarJoin", "Too far to join in one go - lay some {0} toward it first"), Rules.Noun));
        }
        else
        {
            // A free aim is pulled back along the same bearing and keeps its height. With a 3000
            // cm limit, an aim 5000 cm away ends 3000 cm out.
            const FVector Toward = FlatUnit(E - StartPoint);
            E = FVector(StartPoint.X + Toward.X * Rules.MaxLengthCm, StartPoint.Y + Toward.Y * Rules.MaxLengthCm, E.Z);
            H = Rules.MaxLengthCm;
        }
    }
    // With start and end practically on top of each other there is no bearing, so a fixed axis
    // stands in to keep the tangents from becoming zero vectors.
    FVector C = H <= 1.0 ? FVector(1.0, 0.0, 0.0) : FlatUnit(E - StartPoint);

    // The horizontal shape: one Hermite curve leaving the start in its direction.
    FVector T0, T1;
    bool bStraightPlan = false;
    if (bJoined)
    {
        // Both directions are fixed here, which one circular arc can't generally satisfy. A free
        // Hermite curve is used with tangents as long as the chord, and the radius check below
        // decides whether it bends too hard.
        T0 = (bDirected ? D0 : C) * H;
        T1 = FlatUnit(EndDir) * H;
    }
    else if (!bDirected || (bStraight && !bMerged))
    {
        FVector Dir = C;
        if (bDirected)
        {
            Dir = D0;
            // Only the part of the aim that lies along the start's direction counts, so aiming
            // 1000 cm away at 60 degrees to the side runs 500 cm straight on.
            const double Ahead = Dot2D(E - StartPoint, D0);
            if (Ahead < Rules.MinLengthCm)
            {
                SetError(OutPlan, LOCTEXT("AimAhead", "Aim further ahead to run straight on"));
            }
            // Clamped even after the refusal above, so that the failed plan still has a forward
            // shape.
            H = std::clamp(Ahead, double(Rules.MinLengthCm), double(Rules.MaxLengthCm));
            E = FVector(StartPoint.X + D0.X * H, StartPoint.Y + D0.Y * H, E.Z);
            C = D0;
        }
        T0 = T1 = Dir * H;
        bStraightPlan = true;
    }
    else
    {
        const FVector Chord = H <= 1.0 ? D0 : C;
        // Signed angle from the start's direction to the chord. A circular arc turns through twice
        // this angle, so the limit below on the doubled value, about 175 degrees, refuses aims
        // more than about 87.5 degrees off straight ahead.
        const double A = std::atan2(Cross2D(D0, Chord), Dot2D(D0, Chord));
        if (std::fabs(2.0 * A) > 3.054326)
        {
            SetError(OutPlan, LOCTEXT("Behind", "Too tight a turn - aim further ahead"));
        }
        FVector Out = D0;
        double Length = H;
        if (std::fabs(A) > 0.001)
        {
            const double Turn = 2.0 * A;
            Out = FVector(D0.X * std::cos(Turn) - D0.Y * std::sin(Turn), D0.X * std::sin(Turn) + D0.Y * std::cos(Turn), 0.0);
            // The Hermite form of a circular arc through both points.
            Length = 2.0 * H * std::tan(std::fabs(Turn) / 4.0) / std::fabs(std::sin(A));
        }
        T0 = D0 * Length;
        T1 = Out * Length;
    }

    if (H < Rules.MinLengthCm)
    {
        SetError(OutPlan, FText::Format(LOCTEXT("TooShort", "Too short - aim at least {0} m away"), Metres(Rules.MinLengthCm)));
    }
    if (bHasSide && H > 1.0 && Dot2D(C, Side) < 0.3)
    {
        SetError(OutPlan, FText::Format(LOCTEXT("AimAway", "Aim away from the {0} to branch off its side"), Rules.Noun));
    }

    // Sample the horizontal curve: its length table and its tightest radius.
    const FVector P0 = Flat(StartPoint), P1 = Flat(E);
    constexpr int32 Samples = 64;
    TArray<FVector> SamplePoints;
    TArray<double> SampleLengths;
    double Tightest = 1e9;
    for (int32 K = 0; K <= Samples; ++K)
    {
        const double U = double(K) / Samples;
        const FVector Point = ZorvSplines::HermitePoint(P0, T0, P1, T1, U);
        // Must come before the new point is appended, since the distance is taken from the last
        // point still in the list.
        SampleLengths.push_back(K == 0 ? 0.0 : SampleLengths.back() + FVector::Dist(SamplePoints.back(), Point));
        SamplePoints.push_back(Point);
        if (!bStraightPlan)
        {
            const FVector V = HermiteVelocity(P0, T0, P1, T1, U);
            const double Cross = std::fabs(Cross2D(V, HermiteAcceleration(P0, T0, P1, T1, U)));
            if (Cross > 0.001)
            {
                // Radius of curvature: speed cubed over the cross product of velocity and
                // acceleration. Nearly straight spots are left out, as the division would blow up
                // there.
                Tightest = std::min(Tightest, std::pow(V.Size2D(), 3.0) / Cross);
            }
        }
    }
    // Zero stands for a plan with no turn worth reporting, not for an infinitely tight one.
    OutPlan.MinRadiusCm = (bStraightPlan || Tightest > 1e8) ? 0.f : float(Tightest);
    if (!bStraightPlan && Tightest < double(Rules.MinRadiusCm) - 1.0)
    {
        SetError(OutPlan, FText::Format(LOCTEXT("TooTight", "Too tight a turn: {0} m radius ({1} needs {2} m) - aim wider"),
                                        Metres(float(Tightest)), Rules.Noun, Metres(Rules.MinRadiusCm)));
    }

    // Knots at even horizontal steps along the curve.
    const double Total = SampleLengths.back();
    // Rounding up keeps steps within the knot spacing: 1000 cm at 300 cm spacing gives 4 steps of
    // 250 cm. There is at least one step, so a plan has two knots or more.
    const int32 N = std::max(1, int32(std::ceil(Total / Rules.KnotSpacingCm)));
    const double Step = Total / N;
    TArray<FVector> KnotXY(size_t(N) + 1);
    TArray<FVector> KnotDir(size_t(N) + 1);
    for (int32 L = 0; L <= N; ++L)
    {
        double U = L == N ? 1.0 : 0.0;
        if (L == 0)
        {
            KnotXY[0] = P0;
        }
        else if (L == N)
        {
            KnotXY[size_t(N)] = P1;
        }
        else
        {
            // Equal steps of U are not equal distances on a curve, so the length table is searched
            // for the interval holding the wanted distance and the knot is interpolated inside it.
            // Halfway through the interval ending at sample 17, U is 16.5 / 64.
            const double Want = L * Step;
            size_t K = 1;
            while (K < SampleLengths.size() - 1 && SampleLengths[K] < Want)
            {
                ++K;
            }
            const double F = (Want - SampleLengths[K - 1]) / std::max(SampleLengths[K] - SampleLengths[K - 1], 0.001);
            KnotXY[size_t(L)] = SamplePoints[K - 1] + (SamplePoints[K] - SamplePoints[K - 1]) * F;
            U = (double(K - 1) + F) / Samples;
        }
        KnotDir[size_t(L)] = FlatUnit(HermiteVelocity(P0, T0, P1, T1, U));
    }

    // Heights: over the ground at the deck height, smoothly; lines on legs keep level over a
    // hollow and never dip into one the ground climbs out of again.
    const double Deck = Rules.DeckHeightCm;
    TArray<double> Z(size_t(N) + 1, 0.0);
    // A ground start is lifted to deck height. A start taken from a line already has the height it
    // needs.
    Z[0] = StartPoint.Z + (S.Kind == EZorvLineStartKind::Ground ? Deck : 0.0);
    TArray<bool> bAheadFound(size_t(N) + 1, false);
    TArray<double> AheadGround(size_t(N) + 1, 0.0);
    if (Rules.bOnLegs)
    {
        // A first pass finds the ground under every knot before any height is set, because the dip
        // rule below has to look ahead. Each trace takes the last ground found as its reference,
        // and a miss leaves that unchanged.
        double Reference = Z[0] - Deck;
        for (int32 J = 1; J <= N; ++J)
        {
            float Ground = 0.f;
            if (ZorvSplines::TraceGroundFrom(World, KnotXY[size_t(J)].X, KnotXY[size_t(J)].Y, Reference, Ground))
            {
                bAheadFound[size_t(J)] = true;
                AheadGround[size_t(J)] = Ground;
                Reference = Ground;
            }
        }
    }
    // The most a step may fall at the steepest allowed grade: 30 degrees over 250 cm is about 144
    // cm.
    const double GradeDrop = std::tan(Rules.MaxGradeDeg * UE_DOUBLE_PI / 180.0) * Step;
    double Slope = bDirected ? S0 : 0.0;
    double Span = 0.0;
    for (int32 J = 1; J <= N; ++J)
    {
        const double Previous = Z[size_t(J - 1)];
        const FVector& XY = KnotXY[size_t(J)];
        float Ground = 0.f;
        const bool bGround = ZorvSplines::TraceGroundFrom(World, XY.X, XY.Y, Previous - Deck, Ground);
        const bool bLastJoined = J == N && bJoinOrMerge;
        double Height;
        if (bLastJoined)
        {
            // The last knot of a join or merge takes the target's height whatever the ground does,
            // or the two lines would not meet.
            Height = E.Z;
        }
        else if (bGround)
        {
            Height = Ground + Deck;
            // Ground that falls away faster than the grade allows is bridged on longer legs by
            // staying level.
            if (Rules.bOnLegs && Height < Previous - GradeDrop)
            {
                Height = Previous;
            }
        }
        else
        {
            // Without ground, a line on legs stays level, while one lying on the ground carries on
            // at the slope of its last step.
            Height = Rules.bOnLegs ? Previous : Previous + Slope * Step;
        }
        if (Rules.bOnLegs && Height < Previous && !bLastJoined)
        {
            double Ahead = bJoinOrMerge ? E.Z : -1e9;
            for (int32 K = J + 1; K <= N; ++K)
            {
                if (bAheadFound[size_t(K)])
                {
                    Ahead = std::max(Ahead, AheadGround[size_t(K)] + Deck);
                }
            }
            // Descends no lower than it must climb back to. From 500, with a hollow at 300 and
            // later ground needing 450, the knot goes to 450; if 600 is needed later it stays at
            // 500; if nothing later is above 300 it drops to 300.
            Height = std::max(Height, std::min(Previous, Ahead));
        }
        Z[size_t(J)] = Height;
        Slope = (Height - Previous) / Step;
        if (Rules.bOnLegs)
        {
            double Leg = -1.0;
            if (bGround)
            {
                if (Height - Ground <= Rules.MaxLegCm)
                {
                    Leg = Height - Ground;
                }
            }
            else if (float Foot = 0.f; ZorvSplines::TraceGround(World, FVector(XY.X, XY.Y, Height), 0.f, Rules.MaxLegCm, Foot))
            {
                Leg = Height - Foot;
            }
            if (Leg >= 0.0)
            {
                OutPlan.MaxLegCm = std::max(OutPlan.MaxLegCm, float(Leg));
                OutPlan.MaxSpanCm = std::max(OutPlan.MaxSpanCm, float(Span));
                Span = 0.0;
            }
            else
            {
                Span += Step;
            }
        }
    }
    // A legless run that lasts to the final knot meets no leg that would record it, so it is
    // counted here.
    OutPlan.MaxSpanCm = std::max(OutPlan.MaxSpanCm, float(Span));

    // Vertical tangents: the start's slope, the joined end's slope, and between them the
    // harmonic mean, which never overshoots at a crest or a dip.
    TArray<double> VT(size_t(N) + 1, 0.0);
    // Tangents are height change per step, not per cm, to match a U running from 0 to 1 over each
    // step. A directed start keeps its line's slope so the deck has no kink there.
    VT[0] = bDirected ? Step * S0 : Z[1] - Z[0];
    VT[size_t(N)] = bJoined ? Step * (EndDir.Z / std::max(EndDir.Size2D(), 0.2)) : Z[size_t(N)] - Z[size_t(N - 1)];
    for (int32 J = 1; J < N; ++J)
    {
        const double A = Z[size_t(J)] - Z[size_t(J - 1)];
        const double B = Z[size_t(J + 1)] - Z[size_t(J)];
        // Rises of 30 and 60 give 40, leaning toward the gentler one. Where the profile turns or
        // is level on one side the tangent is zero, which also avoids dividing by zero.
        VT[size_t(J)] = A * B > 0.0 ? 2.0 / (1.0 / A + 1.0 / B) : 0.0;
    }

    // The steepest grade of the height profile.
    double Steepest = 0.0;
    for (int32 I = 0; I < N; ++I)
    {
        for (int32 K = 0; K <= 8; ++K)
        {
            const double U = K / 8.0;
            // The curve can be steeper between knots than at them, so each step is sampled at nine
            // points. This is the rise per unit of U; dividing by the step makes it a slope.
            const double Rise = (6 * U * U - 6 * U) * Z[size_t(I)] + (3 * U * U - 4 * U + 1) * VT[size_t(I)] + (6 * U - 6 * U * U) * Z[size_t(I + 1)] +
                                (3 * U * U - 2 * U) * VT[size_t(I + 1)];
            Steepest = std::max(Steepest, std::atan(std::fabs(Rise) / Step) * 180.0 / UE_DOUBLE_PI);
        }
    }
    OutPlan.MaxGradeDeg = float(Steepest);
    // Half a degree of slack keeps a line laid right at the limit from being refused over small
    // numeric differences.
    if (Steepest > double(Rules.MaxGradeDeg) + 0.5)
    {
        const int64 Degrees = RoundHalfUp(Steepest);
        SetError(OutPlan, Rules.SteepMessage.IsEmpty()
                              ? FText::Format(LOCTEXT("TooSteep", "Too steep: {0} degrees ({1} climbs {2} at most) - {3}"), Degrees, Rules.Noun,
                                              RoundHalfUp(Rules.MaxGradeDeg), Rules.SteepAdvice)
                              : FText::Format(Rules.SteepMessage, Degrees));
    }
    if (Rules.bOnLegs && Rules.MaxSpanCm > 0.f && OutPlan.MaxSpanCm > Rules.MaxSpanCm)
    {
        SetError(OutPlan, FText::Format(LOCTEXT("TooLongSpan", "Too long a span with nothing under it ({0} m) - a {1} spans {2} m between legs"),
                                        Metres(OutPlan.MaxSpanCm), Rules.Noun, Metres(Rules.MaxSpanCm)));
    }

    for (int32 J = 0; J <= N; ++J)
    {
        OutPlan.Points.push_back(FVector(KnotXY[size_t(J)].X, KnotXY[size_t(J)].Y, Z[size_t(J)]));
        // The horizontal part is scaled to the step as well, so each stretch between knots is a
        // Hermite piece of its own with U from 0 to 1.
        OutPlan.Tangents.push_back(FVector(KnotDir[size_t(J)].X * Step, KnotDir[size_t(J)].Y * Step, VT[size_t(J)]));
    }
    // Priced by the length the laid segment will measure itself, so its refund never tops it.
    OutPlan.LengthCm = ZorvSplines::CurveLengthCm(OutPlan.Points, OutPlan.Tangents);
    OutPlan.PriceCents = ZorvSplines::PriceCents(OutPlan.LengthCm, Rules.CostPerMetreCents);
    // The flag is worked out anew from the message, so a refusal counts here only through a
    // non-empty error text.
    OutPlan.bOk = OutPlan.Error.IsEmpty();
    return OutPlan.bOk;
}

#undef LOCTEXT_NAMESPACE
