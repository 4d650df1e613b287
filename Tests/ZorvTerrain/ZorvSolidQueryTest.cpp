#include "ZorvGroundFixtures.h"

#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvGroundCopy.h"
#include "ZorvTerrain/Public/ZorvSolidQuery.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ZorvGroundFixtures;

namespace
{
// The trilinear density at a world point, voxel by voxel through the world's own lookups: the
// terrain's frame undone (turn, then scale), 25 cm voxels, the eight corners weighed.
double TrilinearDensity(const AZorvTerrainActor& Terrain, const FVector& WorldPoint)
{
    const FTransform& Frame = Terrain.GetRootComponent()->GetComponentTransform();
    const FVector Turned = Frame.GetRotation().UnrotateVector(WorldPoint - Frame.GetTranslation());
    const FVector Scale = Frame.GetScale3D();
    const FVector P = FVector(Turned.X / Scale.X, Turned.Y / Scale.Y, Turned.Z / Scale.Z) * 0.04;
    const int32 IX = int32(std::floor(P.X)), IY = int32(std::floor(P.Y)), IZ = int32(std::floor(P.Z));
    double Sum = 0.0;
    for (int32 C = 0; C < 2; ++C)
    {
        for (int32 B = 0; B < 2; ++B)
        {
            for (int32 A = 0; A < 2; ++A)
            {
                int8 Density = 0;
                uint8 Material = 0;
                Terrain.VoxelWorld->GetVoxel(IX + A, IY + B, IZ + C, Density, Material);
                const double W = (A ? P.X - IX : 1.0 - (P.X - IX)) * (B ? P.Y - IY : 1.0 - (P.Y - IY)) * (C ? P.Z - IZ : 1.0 - (P.Z - IZ));
                Sum += W * Density;
            }
        }
    }
    return Sum;
}

class ZorvSolidQueryTest : public ::testing::TestWithParam<int32>
{
protected:
    void TearDown() override
    {
        if (World)
        {
            World->EndWorld(EEndPlayReason::Quit, true);
        }
    }
    UWorld* World = nullptr;
};
} // namespace

// Points strewn round a dug hole, along the chunk seams (every 8 m) and out beyond the stored
// chunks, asked in a jumbled order of one query: every answer is the voxel-by-voxel one.
TEST_P(ZorvSolidQueryTest, AnswersAsTheVoxelsAroundThePoint)
{
    const FTransform Frames[] = {
        FTransform(FRotator(0, 0, 0), FVector(0, 0, 0)),
        FTransform(FRotator(0, 0, 0), FVector(1000, -500, 200)),
        FTransform(FRotator(0, 30, 0), FVector(-300, 700, 50), FVector(1.5, 1.5, 0.75)),
    };
    const FTransform& Frame = Frames[GetParam()];
    World = UWorld::CreateWorld(nullptr, FName("SolidQueryTest"), NM_Standalone);
    World->BeginPlay();
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, Frame);
    Terrain->Config = MakeTestConfig();
    Terrain->Palette = MakeTestPalette();
    Terrain->FinishSpawning(Frame);
    ASSERT_TRUE(Terrain->VoxelWorld);
    // Edits take terrain-local centres.
    FZorvOp Dig = MakeToolDigOp(FVector(790, -10, -20), 150.f, 200.f);
    Dig.Strength = 254;
    Dig.Tier = 9;
    Terrain->ApplyOpAuthority(Dig);

    uint32 Draw = 12345u + uint32(GetParam());
    const auto Next = [&Draw](double Lo, double Hi) {
        Draw = Draw * 1664525u + 1013904223u;
        return Lo + (Hi - Lo) * double(Draw >> 8) / double(1u << 24);
    };
    TArray<FVector> Local;
    for (int32 I = 0; I < 6000; ++I)
    {
        switch (I % 3)
        {
        case 0: // round the hole, across the seam at x = 8 m
            Local.push_back(FVector(Next(600, 1000), Next(-200, 200), Next(-220, 150)));
            break;
        case 1: // on the seams: a corner's neighbours in up to eight chunks
            Local.push_back(FVector(800.0 * std::floor(Next(-3, 3)) + Next(-30, 30), 800.0 * std::floor(Next(-3, 3)) + Next(-30, 30), Next(-60, 40)));
            break;
        default: // anywhere, also beyond the site's stored chunks
            Local.push_back(FVector(Next(-4000, 4000), Next(-4000, 4000), Next(-3000, 400)));
            break;
        }
    }
    FZorvSolidQuery Query(*Terrain);
    int32 Solid = 0, Mismatches = 0;
    for (const FVector& L : Local)
    {
        const FVector P = Frame.TransformPosition(L);
        const bool bExpected = TrilinearDensity(*Terrain, P) > 0.0;
        const bool bQuery = Query.IsSolidAt(P);
        Mismatches += (bQuery != bExpected) + (Terrain->IsSolidAt(P) != bExpected);
        Solid += bExpected;
    }
    EXPECT_EQ(Mismatches, 0);
    EXPECT_GT(Solid, 1000);
    EXPECT_LT(Solid, 5000);
    // The hole is air, the ground beside it is not.
    EXPECT_FALSE(Query.IsSolidAt(Frame.TransformPosition(FVector(790, -10, -20))));
    EXPECT_TRUE(Query.IsSolidAt(Frame.TransformPosition(FVector(-400, -400, -300))));
}

INSTANTIATE_TEST_SUITE_P(Frames, ZorvSolidQueryTest, ::testing::Values(0, 1, 2));

TEST(ZorvSolidQuery, ATerrainWithoutGroundIsAir)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("SolidQueryEmpty"), NM_Standalone);
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    EXPECT_FALSE(FZorvSolidQuery(*Terrain).IsSolidAt(FVector(0, 0, -500)));
    World->EndWorld(EEndPlayReason::Quit, true);
}

// A copy of a box of ground answers as the ground did when it was taken, also after the world
// is dug again, and counts the points asked about outside its box.
TEST(ZorvSolidQuery, AGroundCopyAnswersAsTheGroundItWasTakenFrom)
{
    const FTransform Frame(FRotator(0, 0, 0), FVector(400, -200, 100));
    UWorld* World = UWorld::CreateWorld(nullptr, FName("SolidQueryCopy"), NM_Standalone);
    World->BeginPlay();
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, Frame);
    Terrain->Config = MakeTestConfig();
    Terrain->Palette = MakeTestPalette();
    Terrain->FinishSpawning(Frame);
    ASSERT_TRUE(Terrain->VoxelWorld);
    FZorvOp Dig = MakeToolDigOp(FVector(790, -10, -20), 150.f, 200.f);
    Dig.Strength = 254;
    Dig.Tier = 9;
    Terrain->ApplyOpAuthority(Dig);

    // Voxels -40 .. 60 by -40 .. 40 by -20 .. 10: across the chunk seams at 0 and 32 each way.
    FZorvGroundCopy Copy;
    Copy.Take(*Terrain, FIntVector(-40, -40, -20), FIntVector(60, 40, 10));
    EXPECT_GT(Copy.Num(), 8);
    // Points whose eight voxels lie in the box: local cm from voxel -40 to voxel 59 along x.
    uint32 Draw = 777u;
    const auto Next = [&Draw](double Lo, double Hi) {
        Draw = Draw * 1664525u + 1013904223u;
        return Lo + (Hi - Lo) * double(Draw >> 8) / double(1u << 24);
    };
    TArray<FVector> Inside;
    for (int32 I = 0; I < 3000; ++I)
    {
        Inside.push_back(Frame.TransformPosition(FVector(Next(-999, 1474), Next(-999, 974), Next(-499, 249))));
    }
    TArray<bool> Before;
    FZorvSolidQuery Live(*Terrain);
    for (const FVector& P : Inside)
    {
        Before.push_back(Live.IsSolidAt(P));
    }
    const int32 SolidBefore = int32(std::count(Before.begin(), Before.end(), true));
    EXPECT_GT(SolidBefore, 500);
    EXPECT_LT(SolidBefore, 2900);

    // Dug again where the copy lies: the world changes, the copy does not.
    FZorvOp Again = MakeToolDigOp(FVector(100, 100, -100), 250.f, 200.f);
    Again.Strength = 254;
    Again.Tier = 9;
    Terrain->ApplyOpAuthority(Again);
    FZorvSolidQuery FromCopy(Copy), LiveAfter(*Terrain);
    int32 Mismatches = 0, Changed = 0;
    for (size_t I = 0; I < Inside.size(); ++I)
    {
        Mismatches += FromCopy.IsSolidAt(Inside[I]) != Before[I];
        Changed += LiveAfter.IsSolidAt(Inside[I]) != Before[I];
    }
    EXPECT_EQ(Mismatches, 0);
    EXPECT_EQ(FromCopy.GetMisses(), 0);
    EXPECT_GT(Changed, 20) << "the second dig opened ground inside the box";

    // Beyond the box each point is a miss.
    FromCopy.IsSolidAt(Frame.TransformPosition(FVector(1600, 0, 0)));
    FromCopy.IsSolidAt(Frame.TransformPosition(FVector(0, 0, -600)));
    EXPECT_EQ(FromCopy.GetMisses(), 2);
    World->EndWorld(EEndPlayReason::Quit, true);
}
