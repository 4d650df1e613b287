#include "Engine/Core/PlatformProcess.h"

#include <cerrno>
#include <climits>
#include <signal.h>
#include <unistd.h>

uint32 FPlatformProcess::GetCurrentProcessId()
{
    return uint32(::getpid());
}

bool FPlatformProcess::IsProcessAlive(int64 ProcessId)
{
    // kill() with id 0 or below would ask about whole process groups.
    if (ProcessId <= 0 || ProcessId > INT_MAX)
    {
        return false;
    }
    // Signal 0 only asks; a process of another user answers "not permitted", yet it runs.
    return ::kill(pid_t(ProcessId), 0) == 0 || errno == EPERM;
}

FString FPlatformProcess::ComputerName()
{
    char Name[256] = {};
    return ::gethostname(Name, sizeof(Name) - 1) == 0 ? FString(Name) : FString();
}
