#pragma once
// A find that digging a geological material turns up.

#include "Engine/Object/ScriptStruct.h"

class UZorvResourceDef;

struct FZorvDropEntry
{
    ZSTRUCT(FZorvDropEntry)

    TObjectPtr<UZorvResourceDef> Resource;
    /// Expected number of finds per cubic metre dug.
    float ExpectedPerCubicMetre = 0.f;

    static void DeclareProperties(TPropertyBuilder<FZorvDropEntry>& P);
};
