#include "Zorvane/Camp/ZorvCampfire.h"

#include "Engine/Object/ObjectTable.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <gtest/gtest.h>

TEST(ZorvCampfire, FlickerStaysWithinItsBounds)
{
    float Low = 2.f, High = 0.f;
    for (int32 I = 0; I < 200000; ++I)
    {
        const float F = AZorvCampfire::Flicker(I * 0.0037f);
        Low = std::min(Low, F);
        High = std::max(High, F);
    }
    EXPECT_GE(Low, 0.7f);
    EXPECT_LE(High, 1.15f);
    // The light therefore stays between 1820 and 2990 candelas at the default 2600.
    EXPECT_GE(Low * 2600.f, 1820.f - 1e-3f);
    EXPECT_LE(High * 2600.f, 2990.f + 1e-3f);
    // At t = 0: b = sin(0.6)^12 and the sum of the sines.
    const float B = std::pow(std::sin(0.6f), 12.f);
    const float Expected = 0.035f * std::sin(2.9f) + 0.045f * std::sin(0.4f) + 0.05f * std::sin(1.7f) + 0.9f + 0.12f * B;
    EXPECT_NEAR(AZorvCampfire::Flicker(0.f), Expected, 1e-6f);
}

TEST(ZorvCampfire, WobbleAndElements)
{
    EXPECT_NEAR(AZorvCampfire::FlameWobble(0.f, 0.f), 0.f, 1e-6f);
    EXPECT_NEAR(AZorvCampfire::FlameWobble(0.f, 1.f), 0.3f * std::sin(1.3f) + 0.5f * std::sin(3.1f) + 0.2f * std::sin(5.7f), 1e-6f);

    EXPECT_EQ(FZorvFirePose::NumTongues + FZorvFirePose::NumLicks + FZorvFirePose::NumSmoke + FZorvFirePose::NumSparks, 31);
    for (float T : {0.f, 1.3f, 17.f, 123.4f})
    {
        const FZorvFirePose Pose = AZorvCampfire::PoseAt(T);
        // The centre tongue stands in the middle of the pit at 7 cm.
        EXPECT_NEAR(Pose.Tongues[0].GetTranslation().X, 0.0, 1e-9);
        EXPECT_NEAR(Pose.Tongues[0].GetTranslation().Z, 7.0, 1e-9);
        float Strength = 0.f;
        for (const FTransform& Tongue : Pose.Tongues)
        {
            Strength += float(Tongue.GetScale3D().Z);
        }
        EXPECT_NEAR(Pose.FlameStrength, Strength, 1e-4f);
        for (int32 I = 0; I < FZorvFirePose::NumSmoke; ++I)
        {
            EXPECT_GE(Pose.SmokeOpacity[I], 0.f);
            EXPECT_LE(Pose.SmokeOpacity[I], 0.34f + 1e-6f);
            EXPECT_GE(Pose.Smoke[I].GetScale3D().X, 0.01 - 1e-9);
        }
        for (float Size : Pose.LickSizes)
        {
            EXPECT_GE(Size, 0.f);
        }
        EXPECT_GE(Pose.LightLocation.Z, 68.0 - 1e-6);
        EXPECT_LE(Pose.LightLocation.Z, 76.0 + 1e-6);
    }
    // Smoke puff 0 is born at t = 0: fully transparent and 0.22 across.
    const FZorvFirePose Start = AZorvCampfire::PoseAt(0.f);
    EXPECT_FLOAT_EQ(Start.SmokeOpacity[0], 0.f);
    EXPECT_FLOAT_EQ(Start.SmokeSizes[0], 0.22f);
    // Lick 0 at L = 0 has no size and is drawn at the 0.01 floor.
    EXPECT_FLOAT_EQ(Start.LickSizes[0], 0.f);
    EXPECT_NEAR(Start.Licks[0].GetScale3D().X, 0.01, 1e-9);
}

TEST(ZorvCampfire, AnUnseenFireOnlyFlickersItsLight)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_Campfire"), NM_Standalone);
    ASSERT_TRUE(World);
    World->BeginPlay();
    AZorvCampfire* Fire = World->SpawnActor<AZorvCampfire>(FVector(300, 200, 0), FRotator(0, 0, 0));
    ASSERT_TRUE(Fire);
    ASSERT_EQ(Fire->Smoke->GetInstanceCount(), FZorvFirePose::NumSmoke);
    ASSERT_EQ(Fire->FlameCore->GetInstanceCount(), FZorvFirePose::NumTongues);
    const FTransform Seeded = Fire->FlameCore->GetInstanceWorldTransform(0);
    const auto Tick = [&](int32 Frames)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            World->Tick(LEVELTICK_All, 1.f / 30.f);
        }
    };

    // Nobody has drawn it: the light flickers, the flames keep their seeds.
    Tick(30);
    EXPECT_EQ(Fire->GetFlameUpdates(), 0);
    EXPECT_NE(Fire->Light->Intensity, Fire->LightIntensity / AZorvCampfire::CandelasPerLightUnit);
    const float T = 40.f * Fire->FlamePhase + Fire->FlameTime;
    EXPECT_NEAR(Fire->Light->Intensity, AZorvCampfire::Flicker(T) * Fire->LightIntensity / AZorvCampfire::CandelasPerLightUnit, 1e-5f);
    EXPECT_TRUE(Fire->FlameCore->GetInstanceWorldTransform(0).Equals(Seeded));

    // A frame draws the pit: the flames move, and the smoke puffs carry their own opacity.
    Fire->Base->LastRenderTime = World->GetTimeSeconds();
    Tick(3);
    const int32 Moved = Fire->GetFlameUpdates();
    EXPECT_GE(Moved, 2);
    EXPECT_FALSE(Fire->FlameCore->GetInstanceWorldTransform(0).Equals(Seeded));
    for (int32 I = 0; I < FZorvFirePose::NumSmoke; ++I)
    {
        EXPECT_FLOAT_EQ(Fire->Smoke->GetCustomDataValue(I, 0), Fire->GetLastPose().SmokeOpacity[I]) << I;
        EXPECT_FLOAT_EQ(Fire->Sparks->GetCustomDataValue(I % FZorvFirePose::NumSparks, 0), Fire->GetLastPose().SparkLife[I % FZorvFirePose::NumSparks]);
    }
    // Instances sit where the pose puts them, in the fire's frame.
    const FVector Tongue = Fire->FlameCore->GetInstanceWorldTransform(0).GetTranslation();
    EXPECT_NEAR(Tongue.X, 300.0, 1e-3);
    EXPECT_NEAR(Tongue.Z, 7.0, 1e-3);

    // Half a second after the last drawn frame the flames stop where they are.
    Tick(30);
    const int32 AtRest = Fire->GetFlameUpdates();
    EXPECT_LE(AtRest - Moved, 16);
    const FTransform Held = Fire->FlameCore->GetInstanceWorldTransform(0);
    Tick(10);
    EXPECT_EQ(Fire->GetFlameUpdates(), AtRest);
    EXPECT_TRUE(Fire->FlameCore->GetInstanceWorldTransform(0).Equals(Held));

    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

TEST(ZorvCampfire, OnlyVisibleLicksPuffsAndSparksCountAsLive)
{
    FZorvFirePose Pose;
    // Licks: two specks at or under 0.05, three visible.
    const float Licks[] = {0.f, 0.05f, 0.051f, 0.3f, 0.6f};
    std::copy(std::begin(Licks), std::end(Licks), Pose.LickSizes);
    // Puffs: sized and showing (2), sized but at the fade floor (1), showing but a speck (1).
    Pose.SmokeSizes[0] = 0.5f, Pose.SmokeOpacity[0] = 0.34f;
    Pose.SmokeSizes[1] = 0.2f, Pose.SmokeOpacity[1] = 0.03f;
    Pose.SmokeSizes[2] = 0.5f, Pose.SmokeOpacity[2] = 0.02f;
    Pose.SmokeSizes[3] = 0.04f, Pose.SmokeOpacity[3] = 0.34f;
    Pose.SparkSizes[4] = 1.3f;
    Pose.SparkSizes[5] = 0.01f;
    EXPECT_EQ(Pose.CountLiveLicks(), 3);
    EXPECT_EQ(Pose.CountLivePuffs(), 2);
    EXPECT_EQ(Pose.CountLiveSparks(), 1);
}
