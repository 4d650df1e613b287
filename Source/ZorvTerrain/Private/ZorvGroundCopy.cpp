/*
 * Copies the stored voxel densities of a box out of the world, so that they can be read later
 * without going back to its chunks. Take visits the chunks the box touches and fills matching
 * slots of Coords and Densities; Find looks through the first NumCopied slots. Buffers are reused
 * between calls and only voxels inside the box are written, so readers must stay within Lo and Hi,
 * both inclusive.
 */
#include "ZorvTerrain/Public/ZorvGroundCopy.h"

#include "Engine/World/SceneComponent.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cstring>

void FZorvGroundCopy::Take(const AZorvTerrainActor& Terrain, const FIntVector& LoVoxel, const FIntVector& HiVoxel)
{
    NumCopied = 0;
    Lo = LoVoxel;
    Hi = HiVoxel;
    TerrainTransform = Terrain.GetRootComponent() ? Terrain.GetRootComponent()->GetComponentTransform() : FTransform();
    const FZorvVoxelWorld* World = Terrain.VoxelWorld.get();
    // Kept as an address, not a copy, so the generator must outlive its use through this object.
    Generator = World ? &World->Generator : nullptr;
    if (!World)
    {
        return;
    }
    constexpr int32 Size = FZorvVoxelChunk::Size;
    const FIntVector LoChunk = FZorvVoxelChunk::ChunkOf(Lo), HiChunk = FZorvVoxelChunk::ChunkOf(Hi);
    for (int32 CZ = LoChunk.Z; CZ <= HiChunk.Z; ++CZ)
    {
        for (int32 CY = LoChunk.Y; CY <= HiChunk.Y; ++CY)
        {
            for (int32 CX = LoChunk.X; CX <= HiChunk.X; ++CX)
            {
                const FZorvVoxelChunk* Chunk = World->FindChunk(FIntVector(CX, CY, CZ));
                if (!Chunk)
                {
                    // A chunk that is not stored gets no slot, and Find returns null for it.
                    continue;
                }
                // Allocates only when earlier calls left no slot: after a Take of five chunks, one
                // of three reuses slots 0 to 2 and leaves the rest beyond NumCopied.
                if (size_t(NumCopied) == Coords.size())
                {
                    Coords.emplace_back();
                    Densities.emplace_back(new int8[size_t(FZorvVoxelChunk::NumVoxels)]);
                }
                Coords[size_t(NumCopied)] = FIntVector(CX, CY, CZ);
                int8* Out = Densities[size_t(NumCopied)].get();
                ++NumCopied;
                // Only the part of the chunk inside the box: the rows of it, or whole layers
                // when the box spans the chunk's width and depth.
                const int32 X0 = std::max(Lo.X - CX * Size, 0), X1 = std::min(Hi.X - CX * Size, Size - 1);
                // Clamps the box to chunk-local voxels. If Size is 32, a box from Y 40 to 70 gives
                // 8..31 in chunk 1 and 0..6 in chunk 2.
                const int32 Y0 = std::max(Lo.Y - CY * Size, 0), Y1 = std::min(Hi.Y - CY * Size, Size - 1);
                const int32 Z0 = std::max(Lo.Z - CZ * Size, 0), Z1 = std::min(Hi.Z - CZ * Size, Size - 1);
                const int8* From = Chunk->Density.Data();
                if (X0 == 0 && X1 == Size - 1 && Y0 == 0 && Y1 == Size - 1)
                {
                    // One copy suffices because full layers lie back to back in the array.
                    const size_t Start = size_t(FZorvVoxelChunk::LocalIndex(0, 0, Z0));
                    std::memcpy(Out + Start, From + Start, size_t(Z1 - Z0 + 1) * Size * Size);
                    continue;
                }
                for (int32 Z = Z0; Z <= Z1; ++Z)
                {
                    for (int32 Y = Y0; Y <= Y1; ++Y)
                    {
                        const size_t Start = size_t(FZorvVoxelChunk::LocalIndex(X0, Y, Z));
                        std::memcpy(Out + Start, From + Start, size_t(X1 - X0 + 1));
                    }
                }
            }
        }
    }
}

const int8* FZorvGroundCopy::Find(const FIntVector& Coord) const
{
    for (int32 I = 0; I < NumCopied; ++I)
    {
        if (Coords[size_t(I)] == Coord)
        {
            return Densities[size_t(I)].get();
        }
    }
    return nullptr;
}
