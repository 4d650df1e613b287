#pragma once
// FZorvHangWatch: a thread of its own that looks at the engine's frame counter once a second
// and logs when the game thread has been stuck in one frame for more than 20 s, and again past
// 40 s, at most twice a run. It reads only the atomic frame counter and writes only the log: it
// never touches the game thread's stack or state (the stall is logged without a stack walk).
// Started once per process by the ragdoll component under the switch "ZorvHangWatch".

#include "Engine/Core/CoreTypes.h"

class FZorvHangWatch
{
public:
    /// Starts the watch thread once per process (later calls do nothing); true when started now.
    static bool StartOnce();

    /// One look of the watch at Frame at time NowSeconds: true when it logged a stall. The
    /// thread calls it every second; tests call it with a clock of their own.
    bool Look(uint64 Frame, double NowSeconds);
    int32 GetDumps() const { return Dumps; }

private:
    uint64 LastFrame = ~uint64(0);
    double FrameSince = 0.0;
    int32 Dumps = 0;
};
