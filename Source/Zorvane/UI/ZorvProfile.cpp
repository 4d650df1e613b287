/*
 * Holds one flag in process memory, false at start, and reports badge 0.
 */
#include "Zorvane/UI/ZorvProfile.h"

namespace
{
bool GSeenFile = false;
} // namespace

namespace ZorvProfile
{
bool GetSeenFile()
{
    return GSeenFile;
}

void SetSeenFile(bool bSeen)
{
    GSeenFile = bSeen;
}

int32 GetLastBadge()
{
    return 0;
}
} // namespace ZorvProfile
