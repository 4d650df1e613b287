#pragma once
// FZorvSiteListing: one joinable site as the join page lists it, read from a session search
// result's settings keys. Every text in it came from another machine: it is stripped of
// control characters and bounded before it is kept.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Online/ZorvSessionSettings.h"

struct FZorvSiteListing
{
    FString Name;
    FString Host;
    int32 Crew = 0;
    int32 MaxCrew = 4;
    int32 Day = 1;
    int32 DepthM = 0;
    int32 PingMs = 0;
    FString Address;
    bool bSteam = false;
    FString Build;
    bool bDifferentBuild = false;

    /// Reads one result; false for a friends' session that is not this game's. OwnBuildId is
    /// this process's build id.
    static bool FromSearchResult(const FZorvSessionSearchResult& Result, bool bFromSteam, const FString& OwnBuildId, FZorvSiteListing& Out);
    /// "Hana's site - Day 3 - 12 m - 1/4", for log lines.
    FString Describe() const;
};
