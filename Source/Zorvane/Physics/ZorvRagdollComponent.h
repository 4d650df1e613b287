#pragma once
// UZorvRagdollComponent: the worker's knock-down body. The knock-down watch reads its phase,
// its quiet time and the pelvis speed to decide when a downed worker has settled. Until the
// physical ragdoll arrives the body has no bones of its own: the phase is whatever the
// character last set, the pelvis speed is the capsule's speed and nothing is flung from the
// hand. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/World/ActorComponent.h"
#include "Zorvane/Physics/ZorvRagdollPhase.h"

class UZorvRagdollComponent : public UActorComponent
{
    ZCLASS(UZorvRagdollComponent, UActorComponent, Zorvane)
public:
    UZorvRagdollComponent();

    EZorvRagdollPhase Phase = EZorvRagdollPhase::Off;
    /// Seconds of world time in the current phase.
    double PhaseSeconds = 0.0;
    /// Limp only: seconds the pelvis has moved slower than 60 cm/s without a break.
    double QuietSeconds = 0.0;

    /// Moves to NewPhase and restarts its clocks.
    void SetPhase(EZorvRagdollPhase NewPhase);
    /// The pelvis bone's speed, cm/s; the owner's speed without bones.
    virtual float GetPelvisSpeed() const;
    /// Throws the held item out of the hand; false when the body cannot (no hand bone yet).
    bool FlingHeldItem(const FVector& Push);
    /// Everyone: the short flinch of a stagger.
    void MulticastHitReact(const FVector& Push);
    void MulticastHitReact_Implementation(const FVector& Push);

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
};
