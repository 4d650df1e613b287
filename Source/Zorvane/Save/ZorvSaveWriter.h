#pragma once
// ZorvSaveWriter: writes finished site save files off the game thread.
//
// The game thread gathers and serialises a site, then hands the bytes to QueueWrite. One serial
// background pipe ("ZorvSaveWriter") writes them in queue order, so two saves of one slot never
// interleave and the later one always lands last. Each write replaces its file through
// "<path>.tmp" (flushed to the disk before the rename) and keeps the previous file as
// "<path>.bak"; the save file itself is only ever replaced by a rename, never moved away, so a
// crash at any moment leaves the old save or the new one in place.
//
// Anything that reads or deletes site files calls WaitForPendingWrite first, so it never reads a
// file the pipe is still replacing. An orderly exit waits for the last queued write too.

#include "Engine/Core/CoreTypes.h"

namespace ZorvSaveWriter
{
/// Runs on the writer's worker thread after the file is in place; never after a failed write.
/// It must touch only data it owns.
using FOnWritten = TFunction<void()>;
/// Runs on the writer's worker thread after every write with whether it reached the disk.
using FOnFinished = TFunction<void(bool bWritten)>;

/// Queues Bytes (moved out of the caller's array) to replace the file at Path, and returns at
/// once. OnWritten (may be empty) runs only when the file was written. OnFinished (may be empty)
/// always runs afterwards with the result, so a caller can tell the crew that a save failed.
/// Game thread only: calling from another thread is a programming error and stops the process.
void QueueWrite(const FString& Path, TArray<uint8>&& Bytes, FOnWritten OnWritten = {}, FOnFinished OnFinished = {});

/// Makes a file's bytes on the writer's worker, just before the file is replaced; false when it
/// could not (nothing is written then). It must touch only data it owns.
using FMakeBytes = TFunction<bool(TArray<uint8>& OutBytes)>;

/// As QueueWrite, but the bytes are made on the writer's worker by MakeBytes, so that the game
/// thread hands over what it gathered and goes on at once. A MakeBytes that fails counts as a
/// write that did not reach the disk: OnWritten is skipped and OnFinished hears false.
void QueueMadeWrite(const FString& Path, FMakeBytes MakeBytes, FOnWritten OnWritten = {}, FOnFinished OnFinished = {});

/// Queues Work to run on the writer's worker after every write queued so far (deleting a
/// slot's files, say), and returns at once; later writes wait for it. Work must touch only
/// data it owns. Game thread only.
void QueueTask(TFunction<void()> Work);

/// On the game thread: blocks until the last queued write (and every earlier one) has finished.
/// On any other thread: returns at once.
void WaitForPendingWrite();

/// Waits for pending writes, then replaces the file on the calling thread. True when the file is
/// in place.
bool WriteNow(const FString& Path, const TArray<uint8>& Bytes);

/// The replace itself, in steps that keep a save file at Path at every instant once there is
/// one: writes "<Path>.tmp" (flushed to the disk), makes "<Path>.bak" a second name of the file
/// at Path (unless that file fails its check, ZorvSaveCheck: then the ".bak" is kept), then
/// renames the temporary file over Path, which replaces it atomically. True when the new file
/// is in place. A failed temporary write leaves the old file and its ".bak" as they were. Any
/// thread.
bool ReplaceFile(const FString& Path, const TArray<uint8>& Bytes);

/// Deletes the temporaries that writes of Path left when their process was killed part-way
/// (FFileManager::RemoveStaleTemporaries), each with a log line. Only where the writes of Path
/// run one at a time: on the writer's pipe, or on the game thread after WaitForPendingWrite.
void RemoveStaleTemporaries(const FString& Path);

/// The boundaries between ReplaceFile's steps.
enum class EZorvSaveStep : uint8
{
    /// Leftovers of killed saves are gone; nothing of this save is on the disk yet.
    Started,
    /// "<Path>.tmp" holds the whole new file.
    TempWritten,
    /// "<Path>.bak" is the old file (or was kept, or there was no old file).
    BackupKept,
    /// The new file is at Path.
    Replaced,
};
/// Tests only: called at each step boundary of ReplaceFile; returning false stops the replace
/// there as a killed process would stop (ReplaceFile returns false and cleans nothing up).
/// Empty removes it. Set it only while no write is queued.
using FStepHook = TFunction<bool(EZorvSaveStep Step)>;
void SetStepHookForTests(FStepHook Hook);
} // namespace ZorvSaveWriter
