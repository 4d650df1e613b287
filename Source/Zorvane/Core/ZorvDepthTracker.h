#pragma once
// The server's per-employee state of the crew depth tracking.

#include "Engine/Core/Math/Vector.h"

struct FZorvDepthTracker
{
    /// How long the character has been falling without moving, seconds.
    float StuckSeconds = 0.f;
    /// The character's location on the previous frame, world cm.
    FVector LastLocation = FVector(0, 0, 0);
    bool bHasLastLocation = false;
};
