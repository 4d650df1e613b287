#pragma once
// FZorvGroundSettle: a placed actor's wait for the ground it stands on, which the terrain builds
// after play has begun. Camp fixtures and machines that are put down before the ground exists
// (the hopper, the terminal, the dispenser, the locker, notes) keep one and update it every tick.
// Game thread only.

class AActor;

struct FZorvGroundSettle
{
    bool bDone = false;
    /// How far above the actor the search for its ground starts: well above on open ground; a
    /// little, inside an underground room, so the rock over the room's roof is not taken for it.
    double ReachAboveCm = DefaultReachAboveCm;
    static constexpr double DefaultReachAboveCm = 3000.0;
    /// Settles Actor LiftCm above the ground once the ground is there; done then, or after
    /// two minutes without ground (it keeps its placed height).
    bool Update(AActor& Actor, double LiftCm);

    /// Stands Actor on the ground under its root: a line on the world-static channel from
    /// ReachAboveCm above to 3000 cm below, ignoring the actor; the root goes LiftCm above the hit.
    /// False while the ground there is not built yet. Every machine settles its own copy the same way.
    static bool SettleOnGround(AActor& Actor, double LiftCm, double ReachAboveCm = DefaultReachAboveCm);
};
