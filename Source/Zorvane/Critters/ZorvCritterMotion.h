#pragma once
// ZorvCritters motion helpers shared by both critters: the detour point around what blocks a
// straight walk, and the dive and climb-out curves of each hiding place. Game thread only.

#include "Zorvane/Critters/ZorvCritters.h"

namespace ZorvCritters
{
/// The N-th walkable point (from 0) that leads around a block between From and Goal.
bool FindDetourPoint(const UWorld* World, const FVector& From, const FVector& Goal, float Radius, float MaxRise, float MaxDrop, const AActor* Ignore,
                     int32 N, FVector& OutPoint);
/// How far along the spot's facing (OutForward) and how far below the start (OutSink, negative
/// above) a dive of progress A (0..1) into Kind has gone, for a dive Depth cm deep.
void ExitMotion(EZorvCritterSpotKind Kind, float A, float Depth, float& OutForward, float& OutSink);
/// Seconds a dive into (or a climb out of) Kind takes.
float ExitDuration(EZorvCritterSpotKind Kind);
} // namespace ZorvCritters
