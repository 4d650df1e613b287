#pragma once
// The tools the haul scenarios share ("haul", "haulview", "haulcart", "haulmphost" /
// "haulmpclient" and the hoist pair's crewmate lookup): the ground probe, the points a worker
// takes up beside a barrow or cart, the loose piles around a tipping spot, the other player's
// worker, the hopper and its tier art, and the stand-alone crewmate Dave. Game thread only.

#include "Engine/Core/Math/Vector.h"

class AActor;
class AZorvCharacter;
class AZorvSellHopper;
class UStaticMeshComponent;
class UWorld;

namespace ZorvAutoTestHaul
{
/// The ground point (x, y, height) under (X, Y): the shared surface probe.
FVector HaulGroundZ(const UWorld* World, double X, double Y);
/// The point (40, 0, 10) of Vehicle's own frame (forward, right, up in cm, scaled with the
/// actor) in the world: where a worker takes the handles. The zero vector without a vehicle.
FVector BarrowHandlePoint(const AActor* Vehicle);
/// The point (40, -190, 0) of Vehicle's own frame in the world: 190 cm to its left, where a
/// worker stands beside it. The zero vector without a vehicle.
FVector BarrowSidePoint(const AActor* Vehicle);
/// The number of loose piles whose position lies within Radius of At in the horizontal plane.
int32 CountPilesNear(const UWorld* World, const FVector& At, double Radius);
/// The litres of those piles, summed.
float LitresInPilesNear(const UWorld* World, const FVector& At, double Radius);
/// The other player's worker: the first of the world that is not Mine and has a controller.
AZorvCharacter* FindOtherCrewCharacter(UWorld* World, const AZorvCharacter* Mine);
/// The world's sell hopper (the first one found), or none.
AZorvSellHopper* FindHopperNear(const UWorld* World);
/// The part of the hopper's art that Tier adds first (tier 2 adds the first part); none for a
/// tier below 2, past the hopper's parts or without a hopper.
UStaticMeshComponent* HopperTierArt(const AZorvSellHopper* Hopper, int32 Tier);
/// The crewmate Dave: a dressed crew worker spawned 95 cm above Point, facing +x, with no
/// controller. None when the spawn fails.
AZorvCharacter* SpawnDave(UWorld* World, const FVector& Point);
} // namespace ZorvAutoTestHaul
