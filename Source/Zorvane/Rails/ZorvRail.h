#pragma once
// AZorvRail: a placed piece of track. The worker's placement ghost asks whether a rail kit's
// piece fits where it is aimed. Until the rails arrive every piece fits. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/World/Actor.h"

class UWorld;

class AZorvRail : public AActor
{
    ZCLASS(AZorvRail, AActor, Zorvane)
public:
    AZorvRail();
    /// Whether a rail piece fits at Location (world cm) turned to YawDeg: not too steep.
    static bool CheckTrackSlope(const UWorld* World, const FVector& Location, float YawDeg);
};
