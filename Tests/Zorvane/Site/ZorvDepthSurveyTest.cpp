/*
 * Checks the depth survey, a sparse grid of cells that each hold a surface, bottom and top height,
 * plus a baseline of earlier bottoms. The first tests cover its binary form and the refusal of
 * damaged input, the next ones coarsening to a cell budget and the spans handed out for drawing.
 * The last ones dig in a real voxel world and compare the survey, updated per op or rebuilt from
 * the modified chunks, with the ground itself. The final test works out its expected spans
 * independently with DugSpansVoxelByVoxel.
 */
#include "Zorvane/Site/ZorvDepthSurvey.h"

#include "Engine/Core/Compression.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace
{
// The bottom of cell (0, 0) is lowered after the baseline is marked, so its baseline (-200) and
// present bottom (-500) differ and a mix-up of the two shows.
FZorvDepthSurvey MakeSurvey()
{
    FZorvDepthSurvey Survey;
    Survey.Cells[{0, 0}] = FZorvSurveySpan{10.f, -200.f, 0.f};
    Survey.Cells[{1, 0}] = FZorvSurveySpan{12.f, -350.f, -300.f};
    Survey.Cells[{-1, -2}] = FZorvSurveySpan{5.f, -80.f, -20.f};
    Survey.MarkBaseline();
    Survey.Cells[{0, 0}].BottomCm = -500.f;
    return Survey;
}

// Copies bytes rather than writing through a cast pointer, so At needs no alignment. Nothing
// checks the range: At + sizeof(T) must lie within Bytes.
template <typename T> void Poke(TArray<uint8>& Bytes, size_t At, T Value) { std::memcpy(Bytes.data() + At, &Value, sizeof(T)); }

// A blob built by hand from a raw payload, with the header's fields as given.
TArray<uint8> Blob(int32 Version, float Cell, const TArray<uint8>& Raw, int32 RawSizeOverride = -1)
{
    TArray<uint8> Compressed;
    FCompression::CompressMemory(Compressed, Raw.data(), int64(Raw.size()));
    // The header takes 20 bytes: magic at 0, version at 4, cell size at 8, raw size at 12,
    // compressed size at 16. The compressed payload follows.
    TArray<uint8> Out(20 + Compressed.size());
    std::memcpy(Out.data(), "ZVS1", 4);
    Poke<int32>(Out, 4, Version);
    Poke<float>(Out, 8, Cell);
    Poke<int32>(Out, 12, RawSizeOverride >= 0 ? RawSizeOverride : int32(Raw.size()));
    Poke<int32>(Out, 16, int32(Compressed.size()));
    if (!Compressed.empty())
    {
        std::memcpy(Out.data() + 20, Compressed.data(), Compressed.size());
    }
    return Out;
}

TEST(ZorvDepthSurvey, ABlobRoundTripsCellsAndBaseline)
{
    const FZorvDepthSurvey Survey = MakeSurvey();
    TArray<uint8> Bytes;
    Survey.SaveBlob(Bytes);
    ASSERT_GE(Bytes.size(), 20u);
    EXPECT_EQ(FString(Bytes.begin(), Bytes.begin() + 4), "ZVS1");
    int32 Version = 0, RawSize = 0;
    std::memcpy(&Version, Bytes.data() + 4, 4);
    std::memcpy(&RawSize, Bytes.data() + 12, 4);
    EXPECT_EQ(Version, 2);
    // The payload is a 4-byte count and 24 bytes per cell, here 4 + 72 = 76.
    EXPECT_EQ(RawSize, 4 + 24 * 3);
    FZorvDepthSurvey Loaded;
    // A value no blob here carries, so the 50 expected below can only come from the load.
    Loaded.CellCm = 7.f;
    ASSERT_TRUE(Loaded.LoadBlob(Bytes));
    EXPECT_EQ(Loaded.CellCm, 50.f);
    ASSERT_EQ(Loaded.NumCells(), 3);
    EXPECT_EQ(Loaded.Cells.at({0, 0}).BottomCm, -500.f);
    EXPECT_EQ(Loaded.Cells.at({1, 0}).TopCm, -300.f);
    EXPECT_EQ(Loaded.Cells.at({-1, -2}).SurfaceCm, 5.f);
    EXPECT_EQ(Loaded.Baseline.at({0, 0}), -200.f);

    // An empty survey writes Count 0 and RawSize 4, and reads back with its cell size.
    FZorvDepthSurvey Empty;
    Empty.CellCm = 200.f;
    // Bytes and Loaded are reused on purpose: saving must replace the old blob, or the raw size
    // would still read 76, and loading must drop the three old cells.
    Empty.SaveBlob(Bytes);
    std::memcpy(&RawSize, Bytes.data() + 12, 4);
    EXPECT_EQ(RawSize, 4);
    ASSERT_TRUE(Loaded.LoadBlob(Bytes));
    EXPECT_EQ(Loaded.NumCells(), 0);
    EXPECT_EQ(Loaded.CellCm, 200.f);
}

TEST(ZorvDepthSurvey, DamagedBlobsAreRefusedAndLeaveAnEmptySurvey)
{
    TArray<uint8> Good;
    MakeSurvey().SaveBlob(Good);
    // One well-formed, all-zero record, so that in the cell size cases only the cell size is
    // wrong.
    TArray<uint8> OneRecord(4 + 24);
    Poke<int32>(OneRecord, 0, 1);
    auto Edited = [&](size_t At, int32 Value)
    {
        TArray<uint8> Copy = Good;
        Poke<int32>(Copy, At, Value);
        return Copy;
    };
    // The payload has room for exactly one record, whatever count it claims.
    auto Count = [](int32 Value)
    {
        TArray<uint8> Raw(4 + 24);
        Poke<int32>(Raw, 0, Value);
        return Raw;
    };
    TArray<uint8> Foreign = Good;
    Foreign[3] = '2';
    TArray<uint8> NotZlib = Good;
    for (size_t I = 20; I < NotZlib.size(); ++I)
    {
        NotZlib[I] = 0x55;
    }
    // Each entry spoils one thing. NaN needs its own case because a test such as Cell <= 0 is
    // false for it. A count of 2 needs 4 + 48 = 52 bytes where 28 exist. The huge count guards
    // against 32-bit overflow: 4 + 24 x 0x7FFFFFFF would wrap to -20 and pass as small enough.
    const struct
    {
        const char* What;
        TArray<uint8> Bytes;
    } Cases[] = {
        {"19 bytes", TArray<uint8>(Good.begin(), Good.begin() + 19)},
        {"magic", Foreign},
        {"version 0", Edited(4, 0)},
        {"version 3", Edited(4, 3)},
        {"raw size 3", Edited(12, 3)},
        {"raw size 67,108,865", Edited(12, 67108865)},
        {"comp size 0", Edited(16, 0)},
        {"comp size past the end", Edited(16, int32(Good.size()))},
        {"cell 0", Blob(2, 0.f, OneRecord)},
        {"cell negative", Blob(2, -50.f, OneRecord)},
        {"cell NaN", Blob(2, std::nanf(""), OneRecord)},
        {"does not inflate", NotZlib},
        {"negative count", Blob(2, 50.f, Count(-1))},
        {"records past the raw size", Blob(2, 50.f, Count(2))},
        {"huge count", Blob(2, 50.f, Count(0x7FFFFFFF))},
    };
    for (const auto& Case : Cases)
    {
        // Starting from a filled survey shows that a refused load clears cells and baseline, yet
        // leaves the cell size alone.
        FZorvDepthSurvey Survey = MakeSurvey();
        Survey.CellCm = 100.f;
        EXPECT_FALSE(Survey.LoadBlob(Case.Bytes)) << Case.What;
        EXPECT_EQ(Survey.NumCells(), 0) << Case.What;
        EXPECT_TRUE(Survey.Baseline.empty()) << Case.What;
        EXPECT_EQ(Survey.CellCm, 100.f) << Case.What;
    }
}

TEST(ZorvDepthSurvey, AVersionOneBlobTakesItsTopFromTheSurface)
{
    TArray<uint8> Raw(4 + 20);
    Poke<int32>(Raw, 0, 1);
    Poke<int32>(Raw, 4, 3);
    Poke<int32>(Raw, 8, -4);
    Poke<float>(Raw, 12, 15.f);
    Poke<float>(Raw, 16, -250.f);
    // A version 1 record is 20 bytes: X, Y, surface, bottom and baseline, with no top. FLT_MAX in
    // the baseline slot means the cell has none.
    Poke<float>(Raw, 20, FLT_MAX);
    FZorvDepthSurvey Survey;
    ASSERT_TRUE(Survey.LoadBlob(Blob(1, 50.f, Raw)));
    ASSERT_EQ(Survey.NumCells(), 1);
    EXPECT_EQ(Survey.Cells.at({3, -4}).TopCm, 15.f);
    EXPECT_EQ(Survey.Cells.at({3, -4}).BottomCm, -250.f);
    EXPECT_TRUE(Survey.Baseline.empty());
}

TEST(ZorvDepthSurvey, CoarseningHalvesTheGridAndKeepsTheExtremes)
{
    FZorvDepthSurvey Survey;
    for (int32 X = 0; X < 100; ++X)
        for (int32 Y = 0; Y < 100; ++Y)
            Survey.Cells[{X, Y}] = FZorvSurveySpan{float(X + Y), -float(100 * X + Y), -float(X)};
    // One halving is enough: 10,000 cells merge in fours to 2,500, and the cell size doubles from
    // 50 to 100.
    Survey.Coarsen(2500);
    EXPECT_EQ(Survey.NumCells(), 2500);
    EXPECT_EQ(Survey.CellCm, 100.f);
    // Cell (10, 20) holds the old (20..21, 40..41).
    const FZorvSurveySpan& Cell = Survey.Cells.at({10, 20});
    // Surface and top take the highest of the four old cells, the bottom takes the lowest: 62,
    // -2,141 and -20.
    EXPECT_EQ(Cell.SurfaceCm, 21.f + 41.f);
    EXPECT_EQ(Cell.BottomCm, -(100.f * 21 + 41));
    EXPECT_EQ(Cell.TopCm, -20.f);
    // The shift report's copy fits its network form.
    TArray<uint8> Bytes;
    Survey.SaveBlob(Bytes);
    EXPECT_LE(Bytes.size(), 262144u);
}

TEST(ZorvDepthSurvey, ASmallBudgetStillEnds)
{
    // Cells merge by halving their keys rounded down, so each side shrinks from 12 to 6, 4 and 2.
    // Keys -1 and 0 then halve to themselves, so four cells round the origin remain for good.
    // Coarsening must stop once a pass no longer helps, or these budgets would loop forever.
    for (int32 Budget : {1, 2, 3})
    {
        FZorvDepthSurvey Survey;
        for (int32 X = -6; X < 6; ++X)
            for (int32 Y = -6; Y < 6; ++Y)
                Survey.Cells[{X, Y}] = FZorvSurveySpan{0.f, -100.f, 0.f};
        Survey.Coarsen(Budget);
        EXPECT_EQ(Survey.NumCells(), 4) << Budget;
    }
    FZorvDepthSurvey Survey = MakeSurvey();
    // A budget of 0 leaves the survey unchanged.
    Survey.Coarsen(0);
    EXPECT_EQ(Survey.NumCells(), 3);
    EXPECT_EQ(Survey.CellCm, 50.f);
}

TEST(ZorvDepthSurvey, CellsAreDrawnOpenOrRoofedAndAgainstTheShiftStart)
{
    // A top 40 cm below the surface still counts as open and is drawn from the surface; one 60 cm
    // below is drawn as roofed. Without a baseline the start is the surface. A baseline deeper
    // than the present bottom is raised to it, here from -200 to -150.
    FZorvDepthSurvey Survey;
    Survey.Cells[{0, 0}] = FZorvSurveySpan{0.f, -300.f, -40.f};  // open trench
    Survey.Cells[{1, 0}] = FZorvSurveySpan{0.f, -300.f, -60.f};  // tunnel under 60 cm of roof
    Survey.Cells[{2, 0}] = FZorvSurveySpan{0.f, -150.f, -100.f}; // refilled above its start
    Survey.Baseline[{2, 0}] = -200.f;
    TArray<FZorvSurveyCell> Cells;
    Survey.GetCells(Cells);
    ASSERT_EQ(Cells.size(), 3u);
    EXPECT_EQ(Cells[0].DrawnTopCm, 0.f);
    EXPECT_EQ(Cells[0].StartBottomCm, 0.f);
    EXPECT_EQ(Cells[1].DrawnTopCm, -60.f);
    EXPECT_EQ(Cells[2].StartBottomCm, -150.f);
}

TEST(ZorvDepthSurvey, APitInOneCellAndItsBackfill)
{
    FZorvTerrainConfig Config;
    Config.SiteMinVoxel = FIntVector(-64, -64, -64);
    Config.SiteMaxVoxel = FIntVector(64, 64, 32);
    FZorvVoxelWorld World(Config, {});
    const float Surface = ZorvGroundQueries::GetSurfaceHeightAtColumn(World, 0, 0);
    // A narrow box inside cell (0, 0): voxel columns 0 and 1, a metre down.
    FZorvOp Dig;
    Dig.Shape = EZorvOpShape::Box;
    Dig.Center = FVector(12.5, 12.5, Surface - 50.0);
    // Voxel centres lie at multiples of 25 cm, so the box, from -7.5 to 32.5 in X and Y, holds
    // only those at 0 and 25.
    Dig.HalfExtents = FVector(20, 20, 60);
    Dig.Strength = 254.f;
    Dig.Power = 1000.f;
    Dig.Tier = 99;
    World.ApplyOp(Dig);
    FZorvDepthSurvey Survey;
    Survey.UpdateForOp(&World, Dig);
    ASSERT_EQ(Survey.Cells.count({0, 0}), 1u);
    const FZorvSurveySpan Span = Survey.Cells.at({0, 0});
    // The bottom is the lower face of a removed voxel, the top the upper face of one.
    EXPECT_EQ(std::fmod(Span.BottomCm + 12.5f, 25.f), 0.f);
    // The box ends at Surface - 110. The deepest voxel centre inside it is less than 25 cm above
    // that, so its lower face lies below Surface - 97.5.
    EXPECT_LT(Span.BottomCm, Surface - 90.f);
    EXPECT_GE(Span.TopCm, Surface - 25.f);

    FZorvDepthSurvey Rebuilt;
    Rebuilt.RebuildFromWorld(&World);
    ASSERT_EQ(Rebuilt.Cells.count({0, 0}), 1u);
    EXPECT_EQ(Rebuilt.Cells.at({0, 0}).BottomCm, Span.BottomCm);
    EXPECT_EQ(Rebuilt.Cells.at({0, 0}).TopCm, Span.TopCm);

    FZorvOp Fill = Dig;
    Fill.Mode = EZorvOpMode::Add;
    // Larger than the dig on every side, so the whole pit is refilled and the cell must disappear
    // rather than keep an empty span.
    Fill.HalfExtents = FVector(40, 40, 80);
    World.ApplyOp(Fill);
    Survey.UpdateForOp(&World, Fill);
    EXPECT_EQ(Survey.Cells.count({0, 0}), 0u);
}
} // namespace

namespace
{
// The dug spans of the world's modified chunks worked out voxel by voxel: the generator's own
// density of every voxel against the stored ground, column by column up to a voxel above the
// generated surface.
TSortedMap<FZorvDepthSurvey::FCellKey, FZorvSurveySpan> DugSpansVoxelByVoxel(const FZorvVoxelWorld& World)
{
    TSortedMap<FZorvDepthSurvey::FCellKey, FZorvSurveySpan> Cells;
    TArray<FIntVector> Chunks;
    World.GetModifiedChunkCoords(Chunks);
    // Plain division would round -1 to 0 and merge columns on both sides of the origin; this gives
    // -1 for both -1 and -2.
    const auto FloorHalf = [](int32 V) { return V >= 0 ? V / 2 : -((-V + 1) / 2); };
    for (const FIntVector& Chunk : Chunks)
    {
        if (!ZorvGroundQueries::FindStoredDensities(World, Chunk))
        {
            continue;
        }
        for (int32 LY = 0; LY < 32; ++LY)
        {
            for (int32 LX = 0; LX < 32; ++LX)
            {
                const int32 X = Chunk.X * 32 + LX, Y = Chunk.Y * 32 + LY;
                const float S = ZorvGroundQueries::GetSurfaceHeightAtColumn(World, X, Y);
                // With S = 60 the column ends at voxel 2 + 1 = 3. A chunk wholly above that gets a
                // Top below its first voxel, and the loop does not run.
                const int32 Top = std::min(Chunk.Z * 32 + 31, static_cast<int32>(std::floor(S / 25.f)) + 1);
                for (int32 Z = Chunk.Z * 32; Z <= Top; ++Z)
                {
                    int8 Density = 0;
                    uint8 Material = 0;
                    ZorvGroundQueries::SampleGeneratedVoxel(World, X, Y, Z, Density, Material);
                    // Dug means solid as generated and not solid now; natural air and refilled
                    // ground are both passed over.
                    if (World.IsSolid(X, Y, Z) || Density <= 0)
                    {
                        continue;
                    }
                    const FZorvDepthSurvey::FCellKey Key(FloorHalf(X), FloorHalf(Y));
                    auto [It, bNew] = Cells.try_emplace(Key, FZorvSurveySpan{-FLT_MAX, FLT_MAX, -FLT_MAX});
                    if (bNew)
                    {
                        // C runs through the cell's 2 x 2 columns, bit 0 for X and bit 1 for Y, so
                        // undug columns count towards the surface too.
                        for (int32 C = 0; C < 4; ++C)
                        {
                            It->second.SurfaceCm = std::max(It->second.SurfaceCm, ZorvGroundQueries::GetSurfaceHeightAtColumn(
                                                                                      World, Key.first * 2 + (C & 1), Key.second * 2 + (C >> 1)));
                        }
                    }
                    // Voxel -4 spans -112.5 to -87.5. Such multiples of 12.5 are exact in a float,
                    // which lets the test compare with EXPECT_EQ.
                    It->second.BottomCm = std::min(It->second.BottomCm, (static_cast<float>(Z) - 0.5f) * 25.f);
                    It->second.TopCm = std::max(It->second.TopCm, static_cast<float>(Z) * 25.f + 12.5f);
                }
            }
        }
    }
    return Cells;
}

TEST(ZorvDepthSurvey, ARebuildFindsEveryDugVoxelOfTheModifiedChunks)
{
    struct FLayout
    {
        int32 Seed;
        int32 Digs;
        bool bBackfill;
    };
    for (const FLayout& Layout : {FLayout{1, 6, false}, FLayout{7, 10, true}, FLayout{42, 8, true}})
    {
        FZorvTerrainConfig Config;
        Config.Seed = Layout.Seed;
        Config.SiteMinVoxel = FIntVector(-96, -96, -160);
        Config.SiteMaxVoxel = FIntVector(96, 96, 32);
        FZorvVoxelWorld World(Config, {});
        const float Surface = ZorvGroundQueries::GetSurfaceHeightAtColumn(World, 0, 0);
        uint32 Draw = uint32(Layout.Seed) * 2654435761u + 1u;
        const auto Next = [&Draw](float Lo, float Hi) {
            // Unsigned arithmetic wraps by definition. The upper 24 bits are used because the low
            // bits of such a generator repeat quickly, and a float holds 24 bits exactly.
            Draw = Draw * 1664525u + 1013904223u;
            return Lo + (Hi - Lo) * float(Draw >> 8) / float(1u << 24);
        };
        TArray<FZorvOp> Digs;
        for (int32 I = 0; I < Layout.Digs; ++I)
        {
            // Pits from the surface, tunnels under a roof and hollows across chunk edges, on
            // both sides of the origin.
            FZorvOp Op;
            Op.Shape = I % 3 == 1 ? EZorvOpShape::Box : EZorvOpShape::Sphere;
            Op.Center = FVector(Next(-2000.f, 2000.f), Next(-2000.f, 2000.f), Surface - Next(0.f, 1800.f));
            Op.Radius = Next(60.f, 260.f);
            Op.HalfExtents = FVector(Next(30.f, 300.f), Next(30.f, 120.f), Next(40.f, 150.f));
            Op.Strength = 254.f;
            Op.Power = 1000.f;
            Op.Tier = 99;
            World.ApplyOp(Op);
            Digs.push_back(Op);
        }
        if (Layout.bBackfill)
        {
            // The first dig is a sphere; filling it to 0.7 of its radius leaves a hollow shell
            // around solid ground.
            FZorvOp Fill = Digs[0];
            Fill.Mode = EZorvOpMode::Add;
            Fill.Radius *= 0.7f;
            Fill.HalfExtents *= 0.7;
            World.ApplyOp(Fill);
        }
        const auto Expected = DugSpansVoxelByVoxel(World);
        ASSERT_GT(Expected.size(), 50u) << "seed " << Layout.Seed;
        FZorvDepthSurvey Survey;
        // A cell far outside the site must vanish in the rebuild, while its baseline entry stays.
        Survey.Baseline[{9999, 9999}] = 1.f;
        Survey.Cells[{9999, 9999}] = FZorvSurveySpan{1.f, 0.f, 1.f};
        Survey.RebuildFromWorld(&World);
        EXPECT_EQ(Survey.Baseline.size(), 1u) << "the baseline is kept";
        ASSERT_EQ(Survey.Cells.size(), Expected.size()) << "seed " << Layout.Seed;
        // Both maps are walked in step, which relies on the equal sizes asserted above and on the
        // same key order.
        auto It = Survey.Cells.begin();
        for (const auto& [Key, Span] : Expected)
        {
            ASSERT_EQ(It->first, Key) << "seed " << Layout.Seed;
            EXPECT_EQ(It->second.SurfaceCm, Span.SurfaceCm) << Key.first << "," << Key.second;
            EXPECT_EQ(It->second.BottomCm, Span.BottomCm) << Key.first << "," << Key.second;
            EXPECT_EQ(It->second.TopCm, Span.TopCm) << Key.first << "," << Key.second;
            ++It;
        }
    }
}
} // namespace
