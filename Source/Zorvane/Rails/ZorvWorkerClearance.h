#pragma once
// ZorvWorkerClearance: nothing on the site's tracks and shafts moves through a worker. A cart
// rolling or hauled along its rail and a cage going up or down its shaft ask, before they take
// the step, whether a worker stands in the box they are moving into: such a worker is shoved
// aside, out of the way across the travel, and when something behind him (a wall, the shaft
// side) keeps him there the machine stops short instead. Workers riding on top of the box (on a
// cage's floor) are carried, not shoved. Server, game thread only.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Vector.h"

class AActor;
class UWorld;

namespace ZorvWorkerClearance
{
/// Room left between a shoved worker's capsule and the box, cm.
inline constexpr double ShoveMarginCm = 4.0;
/// How far ahead of its body a machine looks for workers, cm.
inline constexpr double LeadCm = 6.0;
/// A worker whose feet are no lower than this under the box's top stands on it, cm.
inline constexpr double RiderToleranceCm = 12.0;

/// The box a machine is about to fill: its centre and rotation in the world and its half
/// extents (cm). Travel is the world direction of the move (need not be unit length; zero
/// checks every worker in the box). Workers behind the box's centre along Travel are not in its
/// way. Every worker in the way is shoved aside with a sweep; false when one could not be moved
/// clear, and the machine must not take the step. Mover is the machine (never shoved).
bool ClearWay(UWorld* World, const FVector& Centre, const FQuat& Rotation, const FVector& HalfExtent, const FVector& Travel, const AActor* Mover);
} // namespace ZorvWorkerClearance
