#pragma once
// FZorvUseGate: the host's guard on a machine's [E]. A rope, a cage or a lever answers one call
// at a time: calls that follow the last accepted one within the interval (a held key, a burst
// from a modified client, two workers at once) are refused with a log line and change nothing.
// Server, game thread only.

#include "Engine/Core/CoreTypes.h"

class AActor;

struct FZorvUseGate
{
    /// Server time (s) from which the next call is taken.
    double NextUseTime = -1.0;

    /// Whether a call on Machine may go through now; an accepted call closes the gate for
    /// IntervalSeconds of server time.
    bool TryPass(const AActor& Machine, double IntervalSeconds);
    /// The site's server time in seconds (the world's time without a game state).
    static double ServerNow(const AActor& Machine);
};
