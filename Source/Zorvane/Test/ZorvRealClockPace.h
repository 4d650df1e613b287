#pragma once
// FZorvRealClockPace: a self-test steps faster than real time, as fast as the machine goes. While
// it waits for work done against the real clock (a file another thread writes to a busy disk,
// the network's time-outs), Keep holds each frame to at least its own game step, so that game
// time, and every time-out counted in it, sees the wait as long as it really is. Game thread.

#include "Engine/Core/CoreTypes.h"

class FZorvRealClockPace
{
public:
    /// Called once a frame while waiting: sleeps what is left of DeltaSeconds since the last call.
    void Keep(float DeltaSeconds);

private:
    double LastFrameAt = -1.0;
};
