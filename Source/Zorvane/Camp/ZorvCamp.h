#pragma once
// ZorvCamp: where the camp's fixed things stand that the site itself puts down at the start of
// play (the staff locker). Game thread only.

#include "Engine/Core/Math/Transform.h"

class AZorvLocker;
class UWorld;

namespace ZorvCamp
{
/// The locker's spot: (-4825, -403) on the ground found by a line down from z 140 to -380
/// on the world-static channel; height 20 with no ground there. No turn, scale 1.
FTransform PlaceLocker(UWorld* World);
/// Server: spawns the locker at its spot when the world has none yet; the locker, or null.
AZorvLocker* EnsureLocker(UWorld* World);
} // namespace ZorvCamp
