#pragma once
// One load waiting in the sell hopper's queue in a site save: delivered, not yet paid for.

#include "Engine/Core/Name.h"
#include "Engine/Object/ScriptStruct.h"

struct FZorvSavedHopperLoad
{
    ZSTRUCT(FZorvSavedHopperLoad)

    FName ResourceId;
    float Litres = 0.f;

    bool operator==(const FZorvSavedHopperLoad&) const = default;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedHopperLoad>& P)
    {
        ZPROP(P, ResourceId);
        ZPROP(P, Litres);
    }
};
