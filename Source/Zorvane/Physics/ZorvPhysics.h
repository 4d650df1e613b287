#pragma once
// ZorvPhysics: pushes of the physics comedy that act on everything loose, not on one body.
// Until the slapstick arrives a radial push moves nothing. Game thread, server only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class AActor;
class UObject;

namespace ZorvPhysics
{
/// Pushes the simulating bodies, workers and breakables within Radius of Centre that are in
/// line of sight, Strength falling off with distance, and damages breakables; the number
/// affected (0 until the slapstick arrives).
int32 ApplyRadialBlast(const UObject* WorldContext, const FVector& Centre, float Radius, float Strength, AActor* Instigator);
} // namespace ZorvPhysics
