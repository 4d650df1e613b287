#pragma once
// The rope helpers shared by everything that hangs on a rope (hoist ropes, lamp cables): a
// simulated cable kept between two moving points while "zorv.CableRopes" is on, and the test
// callers use to decide whether to draw their own straight rope instead. Cosmetic and local:
// nothing is built on a dedicated server, nothing replicates. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"

class UMaterialInterface;
class USceneComponent;
class UZorvCableComponent;

namespace ZorvPhysics
{
/// Whether ropes are simulated cables now ("zorv.CableRopes", default 1).
bool CableRopesEnabled();

/// Keeps the cable the caller holds in Rope between Start and End (world cm), creating it on
/// Parent's owner the first time (attached to Parent with absolute transform; 16 links, 6
/// sides, 6 constraint rounds, stiffened; WidthCm thick; Material on slot 0 when given). Its
/// length is max((1 + Slack) x the distance, 1) cm; an existing cable shows only while the
/// points are more than 2 cm apart. Returns the cable, or null (a held cable is then hidden)
/// without a parent or world, on a dedicated server, or with the console variable at 0: the
/// caller draws its straight rope instead.
UZorvCableComponent* UpdateCableRope(TObjectPtr<UZorvCableComponent>& Rope, USceneComponent* Parent, const FVector& Start, const FVector& End,
                                     UMaterialInterface* Material, float WidthCm, float Slack);
} // namespace ZorvPhysics
