/*
 * Counts lines per time window and carries the number held back to the next line let through. A
 * thread-local pointer to the innermost scope lets FLog ask for permission without being handed a
 * budget; each scope remembers the one it replaced.
 */
#include "Engine/Core/LogRateLimit.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>

FLogRateLimit::FLogRateLimit(int32 InLinesPerWindow, double InWindowSeconds)
    : LinesPerWindow(std::max(1, InLinesPerWindow)), WindowSeconds(std::max(0.0, InWindowSeconds))
{
}

bool FLogRateLimit::Allow(double Now, int32& OutSuppressed)
{
    OutSuppressed = 0;
    // A clock that steps back also starts a new window. Suppressed is not reset here: at 5 lines
    // per 10 seconds, 8 calls at time 0 leave 3, which the call at 10 reports.
    if (!bStarted || Now - WindowStart >= WindowSeconds || Now < WindowStart)
    {
        bStarted = true;
        WindowStart = Now;
        LinesInWindow = 0;
    }
    if (LinesInWindow >= LinesPerWindow)
    {
        ++Suppressed;
        return false;
    }
    ++LinesInWindow;
    OutSuppressed = Suppressed;
    Suppressed = 0;
    return true;
}

FString FLogRateLimit::SuppressedNote(int32 Suppressed)
{
    return Suppressed > 0 ? Str::Printf(" (%d similar lines suppressed)", Suppressed) : FString();
}

namespace
{
thread_local FScopedLogBudget* GInnermostBudget = nullptr;
} // namespace

FScopedLogBudget::FScopedLogBudget(TSharedPtr<FLogRateLimit> InLimit, double InNow)
    : Limit(std::move(InLimit)), Now(InNow), Outer(GInnermostBudget)
{
    GInnermostBudget = this;
}

FScopedLogBudget::~FScopedLogBudget()
{
    // Scopes must end in reverse order on the thread that made them, or this restores the wrong
    // budget.
    GInnermostBudget = Outer;
}

bool FScopedLogBudget::Allow(FString& OutNote)
{
    OutNote.clear();
    const FScopedLogBudget* Budget = GInnermostBudget;
    if (!Budget || !Budget->Limit)
    {
        return true;
    }
    int32 Suppressed = 0;
    if (!Budget->Limit->Allow(Budget->Now, Suppressed))
    {
        return false;
    }
    OutNote = FLogRateLimit::SuppressedNote(Suppressed);
    return true;
}
