#pragma once
// The shaft the "hoist" and "stage" scenarios sink: 3 m square, sunk from above the ground near
// a given point, centred on the 50 cm grid the shaft-fit finder probes on. Authority only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

struct FZorvScenarioContext;

/// What the shaft-fit finder answered over the sunk shaft.
struct FZorvScenarioShaftFit
{
    bool bFits = false;
    FVector Collar = FVector::ZeroVector;
    float MajorCm = 0.f;
    float MinorCm = 0.f;
    FText Why;
};

namespace ZorvScenarioShaft
{
/// Sinks a shaft DepthCm deep into the ground under Near (its height need only be near the
/// ground's) and keeps its centre and ground height.
void Sink(FZorvScenarioContext& Context, const FVector& Near, float DepthCm);
/// Steps 0 and 1 of a shaft scenario: once the site is up, sinks a shaft DepthCm deep 4.2 m from
/// the camp's sell hopper (finishing the run when there is none); once its ground has settled
/// (within 20 s, else the run ends), asks the shaft-fit finder about it. True on that one tick,
/// with the answer in Out; the caller goes on from there.
bool SinkBesideHopper(FZorvScenarioContext& Context, float DepthCm, FZorvScenarioShaftFit& Out);
/// The dug ground's colliders are built: traces meet the shaft as it now is.
bool IsReady(const FZorvScenarioContext& Context);
/// What a floor sweep down the shaft from Collar meets first: the component and its actor's
/// names and the height below Collar, for a check's message.
FString DescribeFloorHit(const FZorvScenarioContext& Context, const FVector& Collar);
/// The shaft's centre at the ground, and the ground's height there before digging (cm).
FVector Centre();
double GroundZ();
} // namespace ZorvScenarioShaft
