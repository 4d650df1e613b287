// The backdrop's grass, rocks, bushes, river stones and fence round the default 128 m site.

#include "Zorvane/Site/ZorvBackdropScatter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
float Flat(int32, int32) { return 0.f; }

FZorvBackdropLand MakeLand() { return FZorvBackdropLand(FZorvBackdropSettings{}, -6400.f, 6400.f, -6400.f, 6400.f, &Flat); }

// Everything after the pines on stream A, in the build's order, hashed per step.
TArray<uint32> SceneryHashes(const FZorvBackdropLand& Land, int32 Seed, TArray<TArray<FTransform>>* OutBoulders = nullptr)
{
    using namespace ZorvBackdropScatter;
    FRandomStream A = MakeStreamA(Seed), B = MakeStreamB(Seed);
    TArray<uint32> Hashes;
    auto Run = [&](int32 Layers, int32 Attempts, bool (*Propose)(const FZorvBackdropLand&, FRandomStream&, FVector2D&, float&), float Sink, bool bTilt) {
        TArray<TArray<FTransform>> Out(static_cast<size_t>(Layers));
        ScatterInstances(
            Land, A, Attempts, [&](FRandomStream& S, FVector2D& P, float& Scale) { return Propose(Land, S, P, Scale); }, Sink, bTilt, Out);
        uint32 Crc = 0;
        for (const auto& Layer : Out)
        {
            Crc = HashInstances(Layer, Crc);
        }
        Hashes.push_back(Crc);
        return Out;
    };
    TArray<TArray<FTransform>> Grass(3);
    PlaceGrass(Land, B, Grass);
    Hashes.push_back(HashInstances(Grass[2], HashInstances(Grass[1], HashInstances(Grass[0]))));
    const auto Boulders = Run(3, 900, &ProposeBoulder, 0.f, true);
    if (OutBoulders)
    {
        *OutBoulders = Boulders;
    }
    Run(1, 70, &ProposeCliffChunk, 40.f, false);
    Run(2, 1400, &ProposeBush, 5.f, false);
    Run(2, 1500, &ProposeEdgeStone, 4.f, true);
    Run(2, 220, &ProposeBedStone, 6.f, true);
    Run(2, 900, &ProposeBankStone, 3.f, true);
    return Hashes;
}

TEST(ZorvBackdropScenery, SameConfigurationSameScenery)
{
    const FZorvBackdropLand Land = MakeLand();
    TArray<TArray<FTransform>> Boulders;
    const TArray<uint32> First = SceneryHashes(Land, 42, &Boulders);
    EXPECT_EQ(First, SceneryHashes(Land, 42));
    EXPECT_NE(First, SceneryHashes(Land, 43));
    // No boulder on the track band, in the river clearing or where the river band is high.
    size_t Count = 0;
    for (const auto& Layer : Boulders)
    {
        for (const FTransform& T : Layer)
        {
            const FVector P = T.GetTranslation();
            EXPECT_LE(Land.RiverBandWeight(float(P.X), float(P.Y)), 0.6f);
            EXPECT_LE(Land.TrackBandWeight(float(P.X), float(P.Y)), 0.f);
            EXPECT_FALSE(ZorvBackdropScatter::IsInRiverClearing(Land, float(P.X), float(P.Y)));
            ++Count;
        }
    }
    EXPECT_GT(Count, 100u);
    EXPECT_LE(Count, 900u);
}

TEST(ZorvBackdropScenery, GrassBandNeedsAllThreeClumps)
{
    const FZorvBackdropLand Land = MakeLand();
    FRandomStream B = ZorvBackdropScatter::MakeStreamB(42);
    TArray<TArray<FTransform>> Two(2);
    ZorvBackdropScatter::PlaceGrass(Land, B, Two);
    EXPECT_TRUE(Two[0].empty() && Two[1].empty());
    EXPECT_EQ(B.FRand(), ZorvBackdropScatter::MakeStreamB(42).FRand()) << "no draws without the third clump";

    TArray<TArray<FTransform>> Three(3);
    ZorvBackdropScatter::PlaceGrass(Land, B, Three);
    size_t Total = 0;
    for (const auto& Layer : Three)
    {
        for (const FTransform& T : Layer)
        {
            const FVector P = T.GetTranslation();
            const float DX = std::max(std::fabs(float(P.X)) - 6400.f, 0.f), DY = std::max(std::fabs(float(P.Y)) - 6400.f, 0.f);
            const float D = std::sqrt(DX * DX + DY * DY);
            EXPECT_GT(D, 40.f);
            EXPECT_LE(D, 4200.f);
        }
        Total += Layer.size();
    }
    // 3 x (3.36 x 6400 + 7056) = 85,680 attempts; clump A takes three quarters.
    EXPECT_GT(Total, 20000u);
    EXPECT_LT(Total, 85680u);
    EXPECT_GT(Three[0].size(), Three[1].size() + Three[2].size());
}

TEST(ZorvBackdropScenery, FenceRunsRoundTheSiteWithOneGate)
{
    const FZorvBackdropLand Land = MakeLand();
    TArray<FTransform> Segments, Posts;
    ZorvBackdropScatter::PlaceFence(Land, Segments, Posts);
    // Sides of 12,920 cm: 65 segments each; the west side's gate leaves the segments whose
    // middles lie within 4.2 m of the centre open (five of 198.8 cm), closed by one post at
    // the gap's first edge, 30 steps down from the north-west corner.
    EXPECT_EQ(Segments.size(), size_t(4 * 65 - 5));
    ASSERT_EQ(Posts.size(), 1u);
    EXPECT_NEAR(Posts[0].GetTranslation().X, -6460.0, 1e-3);
    EXPECT_NEAR(Posts[0].GetTranslation().Y, 6460.0 - 30.0 * 12920.0 / 65.0, 1e-2);
    EXPECT_NEAR(Posts[0].GetTranslation().Z, -8.0, 1e-3);
    for (const FTransform& S : Segments)
    {
        EXPECT_NEAR(S.GetScale3D().X, 12920.0 / 65.0 / 200.0, 1e-4) << "flat ground: the segment spans its step";
    }
}
} // namespace
