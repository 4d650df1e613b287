#pragma once
// One loose item lying in the world, in a site save.

#include "Engine/Core/Math/Transform.h"
#include "Zorvane/Save/ZorvSavedItem.h"

struct FZorvSavedWorldItem
{
    ZSTRUCT(FZorvSavedWorldItem)

    FZorvSavedItem Item;
    /// World transform of the item actor's root (cm, degrees as a rotation).
    FTransform Transform = FTransform::Identity;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedWorldItem>& P)
    {
        ZPROP(P, Item);
        ZPROP(P, Transform);
    }
};
