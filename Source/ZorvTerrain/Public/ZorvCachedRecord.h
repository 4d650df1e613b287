#pragma once
// A chunk's encoded save record, kept between saves.

#include "Engine/Core/CoreTypes.h"

/// The encoded save-blob record of one modified chunk, as the world's record cache keeps it.
/// The bytes are shared and never change once made: a save hands out references to them
/// (FZorvBlobSnapshot), and a chunk edited since gets a new record instead.
struct FZorvCachedRecord
{
    /// The chunk's EditCount when the record was made.
    int32 EditCount = 0;
    /// One complete record: header and payload.
    TSharedPtr<const TArray<uint8>> Bytes;

    /// Whether this is the record of a chunk at ChunkEditCount.
    bool IsCurrentFor(int32 ChunkEditCount) const { return Bytes && !Bytes->empty() && EditCount == ChunkEditCount; }
    /// Keeps a new record of the chunk at ChunkEditCount in place of this one (which anyone
    /// still holding it keeps, unchanged).
    void Keep(int32 ChunkEditCount, TArray<uint8>&& Record)
    {
        EditCount = ChunkEditCount;
        Bytes = std::make_shared<const TArray<uint8>>(std::move(Record));
    }
};
