#pragma once
// One worker thread that runs queued jobs in order (encoding and writing pictures), so the
// game thread never waits for PNG compression or the disk.

#include "Engine/Core/CoreTypes.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class FBackgroundWriter
{
public:
    FBackgroundWriter();
    /// Runs the jobs still queued, then stops the thread.
    ~FBackgroundWriter();

    /// Any thread.
    void Enqueue(TFunction<void()> Job);
    /// Blocks until every job queued so far has run.
    void Flush();

private:
    void Run();

    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<TFunction<void()>> Jobs;
    bool bBusy = false;
    bool bStop = false;
    std::thread Thread;
};
