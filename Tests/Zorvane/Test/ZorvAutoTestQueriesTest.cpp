/*
 * Exercises the lookups with which self-test scenarios find things in game data, from radio lines,
 * catalogue rows and orders to lit charges, strata and voxels, plus the rotation between two
 * frames. Row lookups return an index, or -1 for a miss, while object lookups return a pointer or
 * null. The data is built by hand or through FZorvTestSite, and pointers are compared by address,
 * so an equal entry in the wrong row cannot pass.
 */
#include "Zorvane/Test/ZorvAutoTestQueries.h"

#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Core/ZorvRadioLogEntry.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"

#include <gtest/gtest.h>

namespace
{
// Sets just the beat id, the one field the prefix lookups are tested on here; the rest keep their
// defaults.
FZorvRadioLogEntry Line(const char* BeatId)
{
    FZorvRadioLogEntry Entry;
    Entry.BeatId = FName(BeatId);
    return Entry;
}
} // namespace

TEST(ZorvAutoTestQueries, PrefixLookupsIgnoreCaseAndTakeTheFirstMatch)
{
    const TArray<FZorvRadioLogEntry> Radio = {Line("R00"), Line("SS01"), Line("se02"), Line("SE03")};
    // The result points into Radio itself, so it is valid only as long as the array is. Entry 2,
    // se02, wins over SE03 because it comes first.
    EXPECT_EQ(ZorvAutoTest::FindShiftEndLine(Radio), &Radio[2]);
    EXPECT_EQ(ZorvAutoTest::FindShiftStartLine(Radio), &Radio[1]);
    EXPECT_EQ(ZorvAutoTest::FindShiftEndLine({}), nullptr);

    // The match is on the start of the text: entry 1 has GAS in the middle and is passed over, so
    // entry 2 is found before the later GAS.
    EXPECT_EQ(ZorvAutoTest::FindGasScanHit({"Copper vein", "ore with GAS nearby", "gas pocket", "GAS"}), 2);
    EXPECT_EQ(ZorvAutoTest::FindGasScanHit({"Copper vein"}), -1);
    // A 2 counts as loose, a 3 or a 4 does not.
    EXPECT_EQ(ZorvAutoTest::FirstLooseBolt({3, 3, 2, 0}), 2);
    EXPECT_EQ(ZorvAutoTest::FirstLooseBolt({3, 4}), -1);
    EXPECT_EQ(ZorvAutoTest::FirstLooseBolt({}), -1);
}

TEST(ZorvAutoTestQueries, CatalogAndOrderRowsAreFoundByTheirIds)
{
    FZorvTestSite Site;
    UZorvToolDef* Shovel = Site.AddTool("Shovel");
    UZorvToolDef* Pickaxe = Site.AddTool("Pickaxe");
    UZorvToolDef* Dumper = Site.AddTool("Dumper");
    UZorvToolDef* Belt = Site.AddTool("UpgBelt1");
    // The null row must be skipped but still counted, so that Belt stays at 2, Pickaxe at 3 and
    // Dumper at 4.
    const TArray<const UZorvToolDef*> Rows = {Shovel, nullptr, Belt, Pickaxe, Dumper};
    EXPECT_EQ(ZorvAutoTest::FindDumperRow(Rows), 4);
    EXPECT_EQ(ZorvAutoTest::CatalogIndexOfPickaxe(Rows, Site.Registry), 3);
    // The pickaxe is identified through the registry, so without one no row can match.
    EXPECT_EQ(ZorvAutoTest::CatalogIndexOfPickaxe(Rows, nullptr), -1);
    EXPECT_EQ(ZorvAutoTest::CatalogIndexOfUpgBelt1(Rows), 2);
    EXPECT_EQ(ZorvAutoTest::FindDumperRow({Shovel}), -1);

    UZorvWorkOrderDef* Q19 = Site.AddOrder("Q19", EZorvWorkOrderType::Stat, 1.f);
    UZorvWorkOrderDef* Q20 = Site.AddOrder("Q20", EZorvWorkOrderType::Stat, 600.f);
    // Row 0 is given no Def and Q19 stands ahead of Q20, so the search has to pass over both.
    TArray<FZorvWorkOrderState> Orders(3);
    Orders[1].Def = Q19;
    Orders[2].Def = Q20;
    EXPECT_EQ(ZorvAutoTest::FindQ20Order(Orders), &Orders[2]);

    EXPECT_FALSE(ZorvAutoTest::HasFlag(nullptr, FName("Slap.HeldTooLong")));
    // A flag matches as a whole name; a longer one that begins the same way does not count.
    Site.GS->Unlocks = {FName("Slap.HeldTooLongAgain")};
    EXPECT_FALSE(ZorvAutoTest::HasFlag(Site.GS, FName("Slap.HeldTooLong")));
    Site.GS->Unlocks.push_back(FName("Slap.HeldTooLong"));
    EXPECT_TRUE(ZorvAutoTest::HasFlag(Site.GS, FName("Slap.HeldTooLong")));
    EXPECT_EQ(ZorvAutoTest::CountPiles(Site.World), 0);
    EXPECT_EQ(ZorvAutoTest::FirstLitCharge(Site.World), nullptr);
    // Only a lit charge counts, and one on its way out no longer does.
    UZorvToolDef* Stick = Site.AddTool("Dynamite");
    AZorvExplosive* Unlit = ZorvBlast::SpawnCharge(Site.World, Stick, FTransform(FVector(0, 0, 50)), true, FVector(0, 0, 1), FVector::ZeroVector, nullptr);
    AZorvExplosive* LitA = ZorvBlast::SpawnCharge(Site.World, Stick, FTransform(FVector(100, 0, 50)), true, FVector(0, 0, 1), FVector::ZeroVector, nullptr);
    AZorvExplosive* LitB = ZorvBlast::SpawnCharge(Site.World, Stick, FTransform(FVector(200, 0, 50)), true, FVector(0, 0, 1), FVector::ZeroVector, nullptr);
    // Three charges stand in the world, but spawning alone does not light them.
    EXPECT_EQ(ZorvAutoTest::FirstLitCharge(Site.World), nullptr);
    LitA->Light(100.0, nullptr);
    LitB->Light(100.0, nullptr);
    EXPECT_EQ(ZorvAutoTest::FirstLitCharge(Site.World), LitA);
    LitA->Destroy();
    EXPECT_EQ(ZorvAutoTest::FirstLitCharge(Site.World), LitB);
    EXPECT_NE(Unlit, nullptr);
    EXPECT_EQ(ZorvAutoTest::MeshName(nullptr), "none");
}

TEST(ZorvAutoTestQueries, StrataAndVoxelIndexes)
{
    FZorvTerrainConfig Config;
    Config.Strata.resize(3);
    Config.Strata[0].BottomDepthM = 4.f;
    Config.Strata[1].BottomDepthM = 12.f;
    Config.Strata[2].BottomDepthM = 30.f;
    struct FCase
    {
        float Depth;
        int32 Index;
    };
    // A bottom already belongs to the layer below it: 3.9 m is layer 0 and 4.0 m layer 1. Deeper
    // than the last bottom the result is 3, the number of strata, so it must be checked before it
    // is used as an index. A negative depth counts as layer 0.
    for (const FCase& Case : {FCase{3.9f, 0}, FCase{4.0f, 1}, FCase{11.f, 1}, FCase{29.9f, 2}, FCase{31.f, 3}, FCase{-5.f, 0}})
    {
        EXPECT_EQ(ZorvAutoTest::StratumIndexFlat(Config, Case.Depth), Case.Index) << Case.Depth;
    }
    // Folded bottoms: 5, 11 and 35 m at this place.
    static constexpr float Bottoms[] = {5.f, 11.f, 35.f};
    // Bottoms is static, so the lambda can index it without a capture.
    const auto Folded = [](int32 I) { return Bottoms[I]; };
    EXPECT_EQ(ZorvAutoTest::StratumIndexFolded(Folded, 3, 4.5f), 0);
    EXPECT_EQ(ZorvAutoTest::StratumIndexFolded(Folded, 3, 11.f), 2);
    EXPECT_EQ(ZorvAutoTest::StratumIndexFolded(Folded, 3, 40.f), 3);
    // Without a function for the bottoms the answer is 0, even at a depth that gave 3 above.
    EXPECT_EQ(ZorvAutoTest::StratumIndexFolded(nullptr, 3, 40.f), 0);
    // A voxel is 25 cm wide and centred on its index, so the index is floor(x / 25 + 0.5). Halves
    // go up: 12.5 gives 1 and -12.5 gives 0, while -12.6 gives -1.
    EXPECT_EQ(ZorvAutoTest::NearestVoxel(FVector(12.5, -12.5, 37.4)), FIntVector(1, 0, 1));
    EXPECT_EQ(ZorvAutoTest::VoxelIndexOf(12.5), 1);
    EXPECT_EQ(ZorvAutoTest::VoxelIndexOf(-12.5), 0);
    EXPECT_EQ(ZorvAutoTest::VoxelIndexOf(-12.6), -1);
    EXPECT_EQ(ZorvAutoTest::VoxelIndexOf(100.0), 4);
}

TEST(ZorvAutoTestQueries, RotationsInAReferenceFrame)
{
    const FTransform Identity;
    // The first vector is the forward (X) axis and the second the up (Z) axis.
    const FRotator Carry = ZorvAutoTest::RelativeRotation(FVector(1, 0, 0), FVector(0, 0, 1), Identity);
    EXPECT_NEAR(Carry.Pitch, 0.0, 1e-6);
    EXPECT_NEAR(Carry.Yaw, 0.0, 1e-6);
    EXPECT_NEAR(Carry.Roll, 0.0, 1e-6);
    const FRotator Hang = ZorvAutoTest::RelativeRotation(FVector(0, 0, -1), FVector(1, 0, 0), Identity);
    // Yaw and roll are not checked, because straight down they turn about the same axis and cannot
    // be told apart.
    EXPECT_NEAR(Hang.Pitch, -90.0, 1e-4);
    // A reference turned 90 degrees about Z sees the forward frame turned back by 90.
    const FTransform Turned(FRotator(0, 90, 0), FVector(5, 6, 7));
    // The reference's location (5, 6, 7) must have no effect, since only directions are converted.
    EXPECT_NEAR(ZorvAutoTest::RelativeRotation(FVector(1, 0, 0), FVector(0, 0, 1), Turned).Yaw, -90.0, 1e-6);
    // Axes that are not orthogonal: Z is made orthogonal to X.
    const FRotator Leaning = ZorvAutoTest::RelativeRotation(FVector(2, 0, 0), FVector(1, 0, 1), Identity);
    // X is 2 long and must be normalised; Z loses its part along X, so (1, 0, 1) becomes (0, 0, 1)
    // and the result is level.
    EXPECT_NEAR(Leaning.Pitch, 0.0, 1e-6);
    EXPECT_NEAR(Leaning.Roll, 0.0, 1e-6);
}
