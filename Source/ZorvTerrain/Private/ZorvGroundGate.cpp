/*
 * Implements a readers-writer lock that favours edits, using one mutex and one condition variable.
 * The mutex is held just long enough to change the counters; Readers and bEditing are what keep
 * the gate held between calls.
 */
#include "ZorvTerrain/Private/ZorvGroundGate.h"

#include "Engine/Core/PlatformTime.h"

void FZorvGroundGate::LockShared()
{
    std::unique_lock<std::mutex> Lock(Mutex);
    // A thread already holding the gate shared must not enter again: an edit waiting in between
    // would block both forever.
    Changed.wait(Lock, [this] { return !bEditing && EditsWaiting == 0; });
    ++Readers;
}

void FZorvGroundGate::UnlockShared()
{
    std::lock_guard<std::mutex> Lock(Mutex);
    if (--Readers == 0 && EditsWaiting > 0)
    {
        Changed.notify_all();
    }
}

void FZorvGroundGate::Lock()
{
    std::unique_lock<std::mutex> Lock(Mutex);
    if (Readers == 0 && !bEditing)
    {
        bEditing = true;
        return;
    }
    const double Start = FPlatformTime::Seconds();
    ++EditsWaiting;
    Changed.wait(Lock, [this] { return Readers == 0 && !bEditing; });
    --EditsWaiting;
    bEditing = true;
    EditWaitSeconds += FPlatformTime::Seconds() - Start;
}

void FZorvGroundGate::Unlock()
{
    std::lock_guard<std::mutex> Lock(Mutex);
    bEditing = false;
    ++EditCount;
    Changed.notify_all();
}

uint64 FZorvGroundGate::GetEditCount() const
{
    std::lock_guard<std::mutex> Lock(Mutex);
    return EditCount;
}

double FZorvGroundGate::GetEditWaitSeconds() const
{
    std::lock_guard<std::mutex> Lock(Mutex);
    return EditWaitSeconds;
}
