#pragma once
// FZorvScanHit: one marker of a scan: what lies there, where and in which colour.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"

struct FZorvScanHit
{
    /// World cm.
    FVector Location = FVector::ZeroVector;
    FString Label;
    FLinearColor Color = FLinearColor(1, 1, 1, 1);
};
