/*
 * Settles which tools a gift may be and which points suit it. GiftToolIds turns a tier into a list
 * of ids, the two candidate functions lay out rings of points in order of preference, and
 * IsClearOf tests one point against neighbours the caller has gathered. Nothing here reads the
 * world, so ground height has to come from the caller.
 */
#include "Zorvane/Critters/ZorvFrankieGifts.h"

#include "Engine/Core/Math/Math.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace ZorvFrankieGifts
{
// The larger source wins and they don't add up: level 3 with no flags gives 1, and so does level 3
// with one flag.
int32 GiftTier(int32 CompanyLevel, int32 GiftFlags)
{
    const int32 LevelTier = CompanyLevel >= 5 ? 2 : (CompanyLevel >= 3 ? 1 : 0);
    return std::clamp(std::max(GiftFlags, LevelTier), 0, 2);
}

TArray<FString> GiftToolIds(int32 Tier)
{
    static const char* const Groups[3][5] = {
        {"AirCanister", "WorkLight", "Bucket", "Shovel", "GardenRake"},
        {"TimberLadder", "Pickaxe", "BigBucket", "Ladder", nullptr},
        {"SupportBeam", "Spade2", "Scanner", nullptr, nullptr},
    };
    TArray<FString> Ids;
    // Tiers are cumulative: tier 1 gives the first two groups, nine ids. The nullptr entries just
    // pad the shorter rows.
    for (int32 Group = 0; Group <= std::clamp(Tier, 0, 2); ++Group)
    {
        for (const char* Id : Groups[Group])
        {
            if (Id)
            {
                Ids.emplace_back(Id);
            }
        }
    }
    return Ids;
}

namespace
{
// Horizontal distance from Point to the box's footprint (0 inside it).
double DistToBox2D(const FVector& Point, const FBox& Box)
{
    // Outside the box on an axis one difference is positive, inside it neither is. With X from 0
    // to 100, a point at 130 gives 30 and one at 40 gives 0.
    const double Dx = std::max({Box.Min.X - Point.X, 0.0, Point.X - Box.Max.X});
    const double Dy = std::max({Box.Min.Y - Point.Y, 0.0, Point.Y - Box.Max.Y});
    return std::sqrt(Dx * Dx + Dy * Dy);
}
} // namespace

namespace
{
TArray<FVector> Rings(const FVector& Centre, float BaseYaw, std::initializer_list<float> Distances,
                      std::initializer_list<float> Angles)
{
    TArray<FVector> Points;
    // Tries every angle of one distance before moving outward, so a caller that takes the first
    // good point favours the nearest ring.
    for (const float Distance : Distances)
    {
        for (const float Angle : Angles)
        {
            const double Rad = FMath::DegreesToRadians(static_cast<double>(BaseYaw + Angle));
            Points.push_back(Centre + FVector(std::cos(Rad), std::sin(Rad), 0.0) * Distance);
        }
    }
    return Points;
}
} // namespace

TArray<FVector> DropCandidatesNear(const FVector& Ground, float Yaw)
{
    return Rings(Ground, Yaw, {280.f, 360.f, 460.f, 580.f, 720.f},
                 {0.f, 25.f, -25.f, 50.f, -50.f, 80.f, -80.f, 120.f, -120.f, 180.f});
}

TArray<FVector> DropCandidatesByClaim(const FVector& ClaimCentre)
{
    const FVector Base(ClaimCentre.X - 640.0, ClaimCentre.Y + 260.0, 0.0);
    // The base sits off the claim by a fixed offset, so "away from the claim" is that offset's way.
    const float AwayYaw = static_cast<float>(FMath::RadiansToDegrees(std::atan2(260.0, -640.0)));
    // AwayYaw is about 158 degrees. These points carry Z 0 and IsClearOf compares heights, so they
    // need their real ground height before that test.
    return Rings(Base, AwayYaw, {270.f, 350.f, 440.f, 560.f, 700.f},
                 {55.f, -55.f, 25.f, -25.f, 90.f, -90.f, 0.f, 125.f, -125.f});
}

bool IsClearOf(const FVector& Point, const FNeighbours& Near)
{
    if (FVector::Dist2D(Point, Near.ClaimCentre) < ClaimClearance)
    {
        return false;
    }
    for (const FVector& Hopper : Near.Hoppers)
    {
        if (FVector::Dist2D(Point, Hopper) < HopperClearance)
        {
            return false;
        }
    }
    for (const FPlaced& Placed : Near.Placeables)
    {
        // A spline no longer than 1 cm falls through to the origin test below, as its line says
        // too little.
        if (Placed.bSpline && Placed.SplineLength > 1.f)
        {
            // A belt is measured to its line, which runs far from its actor's origin.
            if (FMath::PointDistToSegment(Point, Placed.SplineA, Placed.SplineB) < SplineClearance)
            {
                return false;
            }
        }
        else if (std::abs(Placed.Location.Z - Point.Z) < 400.0 &&
                 FVector::Dist2D(Point, Placed.Location) < PlaceableClearance)
        {
            return false;
        }
    }
    for (const FBox& Item : Near.LooseItems)
    {
        // Measured to the edge of the item's footprint, not its centre, so a long item keeps its
        // clearance along its whole length. Items without a valid box are skipped.
        if (Item.IsValid && std::abs(Item.GetCenter().Z - Point.Z) <= 300.0 && DistToBox2D(Point, Item) < ItemClearance)
        {
            return false;
        }
    }
    for (const FVector& Prop : Near.Props)
    {
        if (FVector::Dist2D(Point, Prop) < PropClearance)
        {
            return false;
        }
    }
    return true;
}
} // namespace ZorvFrankieGifts
