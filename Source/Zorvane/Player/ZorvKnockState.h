#pragma once
// Whether a worker is knocked down. The ragdoll sets it; the depth tracking and the office door
// leave a knocked-down worker alone.

struct FZorvKnockState
{
    /// The worker is down (ragdolled) and not in control.
    bool bDown = false;
};
