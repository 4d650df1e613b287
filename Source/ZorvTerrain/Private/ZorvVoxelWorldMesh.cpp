// FZorvVoxelWorld: the padded voxel blocks the chunk mesher works from.

#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"

#include <algorithm>
#include <cstring>

namespace
{
// The part of a block that one of the 27 source chunks (offset I, J, K from the block's chunk)
// supplies, in chunk-local voxels, both ends inclusive.
struct FBlockPart
{
    FIntVector Coord;
    int32 X0, X1, Y0, Y1, Z0, Z1;
};

FBlockPart PartOf(const FIntVector& C, int32 I, int32 J, int32 K, int32 Border)
{
    auto Lo = [Border](int32 Offset) { return Offset < 0 ? -Border : (Offset == 0 ? 0 : 32); };
    auto Hi = [Border](int32 Offset) { return Offset < 0 ? -1 : (Offset == 0 ? 31 : 31 + Border); };
    return {FIntVector(C.X + I, C.Y + J, C.Z + K), Lo(I), Hi(I), Lo(J), Hi(J), Lo(K), Hi(K)};
}

// Copies a part from its stored chunk.
void CopyStoredPart(const FZorvVoxelChunk& Source, const FBlockPart& P, int32 Border, int8* D, uint8* M)
{
    const int32 Side = 32 + 2 * Border;
    const int32 Plane = Side * Side;
    const int32 Run = P.X1 - P.X0 + 1;
    const int32 Dst = (P.Z0 + Border) * Plane + (P.Y0 + Border) * Side + (P.X0 + Border);
    Source.Density.CopyBox(P.X0 & 31, Run, P.Y0 & 31, P.Y1 & 31, P.Z0 & 31, P.Z1 & 31, D + Dst, Side, Plane);
    Source.Material.CopyBox(P.X0 & 31, Run, P.Y0 & 31, P.Y1 & 31, P.Z0 & 31, P.Z1 & 31, M + Dst, Side, Plane);
}

// Samples a part of a chunk that is not stored from the generator, column by column: the same
// values as sampling its voxels one by one, the columns' surface and strata worked out together.
void SamplePart(const FZorvTerrainGenerator& Generator, const FIntVector& C, const FBlockPart& P, int32 Border,
                int8* D, uint8* M)
{
    const int32 Side = 32 + 2 * Border;
    const int32 Plane = Side * Side;
    thread_local TArray<int32> ColumnX, ColumnY;
    thread_local TArray<int8> ColumnDensity;
    thread_local TArray<uint8> ColumnMaterial;
    const int32 Count = P.Z1 - P.Z0 + 1;
    ColumnX.clear();
    ColumnY.clear();
    for (int32 Y = P.Y0; Y <= P.Y1; ++Y)
    {
        for (int32 X = P.X0; X <= P.X1; ++X)
        {
            ColumnX.push_back(C.X * 32 + X);
            ColumnY.push_back(C.Y * 32 + Y);
        }
    }
    const int32 NumColumns = int32(ColumnX.size());
    ColumnDensity.resize(size_t(NumColumns) * Count);
    ColumnMaterial.resize(size_t(NumColumns) * Count);
    Generator.SampleColumns(ColumnX.data(), ColumnY.data(), NumColumns, C.Z * 32 + P.Z0, Count, ColumnDensity.data(),
                            ColumnMaterial.data());
    int32 Column = 0;
    for (int32 Y = P.Y0; Y <= P.Y1; ++Y)
    {
        for (int32 X = P.X0; X <= P.X1; ++X, ++Column)
        {
            int32 Dst = (P.Z0 + Border) * Plane + (Y + Border) * Side + (X + Border);
            for (int32 N = 0; N < Count; ++N, Dst += Plane)
            {
                D[Dst] = ColumnDensity[size_t(Column) * Count + N];
                M[Dst] = ColumnMaterial[size_t(Column) * Count + N];
            }
        }
    }
}

// Fills the block of chunk C with a border of Border voxels (1 or 2) on every side: local voxels
// -Border .. 31 + Border, X fastest. Each of the 27 source chunks is looked up once.
void GatherBlock(const FZorvVoxelWorld& World, const FIntVector& C, int32 Border, TArray<int8>& OutDensity,
                 TArray<uint8>& OutMaterial)
{
    const int32 Side = 32 + 2 * Border;
    OutDensity.resize(size_t(Side) * Side * Side);
    OutMaterial.resize(size_t(Side) * Side * Side);
    for (int32 K = -1; K <= 1; ++K)
    {
        for (int32 J = -1; J <= 1; ++J)
        {
            for (int32 I = -1; I <= 1; ++I)
            {
                const FBlockPart P = PartOf(C, I, J, K, Border);
                if (const FZorvVoxelChunk* Source = World.FindChunk(P.Coord))
                {
                    CopyStoredPart(*Source, P, Border, OutDensity.data(), OutMaterial.data());
                }
                else
                {
                    SamplePart(World.Generator, C, P, Border, OutDensity.data(), OutMaterial.data());
                }
            }
        }
    }
}

// Whether the mesher can read the material of some voxel of a part whose densities are in the
// block: the look counts and the neighbourhood weighs only densities -39 to 99, and beyond
// those only the solid corners of a cell with a vertex (a cell with an air corner) are read,
// when no voxel around the cell weighs anything. Cells run -1..31, their corners -1..32.
bool PartMaterialsCanShow(const int8* D, const FBlockPart& P)
{
    using ZorvTerrain::MeshBlockIndex;
    bool bSolid = false;
    for (int32 Z = P.Z0; Z <= P.Z1; ++Z)
    {
        for (int32 Y = P.Y0; Y <= P.Y1; ++Y)
        {
            const int8* Row = D + MeshBlockIndex(P.X0, Y, Z);
            for (int32 X = 0; X <= P.X1 - P.X0; ++X)
            {
                if (Row[X] >= -39 && Row[X] <= 99)
                {
                    return true;
                }
                bSolid |= Row[X] > 0;
            }
        }
    }
    if (!bSolid)
    {
        return false;
    }
    // Solid voxels of the part that are cell corners, and any air voxel sharing a cell with one.
    const int32 X0 = std::max(P.X0, -1) - 1, X1 = std::min(P.X1, 32) + 1;
    const int32 Y0 = std::max(P.Y0, -1) - 1, Y1 = std::min(P.Y1, 32) + 1;
    const int32 Z0 = std::max(P.Z0, -1) - 1, Z1 = std::min(P.Z1, 32) + 1;
    if (X0 + 1 > X1 - 1 || Y0 + 1 > Y1 - 1 || Z0 + 1 > Z1 - 1)
    {
        return false; // the part lies wholly in the outer apron layer, which no cell reaches
    }
    for (int32 Z = std::max(Z0, -1); Z <= std::min(Z1, 32); ++Z)
    {
        for (int32 Y = std::max(Y0, -1); Y <= std::min(Y1, 32); ++Y)
        {
            const int8* Row = D + MeshBlockIndex(0, Y, Z);
            for (int32 X = std::max(X0, -1); X <= std::min(X1, 32); ++X)
            {
                if (Row[X] <= 0)
                {
                    return true;
                }
            }
        }
    }
    return false;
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

namespace ZorvTerrain
{
void GatherBlockForMeshing(const FZorvVoxelWorld& World, const FIntVector& C, TArray<int8>& OutDensity,
                           TArray<uint8>& OutMaterial, TArray<float>& OutSurfaceCm)
{
    constexpr int32 Border = 2;
    constexpr int32 Side = MeshBlockSide;
    constexpr int32 Plane = Side * Side;
    const FZorvTerrainGenerator& Generator = World.Generator;
    OutDensity.resize(MeshBlockSize);
    OutMaterial.resize(MeshBlockSize);
    OutSurfaceCm.clear();
    int8* D = OutDensity.data();
    uint8* M = OutMaterial.data();

    // The block's column heights, the same the mesher's surface table holds; only worked out
    // when a part that is not stored may hold ground.
    const auto Surface = [&]() -> const float* {
        if (OutSurfaceCm.empty())
        {
            OutSurfaceCm.resize(Plane);
            FillMeshSurfaceTable(Generator, C, OutSurfaceCm.data());
        }
        return OutSurfaceCm.data();
    };

    // Parts of chunks that are not stored get their densities first (cheap: no strata, no
    // veins); their materials are asked for only where the mesher can see them.
    FBlockPart Deferred[27];
    int32 NumDeferred = 0;
    int8 Run[Side];
    for (int32 K = -1; K <= 1; ++K)
    {
        for (int32 J = -1; J <= 1; ++J)
        {
            for (int32 I = -1; I <= 1; ++I)
            {
                const FBlockPart P = PartOf(C, I, J, K, Border);
                if (const FZorvVoxelChunk* Source = World.FindChunk(P.Coord))
                {
                    CopyStoredPart(*Source, P, Border, D, M);
                    continue;
                }
                const int32 Count = P.Z1 - P.Z0 + 1;
                const bool bAir = Generator.IsChunkAboveGround(P.Coord);
                const float* Heights = bAir ? nullptr : Surface();
                for (int32 Y = P.Y0; Y <= P.Y1; ++Y)
                {
                    for (int32 X = P.X0; X <= P.X1; ++X)
                    {
                        if (bAir)
                        {
                            // More than a metre above every surface: the generator's saturated
                            // air, which carries no material.
                            std::fill_n(Run, Count, int8(-127));
                        }
                        else
                        {
                            Generator.SampleDensityRun(C.X * 32 + X, C.Y * 32 + Y, C.Z * 32 + P.Z0, Count,
                                                       Heights[(Y + 2) * Side + (X + 2)], Run);
                        }
                        int32 Dst = MeshBlockIndex(X, Y, P.Z0);
                        for (int32 N = 0; N < Count; ++N, Dst += Plane)
                        {
                            D[Dst] = Run[N];
                            M[Dst] = 0;
                        }
                    }
                }
                if (!bAir)
                {
                    Deferred[NumDeferred++] = P;
                }
            }
        }
    }
    // Air of density -64 and below has material 0 from the generator, as written; elsewhere a
    // part the mesher can read the materials of is sampled in full.
    for (int32 N = 0; N < NumDeferred; ++N)
    {
        if (PartMaterialsCanShow(D, Deferred[N]))
        {
            SamplePart(Generator, C, Deferred[N], Border, D, M);
        }
    }
}
} // namespace ZorvTerrain
