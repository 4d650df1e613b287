#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Public/ZorvChamber.h"
#include "ZorvTerrain/ZorvTerrainTestFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ZorvTerrainTestFixtures;

namespace
{
FZorvTerrainConfig MakeLayeredConfig()
{
    FZorvTerrainConfig Config = MakeConfig();
    Config.Folds.MinFaults = 2;
    Config.Folds.MaxFaults = 3;
    Config.Strata = {{1, 0.5f, 1000.0f}, {2, 4.0f, 1000.0f}, {3, 6.0f, 1000.0f}, {5, 14.0f, 1000.0f}, {2, 21.0f, 1000.0f}};
    return Config;
}

FZorvChamber MakeCave(const char* Tag)
{
    FZorvChamber Cave;
    Cave.Center = FVector(100, 200, -1500);
    Cave.HalfExtents = FVector(400, 300, 250);
    Cave.Shape = 1;
    Cave.Tag = FName(Tag);
    return Cave;
}
} // namespace

TEST(ZorvStrata, InterpolateAmplitude)
{
    const TArray<FVector2D> Points = {FVector2D(1, 2), FVector2D(3, 6), FVector2D(3, 10), FVector2D(7, 2)};
    struct FCase
    {
        float Depth, Amp;
    };
    for (const FCase& Case : {FCase{-5, 2}, FCase{1, 2}, FCase{2, 4}, FCase{3, 6}, FCase{5, 6}, FCase{7, 2}, FCase{90, 2}})
    {
        EXPECT_FLOAT_EQ(ZorvTerrain::InterpolateAmplitude(Points, Case.Depth), Case.Amp) << Case.Depth;
    }
    EXPECT_EQ(ZorvTerrain::InterpolateAmplitude({}, 5), 0.0f);
    EXPECT_FLOAT_EQ(ZorvTerrain::InterpolateAmplitude(FZorvStrataFolds().AmplitudeByDepth, 600), 18.0f);
}

// The soft maximum skips log and exp past SoftPlusIsVAboveF, so every float from there to 20
// must be what they give there, which is V itself; at the end itself they give something else
// (the end lies no higher than it must). Below the end it is their value to the bit.
TEST(ZorvStrata, SoftPlusSkipsLogAndExpOnlyWhereTheyGiveItsInput)
{
    // The library's functions at run time, as the generator calls them: a constant argument
    // would be folded by the compiler, rounded once where the library rounds twice.
    const auto Rule = [](float V) {
        volatile float At = V;
        return std::log(1.0f + std::exp(static_cast<float>(At)));
    };
    const float End = ZorvTerrain::SoftPlusIsVAboveF;
    int32 NotV = 0;
    for (float V = std::nextafter(End, 100.0f); V <= 20.0f; V = std::nextafter(V, 100.0f))
    {
        NotV += Rule(V) != V || ZorvTerrain::SoftPlus(V) != V ? 1 : 0;
    }
    EXPECT_EQ(NotV, 0);
    EXPECT_NE(Rule(End), End);
    int32 NotRule = 0;
    for (float V = 12.0f; V <= End; V = std::nextafter(V, 100.0f))
    {
        NotRule += ZorvTerrain::SoftPlus(V) != Rule(V) ? 1 : 0;
    }
    EXPECT_EQ(NotRule, 0);
    struct FCase
    {
        float V, Soft;
    };
    for (const FCase& Case : {FCase{-25.0f, 0.0f}, FCase{-20.0f, Rule(-20.0f)}, FCase{0.0f, Rule(0.0f)}, FCase{3.5f, Rule(3.5f)}, FCase{20.5f, 20.5f}})
    {
        EXPECT_EQ(ZorvTerrain::SoftPlus(Case.V), Case.Soft) << Case.V;
    }
}

TEST(ZorvStrata, NoAmplitudeMeansNoFoldsDipOrSwell)
{
    FZorvTerrainConfig Config = MakeLayeredConfig();
    Config.Folds.AmplitudeByDepth.clear();
    Config.Folds.MaxFaults = 0;
    Config.Folds.MinFaults = 0;
    const FZorvTerrainGenerator Gen(Config);
    for (const FZorvStratumShape& Shape : Gen.StrataShapes)
    {
        EXPECT_EQ(Shape.AmpM, 0.0f);
        EXPECT_EQ(Shape.DipWeight, 0.0f);
        EXPECT_EQ(Shape.SwellM, 0.0f);
    }
    for (int32 I = 0; I < 5; ++I)
    {
        const float Expected = std::max(Config.Strata[I].BottomDepthM, I == 0 ? Config.SurfaceLayerM + 0.3f : 0.5f);
        for (double X : {-3000.0, 0.0, 1700.0})
        {
            EXPECT_FLOAT_EQ(Gen.GetStratumBottomM(X, 0.5 * X, I), Expected) << I;
        }
    }
}

TEST(ZorvStrata, FaultsDisplaceOnlyDeepStrata)
{
    const FZorvTerrainGenerator Gen(MakeLayeredConfig());
    ASSERT_GE(Gen.Faults.size(), 2u);
    EXPECT_EQ(Gen.StrataShapes[1].FaultWeight, 0.0f) << "4 m is above FaultStartM";
    EXPECT_EQ(Gen.StrataShapes[4].FaultWeight, 1.0f) << "21 m is 8 m or more below it";
    EXPECT_GT(Gen.StrataShapes[3].FaultWeight, 0.0f);
    EXPECT_LT(Gen.StrataShapes[3].FaultWeight, 1.0f);
}

TEST(ZorvStrata, BottomsKeepTheirMinimumDepths)
{
    FZorvTerrainConfig Config = MakeLayeredConfig();
    Config.SurfaceLayerM = 0.6f;
    const FZorvTerrainGenerator Gen(Config);
    for (int32 Y = -4000; Y <= 4000; Y += 400)
    {
        for (int32 X = -4000; X <= 4000; X += 400)
        {
            EXPECT_GE(Gen.GetStratumBottomM(X, Y, 0), 0.9f);
            for (int32 I = 1; I < 5; ++I)
            {
                const float Bottom = Gen.GetStratumBottomM(X, Y, I);
                EXPECT_GE(Bottom, 0.5f);
                EXPECT_LE(std::abs(Bottom - Gen.StrataShapes[I].BaseM), Gen.StrataShapes[I].MaxDevM + 1e-4f);
            }
        }
    }
}

TEST(ZorvStrata, FindStratumAndUnfoldedDepth)
{
    FZorvTerrainConfig Config = MakeLayeredConfig();
    Config.Folds.MinFaults = Config.Folds.MaxFaults = 0;
    const FZorvTerrainGenerator Gen(Config);
    FZorvColumnCache Cache(600, -350);
    const float Bottoms[5] = {Gen.GetStratumBottomM(600, -350, 0), Gen.GetStratumBottomM(600, -350, 1), Gen.GetStratumBottomM(600, -350, 2),
                              Gen.GetStratumBottomM(600, -350, 3), Gen.GetStratumBottomM(600, -350, 4)};
    for (int32 I = 1; I < 5; ++I)
    {
        ASSERT_LT(Bottoms[I - 1], Bottoms[I] - 0.02f) << "this column's bottoms do not cross";
    }
    float Unfolded = 0;
    // Just above and at each bottom.
    for (int32 I = 0; I < 5; ++I)
    {
        EXPECT_EQ(Gen.FindStratum(Cache, Bottoms[I] - 0.01f, Unfolded), I);
        EXPECT_LE(Unfolded, Gen.StrataShapes[I].BaseM);
        EXPECT_EQ(Gen.FindStratum(Cache, Bottoms[I], Unfolded), I + 1);
        EXPECT_NEAR(Unfolded, Gen.StrataShapes[I].BaseM, 1e-3f) << "a bottom unfolds onto its base depth";
    }
    // Below every stratum: index N, and the depth continues linearly from the last base.
    EXPECT_EQ(Gen.FindStratum(Cache, Bottoms[4] + 7.0f, Unfolded), 5);
    EXPECT_NEAR(Unfolded, 21.0f + 7.0f, 1e-3f);
    EXPECT_EQ(Gen.GetStratumBottomM(0, 0, -1), 0.0f);
    EXPECT_EQ(Gen.GetStratumBottomM(0, 0, 5), 0.0f);
    // Another cache at the same column answers the same.
    FZorvColumnCache Other(600, -350);
    for (int32 I = 0; I < 5; ++I)
    {
        EXPECT_EQ(Gen.GetCachedStratumBottomM(Other, I), Bottoms[I]);
    }
    EXPECT_EQ(Other.ValidMask, 0x1Fu);
}

TEST(ZorvStrata, RiseLimit)
{
    FZorvTerrainConfig Config = MakeLayeredConfig();
    const FZorvTerrainGenerator Free(Config);
    Config.Strata[1].MaxRiseM = 100;
    Config.Strata[2].MaxRiseM = 0.2f;
    const FZorvTerrainGenerator Limited(Config);
    EXPECT_EQ(Limited.StrataShapes[1].RiseBiasM, 0.0f);
    EXPECT_GT(Limited.StrataShapes[2].RiseBiasM, 0.0f) << "MaxRiseM below 0.6 x amplitude";
    int32 Differs = 0;
    for (double X = -2000; X <= 2000; X += 250)
    {
        EXPECT_EQ(Free.GetStratumBottomM(X, 123, 1), Limited.GetStratumBottomM(X, 123, 1)) << "100 m and more rise without limit";
        const float Bottom = Limited.GetStratumBottomM(X, 123, 2);
        EXPECT_GE(Bottom, 6.0f - 0.2f - 1e-4f);
        Differs += Bottom != Free.GetStratumBottomM(X, 123, 2) ? 1 : 0;
    }
    EXPECT_GT(Differs, 0);
}

TEST(ZorvStrata, StrataKeepClearOfChambers)
{
    FZorvTerrainConfig Config = MakeLayeredConfig();
    Config.Chambers = {MakeCave("Keep")};
    const FZorvTerrainGenerator Gen(Config);
    ASSERT_EQ(Gen.ChamberFootprints.size(), 1u);
    const FZorvChamberFootprint& Print = Gen.ChamberFootprints[0];
    EXPECT_FLOAT_EQ(Print.BottomDepthM, 17.5f);
    EXPECT_FLOAT_EQ(Print.TopDepthM, (1500.0f - 250.0f - 165.0f) * 0.01f);
    // The 14 m stratum lies within 2.5 m of the chamber's band: it is held at its base over it.
    bool bKept = false;
    for (const FZorvChamberKeep& Keep : Gen.ChamberKeeps[3])
    {
        bKept |= Keep.Side == 0;
    }
    EXPECT_TRUE(bKept);
    EXPECT_NEAR(Gen.GetStratumBottomM(100, 200, 3), 14.0f, 1e-4f);
    // Over the chamber the 6 m stratum stays 2.5 m above its padded top, the 21 m one 2.5 m below its floor.
    EXPECT_LE(Gen.GetStratumBottomM(100, 200, 2), Print.TopDepthM - 2.5f + 1e-3f);
    EXPECT_GE(Gen.GetStratumBottomM(100, 200, 4), Print.BottomDepthM + 2.5f - 1e-3f);
}

TEST(ZorvStrata, ShiftFollowsTheUnfoldedDepth)
{
    const FZorvTerrainGenerator Gen(MakeLayeredConfig());
    const FVector P(250, 125, -700);
    const float Depth = (Gen.GetSurfaceHeightCm(250, 125) + 700.0f) * 0.01f;
    FZorvColumnCache Cache(250, 125);
    float Unfolded = 0;
    Gen.FindStratum(Cache, Depth, Unfolded);
    EXPECT_NEAR(Gen.GetStrataShiftM(P), Unfolded - Depth, 1e-5f);

    FZorvTerrainConfig Old = MakeLayeredConfig();
    Old.GeneratorVersion = 1;
    Old.StrataWarpM = 0;
    EXPECT_EQ(FZorvTerrainGenerator(Old).GetStrataShiftM(P), 0.0f);
}

TEST(ZorvChamber, BoxDistances)
{
    FZorvChamber Box;
    struct FCase
    {
        FVector Point;
        float Distance;
    };
    const FCase Cases[] = {{FVector(0, 0, 0), -400}, {FVector(400, 0, 0), 0}, {FVector(0, -500, 0), 100}, {FVector(0, 0, 300), -100},
                           {FVector(700, 800, 400), 500}};
    for (const FCase& Case : Cases)
    {
        EXPECT_FLOAT_EQ(Box.SignedDistance(Case.Point, FVector(1, 2, 3), 7), Case.Distance);
    }
}

TEST(ZorvChamber, CaveShape)
{
    const FZorvChamber Cave = MakeCave("Shape");
    const FVector Noise(10, 20, 30);
    EXPECT_LT(Cave.SignedDistance(Cave.Center, Noise, 11), 0.0f);
    // Never below the floor plane.
    for (double DX : {-300.0, 0.0, 250.0})
    {
        for (double Below : {1.0, 40.0, 200.0})
        {
            const FVector P = Cave.Center + FVector(DX, 0, -250.0 - Below);
            EXPECT_GE(Cave.SignedDistance(P, Noise, 11), static_cast<float>(Below) - 1e-3f);
        }
    }
    // Far away it answers its padded box.
    const float Pad = Cave.GetPadCm();
    EXPECT_FLOAT_EQ(Pad, 165.0f);
    const FVector Far = Cave.Center + FVector(400 + Pad + 1000, 0, 0);
    EXPECT_FLOAT_EQ(Cave.SignedDistance(Far, Noise, 11), 1000.0f);
}

TEST(ZorvChamber, BulgesDependOnTagAndSeed)
{
    const FZorvChamber A = MakeCave("North");
    const FZorvChamber B = MakeCave("South");
    EXPECT_NE(A.ShapeHash(1, 11), B.ShapeHash(1, 11));
    EXPECT_NE(A.ShapeHash(1, 11), A.ShapeHash(1, 13));
    EXPECT_NE(A.ShapeHash(1, 11), A.ShapeHash(2, 11));
    EXPECT_EQ(FZorvChamber().ShapeHash(3, 5), MakeCave("None").ShapeHash(3, 5)) << "an unset tag hashes as None";

    // Somewhere near the wall the two shapes differ, and so do two seeds.
    int32 TagDiffers = 0;
    int32 SeedDiffers = 0;
    for (int32 I = 0; I < 64; ++I)
    {
        const double T = I * 0.0981;
        const FVector P = A.Center + FVector(420 * std::cos(T), 320 * std::sin(T), -100);
        TagDiffers += A.SignedDistance(P, FVector(0), 11) != B.SignedDistance(P, FVector(0), 11) ? 1 : 0;
        SeedDiffers += A.SignedDistance(P, FVector(0), 11) != A.SignedDistance(P, FVector(0), 13) ? 1 : 0;
    }
    EXPECT_GT(TagDiffers, 0);
    EXPECT_GT(SeedDiffers, 0);
}

TEST(ZorvChamber, SmoothCavesIgnoreTheNoiseOffset)
{
    FZorvChamber Cave = MakeCave("Calm");
    const FVector P = Cave.Center + FVector(350, 50, 100);
    EXPECT_EQ(Cave.SignedDistance(P, FVector(1, 2, 3), 9), Cave.SignedDistance(P, FVector(5000, -70, 9), 9));
    Cave.Roughness = 30;
    EXPECT_NE(Cave.SignedDistance(P, FVector(1, 2, 3), 9), Cave.SignedDistance(P, FVector(5000, -70, 9), 9));
}

TEST(ZorvChamber, AChamberWithoutVolumeCutsNothing)
{
    // A flat or broken half size once divided by zero and carved a column of air over the
    // floor; such a chamber has no inside at all.
    const double Nan = std::nan("");
    const FVector Flat[] = {FVector(0, 300, 250), FVector(400, 0, 250), FVector(400, 300, 0), FVector(-5, 300, 250),
                            FVector(Nan, 300, 250)};
    for (uint8 Shape : {uint8(0), uint8(1)})
    {
        for (const FVector& Half : Flat)
        {
            FZorvChamber Chamber = MakeCave("Flat");
            Chamber.Shape = Shape;
            Chamber.Roughness = 40.0f;
            Chamber.HalfExtents = Half;
            for (double Up : {-200.0, 0.0, 100.0, 240.0})
            {
                const float D = Chamber.SignedDistance(Chamber.Center + FVector(0, 0, Up), FVector(1, 2, 3), 11);
                EXPECT_GE(D, 1.0e6f) << "shape " << int32(Shape) << " half (" << Half.X << ", " << Half.Y << ", "
                                     << Half.Z << ") at " << Up;
            }
        }
    }

    // The ground of a site with such a chamber is as solid as without it (the strata still keep
    // clear of its flat footprint, so only the densities are compared).
    FZorvTerrainConfig Plain = MakeConfig();
    FZorvTerrainConfig WithFlat = Plain;
    FZorvChamber Chamber = MakeCave("Flat");
    Chamber.Center = FVector(400, 400, -400);
    Chamber.HalfExtents = FVector(0, 300, 250);
    WithFlat.Chambers.push_back(Chamber);
    const FZorvTerrainGenerator A(Plain);
    const FZorvTerrainGenerator B(WithFlat);
    for (const FIntVector Coord : {FIntVector(0, 0, -1), FIntVector(0, 0, -2), FIntVector(0, 0, 0)})
    {
        TArray<int8> DA, DB;
        TArray<uint8> MA, MB;
        A.FillChunk(Coord, DA, MA);
        B.FillChunk(Coord, DB, MB);
        EXPECT_EQ(DA, DB) << Coord.Z;
    }
}

// Rows of neighbouring columns from over a chamber out to where its keeps have run out: the
// batched bottoms are the single ones bit for bit, held by the keeps near the chamber and the
// free strata's far from it.
TEST(ZorvStrata, BatchedBottomsNearAndFarFromAKeptChamber)
{
    FZorvTerrainConfig Config = MakeLayeredConfig();
    Config.Chambers = {MakeCave("Keep")};
    const FZorvTerrainGenerator Gen(Config);
    FZorvTerrainConfig FreeConfig = MakeLayeredConfig();
    const FZorvTerrainGenerator Free(FreeConfig);
    TArray<double> X, Y;
    for (int32 I = 0; I < 96; ++I)
    {
        // Eight rows of twelve, the rows 11 m apart eastwards from the chamber.
        X.push_back(100.0 + 1100.0 * (I / 12) + 37.0 * (I % 12));
        Y.push_back(200.0 + 23.0 * (I % 12));
    }
    const int32 Count = static_cast<int32>(X.size());
    int32 Mismatches = 0;
    int32 Held = 0;
    int32 FreeFar = 0;
    TArray<float> Bottoms(Count);
    for (int32 K = 0; K < static_cast<int32>(Config.Strata.size()); ++K)
    {
        for (int32 Row = 0; Row < 8; ++Row)
        {
            Gen.GetFoldedStratumBottomsM(X.data() + 12 * Row, Y.data() + 12 * Row, 12, K, Bottoms.data() + 12 * Row);
        }
        for (int32 I = 0; I < Count; ++I)
        {
            const float Single = Gen.GetFoldedStratumBottomM(X[I], Y[I], K);
            const float Unkept = Free.GetFoldedStratumBottomM(X[I], Y[I], K);
            Mismatches += std::memcmp(&Single, &Bottoms[I], sizeof(float)) != 0 ? 1 : 0;
            Held += (I < 12 && Single != Unkept) ? 1 : 0;
            FreeFar += (I >= 84 && Single == Unkept) ? 1 : 0;
        }
    }
    EXPECT_EQ(Mismatches, 0);
    EXPECT_GT(Held, 12);
    EXPECT_EQ(FreeFar, 12 * static_cast<int32>(Config.Strata.size()));
}
