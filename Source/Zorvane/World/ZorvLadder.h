#pragma once
// AZorvLadder: the ladder a worker puts down from its kit. A worker whose capsule overlaps one
// climbs at the kit's "ClimbSpeed" (metres per second, 2.6 when the kit gives none).
// Game thread only.

#include "Zorvane/World/ZorvPlaceable.h"

class UBoxComponent;

class AZorvLadder : public AZorvPlaceable
{
    ZCLASS(AZorvLadder, AZorvPlaceable, Zorvane)
public:
    AZorvLadder();

    /// Climb speed when the kit gives none, m/s.
    static constexpr float DefaultClimbSpeed = 2.6f;
    /// The kit's "ClimbSpeed", or DefaultClimbSpeed.
    float GetClimbSpeed() const;

    /// The climbable volume the worker's capsule must overlap (60 x 60 x 400 cm by default).
    TObjectPtr<UBoxComponent> ClimbVolume;
};
