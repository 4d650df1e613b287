#pragma once
// One entry of a parts bin's stock: a part and how many of it the bin holds.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/ScriptStruct.h"

class UZorvResourceDef;

struct FZorvPartStock
{
    ZSTRUCT(FZorvPartStock)

    TObjectPtr<UZorvResourceDef> Resource;
    int32 Count = 0;

    static void DeclareProperties(TPropertyBuilder<FZorvPartStock>& P);
};
