#pragma once
// One charge lying in the world, in a site save: the item, where and how it lay (stuck or
// loose, the face it was stuck to, a sinking round's footprint), and whether its fuse burned or
// the box had armed it. Burning fuses and countdowns are not carried over a load: the charge
// comes back set but safe, and the crew is told.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Zorvane/Save/ZorvSavedItem.h"

struct FZorvSavedCharge
{
    ZSTRUCT(FZorvSavedCharge)

    FZorvSavedItem Item;
    /// World transform of the charge's root (a round's yaw lines it up with the shaft walls).
    FTransform Transform = FTransform::Identity;
    /// Stuck to a surface by a player (it never falls).
    bool bPlaced = false;
    /// Unit normal of the surface it was stuck to.
    FVector PlacedNormal = FVector(0, 0, 1);
    /// A sinking round's footprint corners in its yaw frame, cm.
    FVector2D FootMin = FVector2D(-150, -150);
    FVector2D FootMax = FVector2D(150, 150);
    /// Its fuse burned when the site was saved.
    bool bWasLit = false;
    /// A blasting box had armed it when the site was saved.
    bool bWasArmed = false;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedCharge>& P)
    {
        ZPROP(P, Item);
        ZPROP(P, Transform);
        ZPROP(P, bPlaced);
        ZPROP(P, PlacedNormal);
        ZPROP(P, FootMin);
        ZPROP(P, FootMax);
        ZPROP(P, bWasLit);
        ZPROP(P, bWasArmed);
    }
};
