#pragma once
// AZorvRail: a segment of track, laid in lines with the track kit or put down by hand as one
// straight 2 m piece. The worker's placement ghost and the held-kit placement ask whether a
// straight piece may lie where it is aimed; until the rails' own rules arrive every piece fits,
// lying at the aimed point with the placing yaw. Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Zorvane/Items/ZorvPlacementCheck.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"

class UWorld;

class AZorvRail : public AZorvSplineSegment, public IZorvPlacementCheck
{
    ZCLASS(AZorvRail, AZorvSplineSegment, Zorvane)
public:
    AZorvRail();
    /// Whether a straight track piece may lie at Point (world cm) turned to YawDeg; when it
    /// may, InOutTransform becomes the track's own transform, otherwise OutReason says why
    /// ("TooSteep"). IgnoreRail is a laid piece the ground test looks through (none here).
    /// One bar of track a span, bent along the curve, with a hit box for aim traces.
    void RebuildPieces() override;

    static bool CheckTrackSlope(const UWorld* World, const FVector& Point, float YawDeg, FTransform& InOutTransform, FText& OutReason,
                                const AActor* IgnoreRail = nullptr);
    /// The worker's held-kit placement asks the slope check through the class's default object.
    bool CheckPlacement(const UWorld* World, const FVector& Point, float YawDeg, FTransform& OutTransform, FText& OutReason) const override;
};
