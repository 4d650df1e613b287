#pragma once
// ZorvFrankieGifts: what Frankie may bring and where he may put it down. The tool groups that
// open as the company grows, and the clearances a drop spot keeps from the claim, the sell
// hoppers, the placed machines and belts, loose items and his own props, all worked on plain
// points so the world queries only gather them. Pure functions; any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Box.h"
#include "Engine/Core/Math/Vector.h"

namespace ZorvFrankieGifts
{
/// 0..2: the larger of the company level's tier (1 from level 3, 2 from level 5) and the count
/// of "Camp.FrankieGifts" flags, at most 2.
int32 GiftTier(int32 CompanyLevel, int32 GiftFlags);
/// The tool ids the tier opens, group 1 first, each group in its own order.
TArray<FString> GiftToolIds(int32 Tier);

/// A placed thing near a candidate spot: a spline segment (belt or rail) is its line A..B.
struct FPlaced
{
    FVector Location = FVector::ZeroVector;
    bool bSpline = false;
    FVector SplineA = FVector::ZeroVector;
    FVector SplineB = FVector::ZeroVector;
    float SplineLength = 0.f;
};

/// Everything a drop spot keeps clear of.
struct FNeighbours
{
    FVector ClaimCentre = FVector::ZeroVector;
    TArray<FVector> Hoppers;
    TArray<FPlaced> Placeables;
    TArray<FBox> LooseItems;
    TArray<FVector> Props;
};

constexpr float ClaimClearance = 480.f;
constexpr float HopperClearance = 240.f;
constexpr float SplineClearance = 280.f;
constexpr float PlaceableClearance = 200.f;
constexpr float ItemClearance = 50.f;
constexpr float PropClearance = 75.f;

/// The points tried for a drop spot near a worker standing on Ground facing Yaw (degrees), in
/// order: rings of 280..720 cm, straight ahead first, then fanning out to behind him.
TArray<FVector> DropCandidatesNear(const FVector& Ground, float Yaw);
/// The points tried by the claim when no worker is about: rings of 270..700 cm round a base
/// 640 cm behind and 260 cm beside the claim centre, facing away from the claim. Z is 0.
TArray<FVector> DropCandidatesByClaim(const FVector& ClaimCentre);

/// Whether Point keeps every clearance (the body-sized overlap test is the world's to add).
bool IsClearOf(const FVector& Point, const FNeighbours& Near);
} // namespace ZorvFrankieGifts
