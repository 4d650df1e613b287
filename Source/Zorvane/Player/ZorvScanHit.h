#pragma once
// What a worker's last scan found, as the HUD draws it: each hit's world location, label and
// colour, when the scan wave started and until when its markers show. The scanner fills it;
// until a worker carries one, the query answers that nothing was scanned.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"

class AZorvCharacter;

struct FZorvScanHit
{
    FVector Location = FVector(0, 0, 0);
    FString Label;
    FLinearColor Color = FLinearColor(1, 1, 1, 1);
};

struct FZorvScanView
{
    TArray<FZorvScanHit> Hits;
    double StartTime = 0;
    double ShowUntil = -1;
};

namespace ZorvScan
{
/// The worker's current scan; false when there is none to show.
bool GetScanView(const AZorvCharacter& Worker, FZorvScanView& Out);
} // namespace ZorvScan
