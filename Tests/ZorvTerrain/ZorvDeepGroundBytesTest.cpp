#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>
#include <tuple>

// The bytes of the deep ground of the site as it ships (L_Site on seed 42, its chambers, strata
// and veins as the site's layout leaves them), summed up as one FNV-1a hash: every chunk within
// reach of a chamber down to the bottom of the site, and columns of plain deep chunks between
// them. However the generator is made faster, these bytes must not move, or saved sites would
// load onto other ground.

namespace
{
FZorvVein Vein(uint8 Palette, float MinDepthM, float MaxDepthM, float ScaleM, float Threshold, int32 SeedOffset, float Flatten, float Elongate)
{
    FZorvVein V;
    V.PaletteIndex = Palette;
    V.MinDepthM = MinDepthM;
    V.MaxDepthM = MaxDepthM;
    V.ScaleM = ScaleM;
    V.Threshold = Threshold;
    V.SeedOffset = SeedOffset;
    V.Flatten = Flatten;
    V.Elongate = Elongate;
    return V;
}

FZorvChamber Chamber(const char* Tag, const FVector& Center, const FVector& HalfExtents, uint8 Lining, uint8 Shape, float Roughness)
{
    FZorvChamber C;
    C.Tag = FName(Tag);
    C.Center = Center;
    C.HalfExtents = HalfExtents;
    C.LiningMaterial = Lining;
    C.Shape = Shape;
    C.Roughness = Roughness;
    return C;
}

/// The shipped site's terrain configuration for seed 42 once its geology is laid out.
FZorvTerrainConfig ShippedDeepSite()
{
    FZorvTerrainConfig Config;
    Config.Seed = 42;
    Config.GeneratorVersion = 2;
    Config.SurfaceSeed = 1337;
    Config.SiteMinVoxel = FIntVector(-256, -256, -2440);
    Config.SiteMaxVoxel = FIntVector(256, 256, 64);
    Config.ClaimColumnDepthM = 40.0f;
    Config.ClaimColumnHalfVoxels = 192;
    Config.ClaimCenterVoxel = FIntPoint(0, 0);
    Config.BorderChunks = 1;
    Config.SurfaceBaseZ = 0.0f;
    Config.SurfaceAmplitudeCm = 150.0f;
    Config.SurfaceScaleM = 40.0f;
    Config.FlatArea = FBox2D(FVector2D(-6400, -2000), FVector2D(-3200, 2000));
    Config.FlatBlendCm = 800.0f;
    Config.SurfaceMaterial = 1;
    Config.SurfaceLayerM = 0.349999994f;
    Config.StrataWarpM = 1.5f;
    Config.Folds.AmplitudeByDepth = {FVector2D(0, 0.40500000715255735),  FVector2D(1.5, 0.60750001072883608), FVector2D(5, 1.2150000214576722),
                                     FVector2D(12, 2.0250000357627869),  FVector2D(25, 3.3750000596046448),  FVector2D(40, 4.7250000834465027),
                                     FVector2D(90, 8.1000001430511475),  FVector2D(160, 12.150000214576721), FVector2D(240, 16.200000286102295),
                                     FVector2D(300, 18.900000333786011), FVector2D(400, 21.600000381469727), FVector2D(600, 24.300000429153442)};
    Config.Folds.WavelengthM = 85.0f;
    Config.Folds.AxisStretch = 2.20000005f;
    Config.Folds.DipMaxDeg = 5.5999999f;
    Config.Folds.MinFaults = 0;
    Config.Folds.MaxFaults = 2;
    Config.Folds.FaultThrowM = 4.0f;
    Config.Folds.FaultStartM = 10.0f;
    Config.Folds.SwellFrac = 0.200000003f;
    Config.Folds.ChamberKeepM = 6.0f;
    Config.Folds.ChamberBlendM = 18.0f;
    Config.Strata = {{2, 2.0f, 1000.0f},  {3, 8.0f, 1000.0f},   {4, 12.0f, 1000.0f}, {5, 26.0f, 1000.0f}, {6, 40.0f, 1000.0f},
                     {7, 80.0f, 48.0f},   {8, 160.0f, 38.0f},   {9, 230.0f, 63.0f},  {10, 305.0f, 3.0f},  {11, 455.0f, 3.0f}};
    Config.DeepMaterial = 12;
    Config.Veins = {
        Vein(13, 1.0f, 15.0f, 5.0f, 0.779999971f, 161, 2.5f, 1.39999998f),      Vein(14, 10.0f, 45.0f, 8.0f, 0.620000005f, 174, 3.5f, 2.20000005f),
        Vein(15, 15.0f, 140.0f, 6.0f, 0.74000001f, 187, 2.0f, 1.60000002f),     Vein(16, 50.0f, 170.0f, 7.0f, 0.75999999f, 200, 1.70000005f, 2.4000001f),
        Vein(17, 160.0f, 300.0f, 5.0f, 0.779999971f, 213, 1.29999995f, 1.39999998f), Vein(18, 170.0f, 300.0f, 6.0f, 0.800000012f, 226, 1.60000002f, 1.79999995f),
        Vein(19, 305.0f, 450.0f, 5.0f, 0.819999993f, 239, 1.5f, 2.5999999f),
    };
    Config.Chambers = {
        Chamber("PumpRoom", FVector(-2600, -1550, -650), FVector(350, 250, 170), 0, 0, 0.0f),
        Chamber("OldAdit", FVector(-2150, 900, -1720), FVector(700, 150, 180), 0, 0, 0.0f),
        Chamber("SurveyStation3", FVector(1800, 1500, -3000), FVector(600, 400, 200), 0, 0, 0.0f),
        Chamber("Grotto", FVector(-2300, 2200, -7050), FVector(900, 600, 380), 0, 1, 53.2651749f),
        Chamber("OldCage", FVector(900, -1300, -12150), FVector(400, 400, 300), 0, 0, 0.0f),
        Chamber("LowdownCamp", FVector(-1300, -2200, -22450), FVector(900, 700, 300), 0, 0, 0.0f),
        Chamber("ThePour", FVector(2600, -2200, -28000), FVector(600, 500, 350), 0, 1, 51.321949f),
        Chamber("TheFloor", FVector(2500, -1950, -30100), FVector(900, 600, 300), 0, 1, 45.9974899f),
        Chamber("BlackSite", FVector(-2300, 1600, -45050), FVector(900, 600, 300), 0, 0, 0.0f),
        Chamber("Marjorie", FVector(300, 350, -59650), FVector(1300, 800, 450), 0, 0, 0.0f),
        Chamber("GrottoReach", FVector(-2300, 3196, -7140), FVector(620, 720, 330), 0, 1, 50.0f),
    };
    return Config;
}

struct FDeepChunks
{
    TArray<FIntVector> Chamber;
    TArray<FIntVector> Plain;
};

/// The site's chunks below its top layer within reach of a chamber, and a few columns of the
/// chunks between them that no chamber reaches (inside the claim, and outside it in bedrock).
FDeepChunks DeepChunksOf(const FZorvTerrainGenerator& Generator)
{
    FDeepChunks Out;
    FIntVector Min, Max;
    Generator.GetSiteChunkRange(Min, Max);
    TArray<int32> Near;
    for (int32 CZ = Max.Z; CZ >= Min.Z; --CZ)
    {
        for (int32 CY = Min.Y; CY <= Max.Y; ++CY)
        {
            for (int32 CX = Min.X; CX <= Max.X; ++CX)
            {
                const FIntVector C(CX, CY, CZ);
                Near.clear();
                Generator.CollectChambersNear(C * FZorvVoxelChunk::Size, C * FZorvVoxelChunk::Size + FIntVector(31, 31, 31), Near);
                const bool bColumn = (CX == 0 && CY == 0) || (CX == -5 && CY == 4) || (CX == 4 && CY == -6) || (CX == -9 && CY == 8);
                if (!Near.empty())
                {
                    Out.Chamber.push_back(C);
                }
                else if (bColumn && CZ < 0 && CZ % 3 == 0)
                {
                    Out.Plain.push_back(C);
                }
            }
        }
    }
    return Out;
}

uint64 HashChunks(const FZorvTerrainGenerator& Generator, const TArray<FIntVector>& Chunks)
{
    uint64 Hash = 1469598103934665603ull;
    TArray<int8> Density(FZorvVoxelChunk::NumVoxels);
    TArray<uint8> Material(FZorvVoxelChunk::NumVoxels);
    for (const FIntVector& C : Chunks)
    {
        Generator.FillChunk(C, Density.data(), Material.data());
        for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
        {
            Hash = (Hash ^ static_cast<uint8>(Density[I])) * 1099511628211ull;
            Hash = (Hash ^ Material[I]) * 1099511628211ull;
        }
    }
    return Hash;
}
} // namespace

TEST(ZorvDeepGroundBytes, ShippedSiteDeepChunksKeepTheirHash)
{
    const FZorvTerrainGenerator Generator(ShippedDeepSite());
    // The site's own ground signature, as the game logs it for seed 42: this is its ground.
    EXPECT_EQ(static_cast<uint32>(Generator.ComputeGroundSignature()), 0x1f75888bu);
    const FDeepChunks Chunks = DeepChunksOf(Generator);
    // Every chamber of the site, down to the one 596 m down, and plain chunks every 24 m down
    // four columns.
    EXPECT_EQ(Chunks.Chamber.size(), 252u);
    EXPECT_EQ(Chunks.Plain.size(), 98u);
    const uint64 ChamberHash = HashChunks(Generator, Chunks.Chamber);
    const uint64 PlainHash = HashChunks(Generator, Chunks.Plain);
    EXPECT_EQ(ChamberHash, 0x7e5ede909872234cull) << std::hex << "0x" << ChamberHash;
    EXPECT_EQ(PlainHash, 0x1bf905b43478ecadull) << std::hex << "0x" << PlainHash;
}

// The same ground with its chambers lined (a box with one material, a rough cave with another):
// the linings the walls take keep their bytes too.
TEST(ZorvDeepGroundBytes, LinedChambersKeepTheirHash)
{
    FZorvTerrainConfig Config = ShippedDeepSite();
    Config.Chambers[1].LiningMaterial = 20; // OldAdit, a box
    Config.Chambers[3].LiningMaterial = 21; // Grotto, a rough cave beside its reach
    const FZorvTerrainGenerator Generator(Config);
    TArray<FIntVector> Lined;
    TArray<int32> Near;
    for (const FIntVector& C : DeepChunksOf(Generator).Chamber)
    {
        Near.clear();
        Generator.CollectChambersNear(C * FZorvVoxelChunk::Size, C * FZorvVoxelChunk::Size + FIntVector(31, 31, 31), Near);
        if (std::find(Near.begin(), Near.end(), 1) != Near.end() || std::find(Near.begin(), Near.end(), 3) != Near.end())
        {
            Lined.push_back(C);
        }
    }
    EXPECT_EQ(Lined.size(), 60u);
    const uint64 Hash = HashChunks(Generator, Lined);
    EXPECT_EQ(Hash, 0x33b5462c3e74f875ull) << std::hex << "0x" << Hash;
}

namespace
{
/// Chunks each chunk column top to bottom, as digging down fills them.
TArray<FIntVector> ColumnOrder(TArray<FIntVector> Chunks)
{
    std::stable_sort(Chunks.begin(), Chunks.end(), [](const FIntVector& A, const FIntVector& B) {
        return A.Y != B.Y ? A.Y < B.Y : A.X != B.X ? A.X < B.X : A.Z > B.Z;
    });
    return Chunks;
}

/// HashChunks of Chunks, each filled in column order (so that a chunk under another starts
/// from what the fill above left in the thread's memo) and hashed in the order given.
uint64 HashChunksFilledDownColumns(const FZorvTerrainGenerator& Generator, const TArray<FIntVector>& Chunks)
{
    struct FBytes
    {
        TArray<int8> Density = TArray<int8>(FZorvVoxelChunk::NumVoxels);
        TArray<uint8> Material = TArray<uint8>(FZorvVoxelChunk::NumVoxels);
    };
    std::map<std::tuple<int32, int32, int32>, FBytes> Filled;
    FZorvTerrainGenerator::ForgetChunkColumns();
    for (const FIntVector& C : ColumnOrder(Chunks))
    {
        FBytes& Bytes = Filled[{C.X, C.Y, C.Z}];
        Generator.FillChunk(C, Bytes.Density.data(), Bytes.Material.data());
    }
    uint64 Hash = 1469598103934665603ull;
    for (const FIntVector& C : Chunks)
    {
        const FBytes& Bytes = Filled.at({C.X, C.Y, C.Z});
        for (int32 I = 0; I < FZorvVoxelChunk::NumVoxels; ++I)
        {
            Hash = (Hash ^ static_cast<uint8>(Bytes.Density[I])) * 1099511628211ull;
            Hash = (Hash ^ Bytes.Material[I]) * 1099511628211ull;
        }
    }
    return Hash;
}
} // namespace

// Filled down each chunk column, every chunk below the first of its column starting from the
// memo the one above left: the same bytes as the pins above.
TEST(ZorvDeepGroundBytes, ChunksFilledDownTheirColumnsKeepTheirHash)
{
    const FZorvTerrainGenerator Generator(ShippedDeepSite());
    const FDeepChunks Chunks = DeepChunksOf(Generator);
    EXPECT_EQ(HashChunksFilledDownColumns(Generator, Chunks.Chamber), 0x7e5ede909872234cull);
    EXPECT_EQ(HashChunksFilledDownColumns(Generator, Chunks.Plain), 0x1bf905b43478ecadull);
    FZorvTerrainConfig Config = ShippedDeepSite();
    Config.Chambers[1].LiningMaterial = 20;
    Config.Chambers[3].LiningMaterial = 21;
    const FZorvTerrainGenerator Lined(Config);
    // All the chamber chunks of the lined ground, down their columns: a column's memo holds
    // linings and strata alike.
    const TArray<FIntVector> LinedChunks = DeepChunksOf(Lined).Chamber;
    EXPECT_EQ(HashChunksFilledDownColumns(Lined, LinedChunks), HashChunks(Lined, LinedChunks));
}

// Two generators filling the same chunk columns by turns, one chunk each down the column: each
// gets its own ground, as it gets it with nothing remembered, whether the other differs in its
// seed or only in its chambers.
TEST(ZorvDeepGroundBytes, GeneratorsFillingTheSameColumnsByTurnsEachGetTheirOwnGround)
{
    FZorvTerrainConfig OtherSeed = ShippedDeepSite();
    OtherSeed.Seed = 43;
    FZorvTerrainConfig NoChambers = ShippedDeepSite();
    NoChambers.Chambers.clear();
    const FZorvTerrainGenerator Site(ShippedDeepSite());
    for (const FZorvTerrainConfig* Other : {&OtherSeed, &NoChambers})
    {
        const FZorvTerrainGenerator OtherGenerator(*Other);
        const FZorvTerrainGenerator* Both[2] = {&Site, &OtherGenerator};
        // Down the claim's centre column through the PumpRoom and OldAdit and a column beside.
        TArray<FIntVector> Chunks;
        for (const FIntPoint Column : {FIntPoint(-4, -2), FIntPoint(-3, 1)})
        {
            for (int32 CZ = 0; CZ >= -12; --CZ)
            {
                Chunks.push_back(FIntVector(Column.X, Column.Y, CZ));
            }
        }
        TArray<int8> Density(FZorvVoxelChunk::NumVoxels), ColdDensity(FZorvVoxelChunk::NumVoxels);
        TArray<uint8> Material(FZorvVoxelChunk::NumVoxels), ColdMaterial(FZorvVoxelChunk::NumVoxels);
        int32 Differing = 0;
        FZorvTerrainGenerator::ForgetChunkColumns();
        for (const FIntVector& C : Chunks)
        {
            for (int32 G = 0; G < 2; ++G)
            {
                Both[G]->FillChunk(C, Density.data(), Material.data());
                // What the generator gives this chunk with nothing remembered, on another thread.
                std::thread([&] {
                    Both[G]->FillChunk(C, ColdDensity.data(), ColdMaterial.data());
                }).join();
                Differing += Density == ColdDensity && Material == ColdMaterial ? 0 : 1;
            }
        }
        EXPECT_EQ(Differing, 0);
    }
}

// The memo holds a bounded number of chunk columns, however many are filled.
TEST(ZorvDeepGroundBytes, MemoOfChunkColumnsHoldsOnlyTheLastFew)
{
    const FZorvTerrainGenerator Generator(ShippedDeepSite());
    TArray<int8> Density(FZorvVoxelChunk::NumVoxels);
    TArray<uint8> Material(FZorvVoxelChunk::NumVoxels);
    FZorvTerrainGenerator::ForgetChunkColumns();
    EXPECT_EQ(FZorvTerrainGenerator::NumChunkColumnsRemembered(), 0);
    for (int32 CX = -6; CX < 6; ++CX)
    {
        Generator.FillChunk(FIntVector(CX, 0, -4), Density.data(), Material.data());
        Generator.FillChunk(FIntVector(CX, 0, -5), Density.data(), Material.data());
        EXPECT_EQ(FZorvTerrainGenerator::NumChunkColumnsRemembered(), std::min(CX + 7, FZorvTerrainGenerator::MemoChunkColumns));
    }
    EXPECT_EQ(FZorvTerrainGenerator::MemoChunkColumns, 8);
    FZorvTerrainGenerator::ForgetChunkColumns();
    EXPECT_EQ(FZorvTerrainGenerator::NumChunkColumnsRemembered(), 0);
}
