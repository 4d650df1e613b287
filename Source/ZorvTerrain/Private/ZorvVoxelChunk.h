#pragma once
// One stored chunk of 32 x 32 x 32 voxels.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "ZorvTerrain/Private/ZorvVoxelPlane.h"

/// A cube of 32 x 32 x 32 voxels (800 cm on a side) held by the voxel world. Voxel (x, y, z)
/// of chunk (cx, cy, cz) sits at local index ((z - 32cz) * 32 + (y - 32cy)) * 32 + (x - 32cx):
/// X fastest, then Y, then Z. Density is a signed distance, 32 units per 25 cm voxel, solid
/// above 0; material is a palette index. Owned uniquely by the world (or by a generation
/// loop's slot until it is inserted). Each plane holds one value while its voxels share it
/// (deep rock, open air): it is given its array where the voxels are written, which is only
/// where the owner may write them (the game thread's edits, a generation slot, a blob load).
struct FZorvVoxelChunk
{
    /// Voxels along one edge of a chunk.
    static constexpr int32 Size = 32;
    /// Voxels in a chunk.
    static constexpr int32 NumVoxels = Size * Size * Size;

    /// Chunk coordinate.
    FIntVector Coord = FIntVector(0, 0, 0);
    /// Densities by local index.
    TZorvVoxelPlane<int8> Density;
    /// Materials by local index.
    TZorvVoxelPlane<uint8> Material;
    /// The chunk differs from what the generator gives; only such chunks are saved, hashed
    /// and listed as modified.
    bool bModified = false;
    /// Changes whenever a voxel of the chunk changes (one per changed voxel by the edits);
    /// 1 after a load. Keys the save blob's record cache.
    int32 EditCount = 0;

    static_assert(NumVoxels == TZorvVoxelPlane<int8>::NumVoxels, "a plane holds a chunk's voxels");

    /// A chunk at the origin, every voxel density 0 and material 0, unmodified.
    FZorvVoxelChunk() = default;
    /// A chunk at Coord, every voxel density 0 and material 0, unmodified.
    explicit FZorvVoxelChunk(const FIntVector& InCoord) : Coord(InCoord) {}

    /// Holds each plane in the least room its values allow, after the chunk was filled whole:
    /// densities as one value where they share it (the mesher and the ground queries read them
    /// in bulk), materials also packed into codes.
    void Compact()
    {
        Density.Compact();
        Material.Pack();
    }
    /// Heap bytes the chunk's voxels hold.
    size_t BytesHeld() const { return Density.BytesHeld() + Material.BytesHeld(); }

    /// Local index of a voxel given its coordinates inside the chunk (0 ... 31 each).
    static constexpr int32 LocalIndex(int32 LX, int32 LY, int32 LZ) { return (LZ * Size + LY) * Size + LX; }
    /// Chunk coordinate of a voxel coordinate on one axis: floor(V / 32) (voxel -1 is in chunk -1).
    static constexpr int32 ChunkOf(int32 V) { return V >> 5; }
    /// Coordinate of a voxel inside its chunk on one axis, 0 ... 31.
    static constexpr int32 LocalOf(int32 V) { return V & (Size - 1); }
    /// Chunk coordinate of a voxel.
    static FIntVector ChunkOf(const FIntVector& Voxel)
    {
        return FIntVector(ChunkOf(Voxel.X), ChunkOf(Voxel.Y), ChunkOf(Voxel.Z));
    }
};
