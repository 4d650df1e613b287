#pragma once
// FTimerManager: the world's timers. A timer calls back after Rate seconds of world time
// (FirstDelay for the first call when given), once or repeatedly. Timers run in the world's
// frame after the physics tick groups and stop while the game is paused. A timer bound to an
// owner object is dropped, uncalled, once the owner is destroyed. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"
#include "Engine/Object/WeakObjectPtr.h"

class UObject;

/// Identifies a timer; 0 is none. A cleared or finished timer's handle stays unique forever.
struct FTimerHandle
{
    uint64 Handle = 0;
    bool IsValid() const { return Handle != 0; }
    void Invalidate() { Handle = 0; }
    bool operator==(const FTimerHandle& Other) const { return Handle == Other.Handle; }
    bool operator!=(const FTimerHandle& Other) const { return Handle != Other.Handle; }
};

using FTimerDelegate = TDelegate<void()>;

class FTimerManager
{
public:
    /// Sets (or resets, when InOutHandle names a live timer) a timer calling Object->Method.
    /// The timer belongs to Object: it is dropped when Object is destroyed. Rate <= 0 clears.
    template <typename T> void SetTimer(FTimerHandle& InOutHandle, T* Object, void (T::*Method)(), float Rate, bool bLoop = false, float FirstDelay = -1.f)
    {
        SetTimerInternal(InOutHandle, Object, [Object, Method] { (Object->*Method)(); }, Rate, bLoop, FirstDelay);
    }
    /// A timer calling Callback for as long as Owner lives (Owner may be null: no owner).
    void SetTimer(FTimerHandle& InOutHandle, const UObject* Owner, TFunction<void()> Callback, float Rate, bool bLoop = false, float FirstDelay = -1.f)
    {
        SetTimerInternal(InOutHandle, Owner, std::move(Callback), Rate, bLoop, FirstDelay);
    }
    /// A timer calling a delegate (skipped and dropped once the delegate is unbound).
    void SetTimer(FTimerHandle& InOutHandle, FTimerDelegate Delegate, float Rate, bool bLoop = false, float FirstDelay = -1.f);
    /// A timer calling Callback with no owner.
    void SetTimer(FTimerHandle& InOutHandle, TFunction<void()> Callback, float Rate, bool bLoop = false, float FirstDelay = -1.f)
    {
        SetTimerInternal(InOutHandle, nullptr, std::move(Callback), Rate, bLoop, FirstDelay);
    }
    /// Calls Callback on the next timer pass (next frame), once: set from inside a timer's own
    /// callback it waits for the next frame's pass too, so a chain of them does a step a frame.
    FTimerHandle SetTimerForNextTick(const UObject* Owner, TFunction<void()> Callback);
    FTimerHandle SetTimerForNextTick(TFunction<void()> Callback) { return SetTimerForNextTick(nullptr, std::move(Callback)); }

    /// Removes the timer and invalidates the handle.
    void ClearTimer(FTimerHandle& InOutHandle);
    void ClearAllTimersForObject(const UObject* Owner);
    void PauseTimer(FTimerHandle Handle);
    void UnPauseTimer(FTimerHandle Handle);

    bool TimerExists(FTimerHandle Handle) const;
    /// Exists and is not paused.
    bool IsTimerActive(FTimerHandle Handle) const;
    bool IsTimerPaused(FTimerHandle Handle) const;
    /// Seconds until the next call; -1 for no such timer.
    float GetTimerRemaining(FTimerHandle Handle) const;
    /// Seconds since the timer was set or last called; -1 for no such timer.
    float GetTimerElapsed(FTimerHandle Handle) const;
    float GetTimerRate(FTimerHandle Handle) const;
    int32 GetNumTimers() const { return static_cast<int32>(Timers.size()); }

    /// Engine: advances to world time Now (seconds) and calls every timer due, in order of
    /// their due times. A looping timer that fell behind is called once per missed interval.
    void Tick(double Now);
    double GetCurrentTime() const { return CurrentTime; }
    void Reset();

private:
    struct FTimer
    {
        TFunction<void()> Callback;
        FWeakObjectPtr Owner;
        bool bHasOwner = false;
        TFunction<bool()> IsBound;
        double Rate = 0.0;
        bool bLoop = false;
        double ExpireTime = 0.0;
        double LastTime = 0.0;
        bool bPaused = false;
        double PausedRemaining = 0.0;
        uint64 Order = 0;
        /// The first pass (TickCount) that may call it: next-tick timers skip the pass they
        /// were set in.
        uint64 NotBeforeTick = 0;
    };
    void SetTimerInternal(FTimerHandle& InOutHandle, const UObject* Owner, TFunction<void()> Callback, float Rate, bool bLoop, float FirstDelay,
                          TFunction<bool()> IsBound = nullptr);
    const FTimer* Find(FTimerHandle Handle) const;

    TMap<uint64, FTimer> Timers;
    double CurrentTime = 0.0;
    uint64 NextHandle = 1;
    uint64 NextOrder = 1;
    /// Timer passes so far (Tick calls).
    uint64 TickCount = 0;
};
