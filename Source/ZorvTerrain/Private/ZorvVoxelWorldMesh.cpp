// FZorvVoxelWorld: the padded voxel blocks the chunk mesher works from.

#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"

namespace
{
// Fills the block of chunk C with a border of Border voxels (1 or 2) on every side: local voxels
// -Border .. 31 + Border, X fastest. Each of the 27 source chunks is looked up once; voxels of a
// chunk that is not stored come from the generator column by column, which gives the same values
// as sampling them one by one but works out the columns' surface and strata together.
void GatherBlock(const FZorvVoxelWorld& World, const FIntVector& C, int32 Border, TArray<int8>& OutDensity,
                 TArray<uint8>& OutMaterial)
{
    const FZorvTerrainGenerator& Generator = World.Generator;
    const int32 Side = 32 + 2 * Border;
    const int32 Plane = Side * Side;
    OutDensity.resize(size_t(Plane) * Side);
    OutMaterial.resize(size_t(Plane) * Side);
    int8* D = OutDensity.data();
    uint8* M = OutMaterial.data();

    auto RangeLo = [Border](int32 Offset) { return Offset < 0 ? -Border : (Offset == 0 ? 0 : 32); };
    auto RangeHi = [Border](int32 Offset) { return Offset < 0 ? -1 : (Offset == 0 ? 31 : 31 + Border); };

    thread_local TArray<int32> ColumnX, ColumnY;
    thread_local TArray<int8> ColumnDensity;
    thread_local TArray<uint8> ColumnMaterial;
    for (int32 K = -1; K <= 1; ++K)
    {
        for (int32 J = -1; J <= 1; ++J)
        {
            for (int32 I = -1; I <= 1; ++I)
            {
                const FZorvVoxelChunk* Source = World.FindChunk(FIntVector(C.X + I, C.Y + J, C.Z + K));
                const int32 X0 = RangeLo(I), X1 = RangeHi(I);
                const int32 Y0 = RangeLo(J), Y1 = RangeHi(J);
                const int32 Z0 = RangeLo(K), Z1 = RangeHi(K);
                if (Source)
                {
                    for (int32 Z = Z0; Z <= Z1; ++Z)
                    {
                        for (int32 Y = Y0; Y <= Y1; ++Y)
                        {
                            const int32 Src = FZorvVoxelChunk::LocalIndex(X0 & 31, Y & 31, Z & 31);
                            const int32 Dst = (Z + Border) * Plane + (Y + Border) * Side + (X0 + Border);
                            for (int32 X = 0; X <= X1 - X0; ++X)
                            {
                                D[Dst + X] = Source->Density[Src + X];
                                M[Dst + X] = Source->Material[Src + X];
                            }
                        }
                    }
                    continue;
                }
                // The part's columns together, so that their surface and strata are worked out at once.
                const int32 Count = Z1 - Z0 + 1;
                ColumnX.clear();
                ColumnY.clear();
                for (int32 Y = Y0; Y <= Y1; ++Y)
                {
                    for (int32 X = X0; X <= X1; ++X)
                    {
                        ColumnX.push_back(C.X * 32 + X);
                        ColumnY.push_back(C.Y * 32 + Y);
                    }
                }
                const int32 NumColumns = int32(ColumnX.size());
                ColumnDensity.resize(size_t(NumColumns) * Count);
                ColumnMaterial.resize(size_t(NumColumns) * Count);
                Generator.SampleColumns(ColumnX.data(), ColumnY.data(), NumColumns, C.Z * 32 + Z0, Count, ColumnDensity.data(),
                                        ColumnMaterial.data());
                int32 Column = 0;
                for (int32 Y = Y0; Y <= Y1; ++Y)
                {
                    for (int32 X = X0; X <= X1; ++X, ++Column)
                    {
                        int32 Dst = (Z0 + Border) * Plane + (Y + Border) * Side + (X + Border);
                        for (int32 N = 0; N < Count; ++N, Dst += Plane)
                        {
                            D[Dst] = ColumnDensity[size_t(Column) * Count + N];
                            M[Dst] = ColumnMaterial[size_t(Column) * Count + N];
                        }
                    }
                }
            }
        }
    }
}
} // namespace

void FZorvVoxelWorld::GatherMeshBlock(const FIntVector& ChunkCoord, TArray<int8>& OutDensity,
                                      TArray<uint8>& OutMaterial) const
{
    GatherBlock(*this, ChunkCoord, 2, OutDensity, OutMaterial);
}

void FZorvVoxelWorld::GatherNarrowMeshBlock(const FIntVector& ChunkCoord, TArray<int8>& OutDensity,
                                            TArray<uint8>& OutMaterial) const
{
    GatherBlock(*this, ChunkCoord, 1, OutDensity, OutMaterial);
}
