#pragma once
// A serial background pipe: tasks launched into it run one at a time, in launch order, on the
// pipe's own thread, so work on one resource (a save file) never overlaps or reorders.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Tasks/Task.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

/// Any thread may launch into a pipe and wait for it. The pipe's thread starts with the first
/// launch. Destroying the pipe runs every task already launched, then ends its thread.
class FPipe
{
public:
    /// DebugName names the thread (first 15 characters) and log lines; it is copied.
    explicit FPipe(const char* InDebugName);
    ~FPipe();
    FPipe(const FPipe&) = delete;
    FPipe& operator=(const FPipe&) = delete;

    /// Queues Body behind every task launched before. Returns its handle, which may be waited
    /// on from any thread except from a task of this pipe (that would wait for itself).
    FTask Launch(const char* TaskDebugName, TFunction<void()> Body);

    /// Blocks until every task launched so far has run. Called on the pipe's own thread it
    /// returns at once.
    void WaitUntilEmpty();

    /// True while a launched task has not finished.
    bool HasWork() const;

    const FString& GetDebugName() const { return DebugName; }

private:
    void ThreadLoop();

    FString DebugName;
    mutable std::mutex Mutex;
    std::condition_variable WorkAvailable;
    std::condition_variable BecameEmpty;
    std::deque<TSharedPtr<FTaskState>> Queue;
    int32 NumUnfinished = 0;
    bool bStopping = false;
    std::thread Thread;
};
