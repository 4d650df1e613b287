#pragma once
// FZorvCrewRecords: the crew's records of one site session: those of a restored save whose
// workers have not come back yet, and the kits of workers who left during the session. It takes
// a record from a live worker, equips a worker from one, hands a returning worker their record
// once, and writes the crew into a save record and takes it back from one. Server, game thread.
//
// A worker is tied to a record by a save key: the unique net id's text when valid (every copy
// of the game logs in with its player's own id), else the player name. A record saved without
// a net id (its key is its name: old saves) may be claimed by that name; a record under a net id
// only by that id. No worker can take another's record by choosing their name or their id's text.
//
// The records are bounded, so players coming and going for hours (or a client joining under a
// new name each time) cannot grow the save: at most MaxRecords go into a save (live workers
// first), at most MaxRejoinKits kits are kept, and each record read from a file is cut to the
// sizes a live worker can have (Bound). Kits of workers who did something on site (IsWorked)
// never give way to kits of workers who did not, so strangers coming and going push out only
// each other; a worker whose kit gave way anyway gets the starter kit when back.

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
    /// The most crew records one save holds.
    static constexpr int32 MaxRecords = 64;
    /// The most rejoin kits kept at once, and the most of them kept under a player name (workers
    /// without a net id): a flood of nameless or made-up joiners only pushes out each other's
    /// kits, never one kept under a net id.
    static constexpr int32 MaxRejoinKits = 32;
    static constexpr int32 MaxNameKeyedRejoinKits = 16;
    /// The most kits kept of workers who did nothing on site (!IsWorked).
    static constexpr int32 MaxUnworkedRejoinKits = 16;
    /// The longest save key and look text kept, in bytes (longer ones are cut).
    static constexpr size_t MaxKeyBytes = 128;
    static constexpr size_t MaxLookBytes = 1024;
    /// The most sack entries a record keeps.
    static constexpr int32 MaxSackEntries = 64;

    /// Crew records of the restored save by save key; a record is removed once used.
    TMap<FString, FZorvSavedPlayer> SavedPlayers;
    /// Records of workers who left during this session, by save key.
    TMap<FString, FZorvSavedPlayer> RejoinKits;

    /// The save key of a worker; "Unknown" without a player state.
    static FString PlayerSaveKey(const APlayerState* PlayerState);
    /// The text of a worker's unique net id; empty without one.
    static FString NetIdOf(const APlayerState* PlayerState);
    /// The key under which a worker's record is kept in Saved: their net id (NetId, empty for
    /// none) when that record was kept under a net id, else their player name when that record
    /// was kept under a name. Empty when neither matches.
    static FString FindCrewKey(const TMap<FString, FZorvSavedPlayer>& Saved, const FString& NetId, const FString& PlayerName);
    /// Whether a record's worker did something on site: any lifetime figure, a sack, a
    /// resource in hand or a tool that is not one of StarterKit.
    static bool IsWorked(const FZorvSavedPlayer& Record, const TArray<FName>& StarterKit);

    /// Fills Out (expected at its defaults) from a live worker: key, name, figures, every
    /// inventory slot and where the worker stands.
    static void Capture(AController* Controller, FZorvSavedPlayer& Out);
    /// Equips Character from Record: its slots (tools and resources found in Registry), its
    /// figures and its place.
    static void Apply(AZorvCharacter* Character, const FZorvSavedPlayer& Record, UZorvContentRegistry* Registry);

    /// Cuts Record to what a live worker can hold: key and look text, the display name (as a
    /// player name is cut), the inventory slots and the sack entries.
    static void Bound(FZorvSavedPlayer& Record);

    /// Keeps a leaving worker's record for a rejoin; an empty kit never replaces a kept one.
    /// A new kit past a bound pushes out the oldest kit not worked with (IsWorked against
    /// StarterKit), and only a worked kit pushes out a worked one: past MaxRejoinKits the
    /// oldest of its kind (under a name or a net id; one under a net id takes one under a name
    /// when no other is left), past MaxNameKeyedRejoinKits the oldest under a name. A kit that
    /// gives way, or finds no room, lets its worker have the starter kit again.
    void KeepRejoinKit(AController* Controller, const TArray<FName>& StarterKit);
    /// Whether a record is kept under its player name (saved without a net id).
    static bool IsNameKeyed(const FZorvSavedPlayer& Record) { return Record.Name == Record.DisplayName; }
    /// The record an arriving worker gets (a saved one, else their rejoin kit), removed from the
    /// records; none for a worker without one.
    TOptional<FZorvSavedPlayer> Claim(const APlayerState* PlayerState);
    /// Whether a worker without a record gets the starter kit: once per save key in a session,
    /// unless their kept kit gave way since (ForgetStarterKit). The last MaxStarterKitKeys keys
    /// are remembered; they are not saved with the site.
    bool TakeStarterKit(const APlayerState* PlayerState);
    static constexpr int32 MaxStarterKitKeys = 4096;

    /// Writes the crew into Record: every clocked-in worker of World, then the kept kits and the
    /// saved records not claimed, each key once, sorted by key; at most MaxRecords in all.
    void WriteInto(UWorld* World, UZorvSaveGame& Record) const;
    /// Takes the crew of Record as the saved records (the first MaxRecords with a key, each
    /// cut by Bound) and equips the workers of World already present from theirs.
    void ReadFrom(UWorld* World, const UZorvSaveGame& Record, UZorvContentRegistry* Registry);

private:
    /// Lets the worker of save key Key have the starter kit again.
    void ForgetStarterKit(const FString& Key);
    /// The keys of RejoinKits, oldest first.
    TArray<FString> KitOrder;
    /// Save keys that had the starter kit this session, and their order (oldest first).
    TSet<FString> StarterKitKeys;
    TArray<FString> StarterKitOrder;
};
