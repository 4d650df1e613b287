/*
 * Runs queued jobs on a set of threads that start on first use. Enqueue adds at the back and
 * EnqueueCopies at the front, while WorkerLoop takes from the front and runs the job with no lock
 * held. Mutex guards the queue, the workers and the stop flag; LifecycleMutex is taken before it
 * and keeps Start and Shutdown apart.
 */
#include "Engine/Core/Tasks/TaskPool.h"

#include "Engine/Core/Log.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>

namespace
{
thread_local bool GIsPoolWorker = false;
}

FTaskPool& FTaskPool::Get()
{
    static FTaskPool Pool;
    return Pool;
}

int32 FTaskPool::UsableCpuCount()
{
    // The machine's count overstates what a process pinned by taskset, a container or a cgroup
    // may use; the affinity mask is what the scheduler will actually run us on.
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof(Set), &Set) == 0)
    {
        const int32 Allowed = CPU_COUNT(&Set);
        if (Allowed > 0)
        {
            return Allowed;
        }
    }
    return std::max(1, static_cast<int32>(std::thread::hardware_concurrency()));
}

// With 8 usable CPUs this gives 7 workers; with 1 it still gives 1.
int32 FTaskPool::DefaultNumWorkers() { return std::max(1, UsableCpuCount() - 1); }

FTaskPool::~FTaskPool()
{
    Shutdown();
}

void FTaskPool::Start(int32 NumWorkers)
{
    // StopAndJoin joins every worker, so a worker calling this would wait for its own end.
    if (IsWorkerThread())
    {
        UE_LOG(LogCore, Error, "The worker pool cannot be restarted from one of its own workers.");
        return;
    }
    std::lock_guard Lifecycle(LifecycleMutex);
    {
        std::lock_guard Lock(Mutex);
        if (!Workers.empty() && static_cast<int32>(Workers.size()) == std::max(1, NumWorkers))
        {
            return;
        }
    }
    StopAndJoin();
    std::lock_guard Lock(Mutex);
    StartLocked(NumWorkers);
}

// The caller must hold Mutex, since this writes Workers and bStopping.
void FTaskPool::StartLocked(int32 NumWorkers)
{
    bStopping = false;
    const int32 Count = std::max(1, NumWorkers);
    Workers.reserve(static_cast<size_t>(Count));
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Workers.emplace_back([this, Index] { WorkerLoop(Index); });
    }
}

void FTaskPool::Shutdown()
{
    if (IsWorkerThread())
    {
        UE_LOG(LogCore, Error, "The worker pool cannot be shut down from one of its own workers.");
        return;
    }
    std::lock_guard Lifecycle(LifecycleMutex);
    StopAndJoin();
}

void FTaskPool::StopAndJoin()
{
    TArray<std::thread> ToJoin;
    {
        std::lock_guard Lock(Mutex);
        if (Workers.empty())
        {
            return;
        }
        bStopping = true;
        // Moving the threads out lets the joins below run without Mutex, which the workers need in
        // order to drain the queue and leave.
        ToJoin.swap(Workers);
    }
    WorkAvailable.notify_all();
    for (std::thread& Worker : ToJoin)
    {
        Worker.join();
    }
    // A job queued after the last worker left still runs: nobody may wait on it forever.
    for (;;)
    {
        TFunction<void()> Job;
        {
            std::lock_guard Lock(Mutex);
            if (Queue.empty())
            {
                // The flag is cleared under the same lock that found the queue empty, so the next
                // Enqueue starts new workers and no job is stranded in between.
                bStopping = false;
                return;
            }
            Job = std::move(Queue.front());
            Queue.pop_front();
        }
        Job();
    }
}

int32 FTaskPool::GetNumWorkers()
{
    std::lock_guard Lock(Mutex);
    if (Workers.empty() && !bStopping)
    {
        StartLocked(DefaultNumWorkers());
    }
    // Workers is empty while the pool is stopping; 1 is reported then.
    return static_cast<int32>(std::max<size_t>(Workers.size(), 1));
}

void FTaskPool::Enqueue(TFunction<void()> Job)
{
    {
        std::lock_guard Lock(Mutex);
        if (Workers.empty() && !bStopping)
        {
            StartLocked(DefaultNumWorkers());
        }
        Queue.push_back(std::move(Job));
    }
    WorkAvailable.notify_one();
}

void FTaskPool::EnqueueCopies(const TFunction<void()>& Job, int32 Count)
{
    if (Count <= 0)
    {
        return;
    }
    int32 NumWorkers = 0;
    {
        std::lock_guard Lock(Mutex);
        if (Workers.empty() && !bStopping)
        {
            StartLocked(DefaultNumWorkers());
        }
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Queue.push_front(Job);
        }
        // This is 0 while the pool is stopping, which takes the first branch below.
        NumWorkers = int32(Workers.size());
    }
    // Only as many workers as there are copies are woken: a wake costs the caller a few
    // microseconds a worker, and one woken for nothing finds the queue empty and sleeps again.
    if (Count >= NumWorkers)
    {
        WorkAvailable.notify_all();
    }
    else
    {
        // With 7 workers, 3 copies wake 3 threads, while 7 or more copies wake them all.
        for (int32 Index = 0; Index < Count; ++Index)
        {
            WorkAvailable.notify_one();
        }
    }
}

bool FTaskPool::IsWorkerThread()
{
    return GIsPoolWorker;
}

void FTaskPool::WorkerLoop(int32 Index)
{
    GIsPoolWorker = true;
    // Linux limits a thread name to 16 bytes including the terminator; snprintf cuts longer ones.
    char Name[16];
    std::snprintf(Name, sizeof(Name), "Worker %d", static_cast<int>(Index));
    pthread_setname_np(pthread_self(), Name);
    for (;;)
    {
        TFunction<void()> Job;
        {
            std::unique_lock Lock(Mutex);
            WorkAvailable.wait(Lock, [this] { return bStopping || !Queue.empty(); });
            // The wait ended with an empty queue, so bStopping must be set. Testing the queue
            // rather than the flag makes workers finish the remaining jobs first.
            if (Queue.empty())
            {
                return; // stopping and drained
            }
            Job = std::move(Queue.front());
            Queue.pop_front();
        }
        Job();
    }
}
