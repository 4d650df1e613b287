#pragma once
// IZorvPlacementCheck: a placeable class that decides for itself where and whether one piece of
// it may lie when a worker puts its kit down (a straight piece of track settles on the slope
// under it and refuses a climb too steep). The worker asks the class's default object, so it
// never depends on the placeable classes that stand above it. Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

class UWorld;

class IZorvPlacementCheck
{
public:
    virtual ~IZorvPlacementCheck() = default;

    /// Where a piece put down at Point (world cm) turned to YawDeg lies (OutTransform, written in
    /// every case) and whether it may: false with the reason the worker hears.
    virtual bool CheckPlacement(const UWorld* World, const FVector& Point, float YawDeg, FTransform& OutTransform, FText& OutReason) const = 0;
};
