#pragma once
// FZorvHangWatch: a thread of its own that looks at the engine's frame counter once a second
// and logs when the game thread has been stuck in one frame for more than 20 s, and again past
// 40 s, at most twice a run, with the game thread's stack. It reads only the atomic frame counter
// and writes only the log; the stack is taken by the stuck thread itself, in a signal handler
// that copies its return addresses into a buffer set aside for it, and named here by the watch.
// Started once per process by the ragdoll component under the switch "ZorvHangWatch".

#include "Engine/Core/CoreTypes.h"

#include <pthread.h>

class FZorvHangWatch
{
public:
    /// Starts the watch thread once per process (later calls do nothing); true when started now.
    /// The calling thread is the one watched: the game thread.
    static bool StartOnce();

    /// A watch over Watched (by default the thread that makes it).
    explicit FZorvHangWatch(pthread_t InWatched = pthread_self()) : Watched(InWatched) {}

    /// One look of the watch at Frame at time NowSeconds: true when it logged a stall. The
    /// thread calls it every second; tests call it with a clock of their own.
    bool Look(uint64 Frame, double NowSeconds);
    int32 GetDumps() const { return Dumps; }

    /// The stack of Thread as it runs now, innermost call first, one "#n function+0xoffset
    /// (module)" line a frame; a line in brackets when the thread did not answer in time.
    static FString WalkStack(pthread_t Thread);

private:
    pthread_t Watched;
    uint64 LastFrame = ~uint64(0);
    double FrameSince = 0.0;
    int32 Dumps = 0;
};
