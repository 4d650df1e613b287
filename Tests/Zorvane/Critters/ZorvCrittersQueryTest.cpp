// The critters' world queries on a slab with boxes: CanWalk over steps, drops and walls; the
// nine sight samples and the view cone; hiding-spot ranks clamped into the candidates; the dive
// and climb curves; how an item sits in a mouth.

#include "../Core/ZorvTestSite.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Critters/ZorvCritterMotion.h"
#include "Zorvane/Critters/ZorvCritters.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
// A slab whose top lies at TopZ, plus blocks of the given centre and half size.
struct FBlockSite
{
    FZorvTestSite Site;

    explicit FBlockSite(double TopZ = 0.0)
    {
        Site.World->BeginPlay();
        Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(0, 0, TopZ - AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
    }

    void Block(const FVector& Centre, const FVector& Half)
    {
        AZorvTestGroundSlab* Box = Site.World->SpawnActor<AZorvTestGroundSlab>(Centre, FRotator::ZeroRotator);
        Box->Slab->SetBoxExtent(Half);
    }
};
} // namespace

TEST(ZorvCritters, CanWalkStepsRisesDropsAndWalls)
{
    FBlockSite S;
    // A 20 cm step at x 200..300, a 60 cm one at y 1000, a 100 cm pit edge at y -1000 (a raised
    // floor the critter walks off), a 150 cm wall at y 2000.
    S.Block(FVector(250, 0, 10), FVector(50, 100, 10));
    S.Block(FVector(250, 1000, 30), FVector(50, 100, 30));
    S.Block(FVector(0, -1000, 50), FVector(200, 100, 50));
    S.Block(FVector(250, 2000, 75), FVector(20, 100, 75));
    struct FCase
    {
        FVector From, To;
        bool bWalks;
    };
    const FCase Cases[] = {
        {FVector(0, 0, 0), FVector(0.5, 0, 0), true},          // under 1 cm: always
        {FVector(0, 500, 0), FVector(400, 500, 0), true},      // flat
        {FVector(0, 0, 0), FVector(260, 0, 20), true},         // up 20 with rise 40
        {FVector(0, 1000, 0), FVector(260, 1000, 60), false},  // up 60
        {FVector(150, -1000, 100), FVector(400, -1000, 0), false}, // down 100 with drop 80
        {FVector(0, 2000, 0), FVector(500, 2000, 0), false},   // through a wall
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvCritters::CanWalk(S.Site.World, C.From, C.To, 25.f, 40.f, 80.f, nullptr), C.bWalks) << C.From.ToString() << " to " << C.To.ToString();
    }
    EXPECT_FALSE(ZorvCritters::CanWalk(nullptr, FVector(0, 0, 0), FVector(0.5, 0, 0), 25.f, 40.f, 80.f, nullptr));
    FVector Ground;
    ASSERT_TRUE(ZorvCritters::FindGround(S.Site.World, FVector(250, 0, 100), Ground, nullptr, 50.f, 200.f));
    EXPECT_NEAR(Ground.Z, 20.0, 0.01);
}

TEST(ZorvCritters, NineSightSamplesInOrder)
{
    // A body 50 high and 100 long at the origin facing +y (yaw 90): F = (0, 1, 0), R = (-1, 0, 0).
    const TArray<FVector> S = ZorvCritters::SightSamples(FVector(0, 0, 0), 50.f, 100.f, 90.f);
    ASSERT_EQ(S.size(), 9u);
    const FVector Want[9] = {{0, 0, 50}, {0, 0, 30}, {0, 50, 40}, {0, 55, 15}, {0, -40, 30}, {0, -62, 10}, {-20, 0, 25}, {20, 0, 25}, {0, 0, 7.5}};
    for (int32 I = 0; I < 9; ++I)
    {
        EXPECT_NEAR(S[size_t(I)].X, Want[I].X, 1e-6) << I;
        EXPECT_NEAR(S[size_t(I)].Y, Want[I].Y, 1e-6) << I;
        EXPECT_NEAR(S[size_t(I)].Z, Want[I].Z, 1e-6) << I;
    }
    // The view cone: 80 degrees either side; a player on the sample sees it looking anywhere;
    // nothing past 160 m.
    const FZorvViewPoint Looking{FVector(0, 0, 0), FVector(1, 0, 0)};
    EXPECT_TRUE(ZorvCritters::IsInView(Looking, FVector(500, 0, 0)));
    EXPECT_TRUE(ZorvCritters::IsInView(Looking, FVector(std::cos(1.39), std::sin(1.39), 0) * 500.0));
    EXPECT_FALSE(ZorvCritters::IsInView(Looking, FVector(std::cos(1.41), std::sin(1.41), 0) * 500.0));
    EXPECT_FALSE(ZorvCritters::IsInView(Looking, FVector(-300, 0, 0)));
    EXPECT_TRUE(ZorvCritters::IsInView(Looking, FVector(-0.5, 0, 0)));
    EXPECT_FALSE(ZorvCritters::IsInView(Looking, FVector(16001, 0, 0)));
}

TEST(ZorvCritters, NobodyToSeeWithoutPlayers)
{
    FBlockSite S;
    EXPECT_FALSE(ZorvCritters::IsSeenByCrew(S.Site.World, FVector(0, 0, 0), 45.f, 85.f, 0.f, nullptr));
    AZorvTestGroundSlab* Critter = S.Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(0, 0, 20), FRotator::ZeroRotator);
    EXPECT_EQ(ZorvCritters::DescribeSightLines(Critter, 22.f, 45.f), "no players");
}

TEST(ZorvCritters, CrackRanksClampIntoTheCandidates)
{
    // Deep down (under -250 cm) counts as covered: the probes look for walls. One wall faces the
    // point 190 cm out along +x, another 590 cm out along -x.
    FBlockSite S(-300.0);
    S.Block(FVector(290, 0, 0), FVector(100, 1500, 400));
    S.Block(FVector(-690, 0, 0), FVector(100, 1500, 400));
    const FVector Point(0, 0, -300);
    EXPECT_TRUE(ZorvCritters::HasRoofOver(S.Site.World, Point));
    struct FCase
    {
        int32 Rank;
        float Cost;
    };
    // Costs are the probe distances (nobody watches): 190 straight at the near wall; the farthest
    // hit is the far wall at 45 degrees, 590 x sqrt 2 (at 67.5 degrees it lies beyond 1400 cm).
    for (const FCase& C : {FCase{-3, 190.f}, FCase{0, 190.f}, FCase{99, 834.386f}})
    {
        const FZorvCritterSpot Spot = ZorvCritters::FindCrackSpot(S.Site.World, Point, nullptr, C.Rank);
        ASSERT_TRUE(Spot.bValid) << C.Rank;
        EXPECT_EQ(Spot.Kind, EZorvCritterSpotKind::Crack);
        EXPECT_NEAR(Spot.Cost, C.Cost, 0.05f) << C.Rank;
    }
    const FZorvCritterSpot Nearest = ZorvCritters::FindCrackSpot(S.Site.World, Point, nullptr, 0);
    EXPECT_NEAR(Nearest.Location.X, 155.0, 0.01);
    EXPECT_NEAR(Nearest.Facing.X, 1.0, 1e-6);
    // In the open with no terrain there is no candidate.
    FBlockSite Open;
    EXPECT_FALSE(ZorvCritters::FindCrackSpot(Open.Site.World, FVector(0, 0, 0), nullptr, 0).bValid);
}

TEST(ZorvCritters, DiveAndClimbCurves)
{
    struct FCase
    {
        EZorvCritterSpotKind Kind;
        float A, Forward, Sink;
    };
    const float Depth = 92.f;
    const FCase Cases[] = {
        {EZorvCritterSpotKind::River, 0.15f, 19.5f, -18.f},          // the hop's top
        {EZorvCritterSpotKind::River, 1.f, 130.f, 92.f},
        {EZorvCritterSpotKind::Crack, 1.f, 85.f, 0.35f * 92.f},
        {EZorvCritterSpotKind::Crack, 0.5f, 42.5f, 0.7f * 0.25f * 92.f},
        {EZorvCritterSpotKind::Dumpster, 0.225f, 360.f * 0.050625f - 240.f * 0.011390625f, -75.f * 0.70710678f},
        {EZorvCritterSpotKind::Dumpster, 1.f, 120.f, 92.f},
        {EZorvCritterSpotKind::TreeLine, 0.15f, 285.f * 0.0225f - 190.f * 0.003375f, 0.f},
        {EZorvCritterSpotKind::TreeLine, 2.f, 95.f, 92.f},            // clamped to 1
    };
    for (const FCase& C : Cases)
    {
        float F = 0.f, Sink = 0.f;
        ZorvCritters::ExitMotion(C.Kind, C.A, Depth, F, Sink);
        EXPECT_NEAR(F, C.Forward, 0.01f) << int32(C.Kind) << " at " << C.A;
        EXPECT_NEAR(Sink, C.Sink, 0.01f) << int32(C.Kind) << " at " << C.A;
    }
    EXPECT_FLOAT_EQ(ZorvCritters::ExitDuration(EZorvCritterSpotKind::River), 1.2f);
    EXPECT_FLOAT_EQ(ZorvCritters::ExitDuration(EZorvCritterSpotKind::Crack), 1.1f);
    EXPECT_FLOAT_EQ(ZorvCritters::ExitDuration(EZorvCritterSpotKind::Dumpster), 1.0f);
    EXPECT_FLOAT_EQ(ZorvCritters::ExitDuration(EZorvCritterSpotKind::TreeLine), 1.4f);
}

TEST(ZorvCritters, CarryFitHoldsSmallThingsAndDragsLongOnes)
{
    struct FCase
    {
        float Size;
        bool bDragged;
        float Scale;
    };
    for (const FCase& C : {FCase{40.f, false, 1.f}, FCase{60.f, false, 46.f / 60.f}, FCase{120.f, true, 1.f}, FCase{600.f, true, 260.f / 600.f}})
    {
        FVector Offset, Axis;
        float Scale = 0.f;
        bool bDragged = false;
        ZorvCritters::FitCarriedSize(C.Size, false, Offset, Axis, Scale, bDragged);
        EXPECT_EQ(bDragged, C.bDragged) << C.Size;
        EXPECT_NEAR(Scale, C.Scale, 1e-5f) << C.Size;
        if (C.Size == 120.f)
        {
            // Tipped by asin(14 / 120) so the far end touches the ground 17 cm below the mouth.
            EXPECT_NEAR(Axis.Z, -14.0 / 120.0, 1e-6);
            EXPECT_NEAR(Offset.Z + Axis.Z * 60.0, 17.0 - 14.0, 1e-4);
        }
    }
    // A plank's long side goes across the mouth (y), its thin side up.
    const FQuat Q = ZorvCritters::AlignLongestAxis(FVector(200, 10, 5), FVector(0, 1, 0), FVector(0, 0, 1));
    const FVector Long = Q.RotateVector(FVector(1, 0, 0));
    const FVector Thin = Q.RotateVector(FVector(0, 0, 1));
    EXPECT_NEAR(Long.Y, 1.0, 1e-6);
    EXPECT_NEAR(Thin.Z, 1.0, 1e-6);
}

TEST(ZorvCritters, YawsOfDirectionsAndYawsBroughtIntoAHalfTurnEachWay)
{
    EXPECT_FLOAT_EQ(ZorvCritters::YawOf(FVector(0, 5, 0)), 90.f);
    EXPECT_FLOAT_EQ(ZorvCritters::YawOf(FVector(-2, 0, 7)), 180.f);
    EXPECT_FLOAT_EQ(ZorvCritters::YawOf(FVector(3, -3, 0)), -45.f);
    EXPECT_FLOAT_EQ(ZorvCritters::YawOf(FVector(0, 0, 1)), 0.f);
    const float Cases[][2] = {{190.f, -170.f}, {-190.f, 170.f}, {725.f, 5.f}, {180.f, -180.f}, {-180.f, -180.f}, {-45.f, -45.f}};
    for (const auto& C : Cases)
    {
        EXPECT_FLOAT_EQ(ZorvCritters::NormaliseYaw(C[0]), C[1]) << C[0];
    }
}
