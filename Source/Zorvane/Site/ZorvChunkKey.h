#pragma once
// ZorvChunkKey: the hash of a chunk coordinate that seeds per-chunk streams of the site's
// ground and keys the site terrain's per-chunk maps. Frozen: host and clients place the same
// things in a chunk only while it stays the same. Pure; safe from any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"

namespace ZorvChunkKey
{
/// CRC-32/BZIP2 of the coordinate's 12 bytes (X, Y, Z as little-endian int32).
uint32 Hash(const FIntVector& ChunkCoord);

/// The hash as a map's hasher, for the site terrain's per-chunk maps.
struct FHasher
{
    size_t operator()(const FIntVector& ChunkCoord) const { return Hash(ChunkCoord); }
};
} // namespace ZorvChunkKey
