#pragma once
// ZorvRails: what the track shares beyond one rail: the Track Kit test, the junctions where
// three rail ends meet, and the switches that stand beside them. Usable on any machine; the
// spawn and removal of switches run on the server. Game thread only.

#include "Engine/Core/Math/Vector.h"

class AZorvSplineSegment;
class AZorvTrackSwitch;
class UWorld;
class UZorvToolDef;
struct FZorvTrackJunction;

namespace ZorvRails
{
/// Rail ends closer than this to a point meet there (cm).
constexpr float JunctionRadiusCm = 45.f;
/// A switch governs the junction within this of it (cm).
constexpr float SwitchRadiusCm = 60.f;

/// Whether Tool is the Track Kit (ToolId "Rail").
bool IsTrackKit(const UZorvToolDef* Tool);
/// The junction at Point: exactly three rail ends within 45 cm, the trunk the end the other two
/// fork from, the main line the straighter way on from it. False (a cleared record) otherwise.
bool FindJunction(const UWorld* World, const FVector& Point, FZorvTrackJunction& OutJunction);
/// The first switch closer than RadiusCm to Point, or none.
AZorvTrackSwitch* FindSwitchNear(const UWorld* World, const FVector& Point, float RadiusCm);
/// The switch at a segment's end (true) or start (false).
AZorvTrackSwitch* FindSwitchAtEnd(const AZorvSplineSegment* Segment, bool bAtEnd);
/// Server: a switch at the junction at Point, facing from the trunk into the fork and made from
/// Kit; none without a junction there.
AZorvTrackSwitch* SpawnSwitchAtJunction(UWorld* World, const FVector& Point, const UZorvToolDef* Kit);
/// Server: the switch near Point goes when no junction is left at it.
void RemoveLoneSwitch(UWorld* World, const FVector& Point);
} // namespace ZorvRails
