#pragma once
// FZorvSackEntry: one resource and its litres in a worker's spoil sack.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/ScriptStruct.h"

class UZorvResourceDef;

struct FZorvSackEntry
{
    ZSTRUCT(FZorvSackEntry)

    TObjectPtr<UZorvResourceDef> Resource;
    float Litres = 0.f;

    static void DeclareProperties(TPropertyBuilder<FZorvSackEntry>& P);
};
