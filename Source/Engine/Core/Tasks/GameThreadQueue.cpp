/*
 * Holds functions queued from any thread until the game thread runs them in batches. A mutex
 * guards the list, while the game thread's identity sits in an atomic, so checking the caller
 * takes no lock.
 */
#include "Engine/Core/Tasks/GameThreadQueue.h"

#include "Engine/Core/Log.h"

#include <atomic>
#include <thread>

namespace
{
// Dynamic initialisation of statics runs on the thread that starts the process.
std::atomic<std::thread::id> GGameThreadId{std::this_thread::get_id()};
} // namespace

bool IsInGameThread()
{
    return std::this_thread::get_id() == GGameThreadId.load(std::memory_order_relaxed);
}

void SetGameThreadToCurrent()
{
    GGameThreadId.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

FGameThreadQueue& FGameThreadQueue::Get()
{
    static FGameThreadQueue Queue;
    return Queue;
}

void FGameThreadQueue::Enqueue(TFunction<void()> Work)
{
    std::lock_guard Lock(Mutex);
    Pending.push_back(std::move(Work));
}

int32 FGameThreadQueue::RunPending()
{
    if (!IsInGameThread())
    {
        UE_LOG(LogCore, Error, "Game-thread work can only be run on the game thread.");
        return 0;
    }
    TArray<TFunction<void()>> Batch;
    {
        // The swap empties the shared list under the lock and the work runs after it is released,
        // so a function may itself call Enqueue without deadlocking; what it adds lands in
        // Pending, not in Batch.
        std::lock_guard Lock(Mutex);
        Batch.swap(Pending);
    }
    for (TFunction<void()>& Work : Batch)
    {
        Work();
    }
    return static_cast<int32>(Batch.size());
}

int32 FGameThreadQueue::NumPending() const
{
    std::lock_guard Lock(Mutex);
    return static_cast<int32>(Pending.size());
}

int32 RunPendingGameThreadTasks()
{
    return FGameThreadQueue::Get().RunPending();
}
