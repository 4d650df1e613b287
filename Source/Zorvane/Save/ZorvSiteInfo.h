#pragma once
// FZorvSiteInfo: one saved site as the site list shows it, read from the site's summary or from
// its save file. A plain value; any thread may use it and its text operations.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/DateTime.h"

struct FZorvSiteInfo
{
    /// The slot: the part of the file names after "Zorvane_".
    FString Slot;
    /// The site's name as players see it.
    FString DisplayName;
    int32 Day = 1;
    /// Deepest depth reached on the site, metres.
    float DeepestM = 0.f;
    /// Names of the crew members kept in the save, in save order.
    TArray<FString> Crew;
    /// When the site was last saved (UTC).
    FDateTime LastPlayed;
    int64 BalanceCents = 0;
    bool bRelaxed = false;
    int32 Seed = 0;
    /// Terrain generator version.
    int32 Gen = 0;
    /// Bit set of the site's ground traits.
    int32 Traits = 0;
    /// True when the record was read from the save file itself.
    bool bValid = false;

    /// "JUST NOW", "5 MIN AGO", "3 H AGO", "YESTERDAY", "4 DAYS AGO", or the local date
    /// ("18 DEC") for a week or more. NowUtc is the present (tests pass a fixed one).
    FString RelativeTimeText(FDateTime NowUtc = FDateTime::UtcNow()) const;
    /// The second line of a site card: "DAY 3  ·  12.5 M DEEP  ·  2 CREW  ·  RELAXED".
    FString CardLine() const;
    /// The line describing the site's ground ("SEED 1337  ·  CLASSIC GROUND"); empty when the
    /// record has neither a seed nor a generator version.
    FString GroundLine() const;

    /// Describes a site's ground from its seed, generator version (at least 1) and trait bits.
    using FGroundDescriber = FString (*)(int32 Seed, int32 Version, int32 Traits);
    /// Installed once at start-up by the site terrain, which knows the trait labels. Without
    /// one, version 1 reads "SEED %d  ·  CLASSIC GROUND" and later versions "SEED %d".
    static void SetGroundDescriber(FGroundDescriber Describer);
};
