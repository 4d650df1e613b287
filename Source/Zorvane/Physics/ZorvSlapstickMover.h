#pragma once
// IZorvSlapstickMover: a machine that can run a worker over or smash a crate, as the slapstick
// and the breakables see it: whether it rides rails (the cart rules) or drives (the vehicle
// rules), how fast it goes, who is to blame and what the incident log calls it. Mine carts and
// vehicles implement it, so the physics comedy never depends on their classes. Server, game
// thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class AActor;

class IZorvSlapstickMover
{
public:
    virtual ~IZorvSlapstickMover() = default;

    /// Rides rails: the cart rules (hits from 150 cm/s, crates from 140); else a vehicle's
    /// (hits from 300 cm/s, crates from 250).
    virtual bool IsSlapstickCart() const = 0;
    /// Able to hit anything this frame (a cart on its track and rolling; a vehicle always).
    virtual bool IsSlapstickMoving() const = 0;
    /// World velocity, cm/s.
    virtual FVector GetSlapstickVelocity() const = 0;
    /// Who is to blame: the driver, or the cart's last pusher within 30 s; none otherwise.
    virtual AActor* GetSlapstickInstigator() const = 0;
    /// What the incident log calls it ("Site Dumper", "mine cart", "powered cart").
    virtual FString GetSlapstickName() const = 0;
};
