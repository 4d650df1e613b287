#pragma once
// FZorvCrewRecords: the crew's records of one site session: those of a restored save whose
// workers have not come back yet, and the kits of workers who left during the session. It takes
// a record from a live worker, equips a worker from one, hands a returning worker their record
// once, and writes the crew into a save record and takes it back from one. Server, game thread.
//
// A worker is tied to a record by a save key: the unique net id's text when valid, else the
// player name. A record saved without a net id (its key is its name) may also be claimed by
// that name; no worker can take another's record by choosing their name.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSavedPlayer.h"

class AController;
class APlayerState;
class AZorvCharacter;
class UWorld;
class UZorvContentRegistry;
class UZorvSaveGame;

class FZorvCrewRecords
{
public:
    /// Crew records of the restored save by save key; a record is removed once used.
    TMap<FString, FZorvSavedPlayer> SavedPlayers;
    /// Records of workers who left during this session, by save key.
    TMap<FString, FZorvSavedPlayer> RejoinKits;

    /// The save key of a worker; "Unknown" without a player state.
    static FString PlayerSaveKey(const APlayerState* PlayerState);
    /// The key under which a worker's record is kept in Saved: their save key, else their player
    /// name when that record was saved without a net id. Empty when neither matches.
    static FString FindCrewKey(const TMap<FString, FZorvSavedPlayer>& Saved, const FString& SaveKey, const FString& PlayerName);

    /// Fills Out (expected at its defaults) from a live worker: key, name, figures, every
    /// inventory slot and where the worker stands.
    static void Capture(AController* Controller, FZorvSavedPlayer& Out);
    /// Equips Character from Record: its slots (tools and resources found in Registry), its
    /// figures and its place.
    static void Apply(AZorvCharacter* Character, const FZorvSavedPlayer& Record, UZorvContentRegistry* Registry);

    /// Keeps a leaving worker's record for a rejoin; an empty kit never replaces a kept one.
    void KeepRejoinKit(AController* Controller);
    /// The record an arriving worker gets (a saved one, else their rejoin kit), removed from the
    /// records; none for a worker without one.
    TOptional<FZorvSavedPlayer> Claim(const APlayerState* PlayerState);

    /// Writes the crew into Record: every clocked-in worker of World, then the kept kits and the
    /// saved records not claimed, each key once, sorted by key.
    void WriteInto(UWorld* World, UZorvSaveGame& Record) const;
    /// Takes the crew of Record as the saved records and equips the workers of World already
    /// present from theirs.
    void ReadFrom(UWorld* World, const UZorvSaveGame& Record, UZorvContentRegistry* Registry);
};
