/*
 * Checks how a site record, made of a seed, a version and a mask of trait bits, reshapes a level's
 * terrain config. The tests fill a config by hand, and FTestPalette::LayOut runs LayOutGeology on
 * it in place, so the expectations read that same config afterwards. Materials go into the palette
 * before strata and veins are written, because those refer to them by the index that Add returns.
 * The last test takes no record: it feeds materials to BuildPaletteAndStrata, which fills the
 * palette, the config and the wet bands through its arguments.
 */
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Site/ZorvGeology.h"
#include "Zorvane/Site/ZorvSiteGen.h"
#include "Zorvane/Site/ZorvSitePresets.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"

#include <gtest/gtest.h>

namespace
{
// A small palette by id and tool tier; index 0 is air.
struct FTestPalette
{
    // Ids and Tiers run in parallel: Add appends to both, so one index serves for the name and the
    // tier.
    TArray<FName> Ids;
    TArray<int32> Tiers;

    // The first call puts air in before the new material, so the first index handed out is 1. The
    // index is cut to uint8, which holds while the palette stays within 256 entries.
    uint8 Add(const char* Id, int32 Tier = 0)
    {
        if (Ids.empty())
        {
            Ids.push_back(FName("Air"));
            Tiers.push_back(0);
        }
        Ids.push_back(FName(Id));
        Tiers.push_back(Tier);
        return static_cast<uint8>(Ids.size() - 1);
    }
    // Hands the palette over as two lookups by index. An index outside the arrays gives an empty
    // name or tier 0 instead of a read past their end.
    void LayOut(const FZorvSiteGen& Gen, FZorvTerrainConfig& Config) const
    {
        Gen.LayOutGeology(
            Config, [this](int32 I) { return I >= 0 && I < int32(Ids.size()) ? Ids[size_t(I)] : FName(); },
            [this](int32 I) { return I >= 0 && I < int32(Tiers.size()) ? Tiers[size_t(I)] : 0; });
    }
};

// Version 2 is the default because the layout and trait tests rely on it; with version 1 the
// classic test expects strata and veins to stay as they were.
FZorvSiteGen Record(int32 Seed, int32 Traits, int32 Version = 2)
{
    FZorvSiteGen Gen;
    Gen.Seed = Seed;
    Gen.Version = Version;
    Gen.Traits = Traits;
    Gen.bValid = true;
    return Gen;
}

FZorvStratum Stratum(uint8 Index, float Bottom)
{
    FZorvStratum S;
    S.PaletteIndex = Index;
    S.BottomDepthM = Bottom;
    return S;
}

FZorvVein Vein(uint8 Index, float Threshold)
{
    FZorvVein V;
    V.PaletteIndex = Index;
    V.Threshold = Threshold;
    return V;
}

// Turns a trait's place in the presets into a one-bit mask, so several traits can be joined with
// |. The key must be a known one, as a shift by a negative index is undefined.
int32 Bit(const char* Key) { return 1 << ZorvSitePresets::IndexOf(Key); }

TEST(ZorvGeology, ClassicGroundKeepsTheLevelsLayout)
{
    FTestPalette Palette;
    const uint8 Coal = Palette.Add("CoalSeam");
    FZorvTerrainConfig Config;
    Config.Seed = 11;
    Config.Veins = {Vein(Coal, 0.6f)};
    Config.Strata = {Stratum(Coal, 10.f)};
    // The trait bit matters here: under version 2 ThickCoal takes a 0.6 coal threshold to 0.56, so
    // an unchanged 0.6 shows that version 1 ignores the trait. Seed and version still come from
    // the record.
    Palette.LayOut(Record(99, Bit("ThickCoal"), 1), Config);
    EXPECT_EQ(Config.Seed, 99);
    EXPECT_EQ(Config.GeneratorVersion, 1);
    EXPECT_EQ(Config.SurfaceSeed, 0);
    EXPECT_EQ(Config.Veins[0].Threshold, 0.6f);
    EXPECT_EQ(Config.Veins[0].Flatten, 1.0f);
    EXPECT_EQ(Config.Strata[0].MaxRiseM, 1000.f);
    EXPECT_TRUE(Config.Chambers.empty());
}

TEST(ZorvGeology, SurfaceKeepsTheLevelsSeed)
{
    FTestPalette Palette;
    Palette.Add("Clay");
    // A surface seed of 0 counts as unset and takes the level's own seed, 11, which has to be read
    // before the record's 99 replaces it. A seed that is already set, here 5, is kept.
    for (const auto& [BaseSurfaceSeed, Expected] : {std::pair{0, 11}, std::pair{5, 5}})
    {
        FZorvTerrainConfig Config;
        Config.Seed = 11;
        Config.SurfaceSeed = BaseSurfaceSeed;
        Palette.LayOut(Record(99, 0), Config);
        EXPECT_EQ(Config.SurfaceSeed, Expected);
        EXPECT_EQ(Config.Seed, 99);
    }
}

TEST(ZorvGeology, HardShieldMovesTheLimestoneWithinItsNeighbours)
{
    // The limestone's bottom rises from 25 m to 15 m. From 14 m it gets only to 12 m, which is 2 m
    // under the sandstone's bottom at 10 m, so the strata stay in order and the limestone keeps
    // some thickness.
    const struct
    {
        float Middle;
        float Expected;
    } Cases[] = {{25.f, 15.f}, {14.f, 12.f}};
    for (const auto& Case : Cases)
    {
        FTestPalette Palette;
        const uint8 Sandstone = Palette.Add("Sandstone");
        const uint8 Limestone = Palette.Add("Limestone");
        const uint8 Granite = Palette.Add("Granite");
        FZorvTerrainConfig Config;
        Config.Strata = {Stratum(Sandstone, 10.f), Stratum(Limestone, Case.Middle), Stratum(Granite, 60.f)};
        Palette.LayOut(Record(3, Bit("HardShield")), Config);
        EXPECT_FLOAT_EQ(Config.Strata[1].BottomDepthM, Case.Expected) << Case.Middle;
        EXPECT_FLOAT_EQ(Config.Strata[0].BottomDepthM, 10.f);
        EXPECT_FLOAT_EQ(Config.Strata[2].BottomDepthM, 60.f);
    }
}

TEST(ZorvGeology, ThickCoalFattensTheSeams)
{
    FTestPalette Palette;
    const uint8 Coal = Palette.Add("CoalSeam");
    const uint8 Iron = Palette.Add("IronRock");
    FZorvTerrainConfig Config;
    // The first seam drops by 0.04 to 0.56. The same step would take the second from 0.52 to 0.48,
    // but it stops at 0.5, the lower limit. The iron vein shows that the trait picks its veins by
    // material id.
    Config.Veins = {Vein(Coal, 0.6f), Vein(Coal, 0.52f), Vein(Iron, 0.6f)};
    Palette.LayOut(Record(3, Bit("ThickCoal")), Config);
    EXPECT_NEAR(Config.Veins[0].Threshold, 0.56f, 1e-6f);
    EXPECT_NEAR(Config.Veins[0].Flatten, 2.45f, 1e-6f);
    EXPECT_NEAR(Config.Veins[0].Elongate, 2.2f, 1e-6f);
    EXPECT_FLOAT_EQ(Config.Veins[1].Threshold, 0.5f);
    // Other veins get only their shape.
    EXPECT_FLOAT_EQ(Config.Veins[2].Threshold, 0.6f);
    EXPECT_FLOAT_EQ(Config.Veins[2].Flatten, 2.0f);
    EXPECT_FLOAT_EQ(Config.Veins[2].Elongate, 1.6f);
}

TEST(ZorvGeology, RiseLimitsFollowTheToolTierBelow)
{
    // Tiers up to 1, negative ones included, have depth 0.
    EXPECT_EQ(ZorvGeology::TierDepthM(-3), 0.f);
    EXPECT_EQ(ZorvGeology::TierDepthM(1), 0.f);
    EXPECT_EQ(ZorvGeology::TierDepthM(2), 30.f);
    EXPECT_EQ(ZorvGeology::TierDepthM(3), 120.f);
    EXPECT_EQ(ZorvGeology::TierDepthM(4), 165.f);
    EXPECT_EQ(ZorvGeology::TierDepthM(5), 300.f);
    EXPECT_EQ(ZorvGeology::TierDepthM(9), 450.f);

    FTestPalette Palette;
    const uint8 Shale = Palette.Add("Shale", 1);
    const uint8 Basalt = Palette.Add("Basalt", 3);
    const uint8 Clay = Palette.Add("Clay", 1);
    const uint8 Crust = Palette.Add("Crust", 5);
    FZorvTerrainConfig Config;
    // The strata are in another order than the palette, so a tier has to be found through
    // PaletteIndex and not by the stratum's position. The last stratum has none below it and takes
    // its limit from DeepMaterial.
    Config.Strata = {Stratum(Clay, 40.f), Stratum(Shale, 150.f), Stratum(Basalt, 400.f)};
    Config.DeepMaterial = Crust;
    Palette.LayOut(Record(3, 0), Config);
    // Tier 1 has depth 0, and that means a free rise of 1000 m; the sum used for the deeper tiers
    // would give 40 - 0 - 2 = 38.
    EXPECT_FLOAT_EQ(Config.Strata[0].MaxRiseM, 1000.f); // shale below: tier 1
    EXPECT_FLOAT_EQ(Config.Strata[1].MaxRiseM, 28.f);   // basalt below: tier 3, 150 - 120 - 2
    EXPECT_FLOAT_EQ(Config.Strata[2].MaxRiseM, 98.f);   // the deep crust: tier 5, 400 - 300 - 2
}

// Both variants have the same two layers, with the second from 40 to 90 m. Without limestone only
// its name changes, so a difference in the caves comes from the material and not from the depths.
FZorvTerrainConfig KarstSite(FTestPalette& Palette, bool bLimestone, bool bGrotto)
{
    const uint8 Sandstone = Palette.Add("Sandstone");
    const uint8 Limestone = Palette.Add(bLimestone ? "Limestone" : "Granite");
    FZorvTerrainConfig Config;
    Config.ClaimColumnHalfVoxels = 192;
    Config.Strata = {Stratum(Sandstone, 40.f), Stratum(Limestone, 90.f)};
    if (bGrotto)
    {
        FZorvChamber Grotto;
        // The floor lies at -6850 - 360 = -7210 cm, or 72.1 m down, well inside the second layer.
        Grotto.Center = FVector(1800, 1400, -6850);
        Grotto.HalfExtents = FVector(700, 560, 360);
        Grotto.Shape = 1;
        Grotto.Roughness = 60.f;
        Grotto.Tag = FName("Grotto");
        Config.Chambers.push_back(Grotto);
    }
    return Config;
}

int32 CountTagged(const FZorvTerrainConfig& Config, const char* Prefix)
{
    int32 Count = 0;
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        // rfind from position 0 can match only at the start, so this is a prefix test: "Karst"
        // does not count the grotto, while "Grotto" would count its reach as well.
        Count += Chamber.Tag.ToString().rfind(Prefix, 0) == 0 ? 1 : 0;
    }
    return Count;
}

TEST(ZorvGeology, KarstCavesStayWithinTheirCountAndTheClaim)
{
    for (const int32 Seed : {1, 42, 1337, 777, 90001})
    {
        FTestPalette Palette;
        FZorvTerrainConfig Config = KarstSite(Palette, true, true);
        Palette.LayOut(Record(Seed, Bit("WetKarst")), Config);
        const int32 Karst = CountTagged(Config, "Karst");
        EXPECT_GE(Karst, 1) << Seed;
        EXPECT_LE(Karst, 4) << Seed;
        for (const FZorvChamber& Chamber : Config.Chambers)
        {
            if (Chamber.Tag.ToString().rfind("Karst", 0) != 0)
            {
                continue;
            }
            const double Rim = ZorvGeology::ChamberRimCm(Chamber);
            // The claim's half width is 192 voxels of 25 cm, 4800 cm. Centre, half extent and rim
            // together must stay within 4500, which leaves 3 m to the edge on either side.
            EXPECT_LE(std::fabs(Chamber.Center.X) + Chamber.HalfExtents.X + Rim, 192 * 25 - 300 + 1e-6) << Seed;
            EXPECT_LE(std::fabs(Chamber.Center.Y) + Chamber.HalfExtents.Y + Rim, 192 * 25 - 300 + 1e-6) << Seed;
            // Floor within the limestone, 8 m below its top and 6 m above its bottom.
            const double FloorDepthM = -(Chamber.Center.Z - Chamber.HalfExtents.Z) / 100.0;
            // Z points up, so the sign is turned to get a depth in metres. The limits are 40 + 8 =
            // 48 and 90 - 6 = 84.
            EXPECT_GE(FloorDepthM, 48.0 - 1e-3) << Seed;
            EXPECT_LE(FloorDepthM, 84.0 + 1e-3) << Seed;
        }
        EXPECT_EQ(CountTagged(Config, "GrottoReach"), 1) << Seed;
    }
    // No limestone, or no karst trait: no caves.
    FTestPalette NoLimestone;
    // These two sites start without a grotto, so a chamber found afterwards can only have been
    // added by the layout.
    FZorvTerrainConfig Granite = KarstSite(NoLimestone, false, false);
    NoLimestone.LayOut(Record(42, Bit("WetKarst")), Granite);
    EXPECT_EQ(CountTagged(Granite, "Karst"), 0);
    FTestPalette Plain;
    FZorvTerrainConfig NoTrait = KarstSite(Plain, true, false);
    Plain.LayOut(Record(42, Bit("Lucky")), NoTrait);
    EXPECT_TRUE(NoTrait.Chambers.empty());
}

TEST(ZorvGeology, TheGrottoReachFitsTheClaimAndFollowsTheRecord)
{
    FTestPalette Palette;
    FZorvTerrainConfig A = KarstSite(Palette, true, true);
    // The copy has to be taken before the first layout, since LayOut changes its config in place.
    FZorvTerrainConfig B = A;
    Palette.LayOut(Record(42, Bit("WetKarst") | Bit("Lucky")), A);
    Palette.LayOut(Record(42, Bit("WetKarst") | Bit("Lucky")), B);
    ASSERT_EQ(A.Chambers.size(), B.Chambers.size());
    for (size_t I = 0; I < A.Chambers.size(); ++I)
    {
        EXPECT_EQ(A.Chambers[I].Center, B.Chambers[I].Center);
        EXPECT_EQ(A.Chambers[I].HalfExtents, B.Chambers[I].HalfExtents);
        EXPECT_EQ(A.Chambers[I].Tag, B.Chambers[I].Tag);
    }
    // The authored grotto keeps the first place in the array and its reach comes right after it;
    // the checks below depend on that order.
    const FZorvChamber& Grotto = A.Chambers[0];
    const FZorvChamber& Reach = A.Chambers[1];
    EXPECT_EQ(Reach.Tag, FName("GrottoReach"));
    EXPECT_EQ(Reach.HalfExtents.Z, 330.0);
    // The reach's floor lies 40 cm below the grotto's.
    EXPECT_NEAR(Reach.Center.Z - Reach.HalfExtents.Z, Grotto.Center.Z - Grotto.HalfExtents.Z - 40.0, 1e-6);
    // The authored grotto's roughness is drawn within 0.8 .. 1.25 of the level's.
    EXPECT_GE(Grotto.Roughness, 60.f * 0.8f - 1e-4f);
    EXPECT_LE(Grotto.Roughness, 60.f * 1.25f + 1e-4f);
    EXPECT_FALSE(ZorvGeology::OverlapsChamber(A, FVector(-4000, -4000, -2000), FVector(10, 10, 10), 0.0));
    EXPECT_TRUE(ZorvGeology::OverlapsChamber(A, Grotto.Center, FVector(10, 10, 10), 0.0));
}

UZorvGeoMaterial* Material(const char* Id, EZorvGeoPlacement Placement, float Min, float Max, float Hardness = 10.f)
{
    UZorvGeoMaterial* M = NewObject<UZorvGeoMaterial>();
    M->MaterialId = FName(Id);
    M->Placement = Placement;
    M->DepthRange = FFloatInterval(Min, Max);
    M->Hardness = Hardness;
    return M;
}

TEST(ZorvSiteTerrainPalette, MaterialsBecomePaletteStrataVeinsAndWetBands)
{
    TArray<TObjectPtr<UZorvGeoMaterial>> Materials = {
        Material("Turf", EZorvGeoPlacement::Surface, 0.f, 0.3f, 1.f),  Material("Shale", EZorvGeoPlacement::Stratum, 4.f, 12.f, 80.f),
        Material("Sand", EZorvGeoPlacement::Stratum, 0.f, 4.f),        Material("CoalSeam", EZorvGeoPlacement::Vein, 5.f, 40.f),
        Material("Crust", EZorvGeoPlacement::Deep, 0.f, 0.f),          Material("Hearth", EZorvGeoPlacement::Deep, 0.f, 0.f),
    };
    TArray<FZorvVoxelMaterialInfo> Palette;
    FZorvTerrainConfig Config;
    // This floor is too shallow and gets lowered to -2440. The second config starts at -3000,
    // which is deep enough already and stays.
    Config.SiteMinVoxel.Z = -400;
    TArray<FVector2D> WetBands;
    AZorvSiteTerrain::BuildPaletteAndStrata(Materials, Palette, Config, WetBands);

    // Six materials and air. A material's index is its place in the list plus one, so Turf is 1
    // and Hearth 6.
    ASSERT_EQ(Palette.size(), 7u);
    EXPECT_EQ(Palette[1].Color.A, 0);   // the surface material
    EXPECT_EQ(Palette[2].Color.A, 255); // hardness 80
    EXPECT_EQ(Palette[3].Color.A, 34);  // hardness 10
    EXPECT_EQ(Config.SurfaceMaterial, 1);
    ASSERT_EQ(Config.Strata.size(), 2u);
    EXPECT_EQ(Config.Strata[0].PaletteIndex, 3); // sand, shallowest first
    EXPECT_EQ(Config.Strata[1].PaletteIndex, 2);
    EXPECT_EQ(Config.Strata[0].MaxRiseM, 1000.f);
    ASSERT_EQ(Config.Veins.size(), 1u);
    // The 3 is the coal's place in the list counted from 0, one less than its palette index.
    EXPECT_EQ(Config.Veins[0].SeedOffset, 5 + 13 * 3);
    EXPECT_EQ(Config.DeepMaterial, 6); // the later deep material
    ASSERT_EQ(WetBands.size(), 2u);
    // The first band runs from 0.2 m above the surface to the end of the turf's range at 0.3 m.
    // The second reaches 0.5 m to each side of the shale's bottom at 12 m; the sand's bottom at 4
    // m gets none.
    EXPECT_NEAR(WetBands[0].X, -0.2, 1e-9);
    EXPECT_NEAR(WetBands[0].Y, 0.3, 1e-9);
    EXPECT_NEAR(WetBands[1].X, 11.5, 1e-9);
    EXPECT_NEAR(WetBands[1].Y, 12.5, 1e-9);
    EXPECT_EQ(Config.SiteMinVoxel.Z, -2440);
    EXPECT_EQ(Config.ClaimColumnDepthM, 40.f);

    TArray<TObjectPtr<UZorvGeoMaterial>> One = {Material("Clay", EZorvGeoPlacement::Stratum, 0.f, 3.f, 1.f)};
    FZorvTerrainConfig Deep;
    Deep.SiteMinVoxel.Z = -3000;
    // Palette and WetBands still hold the first result. A size of 2 afterwards, air and clay,
    // shows that the palette is rebuilt and not added to.
    AZorvSiteTerrain::BuildPaletteAndStrata(One, Palette, Deep, WetBands);
    EXPECT_EQ(Palette.size(), 2u);
    EXPECT_EQ(Palette[1].Color.A, 8); // hardness 1
    EXPECT_EQ(Deep.Strata.size(), 1u);
    EXPECT_TRUE(Deep.Veins.empty());
    EXPECT_EQ(Deep.SiteMinVoxel.Z, -3000);
}
} // namespace
