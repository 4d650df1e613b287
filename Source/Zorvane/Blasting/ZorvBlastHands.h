#pragma once
// IZorvBlastHands: a worker as the blaster in his hands sees him: where his eyes are and where
// he aims (the host's own figures, never the client's), how fast he moves, whether he is knocked
// down, and the refresh of the stick drawn in his hands. The worker pawn implements it, so the
// blaster never depends on the pawn's own class. Game thread only.

#include "Engine/Core/Math/Vector.h"

class AActor;

class IZorvBlastHands
{
public:
    virtual ~IZorvBlastHands() = default;

    /// The hands of Actor; null when it is no worker.
    static IZorvBlastHands* Of(const AActor* Actor);

    /// The host's camera location of the worker, world cm.
    virtual FVector GetHandsEye() const = 0;
    /// The unit direction the worker aims in (his control rotation; his facing without one).
    virtual FVector GetHandsAim() const = 0;
    /// The worker's velocity, cm/s.
    virtual FVector GetHandsVelocity() const = 0;
    /// The worker is knocked down: he can light, grab and place nothing.
    virtual bool AreHandsDown() const = 0;
    /// The stick in hand changed: the first- and third-person held look is built again.
    virtual void RefreshHeldLook() = 0;
};
