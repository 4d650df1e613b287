/*
 * Splits the real time between two ticks into drawing and the rest.
 */
#include "Zorvane/Test/ZorvGameThreadClock.h"

#include <algorithm>

FZorvTickFrame FZorvGameThreadClock::Tick(double NowSeconds, double DrawTotalSeconds)
{
    FZorvTickFrame Frame;
    if (bStarted)
    {
        Frame.RealSeconds = std::max(NowSeconds - PreviousNow, 0.0);
        // The upper bound keeps GameThreadSeconds from going negative: 0.03 s real with 0.05 s
        // drawn leaves 0.
        Frame.DrawSeconds = std::clamp(DrawTotalSeconds - PreviousDrawTotal, 0.0, Frame.RealSeconds);
        Frame.GameThreadSeconds = Frame.RealSeconds - Frame.DrawSeconds;
    }
    bStarted = true;
    PreviousNow = NowSeconds;
    PreviousDrawTotal = DrawTotalSeconds;
    return Frame;
}
