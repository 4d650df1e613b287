#pragma once
// One loose spoil pile in a site save.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ScriptStruct.h"

struct FZorvSavedPile
{
    ZSTRUCT(FZorvSavedPile)

    FName ResourceId;
    float Litres = 0.f;
    /// World location, cm.
    FVector Location = FVector::ZeroVector;

    bool operator==(const FZorvSavedPile&) const = default;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedPile>& P)
    {
        ZPROP(P, ResourceId);
        ZPROP(P, Litres);
        ZPROP(P, Location);
    }
};
