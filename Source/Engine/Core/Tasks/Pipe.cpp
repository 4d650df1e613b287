/*
 * Runs tasks one after another on a thread that the first Launch creates. Launch appends a task
 * state to the queue and raises NumUnfinished; ThreadLoop pops a state, executes it and lowers the
 * count, waking waiters at zero. One mutex guards the queue, the count and the stop flag.
 */
#include "Engine/Core/Tasks/Pipe.h"

#include <pthread.h>

FPipe::FPipe(const char* InDebugName) : DebugName(InDebugName ? InDebugName : "Pipe")
{
}

FPipe::~FPipe()
{
    {
        std::lock_guard Lock(Mutex);
        bStopping = true;
    }
    WorkAvailable.notify_all();
    if (Thread.joinable())
    {
        Thread.join();
    }
}

FTask FPipe::Launch(const char* TaskDebugName, TFunction<void()> Body)
{
    auto State = std::make_shared<FTaskState>(TaskDebugName, ETaskThread::Pipe, std::move(Body));
    {
        std::lock_guard Lock(Mutex);
        Queue.push_back(State);
        ++NumUnfinished;
        if (!Thread.joinable())
        {
            Thread = std::thread([this] { ThreadLoop(); });
        }
    }
    WorkAvailable.notify_one();
    return FTask(State);
}

void FPipe::WaitUntilEmpty()
{
    std::unique_lock Lock(Mutex);
    // Waiting here from one of the pipe's own tasks would block forever, because that task counts
    // as unfinished until it returns.
    if (Thread.joinable() && Thread.get_id() == std::this_thread::get_id())
    {
        return;
    }
    BecameEmpty.wait(Lock, [this] { return NumUnfinished == 0; });
}

bool FPipe::HasWork() const
{
    std::lock_guard Lock(Mutex);
    return NumUnfinished > 0;
}

void FPipe::ThreadLoop()
{
    const FString ThreadName = DebugName.substr(0, 15);
    pthread_setname_np(pthread_self(), ThreadName.c_str());
    for (;;)
    {
        TSharedPtr<FTaskState> Next;
        {
            std::unique_lock Lock(Mutex);
            WorkAvailable.wait(Lock, [this] { return bStopping || !Queue.empty(); });
            if (Queue.empty())
            {
                return; // stopping and every launched task has run
            }
            Next = std::move(Queue.front());
            Queue.pop_front();
        }
        Next->TryExecute();
        Next.reset();
        {
            // The count falls only after the task has run, so HasWork stays true during the last
            // task although Queue is already empty.
            std::lock_guard Lock(Mutex);
            --NumUnfinished;
            if (NumUnfinished == 0)
            {
                BecameEmpty.notify_all();
            }
        }
    }
}
