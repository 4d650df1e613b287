/*
 * Takes a task from Queued through Running to Done once, on whichever thread claims it first.
 * LaunchTask and AsyncTask queue a closure that calls TryExecute, and a waiter may reach the same
 * method through TryRunInline; whoever loses the exchange runs nothing. The closure shares
 * ownership of the state, so a task outlives dropped handles.
 */
#include "Engine/Core/Tasks/Task.h"

#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Core/Tasks/TaskPool.h"

#include <chrono>

FTaskState::FTaskState(const char* InDebugName, ETaskThread InThread, TFunction<void()> InBody)
    : DebugName(InDebugName ? InDebugName : "Task"), Thread(InThread), Body(std::move(InBody))
{
}

bool FTaskState::TryExecute()
{
    uint8 Expected = Queued;
    if (!State.compare_exchange_strong(Expected, Running, std::memory_order_acq_rel))
    {
        return false;
    }
    if (Body)
    {
        Body();
    }
    Body = nullptr; // release captured data (moved buffers) as soon as the work is done
    {
        // Storing Done under the mutex keeps it from falling between a waiter's check and its
        // sleep, where the notification would be lost.
        std::lock_guard Lock(Mutex);
        State.store(Done, std::memory_order_release);
    }
    Finished.notify_all();
    return true;
}

bool FTaskState::TryRunInline()
{
    // Pipe tasks are refused here because running one on the waiter would break launch order.
    if (Thread == ETaskThread::Pool || (Thread == ETaskThread::GameThread && IsInGameThread()))
    {
        return TryExecute();
    }
    return false;
}

void FTaskState::Wait()
{
    if (IsCompleted() || TryRunInline())
    {
        return;
    }
    std::unique_lock Lock(Mutex);
    Finished.wait(Lock, [this] { return State.load(std::memory_order_acquire) == Done; });
}

bool FTaskState::WaitFor(double TimeoutSeconds)
{
    if (IsCompleted() || TryRunInline())
    {
        return true;
    }
    std::unique_lock Lock(Mutex);
    // Zero, negative and NaN timeouts all become 0, which makes this a poll.
    return Finished.wait_for(Lock, std::chrono::duration<double>(TimeoutSeconds > 0.0 ? TimeoutSeconds : 0.0),
                             [this] { return State.load(std::memory_order_acquire) == Done; });
}

FTask LaunchTask(const char* DebugName, TFunction<void()> Body)
{
    auto State = std::make_shared<FTaskState>(DebugName, ETaskThread::Pool, std::move(Body));
    FTaskPool::Get().Enqueue([State] { State->TryExecute(); });
    return FTask(State);
}

FTask AsyncTask(ENamedThreads::Type Thread, TFunction<void()> Body)
{
    if (Thread == ENamedThreads::GameThread)
    {
        auto State = std::make_shared<FTaskState>("GameThreadTask", ETaskThread::GameThread, std::move(Body));
        FGameThreadQueue::Get().Enqueue([State] { State->TryExecute(); });
        return FTask(State);
    }
    return LaunchTask("AsyncTask", std::move(Body));
}
