#pragma once
// ZorvSaveWriter: writes finished site save files off the game thread.
//
// The game thread gathers and serialises a site, then hands the bytes to QueueWrite. One serial
// background pipe ("ZorvSaveWriter") writes them in queue order, so two saves of one slot never
// interleave and the later one always lands last. Each write replaces its file through
// "<path>.tmp" (flushed to the disk before the rename) and keeps the previous file as
// "<path>.bak", so a crash at any moment leaves at least one readable save.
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

/// The replace itself: writes "<Path>.tmp" and flushes it, moves an existing file to
/// "<Path>.bak" (unless that file fails its check, ZorvSaveCheck: then it is dropped and the
/// ".bak" kept), then moves the temporary file to Path. True when the new file is in place.
/// A failed temporary write leaves the old file and its ".bak" as they were. Any thread.
bool ReplaceFile(const FString& Path, const TArray<uint8>& Bytes);
} // namespace ZorvSaveWriter
