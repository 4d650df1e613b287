#pragma once
// FZorvSackEntry: one resource and its litres in a worker's spoil sack.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/ScriptStruct.h"

class UZorvResourceDef;

struct FZorvSackEntry
{
    ZSTRUCT(FZorvSackEntry)

    TObjectPtr<UZorvResourceDef> Resource;
    float Litres = 0.f;

    static void DeclareProperties(TPropertyBuilder<FZorvSackEntry>& P);
    /// Adds Litres of Resource to its entry in Entries, or to a new entry at the end: one entry a
    /// resource, in the order they first arrived (sacks and skips).
    static void AddTo(TArray<FZorvSackEntry>& Entries, UZorvResourceDef* Resource, float Litres);
};
