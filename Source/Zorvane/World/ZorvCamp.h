#pragma once
// ZorvCamp: where the camp's fixed things stand that the site itself puts down at the start of
// play (the staff locker). Game thread only.

#include "Engine/Core/Math/Transform.h"

class AActor;
class AZorvLocker;
class UWorld;

/// A camp actor's wait for the ground it stands on, which the terrain builds after play has
/// begun. Update it every tick until it reports done.
struct FZorvGroundSettle
{
    bool bDone = false;
    /// Settles Actor LiftCm above the ground once the ground is there; done then, or after
    /// two minutes without ground (it keeps its placed height).
    bool Update(AActor& Actor, double LiftCm);
};

namespace ZorvCamp
{
/// The locker's spot: (-4825, -403) on the ground found by a line down from z 140 to -380
/// on the world-static channel; height 20 with no ground there. No turn, scale 1.
FTransform PlaceLocker(UWorld* World);
/// Stands Actor on the ground under its root: a line on the world-static channel from 3000 cm
/// above to 3000 cm below, ignoring the actor; the root goes LiftCm above the hit. False while
/// the ground there is not built yet. Every machine settles its own copy the same way.
bool SettleOnGround(AActor& Actor, double LiftCm);
/// Server: spawns the locker at its spot when the world has none yet; the locker, or null.
AZorvLocker* EnsureLocker(UWorld* World);
} // namespace ZorvCamp
