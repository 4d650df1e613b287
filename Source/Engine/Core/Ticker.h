#pragma once
// FTSTicker: calls back at a fixed interval from the engine's frame, for objects that live
// across maps (a game-instance subsystem's periodic check). The engine ticks the core ticker
// once per frame with the frame's seconds. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"

class FTSTicker
{
public:
    /// Called with the seconds since its last call; returning false removes it.
    using FTick = TFunction<bool(float DeltaSeconds)>;

    /// The process-wide ticker the engine drives.
    static FTSTicker& GetCoreTicker();

    /// Adds a callback run every IntervalSeconds (0: every frame).
    FDelegateHandle AddTicker(FTick Tick, float IntervalSeconds);
    void RemoveTicker(FDelegateHandle Handle);
    /// Runs the callbacks that are due.
    void Tick(float DeltaSeconds);

private:
    struct FEntry
    {
        FDelegateHandle Handle;
        FTick Tick;
        float Interval = 0;
        float Elapsed = 0;
        bool bRemoved = false;
    };
    TArray<TSharedPtr<FEntry>> Entries;
};
