#include "Engine/Core/Tasks/TaskPool.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

// A process pinned to a few cores starts one worker fewer than it may use, not one fewer than
// the machine has: a thread narrows its own affinity and asks.
TEST(TaskPoolSize, FollowsTheCpusTheProcessMayRunOn)
{
    cpu_set_t Original;
    CPU_ZERO(&Original);
    ASSERT_EQ(sched_getaffinity(0, sizeof(Original), &Original), 0);
    TArray<int32> Allowed;
    for (int32 Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
    {
        if (CPU_ISSET(Cpu, &Original))
        {
            Allowed.push_back(Cpu);
        }
    }
    ASSERT_FALSE(Allowed.empty());

    for (size_t Wanted : {size_t(1), size_t(2), size_t(3)})
    {
        if (Wanted > Allowed.size())
        {
            continue;
        }
        int32 Usable = -1, Workers = -1;
        std::thread Probe([&] {
            cpu_set_t Narrow;
            CPU_ZERO(&Narrow);
            for (size_t I = 0; I < Wanted; ++I)
            {
                CPU_SET(Allowed[I], &Narrow);
            }
            if (sched_setaffinity(0, sizeof(Narrow), &Narrow) == 0)
            {
                Usable = FTaskPool::UsableCpuCount();
                Workers = FTaskPool::DefaultNumWorkers();
            }
        });
        Probe.join();
        EXPECT_EQ(Usable, int32(Wanted));
        EXPECT_EQ(Workers, std::max(1, int32(Wanted) - 1));
    }
    EXPECT_EQ(FTaskPool::UsableCpuCount(), int32(Allowed.size()));
}
