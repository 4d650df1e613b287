#pragma once
// ZorvGrassCell: the grass and ground scatter of one grass cell worked out from a copy of what
// it reads (the chunk meshes of the cell, the dug vertices round it and the ground under it),
// so that the work can run on a worker while the game goes on. The site terrain takes the copy
// on the game thread and swaps the result into the cell's instanced components. Build is pure
// and safe from any thread; the same copy always gives the same instances.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Render/RenderMesh.h"
#include "Zorvane/Site/ZorvGroundScatter.h"
#include "ZorvTerrain/Public/ZorvGroundCopy.h"

/// One chunk's mesh as the grass reads it.
struct FZorvGrassChunk
{
    FIntVector Coord = FIntVector(0, 0, 0);
    /// A chunk of the cell: the mesh's positions, triangles, normals, top-soil weights (UV[0])
    /// and dug weights (UV[1]); the other streams are left empty.
    FRenderMeshSection Section;
};

/// The dug vertices of a chunk beside the cell (chunk-local cm), in mesh order.
struct FZorvGrassDugChunk
{
    FIntVector Coord = FIntVector(0, 0, 0);
    TArray<FRenderVec3> DugPositions;
};

/// Everything one cell's build reads, copied at one moment on the game thread.
struct FZorvGrassCellInput
{
    FIntPoint Cell = FIntPoint(0, 0);
    /// The terrain actor's transform.
    FTransform ToWorld;
    int32 Seed = 0;
    /// Grass candidates per square metre (above 0).
    float GrassDensity = 4.f;
    float MarginCm = 60.f;
    FVector2D NoiseOffset = FVector2D(0, 0);
    float ClumpHalfExtents[3] = {20.f, 20.f, 20.f};
    /// Per scatter kind: the larger horizontal half extent of its mesh, and whether it has one.
    float KindHalfExtents[ZorvGroundScatter::NumKinds] = {};
    bool bKindMeshes[ZorvGroundScatter::NumKinds] = {};
    /// The cell's meshed chunks in the terrain's order.
    TArray<FZorvGrassChunk> CellChunks;
    /// The chunks round the cell whose dug vertices may reach its dug-distance grid.
    TArray<FZorvGrassDugChunk> AroundChunks;
    /// The ground under the cell's meshes, for the probes below each candidate.
    FZorvGroundCopy Ground;
};

/// What one cell's build made: the clumps A, B and C and each scatter kind's pieces, in world
/// space, in the order the components take them.
struct FZorvGrassCellResult
{
    TArray<FTransform> Clumps[3];
    TArray<TArray<FTransform>> Scatter;
};

namespace ZorvGrassCell
{
/// Grows the cell's grass and scatter from its copy. Any thread.
void Build(const FZorvGrassCellInput& In, FZorvGrassCellResult& Out);
/// Whether a transform neither turns nor scales.
bool IsPlain(const FTransform& Transform);
} // namespace ZorvGrassCell
