#include "Zorvane/Rails/ZorvSplineSegment.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvSplineSegment)

AZorvSplineSegment::AZorvSplineSegment() = default;

float AZorvSplineSegment::GetLength() const { return 0.f; }

FVector AZorvSplineSegment::GetLocationAtDistance(float DistanceCm) const
{
    (void)DistanceCm;
    return GetActorLocation();
}

FVector AZorvSplineSegment::GetDirectionAtDistance(float DistanceCm) const
{
    (void)DistanceCm;
    return GetActorRotation().Vector();
}
