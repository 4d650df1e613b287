#pragma once
// A launched piece of work and the handle to wait for it. Tasks run on the worker pool, on a
// serial pipe (FPipe) or on the game thread (through the game-thread queue).

#include "Engine/Core/CoreTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

/// Where a task runs.
enum class ETaskThread : uint8
{
    Pool,       ///< any worker of FTaskPool
    GameThread, ///< the game thread, when it pumps RunPendingGameThreadTasks()
    Pipe,       ///< the thread of one FPipe, in launch order
};

/// The shared state of one task. Create tasks through LaunchTask, AsyncTask or FPipe::Launch.
class FTaskState
{
public:
    FTaskState(const char* InDebugName, ETaskThread InThread, TFunction<void()> InBody);

    /// Runs the body unless some thread already took it. Returns true when this call ran it.
    bool TryExecute();

    bool IsCompleted() const { return State.load(std::memory_order_acquire) == Done; }

    /// Blocks until the task has run. A pool task that has not started yet is run by the
    /// waiting thread itself, and so is a game-thread task waited for on the game thread, so a
    /// wait never depends on a free worker.
    void Wait();
    /// As Wait, giving up after TimeoutSeconds. True when the task has completed.
    bool WaitFor(double TimeoutSeconds);

    const char* GetDebugName() const { return DebugName; }
    ETaskThread GetThread() const { return Thread; }

private:
    enum : uint8
    {
        Queued,
        Running,
        Done,
    };
    bool TryRunInline();

    const char* DebugName;
    ETaskThread Thread;
    TFunction<void()> Body;
    std::atomic<uint8> State{Queued};
    std::mutex Mutex;
    std::condition_variable Finished;
};

/// A counted reference to a launched task. Empty by default. Copy freely; any thread may wait.
class FTask
{
public:
    FTask() = default;
    explicit FTask(TSharedPtr<FTaskState> InState) : State(std::move(InState)) {}

    bool IsValid() const { return State != nullptr; }
    /// True when the task has run (an empty handle counts as completed).
    bool IsCompleted() const { return !State || State->IsCompleted(); }
    /// Blocks until the task has run; returns at once for an empty handle.
    void Wait() const
    {
        if (State)
        {
            State->Wait();
        }
    }
    /// Blocks at most TimeoutSeconds; true when the task has completed.
    bool Wait(double TimeoutSeconds) const { return !State || State->WaitFor(TimeoutSeconds); }

    const TSharedPtr<FTaskState>& GetState() const { return State; }

private:
    TSharedPtr<FTaskState> State;
};

/// Launches Body on the worker pool. Any thread. DebugName must outlive the task (a literal).
FTask LaunchTask(const char* DebugName, TFunction<void()> Body);

/// Named targets of AsyncTask.
namespace ENamedThreads
{
enum Type : uint8
{
    AnyThread,
    AnyBackgroundThreadNormalTask,
    GameThread,
};
}

/// Runs Body on the game thread (at its next RunPendingGameThreadTasks) or on the worker pool.
/// Any thread may call. Used to hand a background result back to the game thread.
FTask AsyncTask(ENamedThreads::Type Thread, TFunction<void()> Body);
