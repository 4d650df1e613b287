#pragma once
// The chunk mesher written the plain way, one value at a time in the order the mesh defines
// them, with no cache, table or vector lane. The tests hold the real mesher's output to it byte
// for byte: however the real one shares and batches its work, every vertex must come out the same.

#include "ZorvTerrain/Private/ZorvChunkMesher.h"

namespace ZorvTerrainTests
{
/// Meshes a padded block like ZorvTerrain::MeshChunk, slowly and plainly.
void PlainMeshChunk(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvMeshContext& Context,
                    FZorvChunkMeshData& Out);
} // namespace ZorvTerrainTests
