/*
 * Callers and the worker share a job queue guarded by Mutex: Wake announces work or a stop, Idle
 * an empty queue.
 */
#include "Engine/Render/Private/BackgroundWriter.h"

// Thread is the last member declared, so everything Run uses exists before it starts.
FBackgroundWriter::FBackgroundWriter()
    : Thread([this] { Run(); })
{
}

FBackgroundWriter::~FBackgroundWriter()
{
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        bStop = true;
    }
    Wake.notify_all();
    Thread.join();
}

void FBackgroundWriter::Enqueue(TFunction<void()> Job)
{
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Jobs.push_back(std::move(Job));
    }
    Wake.notify_one();
}

void FBackgroundWriter::Flush()
{
    std::unique_lock<std::mutex> Lock(Mutex);
    Idle.wait(Lock, [this] { return Jobs.empty() && !bBusy; });
}

void FBackgroundWriter::Run()
{
    std::unique_lock<std::mutex> Lock(Mutex);
    for (;;)
    {
        Wake.wait(Lock, [this] { return bStop || !Jobs.empty(); });
        if (Jobs.empty())
        {
            if (bStop)
            {
                return;
            }
            continue;
        }
        TFunction<void()> Job = std::move(Jobs.front());
        Jobs.pop_front();
        bBusy = true;
        // Unlocked, so a job holds up no Enqueue; bBusy keeps Flush waiting though the queue may
        // be empty.
        Lock.unlock();
        Job();
        Lock.lock();
        bBusy = false;
        if (Jobs.empty())
        {
            Idle.notify_all();
        }
    }
}
