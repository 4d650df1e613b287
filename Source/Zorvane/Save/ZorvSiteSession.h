#pragma once
// FZorvSiteSession: what one site session keeps for its saves: the site's display name, the
// crew's records and how much dug ground each slot's file holds. The session's rules own it and
// hand it to the save and the restore, which read and update it. Server, game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvCrewRecords.h"

struct FZorvSiteSession
{
    /// The site's display name.
    FString SiteName;
    /// The crew's records.
    FZorvCrewRecords Crew;
    /// Dug terrain chunks each slot's file holds, as last loaded or written in this session.
    TMap<FString, int32> DugChunksBySlot;
};
