/*
 * Checks noise values, cave hashes, cave wall distances and surface heights against tables of
 * fixed expected numbers. Each test walks its own table and prints the row's inputs on a mismatch,
 * so a failure names the point that moved. The cave and surface tests build a fresh object for
 * each row, so no row depends on the one before it. Hashes must match to the bit, while
 * floating-point results are allowed a small rounding error.
 */
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvValueNoise.h"
#include "ZorvTerrain/Public/ZorvChamber.h"

#include <gtest/gtest.h>

// Values worked out by golden/terrain_golden.py from the formulas alone, never by the code under
// test: a change to any constant or step of these shapes moves every site's ground under old
// saves and splits mixed-version co-op, so it has to show here first.

TEST(ZorvTerrainGolden, ValueNoiseAtATableOfPoints)
{
    struct FCase
    {
        int32 X, Y, Z;
        float Value;
    };
    // The rows take in the origin and its neighbours, negative values on each axis, and both ends
    // of the int32 range. At X = 2147483647 a signed step to X + 1 would overflow, which is
    // undefined in C++, so that row guards the lattice arithmetic as well as the value.
    const FCase Cases[] = {
        {0, 0, 0, -0.507820249f},
        {1, 0, 0, -0.339616239f},
        {0, 1, 1, -0.0884756148f},
        {1, 1, 1, -0.106333449f},
        {-1, 0, 0, -0.449141711f},
        {-1, -1, -1, -0.241673335f},
        {7, -3, 12, -0.00958837569f},
        {-40, 25, -9, -0.44534409f},
        {123, 456, -789, -0.0771248341f},
        {2147483647, -2147483648, 5, 0.00793278217f},
        {-100000, 99999, 31, -0.0172770321f},
        {64, 65, -66, -0.225803003f},
    };
    for (const FCase& Case : Cases)
    {
        // EXPECT_FLOAT_EQ accepts a difference of up to four units in the last place, so the table
        // needs nine significant digits to pin a float.
        EXPECT_FLOAT_EQ(ZorvTerrain::ValueNoise(Case.X, Case.Y, Case.Z), Case.Value) << Case.X << ", " << Case.Y << ", " << Case.Z;
    }
}

TEST(ZorvTerrainGolden, CaveShapeHashes)
{
    struct FCase
    {
        const char* Tag;
        uint32 Index;
        int32 Seed;
        uint32 Hash;
    };
    // The rows vary one input at a time as well as together. Hall with seed 11 has four different
    // hashes for indices 1 to 4, and Hall at index 1 goes from 0x9EDCA6D5 to 0xBFA5A102 when the
    // seed goes from 11 to 13.
    const FCase Cases[] = {
        {"None", 1, 0, 0xEFEF3F8Bu},
        {"None", 9, 0, 0x5BE74FE8u},
        {"Hall", 1, 11, 0x9EDCA6D5u},
        {"Hall", 2, 11, 0x91C94295u},
        {"Hall", 3, 11, 0xF3D122BCu},
        {"Hall", 4, 11, 0xFEE0C558u},
        {"Hall", 1, 13, 0xBFA5A102u},
        {"Gallery", 1, -7, 0xE15EE755u},
        {"Gallery", 9, 123456, 0x297646C2u},
        {"Grotto", 4, 2147483647, 0x5CFEDC3Bu},
    };
    for (const FCase& Case : Cases)
    {
        FZorvChamber Cave;
        Cave.Shape = 1;
        Cave.Tag = FName(Case.Tag);
        EXPECT_EQ(Cave.ShapeHash(Case.Index, Case.Seed), Case.Hash) << Case.Tag << " " << Case.Index << " " << Case.Seed;
    }
}

TEST(ZorvTerrainGolden, SmoothCaveDistancesWithTheirBulges)
{
    struct FCase
    {
        const char* Tag;
        int32 Seed;
        FVector Point;
        double Distance;
    };
    // Distances are in cm and negative inside the cave, whose centre and half extents are set in
    // the loop below. The point at Z = -1760 is 260 below the centre with a half extent of 250,
    // which gives 10. At (100, 520, -1550) Hall reads 20, which is 320 - 300, while Gallery with
    // seed 11 reads -24.7158 because its wall bulges out past the point.
    const FCase Cases[] = {
        {"Hall", 11, FVector(100, 200, -1500), -249.2308},
        {"Hall", 11, FVector(300, 200, -1500), -156.3980},
        {"Hall", 11, FVector(100, 400, -1400), -58.6006},
        {"Hall", 11, FVector(-250, 0, -1600), 6.9493},
        {"Hall", 11, FVector(520, 380, -1300), 130.7366},
        {"Hall", 11, FVector(100, 200, -1760), 10.0000},
        {"Hall", 11, FVector(700, 200, -1500), 132.1614},
        {"Gallery", 5, FVector(-150, 480, -1650), 10.5270},
        {"Hall", 11, FVector(-330, 100, -1740), 63.0349},
        {"Hall", 11, FVector(-330, 100, -1680), 36.2027},
        {"Hall", 11, FVector(500, 200, -1550), -3.3393},
        {"Hall", 13, FVector(500, 200, -1550), -4.0928},
        {"Gallery", 11, FVector(500, 200, -1550), -30.3276},
        {"Hall", 11, FVector(100, 520, -1550), 20.0000},
        {"Hall", 13, FVector(100, 520, -1550), 20.0000},
        {"Gallery", 11, FVector(100, 520, -1550), -24.7158},
        {"Hall", 11, FVector(-300, 200, -1550), 0.0000},
        {"Hall", 13, FVector(-300, 200, -1550), -27.1008},
        {"Gallery", 11, FVector(-300, 200, -1550), -0.6052},
        {"Hall", 11, FVector(100, -120, -1550), -17.6570},
        {"Hall", 13, FVector(100, -120, -1550), -7.2044},
        {"Gallery", 11, FVector(100, -120, -1550), 20.0000},
        {"Hall", 11, FVector(420, 450, -1600), 23.4495},
        {"Hall", 13, FVector(420, 450, -1600), 23.4495},
        {"Gallery", 11, FVector(420, 450, -1600), -0.1827},
        {"Hall", 11, FVector(-200, -50, -1650), 20.5511},
        {"Hall", 13, FVector(-200, -50, -1650), -57.4453},
        {"Gallery", 11, FVector(-200, -50, -1650), -49.8603},
        {"Hall", 11, FVector(450, 0, -1500), -0.1190},
        {"Hall", 13, FVector(450, 0, -1500), 3.9042},
        {"Gallery", 11, FVector(450, 0, -1500), 6.0333},
        {"Hall", 11, FVector(20, -100, -1600), -15.8422},
        {"Hall", 13, FVector(20, -100, -1600), -22.1705},
        {"Gallery", 11, FVector(20, -100, -1600), 0.0000},
        {"Hall", 11, FVector(60, -60, -1700), -31.1021},
        {"Hall", 13, FVector(60, -60, -1700), -27.4742},
        {"Gallery", 11, FVector(60, -60, -1700), -16.7791},
        {"Hall", 11, FVector(260, -100, -1450), 20.9453},
        {"Hall", 13, FVector(260, -100, -1450), 21.7748},
        {"Gallery", 11, FVector(260, -100, -1450), 22.3077},
    };
    for (const FCase& Case : Cases)
    {
        FZorvChamber Cave;
        Cave.Center = FVector(100, 200, -1500);
        Cave.HalfExtents = FVector(400, 300, 250);
        Cave.Shape = 1;
        Cave.Tag = FName(Case.Tag);
        // The table carries four decimals, so a tolerance of 0.001 absorbs its rounding but still
        // shows a wall that moved by a hundredth of a cm.
        EXPECT_NEAR(Cave.SignedDistance(Case.Point, FVector(5, 6, 7), Case.Seed), Case.Distance, 0.001)
            << Case.Tag << " " << Case.Seed << " at (" << Case.Point.X << ", " << Case.Point.Y << ", " << Case.Point.Z << ")";
    }
}

TEST(ZorvTerrainGolden, SurfaceHeightsOfTheDefaultSiteForThreeSeeds)
{
    struct FCase
    {
        int32 Seed;
        float X, Y;
        double Height;
    };
    const FCase Cases[] = {
        {1337, 0.0, 0.0, 31.8803},
        {1337, 1250.0, -775.0, -3.8001},
        {1337, -2900.0, 300.0, -13.0435},
        {1337, -3600.0, 0.0, 0.0000},
        {1337, -3000.0, 1800.0, -4.3153},
        {1337, 4000.0, 4000.0, 17.6271},
        {1337, -6000.0, -3000.0, 2.2926},
        {1337, 275.0, 6350.0, 9.6612},
        {-5, 0.0, 0.0, -8.9506},
        {-5, 1250.0, -775.0, 12.6633},
        {-5, 4000.0, 4000.0, 7.0425},
        {424242, -1000.0, 2500.0, 39.9477},
        {1337, -6800.0, 2300.0, -42.4557},
        {1337, -5000.0, -2700.0, -2.6853},
        {1337, -5000.0, -2850.0, -10.0339},
    };
    for (const FCase& Case : Cases)
    {
        // Only the seed departs from the defaults, so a changed default that feeds the height
        // fails here just as a changed formula does.
        FZorvTerrainConfig Config;
        Config.Seed = Case.Seed;
        const FZorvTerrainGenerator Generator(Config);
        EXPECT_NEAR(Generator.GetSurfaceHeightCm(Case.X, Case.Y), Case.Height, 0.001)
            << "seed " << Case.Seed << " at (" << Case.X << ", " << Case.Y << ")";
    }
}
