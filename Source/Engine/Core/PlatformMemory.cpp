/*
 * Asks Linux for the process's resident size and the C library's allocator to hand back free heap
 * pages.
 */
#include "Engine/Core/PlatformMemory.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

int64 FPlatformMemory::GetResidentBytes()
{
    // The second field of statm is the resident size in pages.
    FILE* File = std::fopen("/proc/self/statm", "r");
    if (!File)
    {
        return 0;
    }
    long long Size = 0, Resident = 0;
    const int Read = std::fscanf(File, "%lld %lld", &Size, &Resident);
    std::fclose(File);
    const long PageSize = ::sysconf(_SC_PAGESIZE);
    // Both fields must have been read; 500 pages of 4096 bytes give 2048000.
    return Read == 2 && PageSize > 0 ? int64(Resident) * int64(PageSize) : 0;
}

bool FPlatformMemory::ReleaseFreedMemory()
{
    return ::malloc_trim(0) != 0;
}
