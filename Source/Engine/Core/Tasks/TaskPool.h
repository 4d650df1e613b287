#pragma once
// The engine's worker threads: one process-wide pool that runs queued jobs in FIFO order.
// ParallelFor, launched tasks and Async all run their work here.

#include "Engine/Core/CoreTypes.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

/// The process-wide worker pool. Any thread may enqueue; the pool starts itself on first use
/// with DefaultNumWorkers() workers. Start and Shutdown are for the engine loop and for tests.
class FTaskPool
{
public:
    /// The process-wide pool (created on first use, shut down when the process ends).
    static FTaskPool& Get();

    /// CPUs the calling thread may run on (its affinity mask); the hardware thread count when
    /// the mask cannot be read.
    static int32 UsableCpuCount();
    /// Workers for this process: the CPUs it may run on minus one for the game thread, at least 1.
    static int32 DefaultNumWorkers();

    FTaskPool() = default;
    ~FTaskPool();
    FTaskPool(const FTaskPool&) = delete;
    FTaskPool& operator=(const FTaskPool&) = delete;

    /// Starts the pool with NumWorkers threads (values below 1 mean 1). A running pool with a
    /// different size is shut down first. Call from the game thread only, while no work runs.
    void Start(int32 NumWorkers);

    /// Runs every job still queued, then joins the workers. Later enqueues start the pool again.
    /// Never call from a worker thread.
    void Shutdown();

    /// Number of worker threads, starting the pool if it is not running.
    int32 GetNumWorkers();

    /// Queues a job to run once on some worker.
    void Enqueue(TFunction<void()> Job);
    /// Queues Count runs of the same job at once, waking the workers together (cheaper than
    /// Count calls of Enqueue when a parallel loop fans out). They go ahead of the jobs already
    /// queued: a parallel loop's caller waits for its helpers, while queued background work
    /// (ground streaming in, colliders cooking) waits for nobody and must not leave the caller
    /// to run the whole loop alone.
    void EnqueueCopies(const TFunction<void()>& Job, int32 Count);

    /// True on one of this pool's worker threads.
    static bool IsWorkerThread();

private:
    void StartLocked(int32 NumWorkers);
    void StopAndJoin();
    void WorkerLoop(int32 Index);

    std::mutex Mutex;
    std::condition_variable WorkAvailable;
    std::deque<TFunction<void()>> Queue;
    TArray<std::thread> Workers;
    bool bStopping = false;
    // Held by Start and Shutdown so that they never interleave.
    std::mutex LifecycleMutex;
};
