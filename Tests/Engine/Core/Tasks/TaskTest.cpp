/*
 * Checks task handles, the futures Async returns and the worker pool beneath them. Several tests
 * park a task on an atomic flag, which makes the state of the queue known while the rest is
 * checked. The pool is shared by the process, so tests that shrink it or shut it down bring it
 * back, by Start or by launching new work.
 */
#include "Engine/Core/Tasks/Async.h"
#include "Engine/Core/Tasks/Pipe.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Core/Tasks/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

TEST(Task, LaunchedTaskRunsAndCanBeWaitedFor)
{
    std::atomic<int32> Value{0};
    FTask Task = LaunchTask("Test", [&] { Value = 5; });
    Task.Wait();
    EXPECT_TRUE(Task.IsCompleted());
    EXPECT_EQ(Value.load(), 5);
}

TEST(Task, EmptyHandleCountsAsCompleted)
{
    FTask Task;
    EXPECT_FALSE(Task.IsValid());
    EXPECT_TRUE(Task.IsCompleted());
    // A wait with no time allowed still succeeds, because there is nothing to wait for.
    EXPECT_TRUE(Task.Wait(0.0));
    Task.Wait();
}

TEST(Task, WaitRunsAQueuedTaskWhenEveryWorkerIsBusy)
{
    // With a single worker, one blocked task is enough to stop the pool from taking further work.
    FTaskPool::Get().Start(1);
    std::atomic<bool> bRelease{false};
    FTask Blocker = LaunchTask("Blocker", [&] { bRelease.wait(false); });
    std::thread::id RanOn;
    FTask Queued = LaunchTask("Queued", [&] { RanOn = std::this_thread::get_id(); });
    Queued.Wait(); // the only worker is blocked: the waiting thread runs the task itself
    EXPECT_EQ(RanOn, std::this_thread::get_id());
    // The flag must be set before the wait for Blocker, which could otherwise never end.
    bRelease = true;
    bRelease.notify_all();
    Blocker.Wait();
    FTaskPool::Get().Start(FTaskPool::DefaultNumWorkers());
}

// A parallel loop's helpers jump the queue: background jobs queued before the loop run after
// them, so a caller whose workers are busy with such jobs does not run its loop alone.
TEST(TaskPool, ALoopsHelpersGoAheadOfQueuedBackgroundJobs)
{
    FTaskPool::Get().Start(1);
    std::atomic<bool> bRelease{false};
    FTask Blocker = LaunchTask("Blocker", [&] { bRelease.wait(false); });
    std::mutex Lock;
    TArray<int32> Order;
    auto Note = [&](int32 What) {
        std::lock_guard Guard(Lock);
        Order.push_back(What);
    };
    TArray<FTask> Background;
    for (int32 I = 0; I < 3; ++I)
    {
        Background.push_back(LaunchTask("Background", [&Note, I] { Note(I); }));
    }
    // Queued last but run first: both copies note 100 ahead of 0, 1 and 2, which keep their own
    // order.
    FTaskPool::Get().EnqueueCopies([&] { Note(100); }, 2);
    bRelease = true;
    bRelease.notify_all();
    Blocker.Wait();
    // The one worker drains the queue in its order (a wait here would run a task itself).
    FTaskPool::Get().Shutdown();
    EXPECT_EQ(Order, (TArray<int32>{100, 100, 0, 1, 2}));
    FTaskPool::Get().Start(FTaskPool::DefaultNumWorkers());
}

TEST(Task, WaitWithTimeoutGivesUpOnARunningTask)
{
    FPipe Pipe("TimeoutPipe");
    std::atomic<bool> bRelease{false};
    FTask Task = Pipe.Launch("Slow", [&] { bRelease.wait(false); });
    // A timed wait must not run this task on the waiting thread: it would block on a flag that
    // only this thread sets, and the time limit could not end it.
    EXPECT_FALSE(Task.Wait(0.02));
    EXPECT_FALSE(Task.IsCompleted());
    bRelease = true;
    bRelease.notify_all();
    // The ten seconds are only a ceiling; the wait ends as soon as the task does.
    EXPECT_TRUE(Task.Wait(10.0));
}

TEST(Async, ReturnsTheResultThroughTheFuture)
{
    TFuture<FString> Future = Async(EAsyncExecution::ThreadPool, [] { return FString("dug"); });
    EXPECT_EQ(Future.Get(), "dug");
    EXPECT_TRUE(Future.IsReady());
}

TEST(Async, AcceptsMoveOnlyCapturesAndVoidResults)
{
    auto Payload = std::make_unique<int32>(7);
    std::atomic<int32> Seen{0};
    // Owning a unique_ptr makes the lambda move-only, so Async has to move it all the way; a
    // std::function, which needs a copyable callable, could not hold it.
    TFuture<void> Future = Async(EAsyncExecution::TaskGraph, [P = std::move(Payload), &Seen] { Seen = *P; });
    Future.Wait();
    EXPECT_TRUE(Future.IsReady());
    EXPECT_EQ(Seen.load(), 7);
}

TEST(TaskPool, ShutdownRunsQueuedWorkAndThePoolRestartsOnUse)
{
    std::atomic<int32> Count{0};
    for (int32 Index = 0; Index < 20; ++Index)
    {
        FTaskPool::Get().Enqueue([&] { Count.fetch_add(1); });
    }
    FTaskPool::Get().Shutdown();
    // Read without another wait: Shutdown returns only after the queued jobs have run.
    EXPECT_EQ(Count.load(), 20);
    // No Start comes before this launch, so the pool has to bring its workers back itself.
    FTask Again = LaunchTask("AfterShutdown", [&] { Count.fetch_add(1); });
    Again.Wait();
    EXPECT_EQ(Count.load(), 21);
    // The wait above may have run the task on this thread, so only this line shows that workers
    // exist again.
    EXPECT_GE(FTaskPool::Get().GetNumWorkers(), 1);
}
