#include "ZorvTerrain/Public/ZorvGroundCopy.h"

#include "Engine/World/SceneComponent.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

void FZorvGroundCopy::Take(const AZorvTerrainActor& Terrain, const FIntVector& LoChunk, const FIntVector& HiChunk)
{
    Coords.clear();
    Densities.clear();
    TerrainTransform = Terrain.GetRootComponent() ? Terrain.GetRootComponent()->GetComponentTransform() : FTransform();
    const FZorvVoxelWorld* World = Terrain.VoxelWorld.get();
    Generator = World ? &World->Generator : nullptr;
    if (!World)
    {
        return;
    }
    for (int32 Z = LoChunk.Z; Z <= HiChunk.Z; ++Z)
    {
        for (int32 Y = LoChunk.Y; Y <= HiChunk.Y; ++Y)
        {
            for (int32 X = LoChunk.X; X <= HiChunk.X; ++X)
            {
                const FZorvVoxelChunk* Chunk = World->FindChunk(FIntVector(X, Y, Z));
                if (Chunk && int32(Chunk->Density.size()) == FZorvVoxelChunk::NumVoxels)
                {
                    Coords.push_back(FIntVector(X, Y, Z));
                    Densities.push_back(Chunk->Density);
                }
            }
        }
    }
}

const int8* FZorvGroundCopy::Find(const FIntVector& Coord) const
{
    for (size_t I = 0; I < Coords.size(); ++I)
    {
        if (Coords[I] == Coord)
        {
            return Densities[I].data();
        }
    }
    return nullptr;
}
