/*
 * Reads POSIX clocks: the monotonic one for elapsed time, and the CPU-time ones for work done by a
 * thread or the process.
 */
#include "Engine/Core/PlatformTime.h"

#include <ctime>

uint64 FPlatformTime::Cycles64()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    // Stays in integers, so no nanosecond is rounded away: 2 s and 5 ns give 2000000005.
    return static_cast<uint64>(Now.tv_sec) * 1'000'000'000ull + static_cast<uint64>(Now.tv_nsec);
}

double FPlatformTime::Seconds()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

double FPlatformTime::ThreadSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

double FPlatformTime::ProcessSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}
