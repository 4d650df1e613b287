#include "ZorvTerrain/Public/ZorvSolidQuery.h"

#include "ZorvTerrain/Public/ZorvGroundCopy.h"

#include "Engine/World/SceneComponent.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double VoxelsPerCm = 0.04;
}

FZorvSolidQuery::FZorvSolidQuery(const AZorvTerrainActor& Terrain) : World(Terrain.VoxelWorld.get())
{
    Generator = World ? &World->Generator : nullptr;
    if (const USceneComponent* Root = Terrain.GetRootComponent())
    {
        ToWorld = Root->GetComponentTransform();
    }
    FindPlain();
}

FZorvSolidQuery::FZorvSolidQuery(const FZorvGroundCopy& InCopy) : Copy(&InCopy), Generator(InCopy.GetGenerator()), ToWorld(InCopy.GetTerrainTransform())
{
    FindPlain();
}

void FZorvSolidQuery::FindPlain()
{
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
    const int32 Slot = (Coord.X & 1) | ((Coord.Y & 1) << 1) | ((Coord.Z & 1) << 2);
    return bSlotFilled[Slot] && SlotCoords[Slot] == Coord ? SlotDensities[Slot] : Remember(Slot, Coord);
}

const int8* FZorvSolidQuery::Remember(int32 Slot, const FIntVector& Coord)
{
    SlotCoords[Slot] = Coord;
    if (Copy)
    {
        SlotDensities[Slot] = Copy->Find(Coord);
    }
    else
    {
        const FZorvVoxelChunk* Chunk = World->FindChunk(Coord);
        SlotDensities[Slot] = Chunk ? Chunk->Density.Data() : nullptr;
    }
    bSlotFilled[Slot] = true;
    return SlotDensities[Slot];
}

bool FZorvSolidQuery::IsSolidAt(const FVector& WorldPosition)
{
    if (!Generator)
    {
        return false;
    }
    // The same arithmetic as ToLocalVoxel, which gives these very values without a turn or a
    // scale.
    const FVector P = bPlain ? (WorldPosition - ToWorld.GetTranslation()) * VoxelsPerCm : ToLocalVoxel(ToWorld, WorldPosition);
    // floor() as a whole number without the library call (the points are well inside range).
    const auto FloorOf = [](double V) {
        const int32 T = int32(V);
        return T - int32(double(T) > V);
    };
    const int32 IX = FloorOf(P.X), IY = FloorOf(P.Y), IZ = FloorOf(P.Z);
    const double F[3] = {P.X - IX, P.Y - IY, P.Z - IZ};
    const auto Solid = [&F](const int8 (&Corner)[8]) {
        // The weights are never negative and the largest is at least an eighth, so eight
        // corners on one side answer alone; only a mixed cell needs the weighted sum. A byte's
        // top bit in Above is set when that corner is above 0.
        uint64 Bytes;
        std::memcpy(&Bytes, Corner, sizeof(Bytes));
        constexpr uint64 Low7 = 0x7F7F7F7F7F7F7F7Full, Top = 0x8080808080808080ull;
        const uint64 Above = ((Bytes & Low7) + Low7) & ~Bytes & Top;
        if (Above == Top || Above == 0)
        {
            return Above == Top;
        }
        const double WA[2] = {1.0 - F[0], F[0]}, WB[2] = {1.0 - F[1], F[1]}, WC[2] = {1.0 - F[2], F[2]};
        double Sum = 0.0;
        for (int32 At = 0; At < 8; ++At)
        {
            Sum += WA[At & 1] * WB[(At >> 1) & 1] * WC[At >> 2] * Corner[At];
        }
        return Sum > 0.0;
    };
    if (Copy && !Copy->HoldsCell(IX, IY, IZ))
    {
        // Outside the copied box the stored ground is not known here: the generator answers,
        // the same on every machine, and the miss is counted for the copy's taker to see.
        ++Misses;
        int8 Corner[8];
        for (int32 At = 0; At < 8; ++At)
        {
            uint8 Material = 0;
            Generator->SampleVoxel(IX + (At & 1), IY + ((At >> 1) & 1), IZ + (At >> 2), Corner[At], Material);
        }
        return Solid(Corner);
    }
    // Most points have all eight corners inside one stored chunk, or (on ground level with a
    // chunk's floor) the lower four in one and the upper four in the chunk above: read them
    // straight from there.
    constexpr int32 Last = FZorvVoxelChunk::Size - 1;
    const int32 LX = FZorvVoxelChunk::LocalOf(IX), LY = FZorvVoxelChunk::LocalOf(IY), LZ = FZorvVoxelChunk::LocalOf(IZ);
    if (LX < Last && LY < Last)
    {
        const FIntVector Coord(FZorvVoxelChunk::ChunkOf(IX), FZorvVoxelChunk::ChunkOf(IY), FZorvVoxelChunk::ChunkOf(IZ));
        const int8* Lower = Densities(Coord);
        const int8* Upper = LZ < Last ? Lower : Densities(FIntVector(Coord.X, Coord.Y, Coord.Z + 1));
        if (Lower && Upper)
        {
            constexpr int32 StepY = FZorvVoxelChunk::Size, StepZ = FZorvVoxelChunk::Size * FZorvVoxelChunk::Size;
            const int8* At = Lower + FZorvVoxelChunk::LocalIndex(LX, LY, LZ);
            const int8* Up = LZ < Last ? At + StepZ : Upper + FZorvVoxelChunk::LocalIndex(LX, LY, 0);
            const int8 Corner[8] = {At[0], At[1], At[StepY], At[StepY + 1], Up[0], Up[1], Up[StepY], Up[StepY + 1]};
            return Solid(Corner);
        }
    }
    // Each axis's two corners: their chunk and their place in it.
    const int32 Voxel[3] = {IX, IY, IZ};
    int32 ChunkOf[3][2], LocalOf[3][2];
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        for (int32 K = 0; K < 2; ++K)
        {
            ChunkOf[Axis][K] = FZorvVoxelChunk::ChunkOf(Voxel[Axis] + K);
            LocalOf[Axis][K] = FZorvVoxelChunk::LocalOf(Voxel[Axis] + K);
        }
    }
    // The chunk of each corner, looked up once for each chunk the corners fall in.
    const bool bSplit[3] = {ChunkOf[0][0] != ChunkOf[0][1], ChunkOf[1][0] != ChunkOf[1][1], ChunkOf[2][0] != ChunkOf[2][1]};
    const int8* Stored[8];
    int8 Corner[8];
    for (int32 C = 0; C < 2; ++C)
    {
        for (int32 B = 0; B < 2; ++B)
        {
            for (int32 A = 0; A < 2; ++A)
            {
                const int32 At = (C * 2 + B) * 2 + A;
                if (A && !bSplit[0])
                {
                    Stored[At] = Stored[At - 1];
                }
                else if (B && !bSplit[1])
                {
                    Stored[At] = Stored[At - 2];
                }
                else if (C && !bSplit[2])
                {
                    Stored[At] = Stored[At - 4];
                }
                else
                {
                    Stored[At] = Densities(FIntVector(ChunkOf[0][A], ChunkOf[1][B], ChunkOf[2][C]));
                }
                if (Stored[At])
                {
                    Corner[At] = Stored[At][FZorvVoxelChunk::LocalIndex(LocalOf[0][A], LocalOf[1][B], LocalOf[2][C])];
                }
                else
                {
                    uint8 Material = 0;
                    Generator->SampleVoxel(IX + A, IY + B, IZ + C, Corner[At], Material);
                }
            }
        }
    }
    return Solid(Corner);
}
