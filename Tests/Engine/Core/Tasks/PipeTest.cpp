/*
 * Checks that FPipe runs its tasks one at a time in launch order, and that waiting for one task,
 * waiting for the whole pipe and destroying the pipe each finish the work they cover. Tasks write
 * to the tests' locals by reference, so these must outlive the tasks.
 */
#include "Engine/Core/Tasks/Pipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Pipe, RunsTasksOneAtATimeInLaunchOrder)
{
    FPipe Pipe("OrderPipe");
    // A plain array without a lock: this works only while the pipe never runs two steps at once.
    TArray<int32> Order;
    std::atomic<int32> Running{0};
    std::atomic<bool> bOverlap{false};
    for (int32 Index = 0; Index < 200; ++Index)
    {
        Pipe.Launch("Step", [&, Index] {
            // fetch_add returns the count before the addition, so anything but 0 means another
            // step was still running.
            bOverlap = bOverlap || Running.fetch_add(1) != 0;
            // Steps 0, 50, 100 and 150 pause, which gives a later step the chance to overtake if
            // order were not kept.
            if (Index % 50 == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            Order.push_back(Index);
            Running.fetch_sub(1);
        });
    }
    Pipe.WaitUntilEmpty();
    EXPECT_FALSE(Pipe.HasWork());
    EXPECT_FALSE(bOverlap.load());
    ASSERT_EQ(Order.size(), 200u);
    for (int32 Index = 0; Index < 200; ++Index)
    {
        EXPECT_EQ(Order[static_cast<size_t>(Index)], Index);
    }
}

TEST(Pipe, WaitingForTheLastTaskMeansEveryEarlierOneRan)
{
    FPipe Pipe("LastPipe");
    std::atomic<int32> Done{0};
    FTask Last;
    for (int32 Index = 0; Index < 10; ++Index)
    {
        // Each launch replaces the handle, which leaves only the tenth task's. Its end implies the
        // nine before it, as the pipe keeps launch order.
        Last = Pipe.Launch("Write", [&] {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            Done.fetch_add(1);
        });
    }
    Last.Wait();
    EXPECT_EQ(Done.load(), 10);
}

TEST(Pipe, TaskLaunchedFromAPipeTaskRunsAfterIt)
{
    FPipe Pipe("NestedPipe");
    TArray<int32> Order;
    Pipe.Launch("Outer", [&] {
        // Queued behind the outer task, which is still running, so 2 is added after 1.
        Pipe.Launch("Inner", [&] { Order.push_back(2); });
        Pipe.WaitUntilEmpty(); // on the pipe's own thread: returns at once instead of hanging
        Order.push_back(1);
    });
    Pipe.WaitUntilEmpty();
    EXPECT_EQ(Order, (TArray<int32>{1, 2}));
}

TEST(Pipe, DestructionRunsEveryLaunchedTask)
{
    std::atomic<int32> Done{0};
    {
        FPipe Pipe("ExitPipe");
        for (int32 Index = 0; Index < 5; ++Index)
        {
            Pipe.Launch("Save", [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Done.fetch_add(1);
            });
        }
    }
    EXPECT_EQ(Done.load(), 5);
}

TEST(Pipe, WaitUntilEmptyOnAnUnusedPipeReturns)
{
    FPipe Pipe("IdlePipe");
    Pipe.WaitUntilEmpty();
    EXPECT_FALSE(Pipe.HasWork());
}
