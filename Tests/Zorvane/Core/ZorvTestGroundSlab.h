#pragma once
// AZorvTestGroundSlab: solid flat ground for the tests that stand, walk or drop workers without a
// terrain: a blocking slab 80 m across and 1 m thick, centred where it is spawned (spawn it at
// z = -50 for its top to lie at z = 0). Built the same on every machine, so a host and its
// clients can each spawn one.

#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/Actor.h"

class AZorvTestGroundSlab : public AActor
{
    ZCLASS(AZorvTestGroundSlab, AActor, Zorvane)
public:
    AZorvTestGroundSlab();

    /// Half the slab's size: 40 m each way across, 50 cm up and down.
    static constexpr double HalfWidthCm = 4000.0;
    static constexpr double HalfThicknessCm = 50.0;

    TObjectPtr<UBoxComponent> Slab;
};
