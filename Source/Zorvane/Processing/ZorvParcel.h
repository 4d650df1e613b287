#pragma once
// FZorvParcel: one lump of one material riding a belt (or waiting in a splitter's intake, where
// only the resource and the litres count).

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/ScriptStruct.h"
#include "Zorvane/Data/ZorvResourceDef.h"

struct FZorvParcel
{
    ZSTRUCT(FZorvParcel)

    TObjectPtr<UZorvResourceDef> Resource;
    /// Litres in the parcel, at most the belt's ParcelMaxLitres.
    float Litres = 0.f;
    /// Centimetres along the belt from its start; a little below 0 just after a pour at the start.
    float Pos = 0.f;
    /// Look seed of the clod drawn for it.
    uint16 Seed = 0;

    bool operator==(const FZorvParcel& Other) const
    {
        return Resource.Get() == Other.Resource.Get() && Litres == Other.Litres && Pos == Other.Pos && Seed == Other.Seed;
    }

    static void DeclareProperties(TPropertyBuilder<FZorvParcel>& P)
    {
        ZPROP(P, Resource);
        ZPROP(P, Litres);
        ZPROP(P, Pos);
        ZPROP(P, Seed);
    }
};
