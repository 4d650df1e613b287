#pragma once
// The chunk mesher: turns one chunk's padded voxel block into the surface-nets triangle mesh the
// terrain actor shows and collides with, together with the chunk's look (up to four dominant
// materials) and per-vertex shading channels.
//
// The mesher is a pure function of its block and context. It never looks voxels up in the world
// itself (the world's block gather fills the block beforehand), so any number of chunks may be
// meshed at once on worker threads, each with its own blocks and output record.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"

class FZorvTerrainGenerator;
class FZorvVoxelWorld;
struct FZorvVoxelMaterialInfo;

/// Read-only inputs shared by every chunk of one meshing pass (only ChunkCoord differs).
struct FZorvMeshContext
{
    /// The world's generator; null switches the freshness, depth and wetness channels off.
    const FZorvTerrainGenerator* Generator = nullptr;
    /// The world's 256-entry palette; only Hardness and MaterialClass are read. May be null
    /// (every material outside the look then blends as look slot 0).
    const TArray<FZorvVoxelMaterialInfo>* Palette = nullptr;
    /// Coordinate of the chunk being meshed.
    FIntVector ChunkCoord = FIntVector(0, 0, 0);
    /// The site's top-layer material; 0 switches the surface-material channel off.
    uint8 SurfaceMaterial = 0;
    /// Depth bands (top, bottom) in metres below the generated surface in which freshly dug
    /// ground looks wet.
    TArray<TPair<float, float>> WetBands;
};

/// One chunk's mesh, owned by the caller. The six per-vertex arrays always have equal length.
struct FZorvChunkMeshData
{
    /// Vertex positions in cm relative to the chunk's origin (chunk coordinate x 800 cm).
    TArray<FVector> Positions;
    /// Unit normals pointing out of the ground.
    TArray<FVector> Normals;
    /// Blend weights of the look materials: R for Look[0], G Look[1], B Look[2], A Look[3];
    /// the four channels always sum to 255.
    TArray<FColor> Colors;
    /// X: share of the surface material around the vertex, faded where freshly dug (0..1); Y: 0.
    TArray<FVector2D> UV0;
    /// X: curvature (-1..1); Y: freshness (0..1).
    TArray<FVector2D> UV1;
    /// X: depth below the generated surface in metres (0..5); Y: wetness (0..1).
    TArray<FVector2D> UV2;
    /// Vertex indices, three per triangle.
    TArray<int32> Triangles;
    /// Palette indices of up to four dominant materials, ascending; unused slots repeat Look[0].
    uint8 Look[4] = {1, 1, 1, 1};
    /// Voxels counted for the look whose material is not one of the look materials.
    int32 RemappedVoxels = 0;
};

namespace ZorvTerrain
{
/// Side of the padded block: local voxels -2..33 on each axis.
inline constexpr int32 MeshBlockSide = 36;
/// Entries of a padded block: 36^3.
inline constexpr int32 MeshBlockSize = MeshBlockSide * MeshBlockSide * MeshBlockSide;
/// Side and size of the narrow block: local voxels -1..32 on each axis.
inline constexpr int32 NarrowMeshBlockSide = 34;
inline constexpr int32 NarrowMeshBlockSize = NarrowMeshBlockSide * NarrowMeshBlockSide * NarrowMeshBlockSide;

/// Index of chunk-local voxel (X, Y, Z), each -2..33, in a padded block.
inline constexpr int32 MeshBlockIndex(int32 X, int32 Y, int32 Z)
{
    return (Z + 2) * (MeshBlockSide * MeshBlockSide) + (Y + 2) * MeshBlockSide + (X + 2);
}

/// Meshes a padded block (46656 densities and materials, see MeshBlockIndex) into Out, whose
/// arrays are emptied first. Any thread; allocates only its working storage and the output.
void MeshChunk(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvMeshContext& Context,
               FZorvChunkMeshData& Out);

/// MeshChunk with the block's surface table given: SurfaceCm is empty or holds the 36 x 36
/// column heights (GetSurfaceHeightAtColumn, local y - -2 outer, x inner) of Context.Generator,
/// as GatherBlockForMeshing leaves them. The same mesh as MeshChunk.
void MeshChunk(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvMeshContext& Context,
               const TArray<float>& SurfaceCm, FZorvChunkMeshData& Out);

/// Fills OutCm (36 x 36 entries) with the surface table of chunk ChunkCoord's block: the
/// generator's column heights (GetSurfaceHeightAtColumn) for local y from -2 to 33 (outer) and
/// x from -2 to 33 (inner).
void FillMeshSurfaceTable(const FZorvTerrainGenerator& Generator, const FIntVector& ChunkCoord, float* OutCm);

/// Gathers a chunk's padded block for meshing only: the densities of GatherMeshBlock, and its
/// materials wherever the mesher can read them (a part of a chunk that is not stored, whose
/// every voxel is deep ground or deep air and that shares no cell with a surface, is left
/// without them: the generator's geology is the costliest part of a gather). OutSurfaceCm is
/// left empty or with the world generator's surface table of the block, for MeshChunk.
/// Meshing the block gives exactly the mesh of the full gather. Same threads as the gather.
void GatherBlockForMeshing(const FZorvVoxelWorld& World, const FIntVector& ChunkCoord, TArray<int8>& OutDensity,
                           TArray<uint8>& OutMaterial, TArray<float>& OutSurfaceCm);

/// Whether the mesher may add up cell neighbourhoods eight cells at a time in 256-bit vectors on
/// processors that have them (the default) or keeps to four at a time. Both give the same mesh
/// to the byte; the tests mesh both ways. Not while a meshing pass runs.
void SetMeshWideLanesAllowed(bool bAllowed);
/// Whether meshing adds up neighbourhoods eight cells at a time on this processor now.
bool AreMeshWideLanesUsed();

/// Meshes a block with a one-voxel border (34 per side, 39304 entries, local voxel (x, y, z) at
/// (z + 1) x 1156 + (y + 1) x 34 + (x + 1)). The block is widened by repeating its border and
/// meshed without generator, palette or wet bands, as chunk (0, 0, 0).
void MeshChunkNarrow(const TArray<int8>& Density, const TArray<uint8>& Material, FZorvChunkMeshData& Out);

/// Whether a chunk's padded block is provably uniform without gathering it: every part of it,
/// read from the stored chunks where there are some and from the generator's uniform tests
/// (buried solid, wholly above ground) elsewhere, is deep air (density -40 or less) or every
/// part deep ground (100 or more). Such a block meshes to nothing. Any thread while nothing
/// changes the world.
bool IsMeshBlockUniform(const FZorvVoxelWorld& World, const FIntVector& ChunkCoord);

/// Gathers (GatherBlockForMeshing) and meshes one chunk of a world in one step, the way the
/// terrain actor's meshing pass does per iteration. A chunk whose block is uniform
/// (IsMeshBlockUniform) skips the gather: its mesh is empty with the default look {1, 1, 1, 1},
/// exactly what meshing its block would give.
/// Context.ChunkCoord names the chunk. Density and Material are scratch arrays the caller may
/// reuse between chunks. Safe on worker threads while nothing changes the world.
void MeshWorldChunk(const FZorvVoxelWorld& World, const FZorvMeshContext& Context, TArray<int8>& Density,
                    TArray<uint8>& Material, FZorvChunkMeshData& Out);
} // namespace ZorvTerrain
