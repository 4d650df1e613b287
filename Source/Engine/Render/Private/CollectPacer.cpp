/*
 * Makes a sweep due after enough frames or enough growth: 100 copies kept, due at 190 held.
 */
#include "Engine/Render/Private/CollectPacer.h"

bool FCollectPacer::IsDue(size_t Held)
{
    bGrew = Held > KeptAtSweep + KeptAtSweep / 4 + Slack;
    if (++FramesSinceSweep >= Frames || bGrew)
    {
        FramesSinceSweep = 0;
        return true;
    }
    return false;
}

void FCollectPacer::Swept(size_t Kept)
{
    KeptAtSweep = Kept;
}
