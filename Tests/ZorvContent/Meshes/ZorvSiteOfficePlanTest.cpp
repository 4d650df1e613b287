// The site office's plan: a worker leaves the room only through the front door, and the spots
// the crew stands on inside are clear of every solid.

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvSiteOfficePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using ZorvSiteOffice::FPiece;

constexpr double Radius = 34.0;     // the worker's capsule
constexpr double HalfHeight = 80.0;

/// Whether the segment A-B passes through Box (slab test).
bool SegmentHitsBox(const FVector& A, const FVector& B, const FBox& Box)
{
    double T0 = 0.0, T1 = 1.0;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        const double From = A[Axis], Delta = B[Axis] - A[Axis];
        const double Lo = Box.Min[Axis], Hi = Box.Max[Axis];
        if (std::abs(Delta) < 1e-9)
        {
            if (From <= Lo || From >= Hi)
            {
                return false;
            }
            continue;
        }
        double Ta = (Lo - From) / Delta, Tb = (Hi - From) / Delta;
        if (Ta > Tb)
        {
            std::swap(Ta, Tb);
        }
        T0 = std::max(T0, Ta);
        T1 = std::min(T1, Tb);
        if (T0 > T1)
        {
            return false;
        }
    }
    return true;
}

/// Whether a worker-sized capsule moved from A to B (centres, cm) meets a solid of the plan:
/// each solid grown by the capsule's radius across and its half height up and down.
bool CapsuleBlocked(const FVector& A, const FVector& B)
{
    for (const FPiece& Piece : ZorvSiteOffice::Pieces())
    {
        if (!Piece.bCollides)
        {
            continue;
        }
        const FBox Grown(Piece.Box.Min - FVector(Radius, Radius, HalfHeight), Piece.Box.Max + FVector(Radius, Radius, HalfHeight));
        if (SegmentHitsBox(A, B, Grown))
        {
            return true;
        }
    }
    return false;
}

struct FWayOut
{
    const char* Name;
    FVector From; // metres, office frame
    FVector To;
};

// Every way out of the room a worker might try, in metres from the office point.
const FWayOut Walls[] = {
    {"front window L", {1.6, -2.8, 1.35}, {4.6, -2.8, 1.35}}, {"front window R", {1.6, 2.8, 1.35}, {4.6, 2.8, 1.35}},
    {"side wall -Y", {0.0, -3.4, 1.15}, {0.0, -6.5, 1.15}},   {"side wall +Y", {0.0, 3.4, 1.15}, {0.0, 6.5, 1.15}},
    {"back doors", {-3.9, 0.0, 1.15}, {-7.5, 0.0, 1.15}},     {"stockroom side", {-3.9, 3.4, 1.15}, {-3.9, 6.5, 1.15}},
    {"side window -Y", {-1.6, -3.4, 1.35}, {-1.6, -6.5, 1.35}}, {"side window +Y", {-1.6, 3.4, 1.35}, {-1.6, 6.5, 1.35}},
};
} // namespace

TEST(ZorvSiteOfficePlan, EveryWallWindowAndBackDoorStopsAWorker)
{
    for (const FWayOut& Way : Walls)
    {
        EXPECT_TRUE(CapsuleBlocked(Way.From * 100.0, Way.To * 100.0)) << Way.Name;
    }
}

TEST(ZorvSiteOfficePlan, TheFrontDoorwayAndTheStepsAreOpenOnceTheDoorIsOpen)
{
    // Through the door gap, across the veranda and down the steps into the yard.
    EXPECT_FALSE(CapsuleBlocked(FVector(0.0, 0.0, 115.0), FVector(500.0, 0.0, 115.0)));
    EXPECT_FALSE(CapsuleBlocked(FVector(150.0, 0.0, 112.0), FVector(560.0, 0.0, 112.0)));
    // The gap is the width of the door leaf (117 cm from its hinge at y -59.4) and no wider.
    EXPECT_LT(ZorvSiteOffice::DoorHinge().Y, -ZorvSiteOffice::DoorHalfGap + 2.0);
    EXPECT_GT(ZorvSiteOffice::DoorHinge().Y + 117.9, ZorvSiteOffice::DoorHalfGap - 2.0);
}

TEST(ZorvSiteOfficePlan, TheCrewsSpotsInsideAreClearOfEverySolid)
{
    // The four player starts (dropping to the floor), where the crew reads the poster, and the
    // spots they wait on afterwards, office frame, cm.
    const FVector Spots[] = {{-13.0, -109.4, 112.0}, {-13.0, 23.6, 112.0}, {-13.0, 157.6, 112.0}, {-13.0, 290.6, 112.0},
                             {-328.0, -220.0, 112.0}, {-248.0, -220.0, 112.0}, {-58.0, -220.0, 112.0}, {152.0, -220.0, 112.0}};
    for (const FVector& Spot : Spots)
    {
        EXPECT_FALSE(CapsuleBlocked(Spot, Spot + FVector(0.0, 0.0, 1.0))) << Spot.X << ", " << Spot.Y;
    }
    // The walk from the middle of the room to the poster's front and along the wait spots.
    EXPECT_FALSE(CapsuleBlocked(FVector(-80.0, -60.0, 112.0), FVector(-328.0, -60.0, 112.0)));
    EXPECT_FALSE(CapsuleBlocked(FVector(-328.0, -60.0, 112.0), FVector(-328.0, -220.0, 112.0)));
    // From every start straight back towards the board's column, and down it to the board.
    for (const double Y : {-109.4, 23.6, 157.6, 290.6})
    {
        EXPECT_FALSE(CapsuleBlocked(FVector(-13.0, Y, 112.0), FVector(-328.0, Y, 112.0))) << Y;
        EXPECT_FALSE(CapsuleBlocked(FVector(-328.0, Y, 112.0), FVector(-328.0, -220.0, 112.0))) << Y;
    }
    EXPECT_FALSE(CapsuleBlocked(FVector(-248.0, -220.0, 112.0), FVector(152.0, -220.0, 112.0)));
}

TEST(ZorvSiteOfficePlan, ThePosterHangsOnTheBackWallBesideTheBackDoors)
{
    const FVector Poster = ZorvSiteOffice::PosterSpot();
    EXPECT_NEAR(Poster.X, ZorvSiteOffice::BackInner + 6.0, 0.01);
    EXPECT_LT(Poster.Y, -80.0 - 100.0); // clear of the doors and the time clock beside it
    EXPECT_GT(Poster.Z, ZorvSiteOffice::FloorTop + 120.0);
    EXPECT_LT(Poster.Z, ZorvSiteOffice::FloorTop + 180.0);
}

TEST(ZorvSiteOfficePlan, TheBuildingMeshCoversTheWholeOfficeUnderItsRoof)
{
    UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_SiteOffice.SM_SiteOffice").TryLoad());
    ASSERT_NE(Mesh, nullptr);
    ASSERT_TRUE(Mesh->GetRenderMesh());
    FRenderVec3 Min{}, Max{};
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    EXPECT_LT(Min.X, ZorvSiteOffice::BackOuter - 10.0);
    EXPECT_GT(Max.X, ZorvSiteOffice::VerandaEnd + 60.0);
    EXPECT_LT(Min.Y, -ZorvSiteOffice::SideOuter);
    EXPECT_GT(Max.Y, ZorvSiteOffice::SideOuter);
    EXPECT_GT(Max.Z, 420.0); // the ridge
    EXPECT_LT(Min.Z, 0.0);   // the floor reaches into the ground
    UStaticMesh* Leaf = Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Camp/SM_Camp_OfficeDoor.SM_Camp_OfficeDoor").TryLoad());
    ASSERT_NE(Leaf, nullptr);
}
