#pragma once
// What a start's wait for its first frame was spent on. Named spans are noted as they end, on
// any thread, from the engine loop's start until its first frame is done, and then logged
// together; outside that nothing is kept, so a span in code that runs every frame (or in a
// test or a bench, which never start the loop) costs two clock readings and a flag test.

#include "Engine/Core/CoreTypes.h"

#include <atomic>

class FStartTimes
{
public:
    /// Notes that the span Name (a string with static storage) ran from StartSeconds to
    /// EndSeconds (FPlatformTime::Seconds), taking CpuSeconds of its thread's processor time
    /// (negative: not known). Any thread; ignored once the spans were logged.
    static void Note(const char* Name, double StartSeconds, double EndSeconds, double CpuSeconds = -1.0);

    /// Whether spans are being noted (from Begin until the first frame's log line).
    static bool IsNoting() { return bNoting.load(std::memory_order_relaxed); }

    /// Logs every span noted so far, as milliseconds after RunStart, in order of their start,
    /// with the spans of one name summed; then stops noting. Game thread, once.
    static void LogAndStop(double RunStart);

    /// The spans noted so far under Name: their count and their summed seconds. For tests.
    static double SecondsOf(const char* Name, int32* OutCount = nullptr);

    /// Starts noting afresh with no spans: the engine loop as it starts, or a test.
    static void Begin();

private:
    static std::atomic<bool> bNoting;
};

/// Notes the span of its own life under Name while the start's spans are being noted.
class FScopedStartSpan
{
public:
    explicit FScopedStartSpan(const char* InName);
    ~FScopedStartSpan();
    FScopedStartSpan(const FScopedStartSpan&) = delete;
    FScopedStartSpan& operator=(const FScopedStartSpan&) = delete;

private:
    const char* Name;
    double Start;
    double CpuStart;
};
