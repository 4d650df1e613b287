#pragma once
// A coarser mesh of a chunk for distant views: the same voxels taken at every second position
// (50 cm cells instead of 25 cm), meshed by the same surface rule, so a quarter of the
// triangles. Each coarse vertex takes the look data of the nearest vertex of the chunk's fine
// mesh, so the ground keeps its colours when a chunk changes detail. Where a chunk ends, the
// coarse surface hangs a short skirt into the ground: next to a chunk drawn fine, whose
// surface runs a little higher or lower, no gap opens between the two. Rendering only; the
// fine mesh stays the collision and the truth.

#include "ZorvTerrain/Private/ZorvChunkMesher.h"

namespace ZorvTerrain
{
/// Depth of the skirt below a coarse mesh's open border (cm): more than the coarse and the
/// fine surface can ever differ at a chunk face.
inline constexpr float LodSkirtDepthCm = 75.0f;
/// Depth of the quarter-resolution level's skirt (cm): its surface strays about twice as far.
inline constexpr float QuarterSkirtDepthCm = 150.0f;

/// Meshes the padded block (as MeshChunk takes it) at half resolution into Out, copying look
/// data from Fine, the chunk's mesh at full resolution from the same block. Out is emptied
/// first; an empty Fine gives an empty Out. Any thread.
void MeshChunkCoarse(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvChunkMeshData& Fine,
                     FZorvChunkMeshData& Out);
/// The same at quarter resolution (1 m cells, a sixteenth of the fine triangles), for the
/// farthest ground, with a deeper skirt; the voxels next to the chunk's lower faces are taken
/// as the half-resolution level takes them, so it reaches as far.
void MeshChunkQuarter(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvChunkMeshData& Fine,
                      FZorvChunkMeshData& Out);
} // namespace ZorvTerrain
