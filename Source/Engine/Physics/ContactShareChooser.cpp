/*
 * Picks a way for each step; Report reads the bProbing that ShouldShare left, so it must come
 * before the next ShouldShare.
 */
#include "Engine/Physics/ContactShareChooser.h"

#include <algorithm>

bool FContactShareChooser::ShouldShare()
{
    bProbing = false;
    if (PerPair[1] < 0.0)
    {
        return true;
    }
    if (PerPair[0] < 0.0)
    {
        return false;
    }
    const bool bCheaper = PerPair[1] <= PerPair[0];
    if (++StepsSinceProbe >= ProbeEverySteps)
    {
        StepsSinceProbe = 0;
        bProbing = true;
        return !bCheaper;
    }
    return bCheaper;
}

void FContactShareChooser::Report(bool bShared, double Seconds, int32 Pairs)
{
    double& Mean = PerPair[bShared ? 1 : 0];
    const double Each = Seconds / double(std::max(Pairs, 1));
    // From a mean of 10, a time of 20 gives 12, or 20 outright when probing.
    Mean = Mean < 0.0 || bProbing ? Each : Mean + Weight * (Each - Mean);
}
