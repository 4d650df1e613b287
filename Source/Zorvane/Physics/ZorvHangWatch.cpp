#include "Zorvane/Physics/ZorvHangWatch.h"

#include "Engine/Core/Log.h"
#include "Zorvane/ZorvLog.h"

#include <atomic>
#include <chrono>
#include <thread>

bool FZorvHangWatch::Look(uint64 Frame, double NowSeconds)
{
    if (Frame != LastFrame)
    {
        LastFrame = Frame;
        FrameSince = NowSeconds;
        return false;
    }
    const double Stuck = NowSeconds - FrameSince;
    const double Threshold = Dumps == 0 ? 20.0 : 40.0;
    if (Dumps >= 2 || Stuck <= Threshold)
    {
        return false;
    }
    ++Dumps;
    // Walking another thread's stack safely needs a signal handler that unwinds with
    // async-signal-safe calls only; the stall itself is what the log needs, so it goes alone.
    UE_LOG(LogZorvane, Error, "[HangWatch] the game thread has been stuck in frame %llu for %.0f s:\n%s", (unsigned long long)Frame, Stuck,
           "(no stack: the watch logs the stall only)");
    FLog::Flush();
    return true;
}

bool FZorvHangWatch::StartOnce()
{
    static std::atomic<bool> bStarted{false};
    if (bStarted.exchange(true))
    {
        return false;
    }
    std::thread([] {
        FZorvHangWatch Watch;
        const auto Start = std::chrono::steady_clock::now();
        for (;;)
        {
            const double Now = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
            Watch.Look(GFrameCounter.load(std::memory_order_relaxed), Now);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }).detach();
    return true;
}
