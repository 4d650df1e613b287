/*
 * Spawns a dispenser and a locker in a test world and checks where things end up: a dispensed kit
 * on the rack, the nearest dispenser within a reach, and the one locker of the site. Positions are
 * read straight after the call, before the world has run on, so a kit is found where it was put
 * and not where it slid to.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Physics/BoxComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Camp/ZorvCamp.h"
#include "Zorvane/Building/ZorvDispenser.h"
#include "Zorvane/Building/ZorvLocker.h"

#include <gtest/gtest.h>

TEST(ZorvDispenser, AKitLiesLongSideDownTheRackAndAnEmptyStackIsRefused)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvDispenser* Dispenser = Site.World->SpawnActor<AZorvDispenser>(nullptr, FVector(0, 0, 0), FRotator());
    Dispenser->bBuiltIn = true;
    // The dispenser has to stay at the origin, unturned, because the expected spot below is worked
    // out in world coordinates.
    Dispenser->bSettleOnGround = false;
    EXPECT_EQ(Dispenser->Dispense(FZorvItemInstance()), nullptr);
    EXPECT_EQ(Dispenser->FlapStart, -100.0) << "the flap stays shut";

    UZorvToolDef* Helmet = Site.AddTool("Helmet");
    AZorvItemActor* Item = Dispenser->Dispense(FZorvItemInstance::MakeTool(Helmet));
    ASSERT_NE(Item, nullptr);
    // A kit without a mesh lies in a 50 x 15 x 15 cm box: its long X down the slope, its Z
    // (the shortest, ties going to Z) along the rack's normal, 14 cm above the rack.
    ASSERT_EQ(Item->Box->GetScaledBoxExtent(), FVector(25.0, 7.5, 7.5));
    // The rack drops 75 cm over a run of 150 cm. The normal is the same pair swapped with one sign
    // changed, so the dot product is 150 x 75 - 75 x 150 = 0.
    const FVector Slope = FVector(150, 0, -75).GetSafeNormal();
    const FVector Normal = FVector(75, 0, 150).GetSafeNormal();
    // From the rack's upper point the centre lies half the kit's length down the slope, then the
    // clearance and half its height out along the normal: about (-19.02, 0, 109.05).
    const FVector Expected = FVector(-51, 0, 101) + Slope * 25.0 + Normal * (14.0 + 7.5);
    EXPECT_NEAR(FVector::Dist(Item->GetActorLocation(), Expected), 0.0, 0.01);
    EXPECT_NEAR(FVector::DotProduct(Item->GetActorUpVector(), Normal), 1.0, 1e-6);
    EXPECT_NEAR(FVector::DotProduct(Item->GetActorForwardVector(), Slope), 1.0, 1e-6);
    EXPECT_EQ(Dispenser->LastDispensed.Get(), Item);
}

TEST(ZorvDispenser, TheNearestIsFoundOnlyStrictlyInsideTheReach)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvDispenser* Far = Site.World->SpawnActor<AZorvDispenser>(nullptr, FVector(1200, 0, 0), FRotator());
    // The dispenser stands exactly 1200 cm away: a reach of 1200 misses it, half a centimetre more
    // finds it.
    EXPECT_EQ(AZorvDispenser::FindNearest(Site.World, FVector::ZeroVector, 1200.f), nullptr);
    EXPECT_EQ(AZorvDispenser::FindNearest(Site.World, FVector::ZeroVector, 1200.5f), Far);
}

TEST(ZorvCamp, TheLockerStandsAtItsSpotAtHeightTwentyWithoutGround)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    const FTransform Spot = ZorvCamp::PlaceLocker(Site.World);
    EXPECT_EQ(Spot.GetLocation(), FVector(-4825, -403, 20));
    AZorvLocker* Locker = ZorvCamp::EnsureLocker(Site.World);
    ASSERT_NE(Locker, nullptr);
    EXPECT_EQ(ZorvCamp::EnsureLocker(Site.World), Locker) << "one locker a site";
    EXPECT_EQ(Locker->GetPromptText(nullptr).ToString(), "[E] Your locker: EMPLOYEE FILE (hair, beard, hat, glasses...)");
}
