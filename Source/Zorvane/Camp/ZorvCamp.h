#pragma once
// ZorvCamp: where the camp's fixed things stand that the site itself puts down at the start of
// play (the staff locker, and on a new site the crates, barrels and boulders left about it).
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Transform.h"

class AZorvBreakable;
class AZorvLocker;
enum class EZorvBreakableKind : uint8;
class UWorld;

namespace ZorvCamp
{
/// The locker's spot: (-4825, -403) on the ground found by a line down from z 140 to -380
/// on the world-static channel; height 20 with no ground there. No turn, scale 1.
FTransform PlaceLocker(UWorld* World);
/// Server: spawns the locker at its spot when the world has none yet; the locker, or null.
AZorvLocker* EnsureLocker(UWorld* World);

/// One breakable a new site starts with: its kind and where it stands seen from above (cm),
/// with its turn (degrees).
struct FBreakableSpot
{
    EZorvBreakableKind Kind;
    double X = 0.0;
    double Y = 0.0;
    float Yaw = 0.f;
};
/// How far a spot strays from its base point with the seed, cm on each axis.
inline constexpr double BreakableStrayCm = 40.0;
/// The breakables of a new site of Seed: two crates and a barrel past the office's back
/// corner on the store side, and two boulders at the meadow's edge south-west and south-east
/// of the dig, each a little off its base point and turned by the seed. Clear of the office,
/// the camp's machines, the dig's start and the shaft.
TArray<FBreakableSpot> PlanBreakables(int32 Seed);
/// Server: stands the planned breakables of Seed on the natural ground (a line down from z
/// 3000 to -1000 on the world-static channel must meet the site's ground first: a spot under a
/// building or a machine is left out). False, with nothing spawned, while the ground under a
/// spot is still coming in (no ground actor, a chunk streaming or a line that meets nothing),
/// unless bLastTry, which places those that found ground.
bool PlaceBreakables(UWorld* World, int32 Seed, TArray<AZorvBreakable*>* OutPlaced = nullptr, bool bLastTry = false);
} // namespace ZorvCamp
