#pragma once
// FLogRateLimit: keeps one kind of log line from flooding the log. A line kind (a refused call,
// a dropped message) gets a few lines per window of seconds; the rest of the window is counted,
// not written, and the next line written says how many were held back. The caller gives the
// time (any clock in seconds), so the limit runs on the game's clock and tests step it.
// Not thread-safe: one limit per line kind per owner.

#include "Engine/Core/CoreTypes.h"

class FLogRateLimit
{
public:
    explicit FLogRateLimit(int32 InLinesPerWindow = 5, double InWindowSeconds = 10.0);

    /// Whether a line may be written at Now. When it may, OutSuppressed is the number of lines
    /// held back since the last one written (mention it in the line); otherwise it is 0.
    bool Allow(double Now, int32& OutSuppressed);

    /// " (N similar lines suppressed)" for N > 0, else empty: appended to the line written.
    static FString SuppressedNote(int32 Suppressed);

private:
    int32 LinesPerWindow;
    double WindowSeconds;
    double WindowStart = 0.0;
    bool bStarted = false;
    int32 LinesInWindow = 0;
    int32 Suppressed = 0;
};

/// While one lives on a thread, every line below Error written on that thread goes through its
/// limit first (the rest of the window is counted, and the next line written says so). The net
/// driver runs each client's calls under that client's budget, so no valid call a client can
/// repeat writes more than a few lines per window, whatever its body logs. Scopes nest: the
/// innermost one counts.
class FScopedLogBudget
{
public:
    FScopedLogBudget(TSharedPtr<FLogRateLimit> InLimit, double InNow);
    ~FScopedLogBudget();
    FScopedLogBudget(const FScopedLogBudget&) = delete;
    FScopedLogBudget& operator=(const FScopedLogBudget&) = delete;

    /// Whether the innermost budget of this thread lets a line through; without one, always.
    /// OutNote is the suppressed-lines note to append to a line let through.
    static bool Allow(FString& OutNote);

private:
    TSharedPtr<FLogRateLimit> Limit;
    double Now;
    FScopedLogBudget* Outer;
};
