#pragma once
// AZorvSplineSegment: one laid length of a line (track or belt) along a curve. The builder
// reads where a segment ends and which way it runs there, so that the next one continues from
// it. Until the lines arrive a segment has no length: it ends where it starts, running along
// its facing. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/World/Actor.h"

class AZorvSplineSegment : public AActor
{
    ZCLASS(AZorvSplineSegment, AActor, Zorvane)
public:
    AZorvSplineSegment();
    /// Length along the curve, cm.
    virtual float GetLength() const;
    /// World point at DistanceCm along the curve.
    virtual FVector GetLocationAtDistance(float DistanceCm) const;
    /// Unit direction of the curve at DistanceCm.
    virtual FVector GetDirectionAtDistance(float DistanceCm) const;
};
