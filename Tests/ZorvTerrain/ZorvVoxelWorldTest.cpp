/*
 * Checks the voxel world against numbers worked out by hand and against its own generator: chunk
 * arithmetic, palette setup, stored and generated voxels, solid boxes, the surface search and the
 * lists of chunks. Each test builds the worlds it needs, so none leans on another's state. A voxel
 * is answered by its stored chunk if there is one and by the generator otherwise, and several
 * tests ask the same question on both sides of GetOrCreateChunk, which makes that switch. Edits
 * here go straight into a chunk's density plane, and the world's queries must see them at once.
 */
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"
#include "ZorvTerrain/ZorvTerrainTestFixtures.h"

#include <gtest/gtest.h>

using namespace ZorvTerrainTestFixtures;

// Chunk and local coordinates must round down, not toward zero: plain C++ division puts voxel -1
// in chunk 0 with remainder -1, an index before the start of the array.
TEST(ZorvVoxelChunk, NegativeVoxelsFloorIntoTheirChunk)
{
    struct FCase
    {
        int32 Voxel;
        int32 Chunk;
        int32 Local;
    };
    // Traced for -33: floor(-33 / 32) is -2, chunk -2 starts at voxel -64, and -33 + 64 gives
    // local 31.
    const FCase Cases[] = {{-1, -1, 31}, {-32, -1, 0}, {-33, -2, 31}, {0, 0, 0}, {31, 0, 31}, {32, 1, 0}};
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FZorvVoxelChunk::ChunkOf(Case.Voxel), Case.Chunk) << Case.Voxel;
        EXPECT_EQ(FZorvVoxelChunk::LocalOf(Case.Voxel), Case.Local) << Case.Voxel;
    }
    // X varies fastest and Z slowest; voxel (1, 2, 3) lands at 98 * 32 + 1 = 3137.
    EXPECT_EQ(FZorvVoxelChunk::LocalIndex(1, 2, 3), (3 * 32 + 2) * 32 + 1);
}

// A voxel's material is a uint8, so a palette of exactly 256 entries gives every possible material
// an entry to look up.
TEST(ZorvVoxelWorld, PaletteIsPaddedCutAndForced)
{
    // With 300 entries the cut falls after 255, so the Marble put there survives the cut and only
    // the forcing of Bedrock can replace it.
    TArray<FZorvVoxelMaterialInfo> Long(300);
    Long[0].Id = FName("Nothing");
    Long[0].Hardness = 3;
    Long[255].Id = FName("Marble");
    Long[255].Hardness = 7;
    Long[255].MinToolTier = 4;
    const FZorvVoxelWorld LongWorld(FZorvTerrainConfig(), Long);
    ASSERT_EQ(LongWorld.Palette.size(), 256u);
    EXPECT_EQ(LongWorld.Palette[0].Id, FName("Air"));
    EXPECT_EQ(LongWorld.Palette[0].Hardness, 3.0f) << "entry 0 keeps the rest of what it was given";
    EXPECT_EQ(LongWorld.Palette[255].Id, FName("Bedrock"));
    EXPECT_EQ(LongWorld.Palette[255].Hardness, 1000.0f);
    EXPECT_EQ(LongWorld.Palette[255].Color, FColor(40, 38, 42, 255));

    // The fixture palette is the short case: entry 4 is its own, entry 6 already lies past its
    // end, and 255 is forced after padding.
    const FZorvVoxelWorld ShortWorld(FZorvTerrainConfig(), MakePalette());
    ASSERT_EQ(ShortWorld.Palette.size(), 256u);
    EXPECT_EQ(ShortWorld.Palette[4].Hardness, 70.0f);
    EXPECT_EQ(ShortWorld.Palette[6].Hardness, 10.0f) << "padding takes the defaults";
    EXPECT_EQ(ShortWorld.Palette[6].Color, FColor(110, 80, 55, 255));
    EXPECT_EQ(ShortWorld.Palette[0].Id, FName("Air"));
    EXPECT_EQ(ShortWorld.Palette[255].Id, FName("Bedrock"));
}

// Storing a chunk must not change any answer, nor count as an edit.
TEST(ZorvVoxelWorld, StoredChunkAnswersWhatTheGeneratorSaid)
{
    FZorvVoxelWorld World(MakeConfig(), MakePalette());
    // The four voxels lie in four different chunks, (-1, -1, -1), (0, -2, -1), (0, 0, -1) and (-2,
    // 0, 0), so each pass starts with its chunk not yet stored.
    const FIntVector Voxels[] = {{-1, -1, -1}, {5, -40, -3}, {31, 0, -20}, {-33, 17, 2}};
    for (const FIntVector& V : Voxels)
    {
        int8 GenDensity = 0;
        uint8 GenMaterial = 0;
        World.Generator.SampleVoxel(V.X, V.Y, V.Z, GenDensity, GenMaterial);
        int8 Density = 0;
        uint8 Material = 0;
        World.GetVoxel(V.X, V.Y, V.Z, Density, Material);
        EXPECT_EQ(Density, GenDensity);
        EXPECT_EQ(Material, GenMaterial);
        // Checked after the first GetVoxel: reading a voxel leaves the world without a stored
        // chunk, so that answer came from the generator.
        ASSERT_EQ(World.FindChunk(FZorvVoxelChunk::ChunkOf(V)), nullptr);
        const FZorvVoxelChunk* Chunk = World.GetOrCreateChunk(FZorvVoxelChunk::ChunkOf(V));
        ASSERT_NE(Chunk, nullptr);
        EXPECT_FALSE(Chunk->bModified);
        EXPECT_EQ(Chunk->EditCount, 0);
        World.GetVoxel(V.X, V.Y, V.Z, Density, Material);
        EXPECT_EQ(Density, GenDensity);
        EXPECT_EQ(Material, GenMaterial);
        // Solid means a density above 0; a density of exactly 0 is open.
        EXPECT_EQ(World.IsSolid(V.X, V.Y, V.Z), GenDensity > 0);
    }
}

TEST(ZorvVoxelWorld, InsertChunkReplacesTheStoredOne)
{
    FZorvVoxelWorld World(MakeConfig(), MakePalette());
    World.GetOrCreateChunk(FIntVector(0, 0, 0));
    // Built apart from the world and holding one recognisable density, so the read at the end
    // tells the new chunk from the generated one.
    auto Chunk = std::make_unique<FZorvVoxelChunk>(FIntVector(0, 0, 0));
    Chunk->Density.Set(0, 77);
    // Ownership passes to the world and the local pointer is empty from here on; the result has to
    // be read through the world.
    World.InsertChunk(std::move(Chunk));
    EXPECT_EQ(World.Chunks.size(), 1u);
    int8 Density = 0;
    uint8 Material = 0;
    World.GetVoxel(0, 0, 0, Density, Material);
    EXPECT_EQ(Density, 77);
}

TEST(ZorvVoxelWorld, ABoxIsSolidThroughoutUntilOneOfItsVoxelsIsOpened)
{
    FZorvVoxelWorld World(MakeConfig(), MakePalette());
    // Deep rock across the corner of four chunks, one of them stored.
    const FIntVector Lo(29, -3, -70), Hi(34, 2, -66);
    // Establishes voxel by voxel that the box is closed, so a later false from IsSolidThroughout
    // can only come from the voxel a case opens.
    for (int32 Z = Lo.Z; Z <= Hi.Z; ++Z)
    {
        for (int32 Y = Lo.Y; Y <= Hi.Y; ++Y)
        {
            for (int32 X = Lo.X; X <= Hi.X; ++X)
            {
                ASSERT_TRUE(World.IsSolid(X, Y, Z)) << X << " " << Y << " " << Z;
            }
        }
    }
    // X crosses from chunk 0 to 1 and Y from -1 to 0, while Z stays within chunk -3. Storing one
    // of these four makes the box query join stored and generated answers.
    World.GetOrCreateChunk(FIntVector(0, 0, -3));
    EXPECT_TRUE(World.IsSolidThroughout(Lo, Hi));
    EXPECT_TRUE(World.IsSolidThroughout(Hi, Hi));
    EXPECT_FALSE(World.IsSolidThroughout(FIntVector(0, 0, 40), FIntVector(3, 3, 43))) << "air above the ground";

    struct FCase
    {
        FIntVector Opened;
        bool bStoredBefore;
    };
    // One open voxel anywhere in the box, in a stored chunk or in one the generator answers
    // for until it is opened, and at the box's far corner.
    const FCase Cases[] = {{FIntVector(31, 0, -68), true}, {FIntVector(34, 2, -66), false}, {FIntVector(29, -3, -70), false}};
    for (const FCase& Case : Cases)
    {
        const FIntVector ChunkCoord = FZorvVoxelChunk::ChunkOf(Case.Opened);
        // Guards the case itself: each opened voxel lies in a different chunk, so storing one for
        // an earlier case does not spoil a later one.
        EXPECT_EQ(World.FindChunk(ChunkCoord) != nullptr, Case.bStoredBefore) << ChunkCoord.X << " " << ChunkCoord.Y << " " << ChunkCoord.Z;
        FZorvVoxelChunk* Chunk = World.GetOrCreateChunk(ChunkCoord);
        const int32 Index = FZorvVoxelChunk::LocalIndex(FZorvVoxelChunk::LocalOf(Case.Opened.X), FZorvVoxelChunk::LocalOf(Case.Opened.Y),
                                                        FZorvVoxelChunk::LocalOf(Case.Opened.Z));
        const int8 Was = Chunk->Density[Index];
        // Density 0 is the highest value that still counts as open, so this tests the edge of the
        // rule.
        Chunk->Density.Set(Index, 0);
        EXPECT_FALSE(World.IsSolidThroughout(Lo, Hi)) << Case.Opened.X << " " << Case.Opened.Y << " " << Case.Opened.Z;
        // For the first case this box ends at (30, -1, -69). For the last the opened voxel is Lo
        // itself, so the box ends before it starts, and an empty box counts as solid.
        EXPECT_TRUE(World.IsSolidThroughout(Lo, Case.Opened - FIntVector(1, 1, 1))) << "the box short of it is still closed";
        // Closes the voxel again; otherwise the next case would see two openings.
        Chunk->Density.Set(Index, Was);
        EXPECT_TRUE(World.IsSolidThroughout(Lo, Hi));
    }
}

TEST(ZorvVoxelWorld, FindSurfaceBelow)
{
    FZorvVoxelWorld World(MakeFlatConfig(), MakePalette());
    // Inside the ground the walk does not start.
    float Height = -1;
    EXPECT_FALSE(World.FindSurfaceBelow(0, 0, -5, -20, Height));
    // Over the flat area the generated surface lies at 0 cm.
    ASSERT_TRUE(World.FindSurfaceBelow(0, 0, 8, -8, Height));
    EXPECT_NEAR(Height, 0.0f, 1e-3f);

    // Level ground whose voxel z has density 16 and z + 1 density -16: (z + 0.5) * 25.
    FZorvVoxelChunk* Chunk = World.GetOrCreateChunk(FIntVector(0, 0, 0));
    const int32 Z = 10;
    for (int32 LZ = 0; LZ < 32; ++LZ)
    {
        // Densities fall by 16 a voxel above Z, and the clamp takes hold at z = 18, where -16 * 8
        // = -128 becomes -127.
        Chunk->Density.Set(FZorvVoxelChunk::LocalIndex(3, 4, LZ), static_cast<int8>(LZ <= Z ? (LZ == Z ? 16 : 64) : std::max(-127, -16 * (LZ - Z))));
    }
    ASSERT_TRUE(World.FindSurfaceBelow(3, 4, 20, 0, Height));
    // The zero crossing lies 16 / (16 + 16) = 0.5 of the way from voxel 10 to 11, so the height is
    // 10.5 * 25 = 262.5 cm.
    EXPECT_FLOAT_EQ(Height, (Z + 0.5f) * 25.0f);
    // No solid voxel within the walk.
    EXPECT_FALSE(World.FindSurfaceBelow(3, 4, 20, 12, Height));
}

TEST(ZorvVoxelWorld, DefaultSiteListsTwoLayersOfChunks)
{
    const FZorvVoxelWorld World(FZorvTerrainConfig(), {});
    TArray<FIntVector> Coords;
    World.CollectSiteChunks(Coords);
    // Chunks -9 to 8 are 18 on an axis, and 18 * 18 * 2 layers make 648.
    ASSERT_EQ(Coords.size(), 648u);
    for (size_t I = 0; I < Coords.size(); ++I)
    {
        const FIntVector& C = Coords[I];
        EXPECT_TRUE(C.Z == -1 || C.Z == 0);
        EXPECT_TRUE(C.X >= -9 && C.X <= 8 && C.Y >= -9 && C.Y <= 8);
    }
    EXPECT_EQ(Coords.front(), FIntVector(-9, -9, -1));
    EXPECT_EQ(Coords[1], FIntVector(-8, -9, -1)) << "X varies fastest";
    EXPECT_EQ(Coords.back(), FIntVector(8, 8, 0));
}

TEST(ZorvVoxelWorld, SiteChunksIncludeStoredOnes)
{
    FZorvVoxelWorld World(FZorvTerrainConfig(), {});
    // Chunk Z -5 is outside the site's layers -1 and 0, so it adds one entry to the 648 instead of
    // coinciding with a listed one.
    World.GetOrCreateChunk(FIntVector(0, 0, -5));
    TArray<FIntVector> Coords;
    World.CollectSiteChunks(Coords);
    EXPECT_EQ(Coords.size(), 649u);
    EXPECT_NE(std::find(Coords.begin(), Coords.end(), FIntVector(0, 0, -5)), Coords.end());
}

TEST(ZorvVoxelWorld, ChunksTouchingAVoxelBox)
{
    const FZorvVoxelWorld World(FZorvTerrainConfig(), {});
    TArray<FIntVector> Coords;
    World.CollectChunksTouching(FIntVector(0), FIntVector(0), Coords);
    // Voxel 0 is within reach of chunk -1 as well as chunk 0 on each axis, hence 2 * 2 * 2 chunks.
    ASSERT_EQ(Coords.size(), 8u);
    for (const FIntVector& C : Coords)
    {
        EXPECT_TRUE((C.X == -1 || C.X == 0) && (C.Y == -1 || C.Y == 0) && (C.Z == -1 || C.Z == 0));
    }
    EXPECT_EQ(Coords.front(), FIntVector(-1, -1, -1));

    Coords.clear();
    World.CollectChunksTouching(FIntVector(16), FIntVector(16), Coords);
    ASSERT_EQ(Coords.size(), 1u);
    EXPECT_EQ(Coords[0], FIntVector(0));

    // Appending skips what the array already holds; the apron reaches two voxels.
    World.CollectChunksTouching(FIntVector(16, 16, 30), FIntVector(16, 16, 30), Coords);
    // Z 30 is the first voxel chunk 1 reads, so the box touches chunks 0 and 1; chunk 0 is in the
    // array already and only (0, 0, 1) is added.
    ASSERT_EQ(Coords.size(), 2u);
    EXPECT_EQ(Coords[1], FIntVector(0, 0, 1));
}

TEST(ZorvVoxelWorld, AVoxelBoxsChunkBoxHoldsTheChunksItTouches)
{
    // A chunk's mesh reads 32c - 2 ... 32c + 33 on an axis: the chunks of one axis's span.
    struct FCase
    {
        int32 Lo, Hi;
        int32 First, Last;
    };
    // Cases sit on both sides of each limit: chunk -1 reads up to voxel 1 and chunk 1 from voxel
    // 30, so 2 to 29 touches chunk 0 alone, while 1 or 30 brings in a neighbour.
    const FCase Cases[] = {{2, 29, 0, 0}, {1, 1, -1, 0}, {30, 30, 0, 1}, {-2, -2, -1, 0}, {-3, -3, -1, -1},
                           {-34, -34, -2, -1}, {-35, -35, -2, -2}, {0, 64, -1, 2}, {33, 33, 0, 1}, {34, 61, 1, 1}};
    const FZorvVoxelWorld World(FZorvTerrainConfig(), {});
    for (const FCase& Case : Cases)
    {
        // Y and Z stay at 10 to 12, which only chunk 0 reads, so the X span alone decides the
        // count.
        const FIntVector Lo(Case.Lo, 10, 10), Hi(Case.Hi, 12, 12);
        FIntVector Min, Max;
        FZorvVoxelWorld::ChunkBoxTouching(Lo, Hi, Min, Max);
        EXPECT_EQ(Min, FIntVector(Case.First, 0, 0)) << Case.Lo << ".." << Case.Hi;
        EXPECT_EQ(Max, FIntVector(Case.Last, 0, 0)) << Case.Lo << ".." << Case.Hi;
        TArray<FIntVector> Coords;
        World.CollectChunksTouching(Lo, Hi, Coords);
        ASSERT_EQ(Coords.size(), size_t(Case.Last - Case.First + 1)) << Case.Lo << ".." << Case.Hi;
        for (int32 I = 0; I < int32(Coords.size()); ++I)
        {
            EXPECT_EQ(Coords[size_t(I)], FIntVector(Case.First + I, 0, 0)) << Case.Lo << ".." << Case.Hi;
        }
    }
}

TEST(ZorvVoxelWorld, FreshWorldHasNoModifiedChunks)
{
    FZorvVoxelWorld World(MakeConfig(), MakePalette());
    World.GetOrCreateChunk(FIntVector(0, 0, -1));
    EXPECT_EQ(World.CountModifiedChunks(), 0);
    TArray<FIntVector> Modified;
    World.GetModifiedChunkCoords(Modified);
    EXPECT_TRUE(Modified.empty());

    // The flag is what counts, not the storing: chunk (0, 0, -1) is stored too and stays off the
    // list.
    World.GetOrCreateChunk(FIntVector(1, 0, -1))->bModified = true;
    World.GetModifiedChunkCoords(Modified);
    ASSERT_EQ(Modified.size(), 1u);
    EXPECT_EQ(Modified[0], FIntVector(1, 0, -1));
    EXPECT_EQ(World.CountModifiedChunks(), 1);
}

TEST(ZorvVoxelWorld, ChunksNearADeepChamberAreListed)
{
    FZorvTerrainConfig Config;
    FZorvChamber Hall;
    Hall.Center = FVector(400, 400, -5150);
    Hall.HalfExtents = FVector(240, 240, 240);
    Config.Chambers = {Hall};
    const FZorvVoxelWorld World(Config, {});
    TArray<FIntVector> Coords;
    World.CollectSiteChunks(Coords);
    // The hall spans 160 ... 640 cm in X and Y and -5390 ... -4910 cm in Z: only chunk
    // (0, 0, -7) comes within a metre of it.
    EXPECT_NE(std::find(Coords.begin(), Coords.end(), FIntVector(0, 0, -7)), Coords.end());
    // The 648 chunks of the default site and the hall's one.
    EXPECT_EQ(Coords.size(), 649u);
    EXPECT_FALSE(World.Generator.IsChunkBuriedSolid(FIntVector(0, 0, -7)));
    // Chunk -7 spans -5600 to -4800 cm, leaving 110 cm of rock above the hall and 160 cm beside
    // it, so the neighbours still count as buried.
    EXPECT_TRUE(World.Generator.IsChunkBuriedSolid(FIntVector(0, 0, -6)));
    EXPECT_TRUE(World.Generator.IsChunkBuriedSolid(FIntVector(1, 0, -7)));
}
