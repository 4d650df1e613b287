#pragma once
// FZorvGroundCopy: the stored densities of a box of chunks, copied on the game thread so that a
// worker can ask FZorvSolidQuery about that ground while the game goes on editing the world.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Transform.h"

class AZorvTerrainActor;
class FZorvTerrainGenerator;

/// The densities of the stored chunks from LoChunk to HiChunk (inclusive), the terrain's
/// transform and its generator at the moment Take ran. Chunks of the box the world never stored
/// are answered by the generator, which never changes; so the copy must not outlive the world
/// it was taken from (its owner waits for the workers reading it before the terrain goes).
/// Questions about chunks outside the box are answered by the generator too, which may not be
/// the ground: take a box that holds every point to be asked about.
class FZorvGroundCopy
{
public:
    /// Game thread: copies the box of Terrain's world (an empty copy, answering air, for a
    /// terrain without a world).
    void Take(const AZorvTerrainActor& Terrain, const FIntVector& LoChunk, const FIntVector& HiChunk);
    /// The stored densities of chunk Coord (FZorvVoxelChunk::NumVoxels of them), or null when
    /// the world had not stored it. Any thread.
    const int8* Find(const FIntVector& Coord) const;
    /// Chunks copied.
    int32 Num() const { return int32(Coords.size()); }

    const FZorvTerrainGenerator* GetGenerator() const { return Generator; }
    const FTransform& GetTerrainTransform() const { return TerrainTransform; }

private:
    const FZorvTerrainGenerator* Generator = nullptr;
    FTransform TerrainTransform;
    TArray<FIntVector> Coords;
    TArray<TArray<int8>> Densities;
};
