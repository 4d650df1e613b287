/*
 * Pins the terrain generator to fixed numbers, working from its seeded draws up to the voxels it
 * finally yields. Each test holds a table of cases, builds a fresh generator from a configuration,
 * and compares public fields or sampling results with the rows, so no state carries over between
 * cases. The early tests check the inputs to the ground shape (fold axes, faults, stratum shapes),
 * and the later ones check what comes out: stratum bottoms, density and material, and a signature.
 * When several fail together, start with the earliest, since the later values build on those
 * draws.
 */
#include "ZorvTerrain/Private/ZorvFault.h"
#include "ZorvTerrain/Private/ZorvStratumShape.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"

#include <gtest/gtest.h>

// The site generator's random draws, fold tables, strata, materials and ground signatures,
// worked out by golden/terrain_golden.py from the formulas alone (never by the code under
// test). Any change here moves every site's ground under old saves.

namespace
{
// The golden script's layered site: a top layer, four folded strata, a deep material and two
// veins, each with its own palette index so a wrong pick shows.
FZorvTerrainConfig LayeredSite(int32 Seed)
{
    // Anything not set here, such as Folds and the remaining vein fields, keeps its default.
    // Changing a default in the configuration can therefore move the layered tables even though
    // this function stays the same.
    FZorvTerrainConfig Config;
    Config.Seed = Seed;
    Config.SurfaceMaterial = 8;
    // Order matters: a stratum's position here is the Index used in the shape and bottom tables.
    // The first number is the material expected from SampleVoxel and the second is the depth that
    // comes back as BaseM, so index 2 is material 3 with its base at 12.
    Config.Strata = {{1, 1.0f, 1000.0f}, {2, 4.0f, 1000.0f}, {3, 12.0f, 1000.0f}, {4, 40.0f, 1000.0f}};
    Config.DeepMaterial = 5;
    FZorvVein Vein;
    Vein.PaletteIndex = 6;
    Vein.MinDepthM = 0;
    Vein.MaxDepthM = 30;
    // Both entries start as copies of one vein and share its depth range. The second then differs
    // only in SeedOffset and PaletteIndex, so a voxel showing 6 or 7 tells which vein was picked.
    Config.Veins = {Vein, Vein};
    Config.Veins[1].SeedOffset = 3;
    Config.Veins[1].PaletteIndex = 7;
    return Config;
}
} // namespace

TEST(ZorvTerrainGolden, FoldDipAndChamberDrawsOfThreeSeeds)
{
    struct FCase
    {
        int32 Seed;
        // Directions are held as cosine and sine pairs, so a flipped sign or a wrong quadrant
        // shows up. Each pair has unit length: for 1337, 0.9151558² + 0.4031004² is 1 within
        // rounding.
        double FoldCos, FoldSin, DipCos, DipSin;
        double OffX, OffY, OffZ;
        int32 ChamberSeed;
        int32 NumFaults;
    };
    const FCase Cases[] = {
        {1337, 0.9151558, 0.4031004, -0.9603822, 0.2786864, -8.18144, -56.95747, -4.31840, 2000812289, 1},
        {-5, 0.0408784, 0.9991641, -0.2851506, -0.9584827, 49.79203, 58.39050, -51.01044, 1283108865, 0},
        {424242, -0.9972694, 0.0738493, 0.9999744, -0.0071499, 36.72945, 37.04770, 13.39836, 1234253825, 0},
    };
    for (const FCase& Case : Cases)
    {
        FZorvTerrainConfig Config;
        Config.Seed = Case.Seed;
        const FZorvTerrainGenerator G(Config);
        SCOPED_TRACE(Case.Seed);
        EXPECT_NEAR(G.FoldAxisCos, Case.FoldCos, 1e-6);
        EXPECT_NEAR(G.FoldAxisSin, Case.FoldSin, 1e-6);
        EXPECT_NEAR(G.DipDirCos, Case.DipCos, 1e-6);
        EXPECT_NEAR(G.DipDirSin, Case.DipSin, 1e-6);
        // The offsets run to tens of units and are listed to five decimals, hence a wider
        // tolerance than for the unit directions. The chamber seed below is an integer and must
        // match exactly.
        EXPECT_NEAR(G.FoldOffset.X, Case.OffX, 1e-4);
        EXPECT_NEAR(G.FoldOffset.Y, Case.OffY, 1e-4);
        EXPECT_NEAR(G.FoldOffset.Z, Case.OffZ, 1e-4);
        EXPECT_EQ(G.ChamberSeed, Case.ChamberSeed);
        EXPECT_EQ(static_cast<int32>(G.Faults.size()), Case.NumFaults);
    }
}

TEST(ZorvTerrainGolden, FaultsDrawnForTwoSeeds)
{
    struct FCase
    {
        int32 Seed, Index;
        double PX, PY, NX, NY;
        float Throw, DipCot, RefDepthM;
    };
    const FCase Cases[] = {
        {1337, 0, 30.650510, -37.899609, -0.7398077, 0.6728183, -2.609353, 0.2066079, 91.71418},
        {1337, 1, 35.066583, -4.587534, -0.7358608, -0.6771329, -2.560414, 0.1114722, 230.14819},
        {1337, 2, -35.373093, 38.197522, -0.3103193, 0.9506324, -1.943989, 0.1806414, 231.61243},
        {-5, 0, 33.913687, 6.973352, -0.5281265, -0.8491657, 3.683756, 0.2541559, 125.51089},
        {-5, 1, 2.015533, -21.616269, -0.5622604, 0.8269603, 5.461576, 0.1858087, 230.60031},
    };
    for (const int32 Seed : {1337, -5})
    {
        FZorvTerrainConfig Config;
        Config.Seed = Seed;
        // These settings force at least two faults, because the default folds give one for seed
        // 1337 and none for -5, too few to check the draws. Here the same seeds give three and
        // two.
        Config.Folds.MinFaults = 2;
        Config.Folds.MaxFaults = 4;
        Config.Folds.FaultThrowM = 6.0f;
        const FZorvTerrainGenerator G(Config);
        int32 Expected = 0;
        for (const FCase& Case : Cases)
        {
            if (Case.Seed != Seed)
            {
                continue;
            }
            ++Expected;
            // This must come before the indexing below, which would otherwise read past the end of
            // Faults if too few were drawn. A failed ASSERT leaves the whole test, so the
            // remaining rows and seeds go unchecked.
            ASSERT_LT(Case.Index, static_cast<int32>(G.Faults.size())) << Seed;
            const FZorvFault& F = G.Faults[Case.Index];
            SCOPED_TRACE(testing::Message() << "seed " << Seed << " fault " << Case.Index);
            EXPECT_NEAR(F.PX, Case.PX, 1e-5);
            EXPECT_NEAR(F.PY, Case.PY, 1e-5);
            EXPECT_NEAR(F.NX, Case.NX, 1e-6);
            EXPECT_NEAR(F.NY, Case.NY, 1e-6);
            EXPECT_NEAR(F.Throw, Case.Throw, 1e-5);
            EXPECT_NEAR(F.DipCot, Case.DipCot, 1e-6);
            EXPECT_NEAR(F.RefDepthM, Case.RefDepthM, 1e-4);
        }
        // Expected counts the rows seen for this seed, so the table has to list every fault the
        // seed draws. A fault with no row fails here even when all listed ones match.
        EXPECT_EQ(static_cast<int32>(G.Faults.size()), Expected) << Seed;
    }
}

TEST(ZorvTerrainGolden, StratumShapesOfTheLayeredSite)
{
    struct FCase
    {
        int32 Seed, Index;
        // BaseM, AmpM, SwellM, FaultWeight and MinDepthM are the same for both seeds, while
        // DipWeight and MaxDevM differ. A mismatch in only one seed's rows thus points to the
        // seeded draws rather than the stratum formulas.
        float BaseM, AmpM, SwellM, FaultWeight, DipWeight, MaxDevM, MinDepthM;
    };
    const FCase Cases[] = {
        {1337, 0, 1.000000, 0.400000, 0.200000, 0.000000, 0.0008116, 1.371823, 0.650000},
        {1337, 1, 4.000000, 0.771429, 0.462857, 0.000000, 0.0015652, 2.281658, 0.500000},
        {1337, 2, 12.000000, 1.500000, 0.900000, 0.156250, 0.0030435, 4.129672, 0.500000},
        {1337, 3, 40.000000, 3.500000, 2.100000, 1.000000, 0.0071015, 9.641602, 0.500000},
        {-5, 0, 1.000000, 0.400000, 0.200000, 0.000000, 0.0008602, 1.377317, 0.650000},
        {-5, 1, 4.000000, 0.771429, 0.462857, 0.000000, 0.0016589, 2.292253, 0.500000},
        {-5, 2, 12.000000, 1.500000, 0.900000, 0.156250, 0.0032256, 3.984938, 0.500000},
        {-5, 3, 40.000000, 3.500000, 2.100000, 1.000000, 0.0075264, 8.631521, 0.500000},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvTerrainGenerator G(LayeredSite(Case.Seed));
        ASSERT_EQ(G.StrataShapes.size(), 4u);
        const FZorvStratumShape& S = G.StrataShapes[Case.Index];
        SCOPED_TRACE(testing::Message() << "seed " << Case.Seed << " stratum " << Case.Index);
        EXPECT_NEAR(S.BaseM, Case.BaseM, 1e-5);
        EXPECT_NEAR(S.AmpM, Case.AmpM, 1e-5);
        EXPECT_NEAR(S.SwellM, Case.SwellM, 1e-5);
        EXPECT_NEAR(S.FaultWeight, Case.FaultWeight, 1e-5);
        // The weights are as small as 0.0008, so a looser tolerance would hide real changes. The
        // table's seven decimals already use up to half of this one, so new rows need at least as
        // many digits.
        EXPECT_NEAR(S.DipWeight, Case.DipWeight, 1e-7);
        EXPECT_NEAR(S.MaxDevM, Case.MaxDevM, 1e-4);
        EXPECT_NEAR(S.MinDepthM, Case.MinDepthM, 1e-5);
    }
}

TEST(ZorvTerrainGolden, FoldedStratumBottomsOfTheLayeredSite)
{
    struct FCase
    {
        int32 Seed;
        double X, Y;
        int32 Index;
        float BottomM;
    };
    // The last three points of each seed step along (-8.9, 8.1), the normal of fault 0 of seed
    // 1337. With X and Y divided by 100, the middle one lies 10.68 along that normal from (PX,
    // PY), which equals DipCot * (RefDepthM - 40) = 0.2066 * 51.71. So they straddle the fault at
    // stratum 3's base depth: its bottom goes from 38.40 to 36.72, while stratum 1, with zero
    // FaultWeight, moves by only 0.005. Seed -5 has no default fault and stays smooth there.
    const FCase Cases[] = {
        {1337, 0.0, 0.0, 0, 0.87270},
        {1337, 0.0, 0.0, 1, 4.14086},
        {1337, 0.0, 0.0, 2, 11.59313},
        {1337, 0.0, 0.0, 3, 38.85093},
        {1337, 1250.0, -775.0, 0, 0.87073},
        {1337, 1250.0, -775.0, 1, 3.89537},
        {1337, 1250.0, -775.0, 2, 12.43047},
        {1337, 1250.0, -775.0, 3, 37.13642},
        {1337, -4800.0, 3100.0, 0, 1.16942},
        {1337, -4800.0, 3100.0, 1, 4.24446},
        {1337, -4800.0, 3100.0, 2, 11.70082},
        {1337, -4800.0, 3100.0, 3, 38.36615},
        {1337, 5300.0, 6100.0, 0, 1.28257},
        {1337, 5300.0, 6100.0, 1, 4.80090},
        {1337, 5300.0, 6100.0, 2, 13.54035},
        {1337, 5300.0, 6100.0, 3, 43.50842},
        {1337, -2500.0, -5000.0, 0, 0.92408},
        {1337, -2500.0, -5000.0, 1, 3.25768},
        {1337, -2500.0, -5000.0, 2, 10.88026},
        {1337, -2500.0, -5000.0, 3, 37.13285},
        {1337, 2283.5, -3079.2, 0, 0.65000},
        {1337, 2283.5, -3079.2, 1, 3.26058},
        {1337, 2283.5, -3079.2, 2, 10.75691},
        {1337, 2283.5, -3079.2, 3, 38.40205},
        {1337, 2274.6, -3071.1, 0, 0.65000},
        {1337, 2274.6, -3071.1, 1, 3.26294},
        {1337, 2274.6, -3071.1, 2, 10.75908},
        {1337, 2274.6, -3071.1, 3, 37.56363},
        {1337, 2265.7, -3063.0, 0, 0.65000},
        {1337, 2265.7, -3063.0, 1, 3.26539},
        {1337, 2265.7, -3063.0, 2, 10.76132},
        {1337, 2265.7, -3063.0, 3, 36.72430},
        {-5, 0.0, 0.0, 0, 1.10530},
        {-5, 0.0, 0.0, 1, 4.26924},
        {-5, 0.0, 0.0, 2, 11.49500},
        {-5, 0.0, 0.0, 3, 39.06384},
        {-5, 1250.0, -775.0, 0, 1.05782},
        {-5, 1250.0, -775.0, 1, 4.75904},
        {-5, 1250.0, -775.0, 2, 12.98307},
        {-5, 1250.0, -775.0, 3, 40.69440},
        {-5, -4800.0, 3100.0, 0, 0.98231},
        {-5, -4800.0, 3100.0, 1, 3.98428},
        {-5, -4800.0, 3100.0, 2, 11.21448},
        {-5, -4800.0, 3100.0, 3, 39.19812},
        {-5, 5300.0, 6100.0, 0, 0.72062},
        {-5, 5300.0, 6100.0, 1, 3.30678},
        {-5, 5300.0, 6100.0, 2, 10.63037},
        {-5, 5300.0, 6100.0, 3, 40.66745},
        {-5, -2500.0, -5000.0, 0, 1.16806},
        {-5, -2500.0, -5000.0, 1, 3.81949},
        {-5, -2500.0, -5000.0, 2, 12.84756},
        {-5, -2500.0, -5000.0, 3, 39.40971},
        {-5, 2283.5, -3079.2, 0, 0.95272},
        {-5, 2283.5, -3079.2, 1, 4.71887},
        {-5, 2283.5, -3079.2, 2, 12.91920},
        {-5, 2283.5, -3079.2, 3, 41.28019},
        {-5, 2274.6, -3071.1, 0, 0.95226},
        {-5, 2274.6, -3071.1, 1, 4.72216},
        {-5, 2274.6, -3071.1, 2, 12.92623},
        {-5, 2274.6, -3071.1, 3, 41.28581},
        {-5, 2265.7, -3063.0, 0, 0.95178},
        {-5, 2265.7, -3063.0, 1, 4.72543},
        {-5, 2265.7, -3063.0, 2, 12.93331},
        {-5, 2265.7, -3063.0, 3, 41.29155},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvTerrainGenerator G(LayeredSite(Case.Seed));
        // Bottoms are held at a minimum depth. For seed 1337, stratum 0 has base 1 and MaxDevM
        // 1.37, so folding alone could lift it above the surface; the three rows reading 0.65000
        // sit exactly on its MinDepthM.
        EXPECT_NEAR(G.GetStratumBottomM(Case.X, Case.Y, Case.Index), Case.BottomM, 2e-4)
            << "seed " << Case.Seed << " at (" << Case.X << ", " << Case.Y << ") stratum " << Case.Index;
    }
}

TEST(ZorvTerrainGolden, DensitiesAndMaterialsOfTheLayeredSite)
{
    struct FCase
    {
        int32 Seed, X, Y, Z;
        int32 Density;
        int32 Material;
    };
    // Both seeds sample the same voxels, so their rows can be compared. At (-200, 46, -7) seed
    // 1337 gives vein 7 and seed -5 gives stratum 2, showing that a vein replaces the stratum and
    // moves with the seed. Density tops out at 127, the int8 maximum. It does not settle the
    // material by itself: two rows of density 1 expect 1 and 8.
    const FCase Cases[] = {
        {1337, 0, 0, -2, 105, 1},
        {1337, 0, 0, -9, 127, 2},
        {1337, 0, 0, -30, 127, 3},
        {1337, 40, -31, -3, 94, 1},
        {1337, 40, -31, -20, 127, 3},
        {1337, 40, -31, -70, 127, 4},
        {1337, -150, 60, -1, 32, 1},
        {1337, -150, 60, -14, 127, 2},
        {1337, -150, 60, -50, 127, 3},
        {1337, -150, 60, -180, 127, 5},
        {1337, 200, 200, -6, 127, 2},
        {1337, 200, 200, -40, 127, 3},
        {1337, -240, -10, -120, 127, 4},
        {1337, 17, 93, -260, 127, 5},
        {1337, 17, 93, -390, 127, 255},
        {1337, 90, -200, -25, 127, 3},
        {1337, -60, 170, -160, 127, 5},
        {1337, 120, 40, -45, 127, 3},
        {1337, -200, 46, -7, 127, 7},
        {1337, -200, 87, -28, 127, 6},
        {1337, -163, 128, -46, 127, 7},
        {1337, -126, -159, -4, 115, 7},
        {1337, -200, -159, -67, 127, 4},
        {1337, -163, -36, -25, 127, 3},
        {1337, -163, 87, -4, 123, 1},
        {1337, -250, 98, -2, 20, 8},
        {1337, -250, -163, 0, 16, 8},
        {1337, -227, -250, -2, 21, 8},
        {1337, -260, -37, 0, 1, 1},
        {1337, -260, -2, 0, 1, 8},
        {1337, -262, 13, -1, 32, 1},
        {1337, -262, 15, -1, 31, 1},
        {1337, -155, -110, -3, 23, 8},
        {1337, -100, -30, -2, 7, 8},
        {-5, 0, 0, -2, 53, 1},
        {-5, 0, 0, -9, 127, 2},
        {-5, 0, 0, -30, 127, 3},
        {-5, 40, -31, -3, 115, 1},
        {-5, 40, -31, -20, 127, 3},
        {-5, 40, -31, -70, 127, 4},
        {-5, -150, 60, -1, 32, 1},
        {-5, -150, 60, -14, 127, 2},
        {-5, -150, 60, -50, 127, 4},
        {-5, -150, 60, -180, 127, 5},
        {-5, 200, 200, -6, 127, 2},
        {-5, 200, 200, -40, 127, 3},
        {-5, -240, -10, -120, 127, 4},
        {-5, 17, 93, -260, 127, 5},
        {-5, 17, 93, -390, 127, 255},
        {-5, 90, -200, -25, 127, 3},
        {-5, -60, 170, -160, 127, 4},
        {-5, 120, 40, -45, 127, 3},
        {-5, -200, 46, -7, 127, 2},
        {-5, -200, 87, -28, 127, 3},
        {-5, -163, 128, -46, 127, 4},
        {-5, -126, -159, -4, 127, 2},
        {-5, -200, -159, -67, 127, 7},
        {-5, -163, -36, -25, 127, 7},
        {-5, -163, 87, -4, 122, 6},
        {-5, -250, 98, -2, 34, 8},
        {-5, -250, -163, 0, 31, 8},
        {-5, -227, -250, -2, 42, 8},
        {-5, -260, -37, 0, 0, 1},
        {-5, -260, -2, 0, 0, 1},
        {-5, -262, 13, -1, 32, 8},
        {-5, -262, 15, -1, 32, 8},
        {-5, -155, -110, -3, 67, 1},
        {-5, -100, -30, -2, 33, 8},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvTerrainGenerator G(LayeredSite(Case.Seed));
        // No row expects material 0, so a call that left both outputs unwritten would fail even on
        // the rows whose density is 0.
        int8 Density = 0;
        uint8 Material = 0;
        G.SampleVoxel(Case.X, Case.Y, Case.Z, Density, Material);
        EXPECT_EQ(Density, Case.Density) << "seed " << Case.Seed << " voxel " << Case.X << ", " << Case.Y << ", " << Case.Z;
        EXPECT_EQ(Material, Case.Material) << "seed " << Case.Seed << " voxel " << Case.X << ", " << Case.Y << ", " << Case.Z;
    }
}

TEST(ZorvTerrainGolden, GroundSignaturesOfTheDefaultAndLayeredSites)
{
    struct FCase
    {
        int32 Seed;
        int32 Default, Layered;
    };
    // Signatures are compared exactly, and negative values are ordinary int32 results. A mismatch
    // shows that the ground changed but not where; the tables above narrow that down.
    const FCase Cases[] = {
        {1337, -475295948, -1943788032},
        {-5, 318318958, 142197506},
    };
    for (const FCase& Case : Cases)
    {
        FZorvTerrainConfig Config;
        Config.Seed = Case.Seed;
        EXPECT_EQ(FZorvTerrainGenerator(Config).ComputeGroundSignature(), Case.Default) << Case.Seed;
        EXPECT_EQ(FZorvTerrainGenerator(LayeredSite(Case.Seed)).ComputeGroundSignature(), Case.Layered) << Case.Seed;
    }
}
