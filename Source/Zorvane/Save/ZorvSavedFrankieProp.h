#pragma once
// One prop a critter left on the site, in a site save.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ScriptStruct.h"

struct FZorvSavedFrankieProp
{
    ZSTRUCT(FZorvSavedFrankieProp)

    uint8 Kind = 0;
    /// World location, cm.
    FVector Location = FVector::ZeroVector;
    /// Degrees.
    float Yaw = 0.f;
    FString Text;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedFrankieProp>& P)
    {
        ZPROP(P, Kind);
        ZPROP(P, Location);
        ZPROP(P, Yaw);
        ZPROP(P, Text);
    }
};
