#include "ZorvTerrain/Public/ZorvSolidQuery.h"

#include "Engine/World/SceneComponent.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <cmath>

namespace
{
constexpr double VoxelsPerCm = 0.04;
}

FZorvSolidQuery::FZorvSolidQuery(const AZorvTerrainActor& Terrain) : World(Terrain.VoxelWorld.get())
{
    if (const USceneComponent* Root = Terrain.GetRootComponent())
    {
        ToWorld = Root->GetComponentTransform();
    }
    const FQuat Rotation = ToWorld.GetRotation();
    bPlain = Rotation.X == 0.0 && Rotation.Y == 0.0 && Rotation.Z == 0.0 && Rotation.W == 1.0 && ToWorld.GetScale3D() == FVector(1.0, 1.0, 1.0);
}

FVector FZorvSolidQuery::ToLocalVoxel(const FTransform& TerrainTransform, const FVector& WorldPosition)
{
    FVector Local = TerrainTransform.InverseTransformPositionNoScale(WorldPosition);
    const FVector Scale = TerrainTransform.GetScale3D();
    auto Unscale = [](double V, double S) { return std::fabs(S) <= 1e-8 ? 0.0 : V / S; };
    Local = FVector(Unscale(Local.X, Scale.X), Unscale(Local.Y, Scale.Y), Unscale(Local.Z, Scale.Z));
    return Local * VoxelsPerCm;
}

const int8* FZorvSolidQuery::Densities(const FIntVector& Coord)
{
    for (int32 S = 0; S < NumFilled; ++S)
    {
        if (SlotCoords[S] == Coord)
        {
            const int8* Found = SlotDensities[S];
            // Most recent first: the probes of one point mostly share a chunk.
            for (int32 T = S; T > 0; --T)
            {
                SlotCoords[T] = SlotCoords[T - 1];
                SlotDensities[T] = SlotDensities[T - 1];
            }
            SlotCoords[0] = Coord;
            SlotDensities[0] = Found;
            return Found;
        }
    }
    const FZorvVoxelChunk* Chunk = World->FindChunk(Coord);
    const int8* Found = Chunk && int32(Chunk->Density.size()) == FZorvVoxelChunk::NumVoxels ? Chunk->Density.data() : nullptr;
    NumFilled = NumFilled < NumSlots ? NumFilled + 1 : NumSlots;
    for (int32 T = NumFilled - 1; T > 0; --T)
    {
        SlotCoords[T] = SlotCoords[T - 1];
        SlotDensities[T] = SlotDensities[T - 1];
    }
    SlotCoords[0] = Coord;
    SlotDensities[0] = Found;
    return Found;
}

int8 FZorvSolidQuery::DensityIn(const FIntVector& Coord, int32 X, int32 Y, int32 Z)
{
    if (const int8* Stored = Densities(Coord))
    {
        return Stored[FZorvVoxelChunk::LocalIndex(FZorvVoxelChunk::LocalOf(X), FZorvVoxelChunk::LocalOf(Y), FZorvVoxelChunk::LocalOf(Z))];
    }
    int8 Density = 0;
    uint8 Material = 0;
    World->Generator.SampleVoxel(X, Y, Z, Density, Material);
    return Density;
}

bool FZorvSolidQuery::IsSolidAt(const FVector& WorldPosition)
{
    if (!World)
    {
        return false;
    }
    // The same arithmetic as ToLocalVoxel, which gives these very values without a turn or a
    // scale.
    const FVector P = bPlain ? (WorldPosition - ToWorld.GetTranslation()) * VoxelsPerCm : ToLocalVoxel(ToWorld, WorldPosition);
    const int32 IX = int32(std::floor(P.X)), IY = int32(std::floor(P.Y)), IZ = int32(std::floor(P.Z));
    const double F[3] = {P.X - IX, P.Y - IY, P.Z - IZ};
    int8 Corner[8];
    constexpr int32 Last = FZorvVoxelChunk::Size - 1;
    const FIntVector Coord(FZorvVoxelChunk::ChunkOf(IX), FZorvVoxelChunk::ChunkOf(IY), FZorvVoxelChunk::ChunkOf(IZ));
    const int32 LX = FZorvVoxelChunk::LocalOf(IX), LY = FZorvVoxelChunk::LocalOf(IY), LZ = FZorvVoxelChunk::LocalOf(IZ);
    const int8* Stored = LX < Last && LY < Last && LZ < Last ? Densities(Coord) : nullptr;
    if (Stored)
    {
        // All eight corners in one stored chunk.
        const int32 Base = FZorvVoxelChunk::LocalIndex(LX, LY, LZ);
        constexpr int32 Row = FZorvVoxelChunk::Size, Slice = FZorvVoxelChunk::Size * FZorvVoxelChunk::Size;
        for (int32 C = 0; C < 2; ++C)
        {
            for (int32 B = 0; B < 2; ++B)
            {
                for (int32 A = 0; A < 2; ++A)
                {
                    Corner[(C * 2 + B) * 2 + A] = Stored[Base + C * Slice + B * Row + A];
                }
            }
        }
    }
    else
    {
        for (int32 C = 0; C < 2; ++C)
        {
            for (int32 B = 0; B < 2; ++B)
            {
                for (int32 A = 0; A < 2; ++A)
                {
                    const int32 X = IX + A, Y = IY + B, Z = IZ + C;
                    Corner[(C * 2 + B) * 2 + A] =
                        DensityIn(FIntVector(FZorvVoxelChunk::ChunkOf(X), FZorvVoxelChunk::ChunkOf(Y), FZorvVoxelChunk::ChunkOf(Z)), X, Y, Z);
                }
            }
        }
    }
    double Sum = 0.0;
    for (int32 C = 0; C < 2; ++C)
    {
        for (int32 B = 0; B < 2; ++B)
        {
            for (int32 A = 0; A < 2; ++A)
            {
                const double W = (A ? F[0] : 1.0 - F[0]) * (B ? F[1] : 1.0 - F[1]) * (C ? F[2] : 1.0 - F[2]);
                Sum += W * Corner[(C * 2 + B) * 2 + A];
            }
        }
    }
    return Sum > 0.0;
}
