/*
 * Checks that ParallelFor calls its body exactly once per index and returns only when all calls
 * have finished, for many loop and pool sizes, for nested loops and for a loop started on a
 * worker. Bodies may run on several threads at once, so hits are counted in atomics; plain
 * variables appear only where the loop stays on the caller or must not run.
 */
#include "Engine/Core/Tasks/ParallelFor.h"

#include "Engine/Core/Tasks/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Restores the machine-sized pool after a test that resized it.
struct FPoolSize
{
    explicit FPoolSize(int32 Workers) { FTaskPool::Get().Start(Workers); }
    // The pool is shared by the whole process, so a size left behind would carry over into later
    // tests.
    ~FPoolSize() { FTaskPool::Get().Start(FTaskPool::DefaultNumWorkers()); }
};

// Runs a loop of Num and returns how many indices were not hit exactly once (out-of-range
// indices count too).
int32 CountWrongHits(int32 Num, bool bForceSingleThread)
{
    // A negative Num would turn into a huge size_t, so it is raised to 0 first.
    TArray<std::atomic<int32>> Hits(static_cast<size_t>(std::max(Num, 0)));
    std::atomic<int32> OutOfRange{0};
    ParallelFor(
        Num,
        [&](int32 Index) {
            // Tested before Hits is indexed, so a bad index is counted instead of writing outside
            // the array.
            if (Index < 0 || Index >= Num)
            {
                ++OutOfRange;
                return;
            }
            Hits[static_cast<size_t>(Index)].fetch_add(1);
        },
        bForceSingleThread);
    int32 Wrong = OutOfRange.load();
    for (const std::atomic<int32>& Hit : Hits)
    {
        // Judging each index by itself keeps errors from cancelling out: hits of 2, 0 and 1 add up
        // to the right total of 3 but count as two wrong indices.
        Wrong += Hit.load() != 1 ? 1 : 0;
    }
    return Wrong;
}
} // namespace

TEST(ParallelFor, CoversEveryIndexOnceForAnySizeAndPool)
{
    // Covers the empty loop, loops with fewer indices than workers, and sizes such as 7, 17 and
    // 100003 that neither 2 nor 5 divides, where the last share is uneven.
    const int32 Sizes[] = {0, 1, 2, 3, 7, 16, 17, 100, 1000, 100003};
    const int32 Pools[] = {1, 2, 5, FTaskPool::DefaultNumWorkers()};
    for (const int32 Workers : Pools)
    {
        FPoolSize Pool(Workers);
        for (const int32 Num : Sizes)
        {
            EXPECT_EQ(CountWrongHits(Num, false), 0) << "Num " << Num << ", workers " << Workers;
            EXPECT_EQ(CountWrongHits(Num, true), 0) << "single-threaded, Num " << Num;
        }
    }
}

TEST(ParallelFor, NegativeCountDoesNothing)
{
    bool bCalled = false;
    ParallelFor(-5, [&](int32) { bCalled = true; });
    EXPECT_FALSE(bCalled);
}

TEST(ParallelFor, SingleThreadRunsInOrderOnCaller)
{
    const std::thread::id Caller = std::this_thread::get_id();
    // This array and the flag below need no lock only because the loop is forced onto the calling
    // thread.
    TArray<int32> Order;
    bool bOtherThread = false;
    ParallelFor(
        50,
        [&](int32 Index) {
            Order.push_back(Index);
            bOtherThread = bOtherThread || std::this_thread::get_id() != Caller;
        },
        true);
    ASSERT_EQ(Order.size(), 50u);
    for (int32 Index = 0; Index < 50; ++Index)
    {
        EXPECT_EQ(Order[static_cast<size_t>(Index)], Index);
    }
    EXPECT_FALSE(bOtherThread);
}

TEST(ParallelFor, ReturnsOnlyAfterEveryIterationFinished)
{
    std::atomic<int32> Finished{0};
    ParallelFor(64, [&](int32 Index) {
        // Eight of the 64 calls are slow, so a loop that returned once the last index was handed
        // out, not finished, would likely leave the count short.
        if (Index % 8 == 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Finished.fetch_add(1);
    });
    EXPECT_EQ(Finished.load(), 64);
}

TEST(ParallelFor, NestedLoopsDoNotDeadlock)
{
    // One worker is the hardest case: the outer loop's helper job and every inner loop
    // compete for it, and a wait for queued-but-unstarted work would hang.
    const int32 Pools[] = {1, 3, FTaskPool::DefaultNumWorkers()};
    for (const int32 Workers : Pools)
    {
        FPoolSize Pool(Workers);
        constexpr int32 Outer = 24;
        constexpr int32 Inner = 37;
        TArray<std::atomic<int32>> Hits(Outer * Inner);
        ParallelFor(Outer, [&](int32 I) {
            // I * Inner + J gives each pair its own counter: the last pair, 23 and 36, lands on 23
            // * 37 + 36 = 887, the end of the 888 counters.
            ParallelFor(Inner, [&](int32 J) { Hits[static_cast<size_t>(I * Inner + J)].fetch_add(1); });
        });
        int32 Wrong = 0;
        for (const std::atomic<int32>& Hit : Hits)
        {
            Wrong += Hit.load() != 1 ? 1 : 0;
        }
        EXPECT_EQ(Wrong, 0) << "workers " << Workers;
    }
}

TEST(ParallelFor, LoopFromAWorkerThread)
{
    std::atomic<int32> Sum{0};
    std::atomic<bool> bDone{false};
    FTaskPool::Get().Enqueue([&] {
        ParallelFor(100, [&](int32 Index) { Sum.fetch_add(Index); });
        bDone = true;
        bDone.notify_all();
    });
    bDone.wait(false);
    // The sum of 0 to 99 is 99 * 100 / 2 = 4950.
    EXPECT_EQ(Sum.load(), 4950);
}
