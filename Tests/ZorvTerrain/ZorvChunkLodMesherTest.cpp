// The distant view's coarse chunk meshes at half and quarter resolution: a fraction of the
// triangles, the fine mesh's look, and no gap where a coarser chunk meets a finer one.

#include "ZorvGroundFixtures.h"

#include "ZorvTerrain/Private/ZorvChunkLodMesher.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZorvGroundFixtures;

namespace
{
struct FTriangleSoup
{
    TArray<FVector> A, B, C;

    void Add(const FZorvChunkMeshData& Mesh, const FIntVector& Chunk)
    {
        const FVector Origin(800.0 * Chunk.X, 800.0 * Chunk.Y, 800.0 * Chunk.Z);
        for (size_t T = 0; T + 2 < Mesh.Triangles.size(); T += 3)
        {
            A.push_back(Origin + Mesh.Positions[size_t(Mesh.Triangles[T])]);
            B.push_back(Origin + Mesh.Positions[size_t(Mesh.Triangles[T + 1])]);
            C.push_back(Origin + Mesh.Positions[size_t(Mesh.Triangles[T + 2])]);
        }
    }

    // Either face counts: a ray through a gap meets nothing at all.
    bool Hits(const FVector& Start, const FVector& Dir) const
    {
        for (size_t I = 0; I < A.size(); ++I)
        {
            const FVector E1 = B[I] - A[I], E2 = C[I] - A[I];
            const FVector P = FVector::CrossProduct(Dir, E2);
            const double Det = FVector::DotProduct(E1, P);
            if (std::fabs(Det) < 1e-9)
            {
                continue;
            }
            const FVector S = Start - A[I];
            const double U = FVector::DotProduct(S, P) / Det;
            if (U < -1e-6 || U > 1 + 1e-6)
            {
                continue;
            }
            const FVector Q = FVector::CrossProduct(S, E1);
            const double V = FVector::DotProduct(Dir, Q) / Det;
            if (V < -1e-6 || U + V > 1 + 1e-6)
            {
                continue;
            }
            if (FVector::DotProduct(E2, Q) / Det > 0)
            {
                return true;
            }
        }
        return false;
    }
};

struct FColumnMeshes
{
    FZorvChunkMeshData Fine[2], Coarse[2], Quarter[2];

    // Level 0 fine, 1 half resolution, 2 quarter resolution.
    const FZorvChunkMeshData& At(int32 Detail, int32 Level) const { return Detail == 0 ? Fine[Level] : Detail == 1 ? Coarse[Level] : Quarter[Level]; }
};

// Chunk columns x = -1 and x = 0 at y = 0, levels z = -1 and 0, dug along the seam so the cut
// crosses it.
FColumnMeshes MeshColumn(FZorvVoxelWorld& World, int32 ChunkX)
{
    FColumnMeshes Out;
    FZorvMeshContext Context;
    Context.Generator = &World.Generator;
    Context.Palette = &World.Palette;
    for (int32 Level = 0; Level < 2; ++Level)
    {
        Context.ChunkCoord = FIntVector(ChunkX, 0, Level - 1);
        TArray<int8> D;
        TArray<uint8> M;
        World.GatherMeshBlock(Context.ChunkCoord, D, M);
        ZorvTerrain::MeshChunk(D, M, Context, Out.Fine[Level]);
        ZorvTerrain::MeshChunkCoarse(D, M, Out.Fine[Level], Out.Coarse[Level]);
        ZorvTerrain::MeshChunkQuarter(D, M, Out.Fine[Level], Out.Quarter[Level]);
    }
    return Out;
}

// The triangle corners of a column's two levels of one detail.
size_t TriangleCorners(const FZorvChunkMeshData (&Levels)[2]) { return Levels[0].Triangles.size() + Levels[1].Triangles.size(); }

// A coarser level's streams all cover its vertices, its triangles index them, and it wears the
// look of the fine mesh it stands in for.
void ExpectWellFormed(const FZorvChunkMeshData& C, const FZorvChunkMeshData& Fine)
{
    ASSERT_EQ(C.Normals.size(), C.Positions.size());
    ASSERT_EQ(C.Colors.size(), C.Positions.size());
    ASSERT_EQ(C.UV2.size(), C.Positions.size());
    for (int32 L = 0; L < 4; ++L)
    {
        EXPECT_EQ(C.Look[L], Fine.Look[L]);
    }
    for (const int32 Index : C.Triangles)
    {
        ASSERT_GE(Index, 0);
        ASSERT_LT(size_t(Index), C.Positions.size());
    }
}
} // namespace

TEST(ZorvChunkLodMesher, CoarseMeshHasAQuarterOfTheTrianglesAndTheFineLook)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    const FColumnMeshes Column = MeshColumn(*World, 0);
    for (int32 Level = 0; Level < 2; ++Level)
    {
        ExpectWellFormed(Column.Coarse[Level], Column.Fine[Level]);
    }
    const size_t Fine = TriangleCorners(Column.Fine), Coarse = TriangleCorners(Column.Coarse);
    ASSERT_GT(Fine, 0u);
    // Skirts included, well under half of the fine triangles.
    EXPECT_LT(Coarse * 10, Fine * 4) << Coarse / 3 << " coarse against " << Fine / 3 << " fine triangles";
    EXPECT_GT(Coarse * 10, Fine) << "the coarse mesh still covers the ground";
}

TEST(ZorvChunkLodMesher, QuarterMeshHasUnderHalfTheCoarseTrianglesAndTheFineLook)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    const FColumnMeshes Column = MeshColumn(*World, 0);
    const size_t Coarse = TriangleCorners(Column.Coarse), Quarter = TriangleCorners(Column.Quarter);
    for (int32 Level = 0; Level < 2; ++Level)
    {
        const FZorvChunkMeshData& Q = Column.Quarter[Level];
        ExpectWellFormed(Q, Column.Fine[Level]);
        // Every vertex takes its look from a fine vertex near it, as the half level's do.
        const FZorvChunkMeshData& F = Column.Fine[Level];
        for (size_t V = 0; V < Q.Colors.size(); ++V)
        {
            bool bFromFine = false;
            for (size_t W = 0; W < F.Colors.size() && !bFromFine; ++W)
            {
                bFromFine = F.Colors[W] == Q.Colors[V] && F.UV1[W] == Q.UV1[V];
            }
            ASSERT_TRUE(bFromFine) << "vertex " << V << " of level " << Level;
        }
    }
    ASSERT_GT(Coarse, 0u);
    EXPECT_LT(Quarter * 2, Coarse) << Quarter / 3 << " quarter against " << Coarse / 3 << " coarse triangles";
    EXPECT_GT(Quarter * 10, Coarse) << "the quarter mesh still covers the ground";
}

TEST(ZorvChunkLodMesher, NoGapOpensWhereACoarseChunkMeetsAFineOne)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    for (int32 I = -6; I <= 6; ++I)
    {
        FZorvOp Dig = MakeToolDigOp(FVector(30.0 * I, 300.0 + 20.0 * I, -120), 90.f, 100.f);
        Dig.Strength = 254;
        World->ApplyOp(Dig);
    }
    const FColumnMeshes Left = MeshColumn(*World, -1), Right = MeshColumn(*World, 0);
    struct FCase
    {
        const char* Name;
        int32 LeftDetail, RightDetail; // 0 fine, 1 half resolution, 2 quarter resolution
    };
    for (const FCase& Case : {FCase{"coarse west of fine", 1, 0}, FCase{"fine west of coarse", 0, 1}, FCase{"quarter west of coarse", 2, 1},
                              FCase{"coarse west of quarter", 1, 2}, FCase{"quarter west of quarter", 2, 2}})
    {
        FTriangleSoup Soup;
        for (int32 Level = 0; Level < 2; ++Level)
        {
            Soup.Add(Left.At(Case.LeftDetail, Level), FIntVector(-1, 0, Level - 1));
            Soup.Add(Right.At(Case.RightDetail, Level), FIntVector(0, 0, Level - 1));
        }
        // Straight down and leaning either way across the seam, on a 5 cm grid over the strip
        // 60 cm either side of it (away from the chunks' other, unmeshed neighbours).
        int32 Rays = 0, Misses = 0;
        for (const FVector Dir : {FVector(0, 0, -1), FVector(0.5, 0, -1).GetSafeNormal(), FVector(-0.5, 0, -1).GetSafeNormal()})
        {
            for (double Y = 150; Y <= 650; Y += 25)
            {
                for (double X = -60; X <= 60; X += 5)
                {
                    const FVector Start = FVector(X + 1.3, Y + 2.7, 0) - Dir * 700.0;
                    ++Rays;
                    Misses += Soup.Hits(Start, Dir) ? 0 : 1;
                }
            }
        }
        EXPECT_EQ(Misses, 0) << Case.Name << ": " << Misses << " of " << Rays << " rays fall through";
    }
}
