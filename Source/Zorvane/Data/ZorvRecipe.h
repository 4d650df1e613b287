#pragma once
// How one machine processes a resource: its outputs and its speed.

#include "Engine/Core/Name.h"
#include "Engine/Object/ScriptStruct.h"
#include "Zorvane/Data/ZorvProcessOutput.h"

struct FZorvRecipe
{
    ZSTRUCT(FZorvRecipe)

    /// The machine ("Washer", "Crusher", "Smelter", "Kiln").
    FName Machine;
    TArray<FZorvProcessOutput> Outputs;
    /// Factor on the machine's processing rate.
    float RateMul = 1.f;

    static void DeclareProperties(TPropertyBuilder<FZorvRecipe>& P)
    {
        ZPROP(P, Machine).Edit();
        ZPROP(P, Outputs).Edit();
        ZPROP(P, RateMul).Edit();
    }
};
