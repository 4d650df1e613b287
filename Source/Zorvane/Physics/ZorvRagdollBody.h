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
};
