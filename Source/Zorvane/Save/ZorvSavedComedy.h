/*
 * Plain data holding counters, plaque lines, stashed items and props, with DeclareProperties
 * naming each field for the property system. Everything starts at zero or empty, so a default
 * record describes a site with no comedy history.
 */
#pragma once
// The comedy director's and the critters' state in a site save. Written and read only by the
// comedy director.

#include "Zorvane/Save/ZorvSavedFrankieProp.h"
#include "Zorvane/Save/ZorvSavedItem.h"

struct FZorvSavedComedy
{
    ZSTRUCT(FZorvSavedComedy)

    int32 DaysWithoutIncident = 0;
    int32 RecordDays = 0;
    int32 SuggestionsFiled = 0;
    int32 MachineAwards = 0;
    int32 KevinThefts = 0;
    TArray<FString> Plaque;
    // Kept in saved form, with definition ids in place of pointers, so the items must be converted
    // through a content registry before use.
    TArray<FZorvSavedItem> KevinStash;
    int32 FrankieVisits = 0;
    int32 FrankieGifts = 0;
    int32 FrankieSticks = 0;
    int32 FrankieSticksFiled = 0;
    int32 FrankieReturns = 0;
    int32 FrankieVisitsThisShift = 0;
    int32 FrankieVisitsSinceReturn = 0;
    /// Seconds until the next visit.
    float FrankieNextVisitIn = 0.f;
    TArray<FZorvSavedFrankieProp> FrankieProps;

    // The list matches the fields above one for one; a field added there needs its own line here
    // to be declared.
    static void DeclareProperties(TPropertyBuilder<FZorvSavedComedy>& P)
    {
        ZPROP(P, DaysWithoutIncident);
        ZPROP(P, RecordDays);
        ZPROP(P, SuggestionsFiled);
        ZPROP(P, MachineAwards);
        ZPROP(P, KevinThefts);
        ZPROP(P, Plaque);
        ZPROP(P, KevinStash);
        ZPROP(P, FrankieVisits);
        ZPROP(P, FrankieGifts);
        ZPROP(P, FrankieSticks);
        ZPROP(P, FrankieSticksFiled);
        ZPROP(P, FrankieReturns);
        ZPROP(P, FrankieVisitsThisShift);
        ZPROP(P, FrankieVisitsSinceReturn);
        ZPROP(P, FrankieNextVisitIn);
        ZPROP(P, FrankieProps);
    }
};
