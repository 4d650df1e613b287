#pragma once
// FZorvGroundCopy: the stored densities of a box of voxels, copied on the game thread so that a
// worker can ask FZorvSolidQuery about that ground while the game goes on editing the world.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Transform.h"

class AZorvTerrainActor;
class FZorvTerrainGenerator;

/// The densities of the voxels from LoVoxel to HiVoxel (inclusive) where the world stored them,
/// the terrain's transform and its generator at the moment Take ran. Voxels of chunks the world
/// never stored are answered by the generator, which never changes; so the copy must not
/// outlive the world it was taken from (its owner waits for the workers reading it before the
/// terrain goes). A copy taken again reuses its buffers.
class FZorvGroundCopy
{
public:
    /// Game thread: copies the box of Terrain's world (an empty copy, answering air, for a
    /// terrain without a world).
    void Take(const AZorvTerrainActor& Terrain, const FIntVector& LoVoxel, const FIntVector& HiVoxel);
    /// Chunk Coord's densities in the chunk's own layout (FZorvVoxelChunk::NumVoxels of them,
    /// only those inside the box copied), or null when the world had not stored it. Any thread.
    const int8* Find(const FIntVector& Coord) const;
    /// Whether the eight voxels from (X, Y, Z) to (X + 1, Y + 1, Z + 1) lie in the box.
    bool HoldsCell(int32 X, int32 Y, int32 Z) const
    {
        return X >= Lo.X && Y >= Lo.Y && Z >= Lo.Z && X + 1 <= Hi.X && Y + 1 <= Hi.Y && Z + 1 <= Hi.Z;
    }
    /// Stored chunks copied from.
    int32 Num() const { return NumCopied; }

    const FZorvTerrainGenerator* GetGenerator() const { return Generator; }
    const FTransform& GetTerrainTransform() const { return TerrainTransform; }

private:
    const FZorvTerrainGenerator* Generator = nullptr;
    FTransform TerrainTransform;
    FIntVector Lo = FIntVector(0, 0, 0), Hi = FIntVector(-1, -1, -1);
    int32 NumCopied = 0;
    // The first NumCopied entries are in use; the rest keep their buffers for the next Take.
    // Buffers of a chunk's size, filled only inside the box: the rest is never read.
    TArray<FIntVector> Coords;
    TArray<TUniquePtr<int8[]>> Densities;
};
