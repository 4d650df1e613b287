#pragma once
// FPlatformMemory: what this process holds of the machine's memory, and handing back what it
// no longer uses. The heap keeps the pages of blocks it has freed, ready for the next burst; a
// long run whose bursts are behind it (the site's start, a join's snapshot) asks for them to go
// back to the system. Any thread.

#include "Engine/Core/CoreTypes.h"

struct FPlatformMemory
{
    /// This process's resident memory in bytes; 0 when the system does not say.
    static int64 GetResidentBytes();
    /// Returns to the system the heap pages that hold only freed blocks (live blocks stay where
    /// they are). True when some were returned. Takes a few milliseconds on a large heap and
    /// briefly holds the heap's locks: call it off the game thread.
    static bool ReleaseFreedMemory();
};
