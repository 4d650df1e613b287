#pragma once
// ZorvSiteSave: the last steps of saving a site, shared by every kind of save (autosave, exit
// save, console save): serialise the gathered record, write or queue its file, write the
// summary once the file is in place, ask for a thumbnail, and tell the caller on the game
// thread whether the save really reached the disk, so a failed or skipped save is never
// reported as saved. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteInfo.h"

class UWorld;
class UZorvSaveGame;

namespace ZorvSiteSave
{
/// Called on the game thread with whether the file is in place (for a queued write, once the
/// writer has finished; the engine loop runs it at its next pump of game-thread tasks).
using FOnSaved = TFunction<void(bool bSaved)>;

/// The summary record of a gathered save record: its name, day, depth, balance, rules, terrain
/// ids and crew ("Employee" for a worker without a name), saved at NowUtc.
FZorvSiteInfo InfoFromRecord(const FString& Slot, const UZorvSaveGame& Record, FDateTime NowUtc = FDateTime::UtcNow());

/// What one WriteRecord did: the record's size and how long each of its phases took on the
/// game thread, ms.
struct FZorvWriteStats
{
    int32 Bytes = 0;
    double SerialiseMs = 0.0;
    double WriteMs = 0.0;
    double ThumbnailMs = 0.0;
};

/// Marks Record as sealed (SealMark), serialises it, seals the bytes and writes them to Slot's file, queued on the save writer (bQueued) or at
/// once. The summary is written after the file is in place; with bThumbnail a thumbnail of this
/// frame is requested. Returns false when nothing will be written: a failed serialisation
/// (logged) or a failed immediate write. OnSaved (may be empty)
/// always hears the final result unless the call returned false. OutStats gets the record's
/// size in bytes and the phase times.
bool WriteRecord(UWorld* World, const FZorvSaveSlot& Slot, UZorvSaveGame& Record, bool bQueued, bool bThumbnail, FOnSaved OnSaved = {},
                 FZorvWriteStats* OutStats = nullptr);

/// Called on the writer's worker once a queued record is serialised, with its size and the
/// worker's serialise time (SerialiseMs); the other phases are 0.
using FOnSerialised = TFunction<void(const FZorvWriteStats& Stats)>;
/// Called on the writer's worker after a queued record's write with whether it reached the disk.
using FOnWrittenOnWorker = TFunction<void(bool bWritten)>;

/// As WriteRecord with a queued write, but Record is handed over: its finishing steps, its
/// serialisation and sealing run on the writer's worker just before the file is replaced, so
/// the game thread only queues. The caller must not touch Record again; it is let go on the
/// game thread once it is serialised. The summary is made now from the record as gathered.
/// OnSaved hears the result on the game thread, OnWorker (may be empty) on the worker first;
/// a failed serialisation is a save that did not reach the disk. OutStats gets the game
/// thread's queueing and thumbnail times.
void QueueRecord(UWorld* World, const FZorvSaveSlot& Slot, UZorvSaveGame* Record, bool bThumbnail, FOnSaved OnSaved = {},
                 FOnSerialised OnSerialised = {}, FOnWrittenOnWorker OnWorker = {}, FZorvWriteStats* OutStats = nullptr);

/// What the crew is told when a save did not reach the disk.
FString SaveFailedMessage(FStringView SiteName);
} // namespace ZorvSiteSave
