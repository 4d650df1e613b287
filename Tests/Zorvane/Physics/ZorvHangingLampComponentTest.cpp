// The hanging lamp: its cable's length, and a bumped lamp swinging about its hook.

#include "Engine/Physics/SphereComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"

#include <gtest/gtest.h>

TEST(ZorvHangingLamp, TheCableIsFourteenShortOfTheDropAndNeverBelowTen)
{
    const std::pair<float, float> Cases[] = {{220.f, 206.f}, {235.f, 221.f}, {24.f, 10.f}, {20.f, 10.f}};
    for (const auto& [Drop, Length] : Cases)
    {
        EXPECT_FLOAT_EQ(UZorvHangingLampComponent::CableLengthFor(Drop), Length) << Drop;
    }
}

TEST(ZorvHangingLamp, ABumpedLampSwingsAboutItsHookAndKeepsItsDrop)
{
    FZorvTestSite Site(NM_Standalone);
    AActor* Frame = Site.World->SpawnActor<AActor>(nullptr, FVector(0, 0, 500), FRotator());
    USceneComponent* Root = NewObject<USceneComponent>(Frame);
    Frame->SetRootComponent(Root);
    Root->RegisterComponent();
    Root->SetWorldLocation(FVector(0, 0, 500));
    UZorvHangingLampComponent* Lamp = UZorvHangingLampComponent::AddHangingLamp(Frame, Root, FVector::ZeroVector, 220.f);
    ASSERT_NE(Lamp, nullptr);
    Site.World->BeginPlay();
    ASSERT_NE(Lamp->Lamp.Get(), nullptr);
    for (int32 I = 0; I < 30; ++I)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    EXPECT_LT(Lamp->GetSwingAngleDeg(), 1.f) << "hangs straight at rest";
    Lamp->Push(FVector(300, 0, 0));
    float Widest = 0.f;
    for (int32 I = 0; I < 60; ++I)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
        Widest = std::max(Widest, Lamp->GetSwingAngleDeg());
        EXPECT_NEAR(FVector::Dist(Lamp->Lamp->GetComponentLocation(), FVector(0, 0, 500)), 220.0, 3.0) << "the joint holds the drop";
    }
    // 300 cm/s on a 220 cm pendulum: about 38 degrees at the top of the swing, a little less for the damping.
    EXPECT_GT(Widest, 25.f);
    EXPECT_LT(Widest, 45.f);
    EXPECT_NE(Lamp->Light.Get(), nullptr);
    EXPECT_NE(Lamp->Cable.Get(), nullptr);
}
