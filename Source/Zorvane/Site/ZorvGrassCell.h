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

struct FZorvGrassMeshFacts;

/// One chunk's mesh as the grass reads it.
struct FZorvGrassChunk
{
    FIntVector Coord = FIntVector(0, 0, 0);
    /// A chunk of the cell: the mesh's positions, triangles, normals, top-soil weights (UV[0])
    /// and dug weights (UV[1]); the other streams are left empty.
    FRenderMeshSection Section;
    /// The facts of the mesh Section was copied from (they are made again for every mesh and
    /// revision the chunk gets): a later copy of the same chunk with the same facts would copy
    /// the same streams, so it keeps these.
    TSharedPtr<const FZorvGrassMeshFacts> CopiedFrom;
};

/// What the grass needs to know of a chunk's mesh whatever the cell: worked out once for each
/// mesh the chunk gets and shared by every cell that reads it.
struct FZorvGrassMeshFacts
{
    /// Whether some vertex is top soil facing up or down (else no triangle of it grows grass).
    bool bGrows = false;
    /// The mesh's extent (chunk-local cm) as the first vertex starts it and the others widen it.
    FRenderVec3 Min = {0, 0, 0}, Max = {0, 0, 0};
    /// The vertices with a dug weight (chunk-local cm), in mesh order.
    TArray<FRenderVec3> DugPositions;
};

/// A meshed chunk the cell reads the facts of: a chunk of the cell (its extent widens the
/// cell's grid) or one round it (only its dug vertices matter).
struct FZorvGrassFactsChunk
{
    FIntVector Coord = FIntVector(0, 0, 0);
    TSharedPtr<const FZorvGrassMeshFacts> Facts;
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
    /// The cell's meshed chunks in the terrain's order, and the meshes of those that may grow
    /// grass (of all of them when the terrain is turned or scaled), in the same order.
    TArray<FZorvGrassFactsChunk> CellFacts;
    TArray<FZorvGrassChunk> CellChunks;
    /// The chunks round the cell with dug vertices that may reach its dug-distance grid.
    TArray<FZorvGrassFactsChunk> AroundChunks;
    /// The ground under the cell's meshes, for the probes below each candidate.
    FZorvGroundCopy Ground;
};

/// What one cell's build made: the clumps A, B and C and each scatter kind's pieces, in world
/// space, in the order the components take them.
struct FZorvGrassCellResult
{
    TArray<FTransform> Clumps[3];
    TArray<TArray<FTransform>> Scatter;
    /// Probes that fell outside the ground copy (0 when the copy was taken large enough).
    int32 GroundMisses = 0;
};

namespace ZorvGrassCell
{
/// The facts of a chunk's mesh section. Any thread.
void FindMeshFacts(const FRenderMeshSection& Section, FZorvGrassMeshFacts& Out);
/// Grows the cell's grass and scatter from its copy. Any thread.
void Build(const FZorvGrassCellInput& In, FZorvGrassCellResult& Out);
/// Whether a transform neither turns nor scales.
bool IsPlain(const FTransform& Transform);
} // namespace ZorvGrassCell
