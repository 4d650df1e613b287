/*
 * Tests the order in which signs are visited, the view and feet helpers, and the hiding of an item
 * held by a critter's puppet. The sign tests go through two small builders, so each case is just
 * names and heights in and names out. Only the puppet test needs a world, which it ends and purges
 * itself.
 */
#include "Zorvane/Test/ZorvAutoTestHelpers.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

namespace
{
// X and Y stay zero, so only the name and the height can influence the order.
FZorvSignVisit Sign(const char* Name, double HeightCm)
{
    FZorvSignVisit Visit;
    Visit.Name = Name;
    Visit.ReferencePoint = FVector(0, 0, HeightCm);
    return Visit;
}

// Takes the array by value: the sort works on a copy and the caller's order survives, which the
// test that reverses its input relies on.
TArray<FString> VisitOrder(TArray<FZorvSignVisit> Visits)
{
    ZorvAutoTestSigns::SortVisits(Visits);
    TArray<FString> Names;
    for (const FZorvSignVisit& Visit : Visits)
    {
        Names.push_back(Visit.Name);
    }
    return Names;
}
} // namespace

TEST(ZorvAutoTestSigns, HigherSignsFirstAndSignsAtOneHeightByName)
{
    // Exactly 1 cm apart counts as one height: by name.
    EXPECT_EQ(VisitOrder({Sign("b", 101.0), Sign("A", 100.0)}), TArray<FString>({"A", "b"}));
    // 1.5 cm apart: the higher first whatever the names.
    EXPECT_EQ(VisitOrder({Sign("A", 100.0), Sign("b", 101.5)}), TArray<FString>({"b", "A"}));
    EXPECT_EQ(VisitOrder({Sign("low", -300.0), Sign("top", 900.0), Sign("mid", 20.0)}), TArray<FString>({"top", "mid", "low"}));
}

// Heights 0.8 cm apart in a chain are one band: the order is the same whatever order they
// come in, which a 1 cm tolerance between pairs alone could not promise to a sort.
TEST(ZorvAutoTestSigns, NearHeightsFormOneBandSoTheOrderIsStrict)
{
    TArray<FZorvSignVisit> Visits;
    for (int32 I = 0; I < 40; ++I)
    {
        // 17 and 7 share no factor with 40, so each product runs through 0 to 39 once, in a
        // different shuffle. I = 1 gives sign17 at 5.6 cm. The heights fill 0 to 31.2 cm in 0.8 cm
        // steps without gaps.
        Visits.push_back(Sign(Str::Printf("sign%02d", (I * 17) % 40).c_str(), 0.8 * ((I * 7) % 40)));
    }
    // Far above the chain, so it forms a band of its own and must come first despite its name.
    Visits.push_back(Sign("roof", 500.0));
    const TArray<FString> First = VisitOrder(Visits);
    std::reverse(Visits.begin(), Visits.end());
    EXPECT_EQ(VisitOrder(Visits), First);
    EXPECT_EQ(First.front(), "roof");
    // sign00 lies at 0 cm, the lowest of the chain, yet follows the roof directly, while sign39 at
    // 7.2 cm comes last. Within a band only the name counts.
    EXPECT_EQ(First[1], "sign00");
    EXPECT_EQ(First.back(), "sign39");

    // The calls above banded copies only, so this array needs its own bands before its visits are
    // compared directly.
    ZorvAutoTestSigns::AssignHeightBands(Visits);
    for (const FZorvSignVisit& A : Visits)
    {
        // A sort requires that no element is less than itself.
        EXPECT_FALSE(ZorvAutoTestSigns::SignVisitLess(A, A));
    }
}

TEST(ZorvAutoTestHelpers, ViewRotationAndFeet)
{
    const FRotator Up = ZorvAutoTest::LookRotation(FVector(10, 20, 30), FVector(10, 20, 130));
    EXPECT_NEAR(Up.Pitch, 90.0, 1e-9);
    // The level distance is the square root of 100² + 100², about 141.42, equal to the drop, hence
    // a pitch of -45.
    const FRotator Down = ZorvAutoTest::LookRotation(FVector::ZeroVector, FVector(100, 100, -141.4213562373095));
    EXPECT_NEAR(Down.Yaw, 45.0, 1e-9);
    EXPECT_NEAR(Down.Pitch, -45.0, 1e-6);
    EXPECT_EQ(Down.Roll, 0.0);
    EXPECT_EQ(ZorvAutoTest::FeetPoint(nullptr), FVector(0, 0, -30));
}

TEST(ZorvAutoTestHelpers, HidingAPuppetsItemClearsTheFlagEvenWhenTheItemIsGone)
{
    // An empty pointer must simply be accepted; there is no result to check.
    ZorvAutoTestCritters::HidePuppetItem(nullptr);

    UWorld* World = UWorld::CreateWorld(nullptr, "L_Site");
    AActor* Critter = World->SpawnActor<AActor>();
    USceneComponent* Item = NewObject<USceneComponent>(Critter, nullptr, FName("HeldItem"));
    auto Puppet = std::make_shared<FZorvCritterPuppet>();
    Puppet->ItemComponent = Item;
    Puppet->bItemShown = true;
    ZorvAutoTestCritters::HidePuppetItem(Puppet);
    EXPECT_FALSE(Item->IsVisible());
    EXPECT_FALSE(Puppet->bItemShown);

    Puppet->ItemComponent.Reset();
    // The first call cleared the flag, so it is set again; otherwise the last check would pass
    // without the function doing anything.
    Puppet->bItemShown = true;
    ZorvAutoTestCritters::HidePuppetItem(Puppet);
    EXPECT_FALSE(Puppet->bItemShown);
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
