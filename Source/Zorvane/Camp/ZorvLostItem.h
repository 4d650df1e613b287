#pragma once
// One entry of the lost-and-found: an item stack and how many identical ones wait there.

#include "Engine/Object/ScriptStruct.h"
#include "Zorvane/Items/ZorvItemInstance.h"

struct FZorvLostItem
{
    ZSTRUCT(FZorvLostItem)

    FZorvItemInstance Item;
    /// How many of Item are kept; at least 1.
    int32 Count = 1;

    static void DeclareProperties(TPropertyBuilder<FZorvLostItem>& P)
    {
        ZPROP(P, Item);
        ZPROP(P, Count);
    }
};
