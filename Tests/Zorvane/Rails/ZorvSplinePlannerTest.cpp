/*
 * Plans single track segments in a small flat world and compares their points, price, joins and
 * refusal texts with worked numbers. FLineSite builds that world, lays the existing rails and
 * shortens the calls. FindStart turns a point near a rail into a start, and PlanSegment carries a
 * start to an aim. Both take account of the rails already laid, so the order in which a test lays
 * rails and makes plans matters.
 */
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Rails/ZorvLineHost.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvSplinePlanner.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class FListeningWorker : public IZorvWorker
{
public:
    UZorvInventoryComponent* GetHotbar() const override { return nullptr; }
    bool GiveOrSwapItem(const FZorvItemInstance&, const FVector&) override { return false; }
    FText GetPickupPrompt(const FText& Name, const FZorvItemInstance&) const override { return Name; }
    void ClientMessage(const FText& Message) override { Lines.push_back(Message.ToString()); }
    FString Last() const { return Lines.empty() ? FString() : Lines.back(); }
    TArray<FString> Lines;
};

/// A flat site (ground at z = 0, 40 m each way) with the track kind and a track kit.
struct FLineSite : FZorvTestSite
{
    UZorvTrackKind* Track = nullptr;
    UZorvToolDef* Kit = nullptr;
    FZorvLineRules Rules;

    FLineSite() : FZorvTestSite(NM_Standalone)
    {
        // The slab is centred 50 cm down so that its top lies at z = 0, the height expected of
        // knots on the ground.
        World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        World->BeginPlay();
        Track = NewObject<UZorvTrackKind>();
        Kit = AddTool("Rail");
        // Tests that need other limits copy these rules and change single fields, which leaves the
        // site's own set as the baseline.
        Track->GetRules(Kit, Rules);
    }

    // Builds the start by hand without asking FindStart, so a rail close by cannot turn it into a
    // line end. The join test needs this to start 40 cm from a free end.
    FZorvLineStart Ground(const FVector& At, const FVector& Dir = FVector::ZeroVector) const
    {
        FZorvLineStart S;
        S.bSet = true;
        S.Point = At;
        S.Dir = Dir;
        return S;
    }

    /// A straight rail from At along +X of Length, knots every KnotCm.
    AZorvRail* Rail(const FVector& At, float Length, float KnotCm = 0.f)
    {
        AZorvRail* R = World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(At));
        TArray<FVector> Points, Tangents;
        // Without KnotCm the step is the whole length, which gives two knots. Length 600 with
        // KnotCm 200 gives four, at 0, 200, 400 and 600.
        const float Step = KnotCm > 0.f ? KnotCm : Length;
        // The slack of 0.01 cm keeps the last knot if the summed float steps land slightly above
        // Length.
        for (float D = 0.f; D <= Length + 0.01f; D += Step)
        {
            Points.push_back(At + FVector(D, 0, 0));
            // A tangent equal to the chord of its span keeps the Hermite curve straight and evenly
            // paced.
            Tangents.push_back(FVector(Step, 0, 0));
        }
        // A segment spawned after BeginPlay already holds a default 2 m line, which these knots
        // replace.
        R->SetKnotsWorld(Points, Tangents);
        return R;
    }

    // Success and refusal are read from bOk and Error in the plan. A refused plan can still carry
    // points, as the legs test shows.
    FZorvLinePlan Plan(const FZorvLineStart& From, const FVector& Aim, bool bStraight = false, const FZorvLineRules* With = nullptr)
    {
        FZorvLinePlan P;
        UZorvSplinePlanner::PlanSegment(World, Track, With ? *With : Rules, From, Aim, bStraight, P);
        return P;
    }
};
} // namespace

TEST(ZorvSplinePlanner, TenMetresOfTrackOnFlatGroundIsFiveSpansForFortyDollars)
{
    FLineSite Site;
    const FZorvLinePlan P = Site.Plan(Site.Ground(FVector(0, 0, 0)), FVector(1000, 0, 0));
    ASSERT_TRUE(P.bOk) << P.Error.ToString();
    ASSERT_EQ(P.Points.size(), 6u);
    for (size_t K = 0; K < 6; ++K)
    {
        EXPECT_NEAR(P.Points[K].X, 200.0 * double(K), 1e-3) << K;
        EXPECT_NEAR(P.Points[K].Z, 0.0, 1e-3) << K;
        EXPECT_NEAR(P.Tangents[K].X, 200.0, 1e-3) << K;
    }
    EXPECT_EQ(P.MinRadiusCm, 0.f);
    EXPECT_NEAR(P.MaxGradeDeg, 0.f, 0.01f);
    EXPECT_NEAR(P.LengthCm, 1000.f, 1e-2f);
    // 10 m for 4000 cents is 400 cents a metre.
    EXPECT_EQ(P.PriceCents, 4000);
}

TEST(ZorvSplinePlanner, TheEdgesOfPlanning)
{
    FLineSite Site;
    // Too short: the default rules need 1.5 m.
    EXPECT_EQ(Site.Plan(Site.Ground(FVector(0, 0, 0)), FVector(100, 0, 0)).Error.ToString(), "Too short - aim at least 1.5 m away");

    // From a line end pointing +X: an aim 100 degrees off would turn the curve by 200 degrees.
    AZorvRail* Line = Site.Rail(FVector(-600, 0, 0), 600.f);
    FZorvLineStart AtEnd;
    // The rail ends at x = 0, about 22 cm from this point, so the start continues that end.
    UZorvSplinePlanner::FindStart(Site.World, Site.Track, Site.Rules, FVector(10, 20, 0), AtEnd);
    ASSERT_EQ(AtEnd.Kind, EZorvLineStartKind::LineEnd);
    EXPECT_EQ(AtEnd.Segment.Get(), Line);
    const double Off = 100.0 * UE_DOUBLE_PI / 180.0;
    EXPECT_EQ(Site.Plan(AtEnd, FVector(600 * std::cos(Off), 600 * std::sin(Off), 0)).Error.ToString(), "Too tight a turn - aim further ahead");

    // Straight from the end, 30 degrees off: along the end's direction for the projection.
    const double Thirty = 30.0 * UE_DOUBLE_PI / 180.0;
    const FZorvLinePlan Straight = Site.Plan(AtEnd, FVector(600 * std::cos(Thirty), 600 * std::sin(Thirty), 0), true);
    ASSERT_TRUE(Straight.bOk) << Straight.Error.ToString();
    // 600 cm at 30 degrees projects to about 519.6 cm along +X, and the 300 cm sideways are
    // dropped.
    EXPECT_NEAR(Straight.Points.back().X, 600 * std::cos(Thirty), 1e-2);
    EXPECT_NEAR(Straight.Points.back().Y, 0.0, 1e-6);

    // 60 m with nothing there is cut to 40 m; onto a free end that far it is refused.
    const FZorvLinePlan Cut = Site.Plan(Site.Ground(FVector(-3000, 500, 0)), FVector(3000, 500, 0));
    // The limit counts from the start: -3000 + 4000 = 1000.
    EXPECT_NEAR(Cut.Points.back().X, 1000.0, 1e-3);
    AZorvRail* Far = Site.Rail(FVector(3000, 900, 0), 300.f);
    // The aim is about 14 cm from the rail's start, which makes that end the join target. A line
    // cut to 40 m could not reach it, so the plan fails instead of being shortened.
    EXPECT_EQ(Site.Plan(Site.Ground(FVector(-3000, 900, 0)), FVector(3010, 910, 0)).Error.ToString(),
              "Too far to join in one go - lay some track toward it first");
    (void)Far;

    // A free end 40 cm from the start is never joined; one 3 m away is.
    AZorvRail* Near = Site.Rail(FVector(40, 2000, 0), 300.f);
    const FZorvLinePlan NoJoin = Site.Plan(Site.Ground(FVector(0, 2000, 0)), FVector(20, 2010, 0));
    EXPECT_FALSE(NoJoin.JoinSegment.IsValid());
    // The start is now 440 cm from the free end at x = 40, and the aim about 14 cm from it.
    const FZorvLinePlan Join = Site.Plan(Site.Ground(FVector(-400, 2000, 0)), FVector(30, 2010, 0));
    EXPECT_EQ(Join.JoinSegment.Get(), Near);
    EXPECT_FALSE(Join.bJoinAtEnd);
    EXPECT_NEAR(Join.Points.back().X, 40.0, 1e-3) << "the end snaps onto the free end";
}

TEST(ZorvSplinePlanner, OneWayLinesContinueOnlyFromTheirEndAndJoinOnlyIntoAStart)
{
    FLineSite Site;
    FZorvLineRules OneWay = Site.Rules;
    OneWay.bOneWay = true;
    Site.Rail(FVector(0, 0, 0), 400.f);
    FZorvLineStart S;
    UZorvSplinePlanner::FindStart(Site.World, Site.Track, OneWay, FVector(5, 5, 0), S);
    EXPECT_EQ(S.Kind, EZorvLineStartKind::Ground) << "never continued from its start";
    UZorvSplinePlanner::FindStart(Site.World, Site.Track, OneWay, FVector(395, 5, 0), S);
    EXPECT_EQ(S.Kind, EZorvLineStartKind::LineEnd);
    FZorvLinePlan P;
    // This aim and the next are each about 11 cm from an end of the rail, so only the rail's
    // direction tells them apart.
    UZorvSplinePlanner::PlanSegment(Site.World, Site.Track, OneWay, Site.Ground(FVector(400, 800, 0)), FVector(405, 10, 0), false, P);
    EXPECT_FALSE(P.JoinSegment.IsValid()) << "its end is never a join target";
    UZorvSplinePlanner::PlanSegment(Site.World, Site.Track, OneWay, Site.Ground(FVector(0, 800, 0)), FVector(5, 10, 0), false, P);
    EXPECT_TRUE(P.JoinSegment.IsValid()) << "its start is";
}

TEST(ZorvSplinePlanner, BranchesStartAtAnInnerKnotOrClearOfTheEnds)
{
    FLineSite Site;
    AZorvRail* Knotted = Site.Rail(FVector(0, 0, 0), 600.f, 200.f);
    FZorvLineStart S;
    UZorvSplinePlanner::FindStart(Site.World, Site.Track, Site.Rules, FVector(250, 30, 0), S);
    ASSERT_EQ(S.Kind, EZorvLineStartKind::LineSide);
    EXPECT_EQ(S.Segment.Get(), Knotted);
    // The point is 250 cm along, 50 cm past the inner knot at 200, and the branch moves back to
    // that knot.
    EXPECT_NEAR(S.Dist, 200.f, 1e-3f);
    EXPECT_NEAR(S.Point.X, 200.0, 1e-3);
    // With knots only at its two ends, this rail offers no inner knot to snap to, so distance from
    // the ends decides: 100 cm along is refused, 300 cm is accepted.
    Site.Rail(FVector(0, 1000, 0), 600.f);
    UZorvSplinePlanner::FindStart(Site.World, Site.Track, Site.Rules, FVector(100, 1030, 0), S);
    EXPECT_EQ(S.Kind, EZorvLineStartKind::Ground) << "150 cm from the end is too near it";
    UZorvSplinePlanner::FindStart(Site.World, Site.Track, Site.Rules, FVector(300, 1030, 0), S);
    EXPECT_EQ(S.Kind, EZorvLineStartKind::LineSide);
}

TEST(ZorvSplinePlanner, ALineOnLegsKeepsLevelPastTheGroundAndCountsItsSpans)
{
    FLineSite Site;
    FZorvLineRules Legs = Site.Rules;
    Legs.bOnLegs = true;
    Legs.DeckHeightCm = 100.f;
    Legs.MaxLegCm = 150.f;
    Legs.MaxSpanCm = 300.f;
    // From 5 m inside the ground's edge to 5 m beyond it: two knots on legs, three beyond.
    const FZorvLinePlan P = Site.Plan(Site.Ground(FVector(3500, 0, 0)), FVector(4500, 0, 0), false, &Legs);
    // Knots fall every 200 cm: 3500, 3700 and 3900 stand over the slab, 4100, 4300 and 4500 lie
    // past its edge at 4000. The unsupported stretch runs from 3900 to 4500, the 600 cm expected
    // below.
    ASSERT_EQ(P.Points.size(), 6u);
    for (const FVector& Point : P.Points)
    {
        EXPECT_NEAR(Point.Z, 100.0, 1e-3);
    }
    // Legs of 100 cm are within the 150 cm limit, so the span alone causes the refusal.
    EXPECT_NEAR(P.MaxLegCm, 100.f, 1e-3f);
    EXPECT_NEAR(P.MaxSpanCm, 600.f, 1e-2f);
    EXPECT_EQ(P.Error.ToString(), "Too long a span with nothing under it (6 m) - a track spans 3 m between legs");
}
