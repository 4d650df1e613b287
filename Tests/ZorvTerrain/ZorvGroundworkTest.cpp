#include "ZorvGroundFixtures.h"

#include "ZorvTerrain/Private/ZorvGroundwork.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZorvGroundFixtures;

namespace
{
FZorvGroundChange MakeChange(int8 Old, float Target)
{
    FZorvGroundChange C;
    C.OldDensity = Old;
    C.TargetDensity = Target;
    return C;
}
} // namespace

TEST(ZorvGroundwork, FitPlaneMeasuresDistanceFromTheBestPlane)
{
    struct FCase
    {
        const char* Name;
        TArray<FVector> Points;
        float Rms;
        float Mean;
    };
    const FCase Cases[] = {
        {"tilted plane fits exactly", {{0, 0, 5}, {25, 0, 55}, {0, 25, 80}, {25, 25, 130}, {50, 50, 255}}, 0.f, 105.f},
        {"checker of +-1 on level ground", {{0, 0, 1}, {25, 0, -1}, {0, 25, -1}, {25, 25, 1}}, 1.f, 0.f},
        {"collinear points keep no slope", {{0, 0, 0}, {25, 0, 2}, {50, 0, 4}}, std::sqrt(8.f / 3.f), 2.f},
    };
    for (const FCase& Case : Cases)
    {
        float Mean = -999.f;
        EXPECT_NEAR(ZorvTerrain::FitPlane(Case.Points, Mean), Case.Rms, 1e-3f) << Case.Name;
        EXPECT_NEAR(Mean, Case.Mean, 1e-3f) << Case.Name;
    }
    float Untouched = 42.f;
    EXPECT_EQ(ZorvTerrain::FitPlane({}, Untouched), 0.f);
    EXPECT_EQ(Untouched, 42.f);
}

TEST(ZorvGroundwork, PickFillMaterialTakesTheDensestGroundBeside)
{
    FZorvGroundBlock Block;
    Block.X0 = Block.Y0 = Block.Z0 = 0;
    Block.NX = Block.NY = Block.NZ = 3;
    Block.Density.assign(27, -20);
    Block.Material.assign(27, 0);
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 1, 1, 1), 0) << "no solid ground: nothing to fill from";

    auto Set = [&](int32 X, int32 Y, int32 Z, int8 D, uint8 M) {
        Block.Density[Block.Index(X, Y, Z)] = D;
        Block.Material[Block.Index(X, Y, Z)] = M;
    };
    Set(0, 0, 0, 90, 255); // bedrock never fills
    Set(2, 2, 2, 90, 0);   // neither does air-material ground
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 1, 1, 1), 0);
    Set(1, 0, 0, 40, 3);
    Set(2, 0, 0, 40, 2); // equal density later: the first wins
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 1, 1, 1), 3);
    Set(0, 1, 2, 41, 5);
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 1, 1, 1), 5);
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 2, 1, 1), 3);
    EXPECT_EQ(ZorvTerrain::PickFillMaterial(Block, 2, 2, 2), 0) << "a corner sees only the block's voxels beside it";
}

TEST(ZorvGroundwork, BalanceBlendStaysWithinTheTarget)
{
    const TArray<FZorvGroundChange> Fills = {MakeChange(-32, 32), MakeChange(-10, 20), MakeChange(0, 50)};
    const double Full = ZorvTerrain::BlendVolume(Fills, 1.0, false);
    EXPECT_GT(Full, 0.0);
    EXPECT_EQ(ZorvTerrain::BalanceBlend(Fills, Full, false), 1.0);
    EXPECT_EQ(ZorvTerrain::BalanceBlend({}, 0.0, false), 1.0);
    for (double Target : {0.0, 1.0, Full * 0.5, Full - 0.01})
    {
        const double Blend = ZorvTerrain::BalanceBlend(Fills, Target, false);
        EXPECT_LE(ZorvTerrain::BlendVolume(Fills, Blend, false), Target);
        EXPECT_LT(Blend, 1.0);
    }
    // Cuts measure litres removed, and blending truncates toward the old density.
    const TArray<FZorvGroundChange> Cuts = {MakeChange(32, -32)};
    EXPECT_NEAR(ZorvTerrain::BlendVolume(Cuts, 1.0, true), 15.625, 1e-9);
    EXPECT_EQ(ZorvTerrain::BlendedDensity(Cuts[0], 0.49), 32 - 31);
}

TEST(ZorvGroundwork, RakeSmoothsSoilKeepingItsVolume)
{
    const FVector P(400, 300, 0);
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    ScatterScoops(*World, P, 45.f, 15, 5, false);
    const float R0 = MeasureRoughness(*World, P);
    const double V0 = MeasureLitres(*World, P, 200.f);

    double CutSum = 0, WorstImbalance = 0;
    for (int32 I = 0; I < 8; ++I)
    {
        const FVector At(400.0 + 15.0 * std::sin(1.3f * float(I)), 300.0 + 15.0 * std::cos(0.9f * float(I)), 0.0);
        const FZorvOpResult R = World->ApplyOp(MakeRakeOp(At));
        EXPECT_NEAR(R.TotalLitres, 0.0, 1e-4) << "a rake makes no spoil";
        EXPECT_TRUE(R.LitresByMaterial.IsEmpty());
        EXPECT_LE(R.FillLitres, R.CutLitres + 1e-9) << "no pull fills more than it cuts";
        CutSum += R.CutLitres;
        WorstImbalance = std::max(WorstImbalance, std::fabs(R.CutLitres - R.FillLitres));
    }
    const float R1 = MeasureRoughness(*World, P);
    const double V1 = MeasureLitres(*World, P, 200.f);
    EXPECT_GT(R0, 3.f);
    EXPECT_LT(R1, 0.5f * R0);
    EXPECT_GT(CutSum, 5.0);
    EXPECT_LT(WorstImbalance, 1.0);
    EXPECT_LT(std::fabs(V1 - V0), 0.005 * V0);

    // Rock the rake cannot work barely changes.
    TUniquePtr<FZorvVoxelWorld> Rock = MakeWorld(MakeFlatTestConfig(true));
    ScatterScoops(*Rock, P, 45.f, 15, 5, true);
    const float Rock0 = MeasureRoughness(*Rock, P);
    double RockCut = 0;
    for (int32 I = 0; I < 8; ++I)
    {
        const FVector At(400.0 + 15.0 * std::sin(1.3f * float(I)), 300.0 + 15.0 * std::cos(0.9f * float(I)), 0.0);
        RockCut += Rock->ApplyOp(MakeRakeOp(At)).CutLitres;
    }
    EXPECT_GT(MeasureRoughness(*Rock, P), 0.8f * Rock0);
    EXPECT_LT(RockCut, 0.25 * CutSum);
}

TEST(ZorvGroundwork, RakeOnLevelGroundChangesNothing)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    const FZorvOpResult R = World->ApplyOp(MakeRakeOp(FVector(-400, -400, 0)));
    EXPECT_EQ(World->CountModifiedChunks(), 0);
    EXPECT_NEAR(R.CutLitres + R.FillLitres, 0.0, 1e-4);
    EXPECT_TRUE(R.ChangedChunks.empty());
    EXPECT_FALSE(R.bBlocked);
}

TEST(ZorvGroundwork, CompactorMakesALevelPadAndReturnsTheExcess)
{
    const FVector P(-300, 250, 0);
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    World->ApplyOp(MakeAddSphere(FVector(-325, 250, 0), 45.f, 1));
    ScatterScoops(*World, FVector(-270, 250, 0), 18.f, 6, 11, false);
    const float R0 = MeasureRoughness(*World, P);
    const double V0 = MeasureLitres(*World, P, 220.f);

    double CutSum = 0, SpoilSum = 0;
    for (int32 I = 0; I < 12; ++I)
    {
        const FZorvOpResult R = World->ApplyOp(MakeThumpOp(P, 75.f));
        EXPECT_NEAR(R.LitresByMaterial.Sum(), std::max(0.0, R.CutLitres - R.FillLitres), 1e-6)
            << "spoil by material adds up to the excess";
        EXPECT_NEAR(R.TotalLitres, R.LitresByMaterial.Sum(), 1e-9);
        EXPECT_LE(R.FillLitres, R.CutLitres + 1e-9) << "no thump fills more than it cut";
        CutSum += R.CutLitres;
        SpoilSum += R.TotalLitres;
    }

    int32 Columns = 0;
    float Worst = 0.f;
    const int32 Cx = int32(std::floor(P.X / 25.0)), Cy = int32(std::floor(P.Y / 25.0));
    for (int32 Y = Cy - 2; Y <= int32(std::ceil(P.Y / 25.0)) + 2; ++Y)
    {
        for (int32 X = Cx - 2; X <= int32(std::ceil(P.X / 25.0)) + 2; ++X)
        {
            const double Dx = 25.0 * X - P.X, Dy = 25.0 * Y - P.Y;
            float H = 0.f;
            if (Dx * Dx + Dy * Dy <= 45.0 * 45.0 && World->FindSurfaceBelow(X, Y, 8, -8, H))
            {
                ++Columns;
                Worst = std::max(Worst, std::fabs(H));
            }
        }
    }
    const double V1 = MeasureLitres(*World, P, 220.f);
    EXPECT_GT(R0, 5.f);
    EXPECT_GE(Columns, 9);
    EXPECT_LE(Worst, 3.f);
    EXPECT_GT(SpoilSum, 10.0);
    EXPECT_LT(std::fabs(V1 + SpoilSum - V0), 0.005 * V0) << "ground plus spoil keeps the volume";

    // Holes only: nothing is cut, so nothing is filled.
    TUniquePtr<FZorvVoxelWorld> Holes = MakeWorld(MakeFlatTestConfig());
    ScatterScoops(*Holes, P, 40.f, 10, 3, false);
    const double H0 = MeasureLitres(*Holes, P, 220.f);
    double HoleFill = 0;
    for (int32 I = 0; I < 4; ++I)
    {
        HoleFill += Holes->ApplyOp(MakeThumpOp(P, 75.f)).FillLitres;
    }
    EXPECT_LT(HoleFill, 1e-6);
    EXPECT_LT(std::fabs(MeasureLitres(*Holes, P, 220.f) - H0), 0.01);

    // A rock mound the compactor cannot work says rock blocked it.
    TUniquePtr<FZorvVoxelWorld> Rock = MakeWorld(MakeFlatTestConfig(true));
    Rock->ApplyOp(MakeAddSphere(P, 45.f, 3));
    double RockCut = 0;
    FZorvOpResult Last;
    for (int32 I = 0; I < 4; ++I)
    {
        Last = Rock->ApplyOp(MakeThumpOp(P, 75.f));
        RockCut += Last.CutLitres;
    }
    EXPECT_LT(RockCut, 0.05 * CutSum);
    EXPECT_TRUE(Last.bBlocked);
    EXPECT_EQ(Last.BlockedMaterial, 3);
}

TEST(ZorvGroundwork, GroundworkIsDeterministicAndSurvivesASave)
{
    FStream S{31};
    TArray<FZorvOp> Ops;
    for (int32 I = 0; I < 160; ++I)
    {
        const double Y = 600.0 * S.GetFraction() - 300.0;
        const double X = 600.0 * S.GetFraction() - 300.0;
        const float Kind = S.GetFraction();
        if (Kind < 0.45f)
        {
            Ops.push_back(MakeScoopOp(FVector(X, Y, 0), uint8(std::trunc(256.f * S.GetFraction()))));
        }
        else if (Kind < 0.55f)
        {
            FZorvOp Add = MakeAddSphere(FVector(X, Y, 0), 20.f + 30.f * S.GetFraction(), 1);
            Add.Strength = 48;
            Ops.push_back(Add);
        }
        else if (Kind < 0.8f)
        {
            Ops.push_back(MakeRakeOp(FVector(X, Y, 0)));
        }
        else
        {
            const uint8 Yaw = uint8(std::trunc(256.f * S.GetFraction()));
            const double Z = 40.0 * S.GetFraction() - 30.0;
            Ops.push_back(MakeThumpOp(FVector(X, Y, Z), 60.f, Yaw));
        }
    }
    TUniquePtr<FZorvVoxelWorld> A = MakeWorld(MakeFlatTestConfig());
    TUniquePtr<FZorvVoxelWorld> B = MakeWorld(MakeFlatTestConfig());
    double MovedA = 0, MovedB = 0, SpoilA = 0, SpoilB = 0;
    for (const FZorvOp& Op : Ops)
    {
        const FZorvOpResult Ra = A->ApplyOp(Op);
        const FZorvOpResult Rb = B->ApplyOp(Op);
        MovedA += Ra.CutLitres + Ra.FillLitres;
        MovedB += Rb.CutLitres + Rb.FillLitres;
        SpoilA += Ra.TotalLitres;
        SpoilB += Rb.TotalLitres;
    }
    EXPECT_GT(MovedA, 10.0);
    EXPECT_EQ(A->ComputeHash(), B->ComputeHash());
    EXPECT_EQ(MovedA, MovedB);
    EXPECT_EQ(SpoilA, SpoilB);

    TArray<uint8> Blob;
    ASSERT_TRUE(A->SaveBlob(Blob));
    TUniquePtr<FZorvVoxelWorld> C = MakeWorld(MakeFlatTestConfig());
    ASSERT_TRUE(C->LoadBlob(Blob));
    A->ApplyOp(MakeRakeOp(FVector(10, -20, 0)));
    C->ApplyOp(MakeRakeOp(FVector(10, -20, 0)));
    EXPECT_EQ(A->ComputeHash(), C->ComputeHash());
}

TEST(ZorvGroundwork, DiscSurveyAndSphereLitresOfLevelGround)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeFlatTestConfig());
    float Mean = -1.f, Rough = -1.f;
    const int32 Columns = World->SampleSurfaceDisc(FVector(0, 0, 0), 45.f, 150.f, Mean, Rough);
    EXPECT_GT(Columns, 0);
    EXPECT_NEAR(Mean, 0.f, 0.5f);
    EXPECT_NEAR(Rough, 0.f, 1e-3f);

    // A disc lying wholly inside the ground finds no surface.
    EXPECT_EQ(World->SampleSurfaceDisc(FVector(0, 0, -500), 45.f, 50.f, Mean, Rough), 0);
    EXPECT_EQ(Mean, -500.f);
    EXPECT_EQ(Rough, 0.f);

    // Half of a sphere centred on level ground is solid.
    const double Litres = MeasureLitres(*World, FVector(0, 0, 0), 100.f);
    EXPECT_NEAR(Litres, 0.5 * 4188.79, 0.15 * 4188.79);
}
