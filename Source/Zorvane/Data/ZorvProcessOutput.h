#pragma once
// One product of processing a resource: what comes out and how much per unit put in.

#include "Engine/Object/ScriptStruct.h"

class UZorvResourceDef;

struct FZorvProcessOutput
{
    ZSTRUCT(FZorvProcessOutput)

    /// The resource produced; none yields nothing.
    TObjectPtr<UZorvResourceDef> Output;
    /// Units of Output per unit of input.
    float Ratio = 1.f;

    static void DeclareProperties(TPropertyBuilder<FZorvProcessOutput>& P);
};
