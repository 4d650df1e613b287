#pragma once
// IZorvRagdollBody: a worker as its ragdoll and its grab hands see it: the knock state, the body
// mesh, where it looks from, and the pawn itself for the slapstick records. The worker pawn
// implements it, so the physics comedy never depends on the pawn's own class. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

class AZorvCharacter;
class UEnhancedInputComponent;
class USkeletalMeshComponent;

class IZorvRagdollBody
{
public:
    virtual ~IZorvRagdollBody() = default;

    /// The replicated knock-down number (raised at every knock-down).
    virtual uint8 GetKnockSeq() const = 0;
    /// The replicated knock state says the worker is down.
    virtual bool IsKnockedDown() const = 0;
    /// The third-person body the ragdoll moves; null without one.
    virtual USkeletalMeshComponent* GetRagdollMesh() const = 0;
    /// Where the worker looks from (the camera, cm) and where to (unit).
    virtual void GetGrabView(FVector& OutStart, FVector& OutDirection) const = 0;
    /// Server world time as this machine knows it, s.
    virtual double GetKnockClock() const = 0;
    /// The prompt under the crosshair (the grab hands add theirs to it).
    virtual FText GetFocusPromptText() const = 0;
    virtual void SetFocusPromptText(const FText& Prompt) = 0;
    /// The owning machine's input component of the worker (null elsewhere).
    virtual UEnhancedInputComponent* GetWorkerInput() const = 0;
    /// The pawn, for the slapstick records.
    virtual AZorvCharacter* GetWorkerPawn() = 0;

    // --- What a slapstick incident does to the worker (server) ---
    /// Knocks the worker down for Seconds with the push Impulse (cm/s), throwing the item in
    /// hand with bDropHeld; a worker already down is knocked again.
    virtual void KnockDown(const FVector& Impulse, float Seconds, bool bDropHeld) = 0;
    /// A short shove by Push (cm/s) that leaves the worker standing.
    virtual void Stagger(const FVector& Push) = 0;
    /// Standing and not staggered within the last 0.6 s.
    virtual bool CanBeStaggered() const = 0;
    /// The seconds after getting up in which a hit only staggers.
    virtual bool HasIncidentGrace() const = 0;
    /// The pelvis while ragdolled, else the actor's location.
    virtual FVector GetBodyLocation() const = 0;
    /// Whether the worker was tossed during the current knock-down, and marking it.
    virtual bool WasTossedWhileDown() const = 0;
    virtual void MarkTossedWhileDown() = 0;
};
