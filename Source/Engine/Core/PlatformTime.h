#pragma once
// FPlatformTime: the monotonic high-resolution clock, for measuring durations (frame times,
// time-outs, profiling). It never jumps with wall-clock changes; its zero is arbitrary.
// Any thread may call.

#include "Engine/Core/CoreTypes.h"

struct FPlatformTime
{
    /// Seconds on the monotonic clock, with sub-microsecond resolution.
    static double Seconds();
    /// Processor seconds the calling thread has used: its own work, without the time other
    /// processes of a busy machine held the processor.
    static double ThreadSeconds();
    /// Processor seconds the whole process has used: every thread, the software rasteriser's
    /// pool and the task workers with the caller.
    static double ProcessSeconds();
    /// The monotonic clock in cycles (nanoseconds on this platform).
    static uint64 Cycles64();
    /// Seconds per Cycles64 unit.
    static double GetSecondsPerCycle64() { return 1e-9; }
    /// Milliseconds between two Cycles64 readings.
    static double ToMilliseconds64(uint64 Cycles) { return static_cast<double>(Cycles) * 1e-6; }
};
