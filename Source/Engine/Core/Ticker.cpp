/*
 * Adds each frame's time to shared ticker entries and calls those whose interval has elapsed.
 * Removal only sets a flag, and the sweep at the end of Tick drops flagged entries, so a callback
 * may remove itself or others mid-run.
 */
#include "Engine/Core/Ticker.h"

#include <algorithm>

FTSTicker& FTSTicker::GetCoreTicker()
{
    static FTSTicker Ticker;
    return Ticker;
}

FDelegateHandle FTSTicker::AddTicker(FTick Tick, float IntervalSeconds)
{
    auto Entry = std::make_shared<FEntry>();
    Entry->Handle = FDelegateHandle::Generate();
    Entry->Tick = std::move(Tick);
    Entry->Interval = std::max(IntervalSeconds, 0.f);
    Entries.push_back(Entry);
    return Entry->Handle;
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle)
{
    for (const TSharedPtr<FEntry>& Entry : Entries)
    {
        if (Entry->Handle == Handle)
        {
            Entry->bRemoved = true;
        }
    }
}

void FTSTicker::Tick(float DeltaSeconds)
{
    // A copy: callbacks may add or remove tickers while this runs.
    const TArray<TSharedPtr<FEntry>> Due = Entries;
    // An entry added by a callback is not in Due, so it first gathers time on the next Tick.
    for (const TSharedPtr<FEntry>& Entry : Due)
    {
        if (Entry->bRemoved)
        {
            continue;
        }
        Entry->Elapsed += DeltaSeconds;
        if (Entry->Elapsed < Entry->Interval)
        {
            continue;
        }
        const float Seconds = Entry->Elapsed;
        // Overshoot is not carried over: an interval of 1.0 with 0.4 s frames fires at 1.2 and
        // restarts from 0.
        Entry->Elapsed = 0;
        if (!Entry->Tick(Seconds))
        {
            Entry->bRemoved = true;
        }
    }
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(), [](const TSharedPtr<FEntry>& E) { return E->bRemoved; }), Entries.end());
}
