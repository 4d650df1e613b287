#pragma once
// One crew member in a site save: a live worker, a kept rejoin kit or a saved worker who has not
// come back yet.

#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Save/ZorvSavedItem.h"

struct FZorvSavedPlayer
{
    ZSTRUCT(FZorvSavedPlayer)

    /// The save key: the player's unique net id when known, else the player name.
    FString Name;
    /// The player name when saved.
    FString DisplayName;
    int32 EmployeeNumber = 0;
    int32 Clearance = 1;
    /// One entry per inventory slot, in order, empty slots included.
    TArray<FZorvSavedItem> Slots;
    int32 NumSlots = 4;
    float LitresExcavated = 0.f;
    int64 ValueDeliveredCents = 0;
    int32 Deliveries = 0;
    float DeepestM = 0.f;
    int32 Discoveries = 0;
    /// World location, cm; meaningful only with bHasLocation.
    FVector Location = FVector::ZeroVector;
    bool bHasLocation = false;
    /// The spoil sack: litres per resource id.
    TMap<FName, float> Sack;
    /// The worker's look as text.
    FString Look;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedPlayer>& P)
    {
        ZPROP(P, Name);
        ZPROP(P, DisplayName);
        ZPROP(P, EmployeeNumber);
        ZPROP(P, Clearance);
        ZPROP(P, Slots);
        ZPROP(P, NumSlots);
        ZPROP(P, LitresExcavated);
        ZPROP(P, ValueDeliveredCents);
        ZPROP(P, Deliveries);
        ZPROP(P, DeepestM);
        ZPROP(P, Discoveries);
        ZPROP(P, Location);
        ZPROP(P, bHasLocation);
        ZPROP(P, Sack);
        ZPROP(P, Look);
    }
};
