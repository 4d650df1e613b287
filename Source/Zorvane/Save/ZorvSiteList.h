#pragma once
// ZorvSiteList: the site files on disk. Each site slot has, in the "SaveGames" folder:
//   "Zorvane_<slot>.sav"        the save record (ZorvSaveWriter replaces it)
//   "Zorvane_<slot>.sav.bak"    the previous save record
//   "Zorvane_<slot>.site.json"  the summary the sites page shows without loading the save
//   "Zorvane_<slot>.png"        the thumbnail
//
// Slot names come from players and from the network (console commands, travel options), so
// every function that turns a slot into a path refuses a name that could leave the folder or
// carry another travel option (see CheckSlotName): it logs why and gives an empty path, and the
// readers then find nothing and writers write nothing.
//
// Everything that reads or deletes site files waits for the save writer first, so no file is
// read while it is being replaced. Functions that wait are game-thread only; the path, name and
// summary helpers are safe on any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/DateTime.h"
#include "Zorvane/Save/ZorvSiteInfo.h"

class FGameViewport;
class UWorld;
class UZorvSaveGame;

namespace ZorvSiteList
{
// --- Slot names and paths (any thread) ---

/// True when Slot can name site files: not empty, at most 128 bytes, and without '/', '\\',
/// "..", '?', '=' or control characters. Otherwise false with OutReason saying why.
bool CheckSlotName(FStringView Slot, FString& OutReason);
bool IsValidSlotName(FStringView Slot);
/// The message for players when a slot name is refused.
FString RefusedSlotMessage(FStringView Slot, FStringView Reason);

/// The folder of every site file.
FString SaveGamesDir();
/// The per-slot paths; empty (with a warning) for a refused slot name.
FString SaveFilePath(FStringView Slot);
FString BackupFilePath(FStringView Slot);
FString SummaryPath(FStringView Slot);
FString ThumbnailPath(FStringView Slot);

// --- Reading the saved sites (game thread) ---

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
/// Reads save-file bytes into a record; null when they are no save of this game (logged with
/// Name, or "(bytes)" when Name is empty). The record lives in the transient package until
/// the caller marks it as garbage.
UZorvSaveGame* ReadSaveFile(const TArray<uint8>& Bytes, FStringView Name);
/// The slot's record for restoring: the ".sav" when it reads as a record this build
/// understands (Version not above the current one), else the ".bak" with a warning. Null when
/// neither can be used. OutFileName names the file used.
UZorvSaveGame* LoadSiteRecord(FStringView Slot, FString* OutFileName = nullptr);

/// The site generation of the slot's record (the ".sav", else the ".bak") without restoring
/// anything: its terrain seed, generator version (at least 1) and traits (0 before version 2).
bool PeekSiteGen(FStringView Slot, int32& OutSeed, int32& OutVersion, int32& OutTraits);
/// The dug ground kept in the slot's record, for a save made while the live terrain shows none:
/// true when the deciding record (the ".sav" when usable, else the ".bak") holds at least one
/// chunk of the same seed and generator version (versions below 1 count as 1). OutBlob gets its
/// terrain blob, OutChunks the chunk count and OutFileName the file it came from.
bool FindKeptTerrain(FStringView Slot, int32 Seed, int32 GenVersion, TArray<uint8>& OutBlob, int32& OutChunks, FString& OutFileName);

// --- Changing the saved sites (game thread) ---

/// Deletes the save, its ".bak", the summary and the thumbnail. True when the save file was
/// deleted (false when there was none).
bool DeleteSite(FStringView Slot);
/// A slot name no save file uses yet: "Site_%Y%m%d_%H%M%S" of the local time, then "_2",
/// "_3", ... LocalNow gives the clock (tests pass their own).
FString MakeNewSlotName(const TFunction<FDateTime()>& LocalNow = &FDateTime::Now);

// --- Site names (any thread) ---

/// "SITE 23 · GRAVEL HOLLOW": a number from 7 to 47 and one of twenty places, fixed per seed.
FString DefaultSiteName(uint32 Seed);
/// A site name as the travel option "sitename" carries it: blanks become '_', the middle dot
/// becomes '~', letters, digits, '-', '.' and the apostrophe stay, everything else is dropped.
FString EncodeNameForUrl(FStringView Name);
/// The reverse of EncodeNameForUrl ('_' to a blank, '~' to the middle dot); control characters
/// are dropped.
FString DecodeNameFromUrl(FStringView Encoded);

// --- Summaries (any thread) ---

/// Writes the summary of Info.Slot (replacing the old one directly). True when written.
bool WriteSummary(const FZorvSiteInfo& Info);
/// Fills OutInfo from the slot's summary; false when it is missing or not a JSON object.
/// "seed", "gen", "traits" and "last_played_utc" leave their fields unchanged when absent;
/// bValid is never touched.
bool ReadSummary(FStringView Slot, FZorvSiteInfo& OutInfo);

// --- Thumbnails ---

/// The viewport whose frames thumbnails are taken from, in place of the engine loop's own
/// (FGameViewport::GetActive); with neither (headless or dedicated runs) there are no
/// thumbnails. Tests set their own viewport here; null goes back to the engine's. Game thread.
void SetThumbnailViewport(FGameViewport* Viewport);
/// Asks for a thumbnail of the frame being drawn now, written to the slot's thumbnail file off
/// the game thread. Does nothing without a world, a viewport or on a dedicated server. Several
/// requests in one frame share one picture. Game thread.
void CaptureThumbnail(UWorld* World, FStringView Slot);
/// Deletes the slot's thumbnail, and drops a picture of it still being captured or encoded so
/// that it is not written afterwards (a new capture of the slot is written again). Game thread.
void DeleteThumbnail(FStringView Slot);
/// True during the frame in which a thumbnail was requested: the interface draws nothing of
/// its own then, so the picture shows the site alone. Game thread.
bool IsThumbnailCaptureFrame();
/// Shrinks Pixels (RGBA) to at most 480 pixels wide, opaque, encodes it as PNG and writes it to
/// each path through "<path>.tmp". Writes of one path never overlap. Any thread (a pool worker
/// in play). RequestTime (FPlatformTime seconds) only feeds the log line.
void EncodeAndWriteThumbnail(TArray<uint8> Pixels, int32 Width, int32 Height, TArray<FString> Paths, double RequestTime);
} // namespace ZorvSiteList
