#pragma once
// FZorvGameThreadClock: the frame the game thread itself took between two ticks of a self-test.
// Here the renderer draws on the game thread, synchronously, at the end of every frame, so the
// real time between two ticks holds the drawing of the frame in between; on the software
// rasteriser that drawing is large and uneven from frame to frame, and it is the renderer's
// work, not the game's. The game thread's own frame is the real time less the drawing done
// meanwhile: everything else that ran (the game's tick, a save, a thumbnail's capture, the
// HUD) stays in it. A plain value; any thread.

#include "Engine/Core/CoreTypes.h"

/// One frame between two ticks, seconds.
struct FZorvTickFrame
{
    /// Real time since the last tick.
    double RealSeconds = 0.0;
    /// Of that, the time the renderer spent drawing (never more than RealSeconds).
    double DrawSeconds = 0.0;
    /// The rest: the game thread's own frame.
    double GameThreadSeconds = 0.0;
};

class FZorvGameThreadClock
{
public:
    /// One tick at real time NowSeconds, given the renderer's running total of seconds spent
    /// drawing. The first tick (and the first after Reset) has no frame before it: all zero.
    /// A total that went backwards (another renderer) counts as no drawing.
    FZorvTickFrame Tick(double NowSeconds, double DrawTotalSeconds);
    void Reset() { *this = FZorvGameThreadClock(); }

private:
    bool bStarted = false;
    double PreviousNow = 0.0;
    double PreviousDrawTotal = 0.0;
};
