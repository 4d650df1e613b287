#pragma once
// A terrain save blob held as the world's kept chunk records, to be written out later.

#include "Engine/Core/CoreTypes.h"

/// The terrain save blob of a world at one moment, held as references to the world's kept
/// records (one per modified chunk, in blob order) instead of as a copy of their bytes. A kept
/// record never changes: an edited chunk gets a new one at the next save, so a snapshot taken
/// on the game thread can be written out on any thread while the ground is dug on. The list of
/// records is itself the world's own, shared and left unchanged while a snapshot holds it, so
/// taking one costs the game thread the same however much ground has been dug.
struct FZorvBlobSnapshot
{
    using FRecordList = TArray<TSharedPtr<const TArray<uint8>>>;

    /// The Seed of the world's configuration, for the blob's header.
    int32 Seed = 0;
    /// One complete version-2 record per modified chunk, sorted Z, then Y, then X; null for none.
    TSharedPtr<const FRecordList> Records;
    /// The records' lengths summed.
    int64 RecordBytes = 0;

    /// Number of chunk records the blob holds.
    int32 NumRecords() const { return Records ? int32(Records->size()) : 0; }
    /// Record I (0 ... NumRecords() - 1) in blob order.
    const TSharedPtr<const TArray<uint8>>& Record(int32 I) const { return (*Records)[size_t(I)]; }
    /// Length in bytes of the blob WriteBlob makes: the header and every record.
    int64 NumBytes() const;
    /// Replaces OutBlob with the blob: the 16-byte header ("ZOVK", version 2, Seed, the record
    /// count) and the records in order, in one allocation of the exact size. Any thread.
    void WriteBlob(TArray<uint8>& OutBlob) const;
};
