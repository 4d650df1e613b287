#pragma once
// One crate, barrel or boulder standing on the site, in a site save. A broken one is not kept.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/ScriptStruct.h"

struct FZorvSavedBreakable
{
    ZSTRUCT(FZorvSavedBreakable)

    /// EZorvBreakableKind; anything above the last kind reads as a boulder.
    uint8 Kind = 0;
    FTransform Transform = FTransform::Identity;
    /// Hits left.
    float Health = 1.f;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedBreakable>& P)
    {
        ZPROP(P, Kind);
        ZPROP(P, Transform);
        ZPROP(P, Health);
    }
};
