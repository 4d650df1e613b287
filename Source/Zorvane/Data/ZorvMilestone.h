#pragma once
// A named depth of a story act ("Pump Room" at 7 m).

#include "Engine/Core/Text.h"
#include "Engine/Object/ScriptStruct.h"

struct FZorvMilestone
{
    ZSTRUCT(FZorvMilestone)

    /// Metres below site zero.
    float DepthM = 0.f;
    FText Name;

    static void DeclareProperties(TPropertyBuilder<FZorvMilestone>& P)
    {
        ZPROP(P, DepthM).Edit();
        ZPROP(P, Name).Edit();
    }
};
