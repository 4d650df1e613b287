#pragma once
// ZorvSiteList: the saved sites on disk: listing them with their summaries, reading their save
// records for a restore or a peek, and deleting them. The files and slot names are described in
// ZorvSaveSlot.h.
//
// Everything that reads or deletes site files waits for the save writer first, so no file is
// read while it is being replaced. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteInfo.h"

class UZorvSaveGame;

namespace ZorvSiteList
{
/// Every readable saved site, latest LastPlayed first. A slot whose ".sav" is missing or
/// unreadable is still listed when its ".bak" (or its summary) can be read.
TArray<FZorvSiteInfo> ListSites();
/// The first site of ListSites; false when there is none.
bool FindNewestSite(FZorvSiteInfo& OutInfo);
/// The summary of Slot, else its save record; false when the slot has neither a save file nor
/// a ".bak", or nothing can be read.
bool ReadSiteInfo(FStringView Slot, FZorvSiteInfo& OutInfo);
/// Fills OutInfo from the slot's save record (the ".bak" when the ".sav" cannot be used).
bool ReadInfoFromSave(FStringView Slot, FZorvSiteInfo& OutInfo);
/// Reads save-file bytes into a record; null when they are no save of this game or their
/// check (ZorvSaveCheck) does not match (logged with Name, or "(bytes)" when Name is empty;
/// OutProblem, when given, says which in a few words). The record lives in the transient
/// package until the caller marks it as garbage.
UZorvSaveGame* ReadSaveFile(const TArray<uint8>& Bytes, FStringView Name, FString* OutProblem = nullptr);
/// The record in the save file at Path when it is one this build understands (Version not
/// above the current one); null with OutProblem saying why ("missing", "damaged ...") otherwise.
UZorvSaveGame* ReadRecordFile(const FString& Path, FString& OutProblem);
/// The slot's record for restoring: the ".sav" when it reads as a record this build
/// understands (Version not above the current one), else the ".bak" with a warning. Null when
/// neither can be used. OutFileName names the file used.
UZorvSaveGame* LoadSiteRecord(const FZorvSaveSlot& Slot, FString* OutFileName = nullptr);
UZorvSaveGame* LoadSiteRecord(FStringView Slot, FString* OutFileName = nullptr);
/// Puts a missing ".sav" back from what a save killed part-way (by a build that moved the old
/// file away before renaming the new one in) or a lost file leaves: a sealed ".tmp", the newer
/// of the two, is renamed into place, else a ".bak" this build can read is copied to it; either
/// is logged as a warning. True when the ".sav" exists afterwards (also when it was there);
/// OutFromFile, when given, then names the file it was put back from (empty when it was there).
bool RecoverSaveFile(const FZorvSaveSlot& Slot, FString* OutFromFile = nullptr);
/// The slot's record for the site load at the start of play. A missing ".sav" is first put
/// back by RecoverSaveFile. A ".sav" that is there but cannot be read, is no site save or comes
/// from a newer build gives way to the ".bak", which must itself be a record this build
/// understands. Null when nothing can be loaded; every outcome is logged.
UZorvSaveGame* LoadWorldRecord(const FZorvSaveSlot& Slot, FString* OutFileName = nullptr);

/// The site generation of the slot's record (the ".sav", else the ".bak") without restoring
/// anything: its terrain seed, generator version (at least 1) and traits (0 before version 2).
bool PeekSiteGen(const FZorvSaveSlot& Slot, int32& OutSeed, int32& OutVersion, int32& OutTraits);
bool PeekSiteGen(FStringView Slot, int32& OutSeed, int32& OutVersion, int32& OutTraits);
/// The dug ground kept in the slot's record, for a save made while the live terrain shows none:
/// true when the deciding record (the ".sav" when usable, else the ".bak") holds at least one
/// chunk of the same seed and generator version (versions below 1 count as 1). OutBlob gets its
/// terrain blob, OutChunks the chunk count and OutFileName the file it came from.
bool FindKeptTerrain(const FZorvSaveSlot& Slot, int32 Seed, int32 GenVersion, TArray<uint8>& OutBlob, int32& OutChunks, FString& OutFileName);

/// Deletes the save, its ".bak", the summary and the thumbnail. True when the save file was
/// deleted (false when there was none).
bool DeleteSite(FStringView Slot);
} // namespace ZorvSiteList
