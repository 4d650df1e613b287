#pragma once
// One entry of the lost-and-found in a site save: the item stack and how many of it are kept.

#include "Zorvane/Save/ZorvSavedItem.h"

struct FZorvSavedLostItem
{
    ZSTRUCT(FZorvSavedLostItem)

    FZorvSavedItem Item;
    int32 Count = 1;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedLostItem>& P)
    {
        ZPROP(P, Item);
        ZPROP(P, Count);
    }
};
