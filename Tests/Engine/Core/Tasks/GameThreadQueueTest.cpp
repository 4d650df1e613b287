/*
 * Checks the queue that hands work to the game thread. AsyncTask adds a task, which runs when the
 * game thread pumps the queue or waits for that task itself. The queue is shared by the process,
 * so tests that count or order tasks pump it empty first.
 */
#include "Engine/Core/Tasks/GameThreadQueue.h"

#include "Engine/Core/Tasks/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(GameThreadQueue, TestsRunOnTheGameThread)
{
    EXPECT_TRUE(IsInGameThread());
    bool bOther = true;
    std::thread([&] { bOther = IsInGameThread(); }).join();
    EXPECT_FALSE(bOther);
}

TEST(GameThreadQueue, WorkFromAWorkerRunsOnlyWhenPumped)
{
    RunPendingGameThreadTasks();
    std::atomic<int32> Runs{0};
    std::atomic<bool> bOnGameThread{false};
    FTask Launcher = LaunchTask("Launcher", [&] {
        AsyncTask(ENamedThreads::GameThread, [&] {
            bOnGameThread = IsInGameThread();
            Runs.fetch_add(1);
        });
    });
    // This wait covers only the launcher, so afterwards the inner task is queued but has not run.
    Launcher.Wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Runs.load(), 0);
    EXPECT_EQ(FGameThreadQueue::Get().NumPending(), 1);
    EXPECT_EQ(RunPendingGameThreadTasks(), 1);
    EXPECT_EQ(Runs.load(), 1);
    EXPECT_TRUE(bOnGameThread.load());
}

TEST(GameThreadQueue, WorkQueuedWhilePumpingWaitsForTheNextPump)
{
    RunPendingGameThreadTasks();
    TArray<int32> Order;
    AsyncTask(ENamedThreads::GameThread, [&] {
        Order.push_back(1);
        // A pump takes only the tasks queued before it began, so work that queues more work cannot
        // keep it going for ever. The first pump runs two tasks and the second runs this one.
        AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back(3); });
    });
    AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back(2); });
    EXPECT_EQ(RunPendingGameThreadTasks(), 2);
    EXPECT_EQ(Order, (TArray<int32>{1, 2}));
    EXPECT_EQ(RunPendingGameThreadTasks(), 1);
    EXPECT_EQ(Order, (TArray<int32>{1, 2, 3}));
}

TEST(GameThreadQueue, PumpOffTheGameThreadRunsNothing)
{
    RunPendingGameThreadTasks();
    bool bRan = false;
    AsyncTask(ENamedThreads::GameThread, [&] { bRan = true; });
    // Starts at -1 so that the 0 checked below must come from the call.
    int32 RanOffThread = -1;
    std::thread([&] { RanOffThread = RunPendingGameThreadTasks(); }).join();
    EXPECT_EQ(RanOffThread, 0);
    EXPECT_FALSE(bRan);
    // The task writes to a local by reference, so it has to run before the test returns.
    RunPendingGameThreadTasks();
    EXPECT_TRUE(bRan);
}

TEST(GameThreadQueue, GameThreadWaitingForItsOwnTaskRunsIt)
{
    bool bRan = false;
    FTask Task = AsyncTask(ENamedThreads::GameThread, [&] { bRan = true; });
    // Nobody else pumps while this thread waits, so the wait must run the task or it would hang.
    Task.Wait();
    EXPECT_TRUE(bRan);
    RunPendingGameThreadTasks(); // the queued entry finds the task done and does nothing
    EXPECT_TRUE(Task.IsCompleted());
}
