#include "Zorvane/Test/ZorvAutoTestHaul.h"

#include "Engine/Object/ObjectTable.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"

#include <gtest/gtest.h>

namespace
{
void ExpectNear(const FVector& Got, const FVector& Want)
{
    EXPECT_NEAR(Got.X, Want.X, 1e-6);
    EXPECT_NEAR(Got.Y, Want.Y, 1e-6);
    EXPECT_NEAR(Got.Z, Want.Z, 1e-6);
}
} // namespace

// A barrow at (100, 0, 0) turned 90 degrees (forward is +y, its left is +x) at twice its size:
// the handles (40, 0, 10) become (80, 0, 20), turned (0, 80, 20); the side (40, -190, 0)
// becomes (80, -380, 0), turned (380, 80, 0); each then moved by the barrow's location.
TEST(ZorvAutoTestHaul, BarrowPointsAreTakenInTheBarrowsOwnScaledFrame)
{
    EXPECT_EQ(ZorvAutoTestHaul::BarrowHandlePoint(nullptr), FVector::ZeroVector);
    EXPECT_EQ(ZorvAutoTestHaul::BarrowSidePoint(nullptr), FVector::ZeroVector);

    UWorld* World = UWorld::CreateWorld(nullptr, "L_Site");
    AActor* Barrow = World->SpawnActor<AActor>();
    USceneComponent* Root = NewObject<USceneComponent>(Barrow, nullptr, FName("Root"));
    Barrow->SetRootComponent(Root);
    Root->RegisterComponent();
    Root->SetWorldLocationAndRotation(FVector(100, 0, 0), FRotator(0, 90, 0));
    Root->SetWorldScale3D(FVector(2, 2, 2));
    ExpectNear(ZorvAutoTestHaul::BarrowHandlePoint(Barrow), FVector(100, 80, 20));
    ExpectNear(ZorvAutoTestHaul::BarrowSidePoint(Barrow), FVector(480, 80, 0));
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

// Tier 1 is the hopper as it stands; tier 2 adds the first part, each tier after it the next.
TEST(ZorvAutoTestHaul, AHoppersTierArtIsThePartItsTierAddsFirst)
{
    EXPECT_EQ(ZorvAutoTestHaul::HopperTierArt(nullptr, 2), nullptr);

    UWorld* World = UWorld::CreateWorld(nullptr, "L_Site");
    const AZorvSellHopper* Hopper = World->SpawnActor<AZorvSellHopper>();
    const int32 Parts = int32(Hopper->TierParts.size());
    ASSERT_GE(Parts, 1);
    EXPECT_EQ(ZorvAutoTestHaul::HopperTierArt(Hopper, 0), nullptr);
    EXPECT_EQ(ZorvAutoTestHaul::HopperTierArt(Hopper, 1), nullptr);
    EXPECT_EQ(ZorvAutoTestHaul::HopperTierArt(Hopper, 2), Hopper->TierParts[0].Get());
    EXPECT_EQ(ZorvAutoTestHaul::HopperTierArt(Hopper, Parts + 1), Hopper->TierParts[size_t(Parts - 1)].Get());
    EXPECT_EQ(ZorvAutoTestHaul::HopperTierArt(Hopper, Parts + 2), nullptr);
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
