#pragma once
// A chunk's encoded save record, kept between saves.

#include "Engine/Core/CoreTypes.h"

/// The encoded save-blob record of one modified chunk, as the world's record cache keeps it.
/// Current for a chunk while EditCount equals the chunk's and Bytes is not empty.
struct FZorvCachedRecord
{
    /// The chunk's EditCount when the record was made.
    int32 EditCount = 0;
    /// One complete record: header and payload.
    TArray<uint8> Bytes;
};
