/*
 * Keeps timers in a map keyed by handle and calls them as world time passes. The SetTimer
 * overloads and SetTimerForNextTick all store through SetTimerInternal, which measures due times
 * from CurrentTime, the time of the latest Tick. Tick repeatedly picks the earliest due timer and
 * calls it, so callbacks may freely add or remove timers between picks.
 */
#include "Engine/World/TimerManager.h"

#include "Engine/Object/Object.h"

#include <algorithm>

void FTimerManager::SetTimerInternal(FTimerHandle& InOutHandle, const UObject* Owner, TFunction<void()> Callback, float Rate, bool bLoop, float FirstDelay,
                                     TFunction<bool()> IsBound)
{
    // The old timer goes before the arguments are checked, which is how a Rate of 0 or less clears
    // it. A reset timer gets a new number, so copies of the old handle stop matching.
    if (InOutHandle.IsValid())
    {
        Timers.erase(InOutHandle.Handle);
    }
    if (Rate <= 0.f || !Callback)
    {
        InOutHandle.Invalidate();
        return;
    }
    FTimer Timer;
    Timer.Callback = std::move(Callback);
    Timer.Owner = FWeakObjectPtr(Owner);
    // The weak pointer alone reads null both for no owner and for a destroyed one; Tick must drop
    // only the second.
    Timer.bHasOwner = Owner != nullptr;
    Timer.IsBound = std::move(IsBound);
    Timer.Rate = Rate;
    Timer.bLoop = bLoop;
    Timer.LastTime = CurrentTime;
    // With CurrentTime 10 and Rate 2, a FirstDelay of -1 gives 12, 0.5 gives 10.5 and 0 gives 10,
    // which is already due.
    Timer.ExpireTime = CurrentTime + (FirstDelay >= 0.f ? FirstDelay : Rate);
    Timer.Order = NextOrder++;
    InOutHandle.Handle = NextHandle++;
    Timers.emplace(InOutHandle.Handle, std::move(Timer));
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, FTimerDelegate Delegate, float Rate, bool bLoop, float FirstDelay)
{
    // The call and the bound test share one delegate, so both see the same binding.
    auto Shared = std::make_shared<FTimerDelegate>(std::move(Delegate));
    SetTimerInternal(
        InOutHandle, nullptr, [Shared] { Shared->ExecuteIfBound(); }, Rate, bLoop, FirstDelay, [Shared] { return Shared->IsBound(); });
}

FTimerHandle FTimerManager::SetTimerForNextTick(const UObject* Owner, TFunction<void()> Callback)
{
    FTimerHandle Handle;
    // Due now, but not in the pass under way when one is: the next Tick calls it.
    SetTimerInternal(Handle, Owner, std::move(Callback), 1.f, false, 0.f);
    // Tick raises TickCount on entry: a timer set during pass 5, or between 5 and 6, gets 6.
    Timers[Handle.Handle].NotBeforeTick = TickCount + 1;
    return Handle;
}

void FTimerManager::ClearTimer(FTimerHandle& InOutHandle)
{
    if (InOutHandle.IsValid())
    {
        Timers.erase(InOutHandle.Handle);
    }
    InOutHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForObject(const UObject* Owner)
{
    if (!Owner)
    {
        return;
    }
    const FWeakObjectPtr Weak(Owner);
    std::erase_if(Timers, [&](const auto& Pair) { return Pair.second.bHasOwner && Pair.second.Owner == Weak; });
}

void FTimerManager::PauseTimer(FTimerHandle Handle)
{
    auto It = Timers.find(Handle.Handle);
    // A second pause must not recompute the remainder, because ExpireTime stands still while
    // CurrentTime moves on.
    if (It != Timers.end() && !It->second.bPaused)
    {
        It->second.bPaused = true;
        It->second.PausedRemaining = It->second.ExpireTime - CurrentTime;
    }
}

void FTimerManager::UnPauseTimer(FTimerHandle Handle)
{
    auto It = Timers.find(Handle.Handle);
    if (It != Timers.end() && It->second.bPaused)
    {
        It->second.bPaused = false;
        // Paused at 10 with ExpireTime 12 leaves 2; resumed at 50, it is due at 52.
        It->second.ExpireTime = CurrentTime + It->second.PausedRemaining;
    }
}

const FTimerManager::FTimer* FTimerManager::Find(FTimerHandle Handle) const
{
    auto It = Timers.find(Handle.Handle);
    return It == Timers.end() ? nullptr : &It->second;
}

bool FTimerManager::TimerExists(FTimerHandle Handle) const
{
    return Find(Handle) != nullptr;
}

bool FTimerManager::IsTimerActive(FTimerHandle Handle) const
{
    const FTimer* Timer = Find(Handle);
    return Timer && !Timer->bPaused;
}

bool FTimerManager::IsTimerPaused(FTimerHandle Handle) const
{
    const FTimer* Timer = Find(Handle);
    return Timer && Timer->bPaused;
}

float FTimerManager::GetTimerRemaining(FTimerHandle Handle) const
{
    const FTimer* Timer = Find(Handle);
    if (!Timer)
    {
        return -1.f;
    }
    return static_cast<float>(Timer->bPaused ? Timer->PausedRemaining : Timer->ExpireTime - CurrentTime);
}

float FTimerManager::GetTimerElapsed(FTimerHandle Handle) const
{
    const FTimer* Timer = Find(Handle);
    return Timer ? static_cast<float>(CurrentTime - Timer->LastTime) : -1.f;
}

float FTimerManager::GetTimerRate(FTimerHandle Handle) const
{
    const FTimer* Timer = Find(Handle);
    return Timer ? static_cast<float>(Timer->Rate) : -1.f;
}

void FTimerManager::Reset()
{
    // The counters carry on, so handles given out earlier never match a later timer.
    Timers.clear();
}

void FTimerManager::Tick(double Now)
{
    CurrentTime = Now;
    ++TickCount;
    // A looping timer far behind (a long hitch) is capped, so one frame cannot spin forever.
    constexpr int32 MaxCallsPerTimerPerTick = 100;
    TMap<uint64, int32> Calls;
    for (;;)
    {
        // The earliest due timer; equal times go in the order they were set.
        uint64 DueId = 0;
        const FTimer* Due = nullptr;
        for (const auto& [Id, Timer] : Timers)
        {
            // The cap postpones calls and does not discard them: a timer with Rate 0.5 that owes
            // 150 calls gets 100 in this pass and keeps its old due time for the next.
            if (Timer.bPaused || Timer.ExpireTime > Now || Timer.NotBeforeTick > TickCount || Calls[Id] >= MaxCallsPerTimerPerTick)
            {
                continue;
            }
            if (!Due || Timer.ExpireTime < Due->ExpireTime || (Timer.ExpireTime == Due->ExpireTime && Timer.Order < Due->Order))
            {
                Due = &Timer;
                DueId = Id;
            }
        }
        if (!Due)
        {
            return;
        }
        FTimer& Timer = Timers[DueId];
        if ((Timer.bHasOwner && !Timer.Owner.Get()) || (Timer.IsBound && !Timer.IsBound()))
        {
            // Its owner died: the call would reach a dead object.
            Timers.erase(DueId);
            continue;
        }
        ++Calls[DueId];
        // A copy, since erasing the entry would otherwise destroy the function before or while it
        // runs.
        TFunction<void()> Callback = Timer.Callback;
        Timer.LastTime = Timer.ExpireTime;
        if (Timer.bLoop)
        {
            // Counting from the due time and not from Now avoids drift. Due at 1 with Rate 1 and
            // Now 3.5, it is called for 1, 2 and 3 and ends at 4.
            Timer.ExpireTime += Timer.Rate;
        }
        else
        {
            Timers.erase(DueId);
        }
        // The callback may set or clear timers, this one included.
        Callback();
    }
}
