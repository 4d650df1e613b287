#pragma once
// FZorvSiteFields: the parts of a site session that its save gathers and its restore fills,
// handed over by the session's rules so the gathering and the restore do not depend on them.
// The references must outlive the call they are passed to. Game thread.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSavedPlayer.h"

class AController;
class AZorvCharacter;
class APlayerState;

struct FZorvSiteFields
{
    /// The site's display name.
    FString& SiteName;
    /// Crew records of a restored save not yet claimed, by save key.
    TMap<FString, FZorvSavedPlayer>& SavedPlayers;
    /// Records of workers who left during the session, by save key.
    TMap<FString, FZorvSavedPlayer>& RejoinKits;
    /// Dug terrain chunks each slot's file holds, as last loaded or written in this session.
    TMap<FString, int32>& DugChunksBySlot;
    /// Fills a crew record (at its defaults) from a live worker.
    TFunction<void(AController*, FZorvSavedPlayer&)> CapturePlayer;
    /// Equips a present worker from a crew record.
    TFunction<void(AZorvCharacter*, const FZorvSavedPlayer&)> ApplySavedPlayer;
    /// The save key of a worker (net id text, else the player name).
    TFunction<FString(const APlayerState*)> PlayerSaveKey;
};
