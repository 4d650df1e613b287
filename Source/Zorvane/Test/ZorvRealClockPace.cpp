/*
 * Sleeps only the shortfall since the last call, then stamps the clock after sleeping; the first
 * call just stamps it.
 */
#include "Zorvane/Test/ZorvRealClockPace.h"

#include "Engine/Core/PlatformTime.h"

#include <chrono>
#include <thread>

void FZorvRealClockPace::Keep(float DeltaSeconds)
{
    const double Now = FPlatformTime::Seconds();
    if (LastFrameAt > 0.0 && Now - LastFrameAt < DeltaSeconds)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(DeltaSeconds - (Now - LastFrameAt)));
    }
    LastFrameAt = FPlatformTime::Seconds();
}
