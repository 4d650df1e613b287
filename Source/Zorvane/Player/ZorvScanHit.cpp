#include "Zorvane/Player/ZorvScanHit.h"

namespace ZorvScan
{
bool GetScanView(const AZorvCharacter& Worker, FZorvScanView& Out)
{
    (void)Worker;
    Out = FZorvScanView();
    return false;
}
} // namespace ZorvScan
