#pragma once
// FZorvGroundGate: lets chunk re-meshes read the voxel world on worker threads while the game
// thread keeps editing it.

#include "Engine/Core/CoreTypes.h"

#include <condition_variable>
#include <mutex>

/// A readers-writer gate over the voxel world. Workers hold it shared only while they copy a
/// chunk's voxels out of the world (never while they mesh them); the game thread holds it alone
/// while an edit or a load changes the world. A waiting edit goes first: reads that have not
/// begun wait behind it, so an edit waits at most for the copies already under way.
class FZorvGroundGate
{
public:
    /// Any thread but one holding the gate alone. Blocks while an edit runs or waits.
    void LockShared();
    void UnlockShared();
    /// Game thread: blocks until no read is under way, then keeps reads out until Unlock.
    void Lock();
    /// Ends the edit and counts it: GetEditCount grows by one.
    void Unlock();
    /// Edits completed so far. Read under the shared gate it names exactly the ground the
    /// reader sees: a higher count is newer ground.
    uint64 GetEditCount() const;
    /// Total seconds the game thread waited in Lock for reads to finish.
    double GetEditWaitSeconds() const;

private:
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    int32 Readers = 0;
    int32 EditsWaiting = 0;
    bool bEditing = false;
    uint64 EditCount = 0;
    double EditWaitSeconds = 0.0;
};

/// Holds a gate shared for its lifetime.
class FZorvGroundReadScope
{
public:
    explicit FZorvGroundReadScope(FZorvGroundGate& InGate) : Gate(InGate) { Gate.LockShared(); }
    ~FZorvGroundReadScope() { Gate.UnlockShared(); }
    FZorvGroundReadScope(const FZorvGroundReadScope&) = delete;
    FZorvGroundReadScope& operator=(const FZorvGroundReadScope&) = delete;

private:
    FZorvGroundGate& Gate;
};

/// Holds a gate alone for its lifetime (one edit of the world).
class FZorvGroundEditScope
{
public:
    explicit FZorvGroundEditScope(FZorvGroundGate& InGate) : Gate(InGate) { Gate.Lock(); }
    ~FZorvGroundEditScope() { Gate.Unlock(); }
    FZorvGroundEditScope(const FZorvGroundEditScope&) = delete;
    FZorvGroundEditScope& operator=(const FZorvGroundEditScope&) = delete;

private:
    FZorvGroundGate& Gate;
};
