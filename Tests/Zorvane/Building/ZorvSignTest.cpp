// Signs settling onto generated ground or against a wall, on fake densities, and giving up
// without a terrain.

#include "Zorvane/Building/ZorvSign.h"

#include "../Save/ZorvSaveTestSupport.h"

#include "Engine/Core/Math/Quat.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

namespace
{
// Solid below the plane z = Slope * x.
ZorvSign::FDensity Slope(double S)
{
    // A density is positive inside the ground and negative in the air. With S = 0.25 the surface
    // at x = 40 is at z = 10, and a point at z = 0 there gives +10, so it is solid. S is captured
    // by value because the function outlives this call.
    return [S](const FVector& P) { return float(S * P.X - P.Z); };
}

// The result of SettleLocation is not looked at. When no ground is found the starting point comes
// back in Out, which the cases that stay put rely on.
FVector Settled(const ZorvSign::FDensity& D, const FVector& At, EZorvSignSettle Mode, const TArray<FVector2D>& Feet = {}, float Offset = 0.f)
{
    FVector Out;
    ZorvSign::SettleLocation(D, FTransform::Identity, FTransform(At), Mode, Feet, Offset, Out);
    return Out;
}
} // namespace

TEST(ZorvSign, GroundSettleTable)
{
    // On the 0.25 slope the feet at x = -40 and 40 meet the ground at -10 and 10, and the sign
    // goes down to the lower, -10, so that neither foot hangs in the air. An offset of 5 sinks a
    // sign from 0 to -5.
    struct FCase
    {
        const char* Name;
        double SlopeRise;
        FVector At;
        TArray<FVector2D> Feet;
        float Offset;
        double ExpectZ;
    } Cases[] = {
        {"two feet on a slope stand on the lower one", 0.25, FVector(0, 0, 50), {FVector2D(-40, 0), FVector2D(40, 0)}, 0.f, -10.0},
        {"a metre inside a hill rises onto it", 0.0, FVector(0, 0, -100), {}, 0.f, 0.0},
        {"sunk by its offset", 0.0, FVector(0, 0, 30), {}, 5.f, -5.0},
        {"9.5 m up finds nothing and stays", 0.0, FVector(0, 0, 950), {}, 0.f, 950.0},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_NEAR(Settled(Slope(C.SlopeRise), C.At, EZorvSignSettle::Ground, C.Feet, C.Offset).Z, C.ExpectZ, 0.1) << C.Name;
    }
}

TEST(ZorvSign, WallSettleSlidesBackOntoTheRock)
{
    // Rock behind the sign (it faces +X) from x = -100 back.
    const ZorvSign::FDensity Wall = [](const FVector& P) { return float(-100.0 - P.X); };
    // The rock face is 200 cm behind the first two signs and within reach. The last one is 300 cm
    // away from it, finds nothing and stays. An offset here moves the sign out of the wall, -100 +
    // 4 = -96, whereas on the ground it sinks it.
    EXPECT_NEAR(Settled(Wall, FVector(100, 0, 0), EZorvSignSettle::Wall).X, -100.0, 0.1);
    EXPECT_NEAR(Settled(Wall, FVector(100, 0, 0), EZorvSignSettle::Wall, {}, 4.f).X, -96.0, 0.1);
    EXPECT_DOUBLE_EQ(Settled(Wall, FVector(200, 0, 0), EZorvSignSettle::Wall).X, 200.0);
}

TEST(ZorvSign, VoxelDensityIsBlendedTrilinearly)
{
    // Each voxel's density is its own x index, so the blended value shows where the sample fell.
    // Voxels are 25 cm apart: 37.5 / 25 = 1.5 lies halfway between 1 and 2, and -12.5 halfway
    // between -1 and 0.
    const ZorvSign::FVoxelDensity ByX = [](int32 X, int32, int32) { return float(X); };
    EXPECT_NEAR(ZorvSign::SampleGroundDensity(ByX, FVector(37.5, 3, -7)), 1.5f, 1e-5);
    EXPECT_NEAR(ZorvSign::SampleGroundDensity(ByX, FVector(-12.5, 0, 0)), -0.5f, 1e-5);
}

TEST(ZorvSign, WithoutTerrainItGivesUpAfterSixtySecondsWhereItStands)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_SignTest"));
    World->BeginPlay();
    AZorvSign* Sign = World->SpawnActor<AZorvSign>(FVector(10, 20, 30), FRotator());
    ASSERT_NE(Sign, nullptr);
    EXPECT_FALSE(Sign->bSettled);
    EXPECT_TRUE(Sign->IsActorTickEnabled());
    // 240 ticks of 0.25 make exactly 60 seconds, without rounding, and the sign is still trying.
    // Only the tick that goes past 60 makes it give up.
    for (int32 I = 0; I < 240 && Sign->IsActorTickEnabled(); ++I)
    {
        Sign->Tick(0.25f);
    }
    EXPECT_TRUE(Sign->IsActorTickEnabled());
    Sign->Tick(0.25f);
    EXPECT_FALSE(Sign->IsActorTickEnabled());
    EXPECT_FALSE(Sign->bSettled);
    EXPECT_EQ(Sign->GetActorLocation(), FVector(10, 20, 30));

    AZorvSign* Plain = World->SpawnActorDeferred<AZorvSign>(AZorvSign::StaticClass(), FTransform(FVector(1, 2, 3)));
    // Set before spawning is finished, so that the sign starts out settled and never ticks.
    Plain->Settle = EZorvSignSettle::None;
    Plain->FinishSpawning(FTransform(FVector(1, 2, 3)));
    EXPECT_TRUE(Plain->bSettled);
    EXPECT_FALSE(Plain->IsActorTickEnabled());
    // This world was made by the test itself, so the test also has to end it and purge its
    // objects.
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

TEST(ZorvSign, OnlyALongMoveIsWarnedAbout)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_SignLogTest"));
    World->BeginPlay();
    // The two heights lie on either side of the 150 cm at which a move is worth a warning.
    for (const double Height : {120.0, 200.0})
    {
        // A new log for each height, made before the sign settles, keeps the two counts apart.
        FZorvLogLines Log;
        AZorvSign* Sign = World->SpawnActor<AZorvSign>(FVector(0, 0, Height), FRotator());
        Sign->SettleOn(Slope(0.0), FTransform::Identity);
        EXPECT_NEAR(Sign->SettledByCm, Height, 0.1);
        EXPECT_NEAR(Sign->GetActorLocation().Z, 0.0, 0.1);
        EXPECT_EQ(Log.Matching("cm to settle: build_level's spot is a long way off the real ground").size(), Height > 150.0 ? 1u : 0u);
        EXPECT_EQ(Log.Matching("moved 200 cm").size(), Height > 150.0 ? 1u : 0u);
    }
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
