#pragma once
// Work handed back to the game thread: completions of background work queue a function here,
// and the engine loop runs them once per frame on the game thread.

#include "Engine/Core/CoreTypes.h"

#include <mutex>

/// True on the game thread: the thread that started the process, unless the engine loop (or a
/// test) names another with SetGameThreadToCurrent.
bool IsInGameThread();
/// Makes the calling thread the game thread. For the engine loop at start-up and for tests.
void SetGameThreadToCurrent();

/// Functions waiting to run on the game thread. Enqueue from any thread; pump on the game thread.
class FGameThreadQueue
{
public:
    /// The process-wide queue.
    static FGameThreadQueue& Get();

    /// Queues Work to run on the game thread at its next pump. Any thread.
    void Enqueue(TFunction<void()> Work);

    /// Runs, in queue order, everything queued before this call; work queued while it runs waits
    /// for the next pump. Game thread only (elsewhere it runs nothing). Returns how many ran.
    int32 RunPending();

    /// Number of functions waiting. Any thread.
    int32 NumPending() const;

private:
    mutable std::mutex Mutex;
    TArray<TFunction<void()>> Pending;
};

/// Runs the game-thread work queued so far; called by the engine loop once per frame.
int32 RunPendingGameThreadTasks();
