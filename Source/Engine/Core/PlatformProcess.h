#pragma once
// FPlatformProcess: what the system says about processes and this machine: this process's id,
// whether another process still runs, the machine's name. Any thread.

#include "Engine/Core/CoreTypes.h"

struct FPlatformProcess
{
    /// The id of this process.
    static uint32 GetCurrentProcessId();
    /// Whether a process with this id is running now, whoever owns it. False for ids that
    /// cannot name a process (0 and below, or past the system's range).
    static bool IsProcessAlive(int64 ProcessId);
    /// The machine's host name; empty when the system gives none.
    static FString ComputerName();
};
