#include "ZorvTerrain/Private/ZorvChamberFinish.h"
#include "Engine/Core/RandomStream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr int32 NumVoxels = 32 * 32 * 32;
constexpr int32 OriginZ = -300;

struct FChunkBytes
{
    std::vector<int8> Density = std::vector<int8>(NumVoxels, 100);
    std::vector<uint8> Material = std::vector<uint8>(NumVoxels, 3);
};

struct FCase
{
    float Cm;
    uint8 Lining;
    /// The ground's distance below the voxel's column, cm (beyond 100: deep).
    float BelowCm;
    int32 Density;
    int32 Material;
};
} // namespace

// Each cut voxel from the rule: density floor(32 F + 0.5) held to [-127, 127], F the smaller
// of the chamber's scaled distance (cm / 25) and the ground's; four voxel lengths or more
// leaves the voxel as it was, within three the lining shows, at -64 or below it is air. Ground
// density 100, material 3; one voxel in each block, one block a case, one case a column.
TEST(ZorvChamberFinish, FinishesEachVoxelByTheRuleOneAtATimeAndEightAtATime)
{
    const float Inf = std::numeric_limits<float>::infinity();
    const FCase Cases[] = {
        {50.0f, 7, 500.0f, 64, 7},     {80.0f, 7, 500.0f, 102, 3},    {99.0f, 7, 500.0f, 127, 3},   {100.0f, 7, 500.0f, 100, 3},
        {-49.0f, 7, 500.0f, -63, 7},   {-50.0f, 7, 500.0f, -64, 0},   {-60.0f, 7, 500.0f, -77, 0},  {-200.0f, 7, 500.0f, -127, 0},
        {10.0f, 0, 500.0f, 13, 3},     {FLT_MAX, 7, 500.0f, 100, 3},  {Inf, 7, 500.0f, 100, 3},     {-1.0e5f, 7, 500.0f, -127, 0},
        {50.0f, 7, 25.0f, 32, 7},      {50.0f, 7, -40.0f, -51, 7},    {90.0f, 9, 60.0f, 77, 3},     {74.0f, 9, 80.0f, 95, 9},
        {50.0f, 7, -60.0f, -77, 0},
    };
    constexpr int32 NumCases = sizeof(Cases) / sizeof(Cases[0]);
    for (const bool bWide : {false, true})
    {
        if (bWide && !FZorvChamberFinish::HasWide())
        {
            continue;
        }
        for (const bool bNearest : {false, true})
        {
            for (const bool bDeep : {true, false})
            {
                FChunkBytes Bytes;
                float Heights[32 * 32];
                for (float& H : Heights)
                {
                    H = 25.0f * OriginZ + 5000.0f;
                }
                std::vector<int32> Blocks;
                std::vector<int32> CaseOf;
                std::vector<float> Cm;
                std::vector<float> Smallest(NumVoxels, FLT_MAX);
                std::vector<uint8> Lining(NumVoxels, 0);
                int32 Voxel[NumCases];
                for (int32 C = 0; C < NumCases; ++C)
                {
                    if (bDeep && Cases[C].BelowCm < 100.0f)
                    {
                        continue;
                    }
                    // Sixteen blocks a row along X, voxel K = 5 of each (X + 1, Z + 1).
                    const int32 Block = 2 * (C % 16) + 64 * (1 + C / 16) + 1024 * 4;
                    Voxel[C] = Block + FZorvChamberFinish::BlockVoxel[5];
                    Heights[Voxel[C] & 1023] = 25.0f * static_cast<float>(OriginZ + 5) + Cases[C].BelowCm;
                    Blocks.push_back(Block);
                    CaseOf.push_back(C);
                    for (int32 K = 0; K < 8; ++K)
                    {
                        Cm.push_back(K == 5 ? Cases[C].Cm : 1.0e4f);
                    }
                    Smallest[Voxel[C]] = Cases[C].Cm * 0.04f;
                    Lining[Voxel[C]] = Cases[C].Lining;
                }
                const FZorvChamberFinish Finish(Heights, OriginZ, bDeep, Bytes.Density.data(), Bytes.Material.data(), bWide);
                if (bNearest)
                {
                    Finish.FromNearest(Blocks.data(), static_cast<int32>(Blocks.size()), Smallest.data(), Lining.data());
                }
                else
                {
                    // A chamber of each case's lining, one block each.
                    for (size_t J = 0; J < Blocks.size(); ++J)
                    {
                        Finish.FromDistances(Blocks.data() + J, 1, Cm.data() + 8 * J, Cases[CaseOf[J]].Lining);
                    }
                }
                int32 Changed = 0;
                for (int32 C = 0; C < NumCases; ++C)
                {
                    if (bDeep && Cases[C].BelowCm < 100.0f)
                    {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << "case " << C << " wide " << bWide << " nearest " << bNearest << " deep " << bDeep);
                    EXPECT_EQ(Bytes.Density[Voxel[C]], Cases[C].Density);
                    EXPECT_EQ(Bytes.Material[Voxel[C]], Cases[C].Material);
                }
                for (int32 I = 0; I < NumVoxels; ++I)
                {
                    Changed += Bytes.Density[I] != 100 || Bytes.Material[I] != 3;
                }
                // Only the cases' voxels that a chamber reaches change; the blocks' others lie far.
                EXPECT_EQ(Changed, bDeep ? 9 : 14);
            }
        }
    }
}

// Eight voxels at a time against one at a time over random chunks: distances either side of
// four and three voxel lengths, of the rounding points and of air, far inside, beyond the
// largest float and none; linings and none; ground near and far; blocks in any order.
TEST(ZorvChamberFinish, EightAtATimeIsOneAtATimeBitForBit)
{
    if (!FZorvChamberFinish::HasWide())
    {
        GTEST_SKIP() << "this processor finishes one voxel at a time only";
    }
    FRandomStream Random(90517);
    const auto Near = [&Random](float Point) {
        // A point, or a float a few steps either side of it.
        float V = Point;
        const int32 Steps = Random.RandRange(-3, 3);
        for (int32 S = 0; S < std::abs(Steps); ++S)
        {
            V = std::nextafter(V, Steps > 0 ? FLT_MAX : -FLT_MAX);
        }
        return V;
    };
    const auto ScaledDistance = [&]() {
        switch (Random.RandRange(0, 7))
        {
        case 0:
            return Near(4.0f);
        case 1:
            return Near(3.0f);
        case 2:
            // Where 32 F + 0.5 turns to the next integer.
            return Near((static_cast<float>(Random.RandRange(-140, 140)) - 0.5f) / 32.0f);
        case 3:
            return Near(-2.0f);
        case 4:
            return Random.FRandRange(-6.0f, 6.0f);
        case 5:
            return Random.RandBool() ? FLT_MAX : std::numeric_limits<float>::infinity();
        case 6:
            // Far inside, as deep as the ground's distance ever lies.
            return Random.FRandRange(-4.0e3f, -1.0e2f);
        default:
            return Random.FRandRange(-1.0e3f, 1.0e3f);
        }
    };
    int32 Compared = 0;
    for (int32 Round = 0; Round < 24; ++Round)
    {
        const bool bDeep = Round % 2 == 0;
        const int32 Z0 = Random.RandRange(-400, 40);
        float Heights[32 * 32];
        for (float& H : Heights)
        {
            const int32 Kind = Random.RandRange(0, 2);
            H = Kind == 0 ? 25.0f * static_cast<float>(Z0 + Random.RandRange(-8, 40)) + 25.0f * Near(static_cast<float>(Random.RandRange(-4, 4)) / 32.0f)
                          : Kind == 1 ? Random.FRandRange(25.0f * Z0 - 300.0f, 25.0f * Z0 + 1100.0f) : 25.0f * Z0 + 5000.0f;
        }
        FChunkBytes Bytes;
        for (int32 I = 0; I < NumVoxels; ++I)
        {
            Bytes.Density[I] = static_cast<int8>(Random.RandRange(-127, 127));
            Bytes.Material[I] = static_cast<uint8>(Random.RandRange(0, 12));
        }
        // A random half of the chunk's blocks in a random order.
        std::vector<int32> Blocks;
        for (int32 B = 0; B < NumVoxels / 8; ++B)
        {
            if (Random.RandBool())
            {
                Blocks.push_back(2 * (B & 15) + 64 * ((B >> 4) & 15) + 2048 * (B >> 8));
            }
        }
        for (size_t J = Blocks.size(); J > 1; --J)
        {
            std::swap(Blocks[J - 1], Blocks[Random.RandRange(0, static_cast<int32>(J) - 1)]);
        }
        const int32 NumBlocks = static_cast<int32>(Blocks.size());
        std::vector<float> Cm(8 * Blocks.size());
        std::vector<float> Smallest(NumVoxels, FLT_MAX);
        std::vector<uint8> Lining(NumVoxels, 0);
        for (float& D : Cm)
        {
            D = ScaledDistance() * 25.0f;
            if (Random.RandRange(0, 30) == 0)
            {
                D = std::numeric_limits<float>::quiet_NaN();
            }
        }
        for (const int32 Block : Blocks)
        {
            for (const int32 K : FZorvChamberFinish::BlockVoxel)
            {
                Smallest[Block + K] = ScaledDistance();
                Lining[Block + K] = Random.RandBool() ? 0 : static_cast<uint8>(Random.RandRange(1, 12));
            }
        }
        const uint8 ChamberLining = Round % 3 == 0 ? 0 : static_cast<uint8>(Random.RandRange(1, 12));
        for (const bool bNearest : {false, true})
        {
            FChunkBytes Out[2] = {Bytes, Bytes};
            for (int32 W = 0; W < 2; ++W)
            {
                const FZorvChamberFinish Finish(Heights, Z0, bDeep, Out[W].Density.data(), Out[W].Material.data(), W == 1);
                if (bNearest)
                {
                    Finish.FromNearest(Blocks.data(), NumBlocks, Smallest.data(), Lining.data());
                }
                else
                {
                    Finish.FromDistances(Blocks.data(), NumBlocks, Cm.data(), ChamberLining);
                }
            }
            for (int32 I = 0; I < NumVoxels; ++I)
            {
                ASSERT_EQ(Out[1].Density[I], Out[0].Density[I]) << "voxel " << I << " round " << Round << " nearest " << bNearest;
                ASSERT_EQ(Out[1].Material[I], Out[0].Material[I]) << "voxel " << I << " round " << Round << " nearest " << bNearest;
                Compared += Out[0].Density[I] != Bytes.Density[I] || Out[0].Material[I] != Bytes.Material[I];
            }
        }
    }
    // The rounds changed voxels enough for the comparison to mean something.
    EXPECT_GT(Compared, 100000);
}
