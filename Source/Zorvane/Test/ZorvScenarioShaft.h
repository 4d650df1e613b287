#pragma once
// The shaft the "hoist" and "stage" scenarios sink: 3 m square, sunk from above the ground near
// a given point, centred on the 50 cm grid the shaft-fit finder probes on. Authority only.

#include "Engine/Core/Math/Vector.h"

struct FZorvScenarioContext;

namespace ZorvScenarioShaft
{
/// Sinks a shaft DepthCm deep into the ground under Near (its height need only be near the
/// ground's) and keeps its centre and ground height.
void Sink(FZorvScenarioContext& Context, const FVector& Near, float DepthCm);
/// The dug ground's colliders are built: traces meet the shaft as it now is.
bool IsReady(const FZorvScenarioContext& Context);
/// The shaft's centre at the ground, and the ground's height there before digging (cm).
FVector Centre();
double GroundZ();
} // namespace ZorvScenarioShaft
