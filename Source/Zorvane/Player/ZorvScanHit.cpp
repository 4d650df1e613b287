/*
 * Copies a worker's stored scan hits and times into a view to draw; without hits it answers false
 * and leaves the view at its defaults.
 */
#include "Zorvane/Player/ZorvScanHit.h"

#include "Zorvane/Player/ZorvCharacter.h"

namespace ZorvScan
{
bool GetScanView(const AZorvCharacter& Worker, FZorvScanView& Out)
{
    Out = FZorvScanView();
    if (Worker.ScanHits.empty())
    {
        return false;
    }
    Out.Hits = Worker.ScanHits;
    Out.StartTime = Worker.ScanTime;
    Out.ShowUntil = Worker.ScanUntil;
    return true;
}
} // namespace ZorvScan
