/*
 * Collects named time spans from any thread in one mutex-guarded list and logs them grouped by
 * name. Begin empties the list and raises the flag; while it is up, FScopedStartSpan reads the
 * clocks when built and hands the finished span to Note when destroyed. LogAndStop lowers the
 * flag, takes the list and writes the summary. Spans keep bare name pointers, so a name must
 * outlive its entry.
 */
#include "Engine/Core/StartTimes.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/PlatformTime.h"

#include <algorithm>
#include <cstring>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogStartTimes, Log, All)

std::atomic<bool> FStartTimes::bNoting{false};

namespace
{
struct FSpan
{
    const char* Name;
    double Start;
    double End;
    double Cpu;
};

struct FSpans
{
    std::mutex Mutex;
    TArray<FSpan> List;
};

FSpans& Spans()
{
    // Built on first use, which the language makes safe when several threads arrive together.
    static FSpans Instance;
    return Instance;
}

// Equal literals in different source files may have different addresses, so the text decides when
// the pointers differ.
bool SameName(const char* A, const char* B) { return A == B || std::strcmp(A, B) == 0; }
} // namespace

void FStartTimes::Note(const char* Name, double StartSeconds, double EndSeconds, double CpuSeconds)
{
    if (!IsNoting() || !Name)
    {
        return;
    }
    FSpans& S = Spans();
    std::lock_guard Lock(S.Mutex);
    // An end before the start is raised to the start, so no span has a negative length.
    S.List.push_back({Name, StartSeconds, std::max(StartSeconds, EndSeconds), CpuSeconds});
}

void FStartTimes::LogAndStop(double RunStart)
{
    // The exchange lets one caller through; further calls return without logging until Begin
    // raises the flag again.
    if (!bNoting.exchange(false))
    {
        return;
    }
    FSpans& S = Spans();
    TArray<FSpan> List;
    {
        // The list is moved out under the lock so that grouping and logging run without blocking
        // other threads.
        std::lock_guard Lock(S.Mutex);
        List = std::move(S.List);
        S.List.clear();
    }
    // One line a name: where its first part began, where its last ended, and the time inside
    // its parts (spans on other threads overlap the game thread's, so the sum is no total).
    struct FGroup
    {
        const char* Name;
        double First;
        double Last;
        double Sum;
        double Cpu;
        int32 Count;
    };
    TArray<FGroup> Groups;
    for (const FSpan& Span : List)
    {
        auto It = std::find_if(Groups.begin(), Groups.end(), [&](const FGroup& G) { return SameName(G.Name, Span.Name); });
        if (It == Groups.end())
        {
            Groups.push_back({Span.Name, Span.Start, Span.End, Span.End - Span.Start, std::max(Span.Cpu, 0.0), 1});
            continue;
        }
        // Parts of 0.1 to 0.3 s and 0.2 to 0.5 s give First 0.1, Last 0.5 and Sum 0.5, although
        // only 0.4 s passed.
        It->First = std::min(It->First, Span.Start);
        It->Last = std::max(It->Last, Span.End);
        It->Sum += Span.End - Span.Start;
        It->Cpu += std::max(Span.Cpu, 0.0);
        ++It->Count;
    }
    std::stable_sort(Groups.begin(), Groups.end(), [](const FGroup& A, const FGroup& B) { return A.First < B.First; });
    for (const FGroup& G : Groups)
    {
        UE_LOG(LogStartTimes, Log, "Start: %s from %.0f to %.0f ms, %.1f ms in %d part%s (%.1f ms of processor time).", G.Name,
               (G.First - RunStart) * 1000.0, (G.Last - RunStart) * 1000.0, G.Sum * 1000.0, G.Count, G.Count == 1 ? "" : "s",
               G.Cpu * 1000.0);
    }
}

double FStartTimes::SecondsOf(const char* Name, int32* OutCount)
{
    FSpans& S = Spans();
    std::lock_guard Lock(S.Mutex);
    double Sum = 0.0;
    int32 Count = 0;
    for (const FSpan& Span : S.List)
    {
        if (SameName(Span.Name, Name))
        {
            Sum += Span.End - Span.Start;
            ++Count;
        }
    }
    if (OutCount)
    {
        *OutCount = Count;
    }
    return Sum;
}

void FStartTimes::Begin()
{
    FSpans& S = Spans();
    std::lock_guard Lock(S.Mutex);
    S.List.clear();
    bNoting.store(true);
}

// Name is declared first in the class and so is set before Start and CpuStart test it; moving the
// field below them would make them read an unset pointer.
FScopedStartSpan::FScopedStartSpan(const char* InName)
    // Spans stand in paths that run every frame once the start is over (a glyph, a text run, a
    // mesh upload): with nothing noting they read no clock.
    : Name(FStartTimes::IsNoting() ? InName : nullptr)
    , Start(Name ? FPlatformTime::Seconds() : 0.0)
    , CpuStart(Name ? FPlatformTime::ThreadSeconds() : 0.0)
{
}

FScopedStartSpan::~FScopedStartSpan()
{
    // A null Name marks a span that began while nothing was noting, so it has no start time to
    // report.
    if (Name && FStartTimes::IsNoting())
    {
        FStartTimes::Note(Name, Start, FPlatformTime::Seconds(), FPlatformTime::ThreadSeconds() - CpuStart);
    }
}
