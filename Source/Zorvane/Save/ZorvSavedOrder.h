#pragma once
// One active work order in a site save.

#include "Engine/Object/ScriptStruct.h"

struct FZorvSavedOrder
{
    ZSTRUCT(FZorvSavedOrder)

    /// The work-order definition's OrderId.
    FName OrderId;
    float Progress = 0.f;
    /// 0 means the definition's own target.
    float Target = 0.f;

    bool operator==(const FZorvSavedOrder&) const = default;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedOrder>& P)
    {
        ZPROP(P, OrderId);
        ZPROP(P, Progress);
        ZPROP(P, Target);
    }
};
