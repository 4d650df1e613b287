#pragma once
// UZorvGrabComponent: grabbing and carrying bodies. Nothing is grabbed until grabbing arrives.
// Game thread only.

#include "Engine/World/ActorComponent.h"

class UZorvGrabComponent : public UActorComponent
{
    ZCLASS(UZorvGrabComponent, UActorComponent, Zorvane)
public:
    UZorvGrabComponent();
    /// Whether something is held (never yet).
    bool IsGrabbing() const { return false; }
};
