#pragma once
// AZorvLadder: the ladder a worker puts down from its kit. A worker whose capsule overlaps one
// climbs at the kit's "ClimbSpeed" (metres per second, 2.6 when the kit gives none).
// Game thread only.

#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Building/ZorvPlaceable.h"

class UBoxComponent;

class AZorvLadder : public AZorvPlaceable, public IZorvClimbable
{
    ZCLASS(AZorvLadder, AZorvPlaceable, Zorvane)
public:
    AZorvLadder();

    /// Climb speed when the kit gives none, m/s.
    static constexpr float DefaultClimbSpeed = 2.6f;
    /// The kit's "ClimbSpeed", or DefaultClimbSpeed.
    float GetClimbSpeed() const;

    float GetClimbSpeedCmPerSec() const override { return GetClimbSpeed() * 100.f; }
    bool OverlapsCapsule(const FVector& Centre, float RadiusCm, float HalfHeightCm) const override;
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;

    /// The climbable volume the worker's capsule must overlap: 120 x 80 x 320 cm, from 10 cm
    /// below the root to 310 cm above it.
    TObjectPtr<UBoxComponent> ClimbVolume;
};
