#include "Engine/Core/PlatformProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(PlatformProcess, OnlyRunningProcessesAreAlive)
{
    // A child that has ended and been reaped no longer runs.
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0)
    {
        ::_exit(0);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);

    struct FCase
    {
        int64 Id;
        bool bAlive;
    };
    const FCase Cases[] = {
        {int64(::getpid()), true},
        {1, true}, // every process namespace has its first process
        {int64(Child), false},
        {0, false},  // would be this process group
        {-1, false}, // would be every process
        {int64(1) << 32 | 1, false}, // past the range of ids, not process 1
        {int64(1) << 40, false},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FPlatformProcess::IsProcessAlive(C.Id), C.bAlive) << C.Id;
    }
    EXPECT_EQ(FPlatformProcess::GetCurrentProcessId(), uint32(::getpid()));
    EXPECT_FALSE(FPlatformProcess::ComputerName().empty());
}
