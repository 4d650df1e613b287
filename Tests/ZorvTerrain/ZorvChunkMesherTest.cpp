/*
 * Tests how a block of voxel densities and materials is turned into a chunk mesh. The early tests
 * build their blocks by hand from a plane formula, so exact positions, normals and blend weights
 * can be worked out on paper. The later ones gather blocks from a world that has been dug and
 * filled, then compare two routes to the same result: neighbouring chunks along their shared
 * border, the shortcut for uniform chunks against the full gather, and gathered voxels against
 * single lookups. A mesh context carries the chunk coordinate and pointers to generator and
 * palette, so the world or palette behind it has to outlive the meshing call.
 */
#include "ZorvGroundFixtures.h"

#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

using namespace ZorvGroundFixtures;

namespace
{
// A hand-made mesh block: the chunk's 32 voxels per axis plus a rim of two on either side, so
// local coordinates run from -2 to 33. It starts as air (density -127) of material 0; positive
// density means solid.
struct FBlock
{
    TArray<int8> Density = TArray<int8>(ZorvTerrain::MeshBlockSize, -127);
    TArray<uint8> Material = TArray<uint8>(ZorvTerrain::MeshBlockSize, 0);

    // Calls Voxel once for each cell of the block, rim included, with references into both arrays.
    // Whatever the callback leaves unwritten keeps its earlier value.
    template <typename F> void Fill(F&& Voxel)
    {
        for (int32 Z = -2; Z <= 33; ++Z)
            for (int32 Y = -2; Y <= 33; ++Y)
                for (int32 X = -2; X <= 33; ++X)
                {
                    const int32 I = ZorvTerrain::MeshBlockIndex(X, Y, Z);
                    Voxel(X, Y, Z, Density[I], Material[I]);
                }
    }
};

// Density of voxel layer Z under a level surface at HeightVoxels: 32 steps per voxel of distance,
// rounded and clamped to the int8 range. For a height of 10.5, layer 10 gets 16 and layer 11 gets
// -16, so the zero crossing lies exactly at 10.5. From about four voxels away the value saturates
// at 127 or -127.
int8 PlaneDensity(float HeightVoxels, int32 Z)
{
    return int8(std::clamp(std::floor(32.f * (HeightVoxels - float(Z)) + 0.5f), -127.f, 127.f));
}

// Starts from an empty output on each call, so nothing carries over between meshes. The default
// context has neither generator nor palette, which turns off whatever depends on them, such as
// freshness.
FZorvChunkMeshData Mesh(const FBlock& Block, const FZorvMeshContext& Context = FZorvMeshContext())
{
    FZorvChunkMeshData Out;
    ZorvTerrain::MeshChunk(Block.Density, Block.Material, Context, Out);
    return Out;
}

void ExpectLook(const FZorvChunkMeshData& M, uint8 A, uint8 B, uint8 C, uint8 D, const char* Name)
{
    EXPECT_EQ(M.Look[0], A) << Name;
    EXPECT_EQ(M.Look[1], B) << Name;
    EXPECT_EQ(M.Look[2], C) << Name;
    EXPECT_EQ(M.Look[3], D) << Name;
}

// Checks what any mesh here must satisfy: one entry per vertex in each attribute array, whole
// triangles, indices in range and normals of unit length. An ASSERT in this helper ends only the
// helper, so the calling test carries on after it.
void ExpectConsistent(const FZorvChunkMeshData& M)
{
    const size_t N = M.Positions.size();
    EXPECT_EQ(M.Normals.size(), N);
    EXPECT_EQ(M.Colors.size(), N);
    EXPECT_EQ(M.UV0.size(), N);
    EXPECT_EQ(M.UV1.size(), N);
    EXPECT_EQ(M.UV2.size(), N);
    EXPECT_EQ(M.Triangles.size() % 3, 0u);
    for (int32 T : M.Triangles)
    {
        ASSERT_GE(T, 0);
        ASSERT_LT(size_t(T), N);
    }
    for (size_t I = 0; I < N; ++I)
    {
        const FColor& C = M.Colors[I];
        // The four channels are blend weights for the four look slots. They must add up to exactly
        // 255, so rounding may neither lose nor add a step.
        ASSERT_EQ(int32(C.R) + C.G + C.B + C.A, 255) << "vertex " << I;
        const FVector& No = M.Normals[I];
        ASSERT_NEAR(No.X * No.X + No.Y * No.Y + No.Z * No.Z, 1.0, 1e-9);
    }
}

TArray<FZorvVoxelMaterialInfo> PaletteWith(std::initializer_list<std::tuple<int32, float, uint8>> Entries)
{
    // 256 entries, so that every uint8 material is a valid index; materials not listed keep the
    // default info.
    TArray<FZorvVoxelMaterialInfo> Palette(256);
    for (const auto& [Index, Hardness, Class] : Entries)
    {
        Palette[Index].Hardness = Hardness;
        Palette[Index].MaterialClass = Class;
    }
    return Palette;
}
} // namespace

TEST(ZorvChunkMesher, UniformBlocksHaveNoSurface)
{
    FBlock Air;
    FBlock Solid;
    // Density 127 lies above the range that counts towards the look, so material 3 must not show
    // up in it.
    Solid.Fill([](int32, int32, int32, int8& D, uint8& M) { D = 127; M = 3; });
    const FZorvChunkMeshData A = Mesh(Air), S = Mesh(Solid);
    EXPECT_TRUE(A.Positions.empty() && A.Triangles.empty());
    EXPECT_TRUE(S.Positions.empty() && S.Triangles.empty());
    ExpectLook(A, 1, 1, 1, 1, "all air");
    ExpectLook(S, 1, 1, 1, 1, "deep solid is not counted");
}

TEST(ZorvChunkMesher, LevelGroundMeshesFlatWithUpNormals)
{
    FBlock Block;
    Block.Fill([](int32, int32, int32 Z, int8& D, uint8& M) {
        D = PlaneDensity(10.5f, Z);
        M = 4;
    });
    const FZorvChunkMeshData M = Mesh(Block);
    ExpectConsistent(M);
    ExpectLook(M, 4, 4, 4, 4, "single material");
    // One vertex per surface cell, and 33 cells per axis, as the layer before the chunk's first
    // voxel is included. The faces between them make 32 by 32 quads of two triangles, hence 6
    // indices each.
    EXPECT_EQ(M.Positions.size(), size_t(33 * 33));
    EXPECT_EQ(M.Triangles.size(), size_t(32 * 32 * 6));
    for (size_t I = 0; I < M.Positions.size(); ++I)
    {
        EXPECT_NEAR(M.Positions[I].Z, 10.5 * 25.0, 1e-9);
        EXPECT_EQ(M.Normals[I], FVector(0, 0, 1));
        EXPECT_EQ(M.Colors[I], FColor(255, 0, 0, 0));
        EXPECT_EQ(M.UV1[I].Y, 0.0) << "no generator: no freshness";
        EXPECT_EQ(M.UV2[I], FVector2D(0, 0));
    }
    // Front faces wind clockwise seen from the air side.
    const FVector& A = M.Positions[M.Triangles[0]];
    const FVector& B = M.Positions[M.Triangles[1]];
    const FVector& C = M.Positions[M.Triangles[2]];
    // The Z part of the cross product of two edges of the first triangle. Its sign gives the
    // winding, so swapping any two indices would flip it.
    EXPECT_LT((B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X), 0.0);
}

TEST(ZorvChunkMesher, LookRanksAndRemapsMaterials)
{
    // Bands of materials by X at the surface; band widths give the counts.
    auto Banded = [](std::initializer_list<std::pair<int32, uint8>> Bands) {
        FBlock Block;
        // Copied into an array because an initializer list has no back().
        TArray<std::pair<int32, uint8>> B(Bands);
        Block.Fill([&](int32 X, int32, int32 Z, int8& D, uint8& M) {
            D = PlaneDensity(10.5f, Z);
            // Bands are laid end to end from the rim at X = -2. Widths 8, 8, 8, 8 and 4 put the
            // fifth material at X 30 to 33, and together they fill all 36 columns.
            int32 Start = -2;
            // Columns beyond the last band would keep the last material.
            M = B.back().second;
            for (const auto& Band : B)
            {
                if (X < Start + Band.first)
                {
                    M = Band.second;
                    break;
                }
                Start += Band.first;
            }
        });
        return Block;
    };
    {
        const FZorvChunkMeshData M = Mesh(Banded({{18, 9}, {18, 7}}));
        ExpectLook(M, 7, 9, 7, 7, "equal counts: smaller index ranks first, look ascending");
        EXPECT_EQ(M.RemappedVoxels, 0);
        ExpectConsistent(M);
    }
    {
        // Five materials: the least common (9) maps to the look material most like it.
        const TArray<FZorvVoxelMaterialInfo> Palette =
            PaletteWith({{2, 10.f, 1}, {3, 40.f, 2}, {4, 80.f, 0}, {5, 90.f, 3}, {9, 12.f, 2}});
        FZorvMeshContext Context;
        Context.Palette = &Palette;
        const FBlock Block = Banded({{8, 2}, {8, 3}, {8, 4}, {8, 5}, {4, 9}});
        const FZorvChunkMeshData M = Mesh(Block, Context);
        ExpectLook(M, 2, 3, 4, 5, "four most common");
        int32 Counted9 = 0;
        for (int32 I = 0; I < ZorvTerrain::MeshBlockSize; ++I)
        {
            // Repeats the near-surface range of -39 to 99 on its own. With the surface at 10.5 the
            // layers 8 to 11 qualify (80, 48, 16 and -16), while 7 (112) and 12 (-48) fall
            // outside. That gives 4 columns by 36 rows by 4 layers, 576 voxels.
            Counted9 += Block.Material[I] == 9 && Block.Density[I] >= -39 && Block.Density[I] <= 99;
        }
        EXPECT_EQ(M.RemappedVoxels, Counted9);
        ExpectConsistent(M);
        // Material 9's voxels blend into slot 1 (hardness 40, same class) rather than slot 0
        // (hardness 10, other class): vertices over the 9 band are all G.
        bool bSawBand = false;
        for (size_t I = 0; I < M.Positions.size(); ++I)
        {
            // Past voxel 31 a vertex has only voxels 31 and 32 around it along X, both inside the
            // band that starts at 30, so no other material mixes into its colour.
            if (M.Positions[I].X > 25.0 * 31.0)
            {
                bSawBand = true;
                EXPECT_EQ(M.Colors[I], FColor(0, 255, 0, 0));
            }
        }
        EXPECT_TRUE(bSawBand);

        FZorvMeshContext NoPalette;
        // Relies on the last vertex emitted lying over the band of material 9; over the band of 5
        // it would show slot 3 instead.
        EXPECT_EQ(Mesh(Block, NoPalette).Colors.back(), FColor(255, 0, 0, 0)) << "without a palette: slot 0";
    }
}

TEST(ZorvChunkMesher, OnlyNearSurfaceVoxelsDecideTheLook)
{
    FBlock Block;
    Block.Fill([](int32, int32, int32 Z, int8& D, uint8& M) {
        D = PlaneDensity(10.5f, Z);
        // Layer 7 and below (112 and up) are material 6, layer 8 (80) and above are 2. The deep
        // voxels far outnumber the others by the time the surface is reached, yet must not enter
        // the look.
        M = D >= 100 ? 6 : 2; // a deep material under a thin top
    });
    const FZorvChunkMeshData M = Mesh(Block);
    ExpectLook(M, 2, 2, 2, 2, "density 100 and more never counts");
}

TEST(ZorvChunkMesher, VanishingGradientGivesUpNormal)
{
    FBlock Block;
    Block.Fill([](int32 X, int32 Y, int32 Z, int8& D, uint8& M) {
        // A checkerboard of solid and air. Voxels two apart along an axis have equal density, so a
        // central difference is zero everywhere although the surface crosses every cell. The & 1
        // gives the right parity for negative sums too.
        D = ((X + Y + Z) & 1) ? 1 : -1;
        M = 1;
    });
    const FZorvChunkMeshData M = Mesh(Block);
    ASSERT_FALSE(M.Normals.empty());
    for (const FVector& N : M.Normals)
    {
        // Exact equality also catches a NaN from normalising a zero vector, since NaN equals
        // nothing.
        ASSERT_EQ(N, FVector(0, 0, 1));
    }
}

TEST(ZorvChunkMesher, NarrowBlockMeshesLikeTheWideOne)
{
    constexpr int32 N = ZorvTerrain::NarrowMeshBlockSide;
    TArray<int8> Density(ZorvTerrain::NarrowMeshBlockSize);
    TArray<uint8> Material(ZorvTerrain::NarrowMeshBlockSize, 2);
    FBlock Wide;
    // A tilted plane that stays well inside the block: its height runs from 7.3 at X = -1, Y = 32
    // to 18.85 at X = 32, Y = -1.
    auto Height = [](int32 X, int32 Y) { return 12.3f + 0.2f * float(X) - 0.15f * float(Y); };
    Wide.Fill([&](int32 X, int32 Y, int32 Z, int8& D, uint8& M) {
        // Coordinates are clamped to the narrow block's range, so the wide block's outermost layer
        // only repeats the one inside it. The wide mesh thus gets no slope information that the
        // narrow block lacks, and the two can be compared exactly.
        const int32 Cx = std::clamp(X, -1, 32), Cy = std::clamp(Y, -1, 32), Cz = std::clamp(Z, -1, 32);
        D = PlaneDensity(Height(Cx, Cy), Cz);
        M = 2;
    });
    for (int32 Z = -1; Z <= 32; ++Z)
        for (int32 Y = -1; Y <= 32; ++Y)
            for (int32 X = -1; X <= 32; ++X)
            {
                Density[((Z + 1) * N + (Y + 1)) * N + (X + 1)] = PlaneDensity(Height(X, Y), Z);
            }
    FZorvChunkMeshData Narrow;
    ZorvTerrain::MeshChunkNarrow(Density, Material, Narrow);
    const FZorvChunkMeshData Reference = Mesh(Wide);
    ASSERT_FALSE(Narrow.Triangles.empty());
    EXPECT_EQ(Narrow.Positions, Reference.Positions);
    EXPECT_EQ(Narrow.Triangles, Reference.Triangles);
    EXPECT_EQ(Narrow.Colors, Reference.Colors);
}

TEST(ZorvChunkMesher, NeighbouringChunksMeetWithoutSeams)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    // The digs run from X = -400 to 400, so the trench passes through the border between the two
    // chunks at X = 0.
    for (int32 I = -10; I <= 10; ++I)
    {
        FZorvOp Dig = MakeToolDigOp(FVector(40.0 * I, 100, -150), 80.f, 100.f);
        Dig.Strength = 254;
        World->ApplyOp(Dig);
    }
    FZorvMeshContext Context;
    Context.Generator = &World->Generator;
    Context.Palette = &World->Palette;
    Context.WetBands = {{3.8f, 4.3f}, {17.5f, 18.5f}};
    TArray<int8> D;
    TArray<uint8> M;
    FZorvChunkMeshData Left, Right;
    Context.ChunkCoord = FIntVector(-1, 0, -1);
    World->GatherMeshBlock(Context.ChunkCoord, D, M);
    ZorvTerrain::MeshChunk(D, M, Context, Left);
    // The gather and the context must name the same chunk: the voxels come from the one, the
    // chunk's place in the world from the other. D and M are reused, so the left chunk has to be
    // meshed before this gather.
    Context.ChunkCoord = FIntVector(0, 0, -1);
    World->GatherMeshBlock(Context.ChunkCoord, D, M);
    ZorvTerrain::MeshChunk(D, M, Context, Right);
    ASSERT_FALSE(Left.Triangles.empty());
    ASSERT_FALSE(Right.Triangles.empty());
    ExpectConsistent(Left);
    ExpectConsistent(Right);

    using FKey = std::tuple<int64, int64, int64>;
    // Rounds a position to tenths of a centimetre, because the chunks work from different origins
    // and their sums may differ in the last bits. Floor keeps the rounding even below zero: -12.34
    // becomes -122.9 and then -123, where a plain cast would give -122.
    auto KeyOf = [](const FVector& P) {
        return FKey(int64(std::floor(10.0 * P.X + 0.5)), int64(std::floor(10.0 * P.Y + 0.5)),
                    int64(std::floor(10.0 * P.Z + 0.5)));
    };
    std::map<FKey, size_t> RightBorder;
    for (size_t I = 0; I < Right.Positions.size(); ++I)
    {
        const FVector W = Right.Positions[I] + FVector(0, 0, -800);
        // The right chunk's vertices left of its own origin belong to the cell layer it shares
        // with the left chunk.
        if (W.X < 0.0)
        {
            RightBorder[KeyOf(W)] = I;
        }
    }
    int32 Checked = 0, Missing = 0, Differs = 0, Fresh = 0;
    for (size_t I = 0; I < Left.Positions.size(); ++I)
    {
        const FVector W = Left.Positions[I] + FVector(-800, 0, -800);
        // Keeps only the left chunk's last cell layer, 25 cm wide, which is the same layer seen
        // from the other side.
        if (W.X < -25.0 || W.X >= 0.0)
        {
            continue;
        }
        ++Checked;
        const auto Found = RightBorder.find(KeyOf(W));
        if (Found == RightBorder.end())
        {
            ++Missing;
            continue;
        }
        const FZorvChunkMeshData& R = Right;
        // Counts a vertex once however many attributes disagree. Normals must match exactly, as a
        // small difference would show as a shading seam.
        Differs += std::fabs(Left.UV1[I].X - R.UV1[Found->second].X) > 0.01 ||
                   std::fabs(Left.UV1[I].Y - R.UV1[Found->second].Y) > 0.01 ||
                   Left.Normals[I] != R.Normals[Found->second];
        Fresh += Left.UV1[I].Y > 0.5;
    }
    EXPECT_GT(Checked, 0);
    EXPECT_EQ(Missing, 0);
    EXPECT_EQ(Differs, 0);
    EXPECT_GT(Fresh, 0) << "the trench crosses the border";

    // No face is emitted by both chunks.
    using FTri = std::array<FKey, 3>;
    std::set<FTri> Faces;
    auto AddFaces = [&](const FZorvChunkMeshData& Mesh, const FVector& Origin) {
        for (size_t T = 0; T < Mesh.Triangles.size(); T += 3)
        {
            FTri Tri = {KeyOf(Mesh.Positions[Mesh.Triangles[T]] + Origin),
                        KeyOf(Mesh.Positions[Mesh.Triangles[T + 1]] + Origin),
                        KeyOf(Mesh.Positions[Mesh.Triangles[T + 2]] + Origin)};
            // Sorting the corners makes the key independent of the starting corner and the
            // winding. As both chunks share one set, a face repeated within a single chunk fails
            // as well.
            std::sort(Tri.begin(), Tri.end());
            ASSERT_TRUE(Faces.insert(Tri).second) << "a face emitted twice";
        }
    };
    AddFaces(Left, FVector(-800, 0, -800));
    AddFaces(Right, FVector(0, 0, -800));
}

TEST(ZorvChunkMesher, UndugGroundIsNotFreshAndFreshCutsShowWetBands)
{
    // Level ground at 0 with no strata shift: the generated surface lies at 0 cm everywhere.
    FZorvTerrainConfig Config = MakeFlatTestConfig();
    Config.GeneratorVersion = 1;
    Config.StrataWarpM = 0.f;
    Config.FlatArea = FBox2D(FVector2D(-5000, -5000), FVector2D(5000, 5000));
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(Config);
    FZorvMeshContext Context;
    Context.Generator = &World->Generator;
    Context.Palette = &World->Palette;
    Context.ChunkCoord = FIntVector(0, 0, -1);
    Context.WetBands = {{3.8f, 4.3f}};
    // The depth of exactly 4.0 expected further down holds only without a shift, so the test stops
    // here if there is one.
    ASSERT_EQ(World->Generator.GetStrataShiftM(FVector(400, 400, -400)), 0.f);

    // Chunk (0, 0, 0) holds the undug surface.
    TArray<int8> D;
    TArray<uint8> M;
    FZorvChunkMeshData Undug;
    Context.ChunkCoord = FIntVector(0, 0, 0);
    World->GatherMeshBlock(Context.ChunkCoord, D, M);
    ZorvTerrain::MeshChunk(D, M, Context, Undug);
    ASSERT_FALSE(Undug.Positions.empty());
    for (size_t I = 0; I < Undug.Positions.size(); ++I)
    {
        ASSERT_EQ(Undug.UV1[I].Y, 0.0);
        ASSERT_EQ(Undug.UV2[I].Y, 0.0);
    }

    // A floor dug exactly 4 m down in chunk (0, 0, -1): fresh and inside the wet band.
    FBlock Cut;
    // The cut exists only in this block and is never applied to the world. Freshness and depth
    // therefore come from comparing it with the generator's undug surface.
    Cut.Fill([](int32, int32, int32 Z, int8& Dv, uint8& Mv) {
        Dv = PlaneDensity(-16.f + 32.f, Z); // local level 16 of chunk -1 is global -16, -400 cm
        Mv = 1;
    });
    Context.ChunkCoord = FIntVector(0, 0, -1);
    const FZorvChunkMeshData Wet = Mesh(Cut, Context);
    ASSERT_FALSE(Wet.Positions.empty());
    for (size_t I = 0; I < Wet.Positions.size(); ++I)
    {
        ASSERT_NEAR(Wet.Positions[I].Z - 800.0, -400.0, 1e-9);
        EXPECT_EQ(Wet.UV1[I].Y, 1.0);
        EXPECT_NEAR(Wet.UV2[I].X, 4.0, 1e-5);
        EXPECT_EQ(Wet.UV2[I].Y, 1.0);
        EXPECT_EQ(Wet.UV0[I].X, 0.0) << "freshly dug ground hides the surface material";
    }
}

TEST(ZorvChunkMesher, UniformChunksSkipTheGatherWithTheSameResult)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    FZorvMeshContext Context;
    Context.Generator = &World->Generator;
    Context.Palette = &World->Palette;
    TArray<int8> D;
    TArray<uint8> M;
    for (const FIntVector& C : TArray<FIntVector>{{0, 0, 3}, {0, 0, -3}, {0, 0, 0}})
    {
        Context.ChunkCoord = C;
        FZorvChunkMeshData Fast, Full;
        ZorvTerrain::MeshWorldChunk(*World, Context, D, M, Fast);
        // This gather is needed even after the fast path, which may return without filling D and M
        // and so leave the previous chunk's voxels in them.
        World->GatherMeshBlock(C, D, M);
        ZorvTerrain::MeshChunk(D, M, Context, Full);
        EXPECT_EQ(Fast.Positions, Full.Positions);
        EXPECT_EQ(Fast.Triangles, Full.Triangles);
        EXPECT_EQ(Fast.RemappedVoxels, Full.RemappedVoxels);
        EXPECT_TRUE(std::equal(Fast.Look, Fast.Look + 4, Full.Look));
    }
}

TEST(ZorvChunkMesher, GatheredBlocksHoldTheWorldsVoxels)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    // Some neighbours stored (and one of them dug), the others answered by the generator.
    FZorvOp Dig = MakeToolDigOp(FVector(790, 10, -20), 60.f, 100.f);
    Dig.Strength = 254;
    World->ApplyOp(Dig);
    World->GetOrCreateChunk(FIntVector(-1, -1, -1));
    const FIntVector C(0, 0, -1);
    // Taken after the dig and the explicit store, so that only chunks stored by the gathers could
    // change the count.
    const size_t StoredBefore = World->Chunks.size();
    TArray<int8> D, Dn;
    TArray<uint8> M, Mn;
    World->GatherMeshBlock(C, D, M);
    World->GatherNarrowMeshBlock(C, Dn, Mn);
    // Stops before the loop below indexes the arrays if a gather returned the wrong size.
    ASSERT_EQ(D.size(), size_t(ZorvTerrain::MeshBlockSize));
    ASSERT_EQ(Dn.size(), size_t(ZorvTerrain::NarrowMeshBlockSize));
    EXPECT_EQ(World->Chunks.size(), StoredBefore) << "the gather never stores chunks";
    constexpr int32 N = ZorvTerrain::NarrowMeshBlockSide;
    for (int32 Z = -2; Z <= 33; ++Z)
        for (int32 Y = -2; Y <= 33; ++Y)
            for (int32 X = -2; X <= 33; ++X)
            {
                int8 Dv;
                uint8 Mv;
                World->GetVoxel(C.X * 32 + X, C.Y * 32 + Y, C.Z * 32 + Z, Dv, Mv);
                const int32 I = ZorvTerrain::MeshBlockIndex(X, Y, Z);
                ASSERT_EQ(D[I], Dv) << X << " " << Y << " " << Z;
                ASSERT_EQ(M[I], Mv) << X << " " << Y << " " << Z;
                if (X >= -1 && X <= 32 && Y >= -1 && Y <= 32 && Z >= -1 && Z <= 32)
                {
                    // X runs fastest, then Y, then Z, each moved up by one for the narrow rim.
                    // With 34 voxels per side, (-1, -1, -1) is index 0 and (32, 32, 32) is 39303,
                    // the last.
                    const int32 J = ((Z + 1) * N + (Y + 1)) * N + (X + 1);
                    ASSERT_EQ(Dn[J], Dv);
                    ASSERT_EQ(Mn[J], Mv);
                }
            }
}

namespace
{
// Compares bit for bit, which is stricter than ==: 0.0 and -0.0 count as different, while
// identical NaNs match. It suits only plain types without padding. Empty arrays skip memcmp, as
// their data pointer may be null.
template <typename T> bool SameBytes(const TArray<T>& A, const TArray<T>& B)
{
    return A.size() == B.size() && (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(T)) == 0);
}

bool SameMesh(const FZorvChunkMeshData& A, const FZorvChunkMeshData& B)
{
    return SameBytes(A.Positions, B.Positions) && SameBytes(A.Normals, B.Normals) && SameBytes(A.Colors, B.Colors) &&
           SameBytes(A.UV0, B.UV0) && SameBytes(A.UV1, B.UV1) && SameBytes(A.UV2, B.UV2) &&
           SameBytes(A.Triangles, B.Triangles) && std::equal(A.Look, A.Look + 4, B.Look) &&
           A.RemappedVoxels == B.RemappedVoxels;
}
} // namespace

TEST(ZorvChunkMesher, ChunksBesideStoredOnesSkipOnlyWhenTheirBlockIsUniform)
{
    // Digs and fills all over the surface, a shaft deep into solid ground and edits high in
    // the air leave stored chunks beside air, beside deep ground and beside the surface.
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    for (const FZorvOp& Op : MakeRandomOps(120, 17))
    {
        World->ApplyOp(Op);
    }
    // Nine digs 150 cm apart, from -2000 up to -800.
    for (double Z = -2000.0; Z <= -800.0; Z += 150.0)
    {
        FZorvOp Shaft = MakeToolDigOp(FVector(200, -300, Z), 90, 400);
        Shaft.Strength = 254;
        Shaft.Tier = 9;
        World->ApplyOp(Shaft);
    }
    World->ApplyOp(MakeToolDigOp(FVector(-500, 600, 1700), 60, 100)); // stores chunks of air
    World->ApplyOp(MakeAddSphere(FVector(900, 900, 2500), 50, 1));      // a fill beside nothing

    FZorvMeshContext Context;
    Context.Generator = &World->Generator;
    Context.Palette = &World->Palette;
    Context.SurfaceMaterial = 1;
    Context.WetBands = {{-3.0f, -2.0f}};
    TArray<int8> D;
    TArray<uint8> M;
    int32 Skipped = 0, SkippedBesideStored = 0, Meshed = 0;
    for (int32 Z = -4; Z <= 4; ++Z)
    {
        for (int32 Y = -3; Y <= 2; ++Y)
        {
            for (int32 X = -3; X <= 2; ++X)
            {
                const FIntVector C(X, Y, Z);
                Context.ChunkCoord = C;
                FZorvChunkMeshData Fast, Full;
                ZorvTerrain::MeshWorldChunk(*World, Context, D, M, Fast);
                World->GatherMeshBlock(C, D, M);
                ZorvTerrain::MeshChunk(D, M, Context, Full);
                // Compared for every chunk, skipped or not, so a wrongly skipped chunk shows up as
                // a mesh that is missing triangles.
                ASSERT_TRUE(SameMesh(Fast, Full)) << X << ", " << Y << ", " << Z;
                if (ZorvTerrain::IsMeshBlockUniform(*World, C))
                {
                    ++Skipped;
                    // Looks at the chunk itself and its 26 neighbours, since the block's rim reads
                    // voxels from all of them.
                    bool bStoredBeside = false;
                    for (int32 K = -1; K <= 1; ++K)
                        for (int32 J = -1; J <= 1; ++J)
                            for (int32 I = -1; I <= 1; ++I)
                                bStoredBeside |= World->FindChunk(FIntVector(X + I, Y + J, Z + K)) != nullptr;
                    SkippedBesideStored += bStoredBeside ? 1 : 0;
                    EXPECT_TRUE(Full.Triangles.empty());
                }
                else
                {
                    // A chunk that is not uniform yet yields no triangles goes into none of the
                    // counters.
                    Meshed += Full.Triangles.empty() ? 0 : 1;
                }
            }
        }
    }
    // These bounds keep the test from passing on nothing: enough chunks must be skipped beside
    // stored ones, enough must have a surface, and some must be skipped with no stored chunk
    // around them.
    EXPECT_GT(SkippedBesideStored, 20);
    EXPECT_GT(Meshed, 20);
    EXPECT_GT(Skipped, SkippedBesideStored);
}
