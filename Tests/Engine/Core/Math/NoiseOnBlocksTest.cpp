#include "Engine/Core/Math/NoiseOnBlocks.h"

#include "Engine/Core/Math/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

// The noise at the corners of a grid's blocks is the single call's bit for bit: lines within one
// lattice cell and across cell edges, negative coordinates, blocks sharing a cell one after the
// other, blocks whose corners lie in different cells (one after the other along a cell's face,
// and in between), and lines too far out for the integer floor (taken one corner at a time).
TEST(NoiseOnBlocks, CornersAreTheSingleNoiseBitForBit)
{
    struct FCase
    {
        float Start[3];
        float Step;
    };
    const FCase Cases[] = {
        {{-12.31f, 7.77f, 902.5f}, 25.0f / 240.0f}, // a chunk's wall noise: ten lines a cell
        {{3.9f, -0.2f, -4.05f}, 0.33f},             // a cell edge every few lines
        {{0.0f, -1.0f, 255.5f}, 1.0f},              // every line in its own cell, on the edges
        {{2.0e9f, 1.0f, 1.0f}, 0.5f},               // beyond the integer floor
    };
    for (const FCase& Case : Cases)
    {
        constexpr int32 Lines = 32;
        float Line[3][Lines];
        for (int32 A = 0; A < 3; ++A)
        {
            for (int32 I = 0; I < Lines; ++I)
            {
                Line[A][I] = Case.Start[A] + Case.Step * static_cast<float>(I) * (A == 1 ? -1.0f : 1.0f);
            }
        }
        // Blocks scattered over the grid; and every block of the grid in order, rows of blocks
        // along a cell's face one after the other, some of them across two faces or three.
        TArray<int32> Scattered[3], InOrder[3];
        for (int32 B = 0; B < 61; ++B)
        {
            Scattered[0].push_back((B * 7) % 31);
            Scattered[1].push_back((B * 3 + B / 5) % 31);
            Scattered[2].push_back(B < 20 ? 4 : (B * 11) % 31);
        }
        for (int32 B = 0; B < 16 * 16 * 16; ++B)
        {
            InOrder[0].push_back(std::min(2 * (B & 15) + (B >> 11), 30));
            InOrder[1].push_back(2 * ((B >> 4) & 15));
            InOrder[2].push_back(2 * (B >> 8) - (B >> 8 & 1));
        }
        for (const TArray<int32>* Blocks : {Scattered, InOrder})
        {
            const TArray<int32>& X = Blocks[0];
            const TArray<int32>& Y = Blocks[1];
            const TArray<int32>& Z = Blocks[2];
            TArray<float> Out(8 * X.size() + 1, 7.0f);
            NoiseOnBlocks::PerlinNoise3D(Line[0], Line[1], Line[2], Lines, X.data(), Y.data(), Z.data(), static_cast<int32>(X.size()), Out.data());
            int32 Mismatches = 0;
            for (size_t B = 0; B < X.size(); ++B)
            {
                for (int32 K = 0; K < 8; ++K)
                {
                    const float Single = FMath::PerlinNoise3D(Line[0][X[B] + (K & 1)], Line[1][Y[B] + ((K >> 1) & 1)], Line[2][Z[B] + (K >> 2)]);
                    Mismatches += std::memcmp(&Single, &Out[8 * B + K], sizeof(float)) != 0 ? 1 : 0;
                }
            }
            EXPECT_EQ(Mismatches, 0) << Case.Start[0] << " " << Case.Step << " " << X.size();
            EXPECT_EQ(Out.back(), 7.0f);
        }
    }
}

// The same over random grids: lines a few to a cell, one to a cell, or anywhere at all (blocks
// whose corners lie cells apart, or in cells that share the low bits of their coordinates),
// about the lattice's wrap from cell 255 to cell 0, and blocks in random order, in runs along a
// line and repeated.
TEST(NoiseOnBlocks, RandomGridsAreTheSingleNoiseBitForBit)
{
    std::mt19937 Random(20261229u);
    std::uniform_real_distribution<float> Unit(0.0f, 1.0f);
    constexpr int32 Lines = 32;
    int32 Mismatches = 0;
    int32 Compared = 0;
    for (int32 Grid = 0; Grid < 400; ++Grid)
    {
        float Line[3][Lines];
        for (int32 A = 0; A < 3; ++A)
        {
            const int32 Kind = static_cast<int32>(Random() % 4);
            const float Start = Kind == 3 ? 256.0f * static_cast<float>(Random() % 8) - 3.0f * Unit(Random) : 600.0f * Unit(Random) - 300.0f;
            const float Step = Kind == 0 ? 0.05f + 0.3f * Unit(Random) : Kind == 1 ? 0.7f + 0.6f * Unit(Random) : 0.1f + 0.4f * Unit(Random);
            for (int32 I = 0; I < Lines; ++I)
            {
                Line[A][I] = Kind == 2 ? 600.0f * Unit(Random) - 300.0f : Start + Step * static_cast<float>(I) * (Random() % 5 == 0 ? -1.0f : 1.0f);
            }
        }
        TArray<int32> X, Y, Z;
        for (int32 B = 0; B < 150; ++B)
        {
            const bool bRun = B > 0 && Random() % 3 == 0;
            X.push_back(bRun ? X.back() : static_cast<int32>(Random() % (Lines - 1)));
            Y.push_back(bRun ? Y.back() : static_cast<int32>(Random() % (Lines - 1)));
            Z.push_back(bRun ? std::min(Z.back() + static_cast<int32>(Random() % 2), Lines - 2) : static_cast<int32>(Random() % (Lines - 1)));
        }
        TArray<float> Out(8 * X.size());
        NoiseOnBlocks::PerlinNoise3D(Line[0], Line[1], Line[2], Lines, X.data(), Y.data(), Z.data(), static_cast<int32>(X.size()), Out.data());
        for (size_t B = 0; B < X.size(); ++B)
        {
            for (int32 K = 0; K < 8; ++K)
            {
                const float Single = FMath::PerlinNoise3D(Line[0][X[B] + (K & 1)], Line[1][Y[B] + ((K >> 1) & 1)], Line[2][Z[B] + (K >> 2)]);
                Mismatches += std::memcmp(&Single, &Out[8 * B + K], sizeof(float)) != 0 ? 1 : 0;
                ++Compared;
            }
        }
    }
    EXPECT_EQ(Mismatches, 0) << "of " << Compared;
}
