/*
 * Checks the builders that prepare a self-test: the shift curve, shot names, the tool table,
 * placed kits, loaded charges and the planner's refusal lines. Kits and charges need a site whose
 * tools are added first, because both are looked up by tool id in its registry. A kit goes from id
 * to tool to placeable class to actor, and a break in that chain gives null. The other builders
 * are compared by value and need no world.
 */
#include "Zorvane/Test/ZorvAutoTestSetup.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestSetup, ShiftCurveRisesToItsFinalValueOnItsDay)
{
    struct FCase
    {
        int32 Final;
        float Power;
        int32 Days;
        TArray<int32> Curve;
    };
    // Value i, for i from 0 to 12, is Final x (min(i, Days) / max(Days, 1))^Power, rounded to the
    // nearest whole number.
    const FCase Cases[] = {
        // 21.5 on day 6 rounds up to 22.
        {43, 1.f, 12, {0, 4, 7, 11, 14, 18, 22, 25, 29, 32, 36, 39, 43}},
        // Reached on day 4 and kept there.
        {10, 1.f, 4, {0, 3, 5, 8, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        // A square curve: 100 x (i / 10)^2.
        {100, 2.f, 10, {0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 100, 100}},
        // No days: min(i, 0) / 1 keeps every value at 0.
        {7, 1.f, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ZorvAutoTest::MakeShiftCurve(Case.Final, Case.Power, Case.Days), Case.Curve) << Case.Final << " " << Case.Days;
    }
}

TEST(ZorvAutoTestSetup, DayNightShotNamesKeepTheSinglePrecisionMinutes)
{
    // Minutes are cut off, not rounded. 19.3 is stored as about 19.2999992, which leaves 17.99995
    // minutes and so gives 1917. 29.8 runs past midnight to hour 5 and loses its last minute in
    // the same way, giving 0547.
    const float Hours[] = {7.0f, 10.0f, 13.0f, 16.5f, 18.6f, 19.3f, 22.0f, 29.8f};
    const char* Names[] = {"01_0700", "02_1000", "03_1300", "04_1630", "05_1836", "06_1917", "07_2200", "08_0547"};
    for (int32 I = 0; I < 8; ++I)
    {
        EXPECT_EQ(ZorvAutoTest::DayNightShotName(I + 1, Hours[I]), Names[I]);
    }
}

TEST(ZorvAutoTestSetup, ToolsTableHoldsFifteenToolsWithTheTwoBucketsFilled)
{
    const TArray<FZorvToolRow>& Rows = ZorvAutoTest::ToolsTable();
    // A wrong count ends the test here, before the fixed indexes below could reach past the table.
    ASSERT_EQ(Rows.size(), 15u);
    EXPECT_STREQ(Rows[0].ToolId, "Shovel");
    EXPECT_STREQ(Rows[10].ExpectedMesh, "SM_ScaffoldHammer");
    for (int32 I = 0; I < 15; ++I)
    {
        EXPECT_EQ(Rows[I].bFilled, I == 4 || I == 5) << Rows[I].ToolId;
    }
}

#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvToolDef.h"

TEST(ZorvAutoTestSetup, KitSpawnersPlaceAFreshKitOrNone)
{
    FZorvTestSite Site;
    UZorvToolDef* Light = Site.AddTool("WorkLight");
    // This class is what the spawners create; a tool without it has no kit to place.
    Light->PlaceableClass = TSoftClassPtr<AActor>(AZorvPlaceable::StaticClass());
    Site.AddTool("Shovel"); // a hand tool names no placeable

    // No ground under the point: the load scenario's member keeps the point, the bot's the origin.
    const FVector Point(300, 400, 50);
    AZorvPlaceable* AtPoint = ZorvAutoTest::SpawnKit(Site.World, Site.Registry, FName("WorkLight"), Point, 90.f);
    ASSERT_TRUE(AtPoint);
    EXPECT_EQ(AtPoint->GetActorLocation(), Point);
    EXPECT_NEAR(AtPoint->GetActorRotation().Yaw, 90.0, 1e-6);
    // The kit keeps a link to the tool it came from and is marked as just placed.
    EXPECT_EQ(AtPoint->SourceTool.Get(), Light);
    EXPECT_TRUE(AtPoint->bJustPlaced);
    ZorvAutoTest::FZorvKitGround Bot;
    Bot.AboveCm = Bot.BelowCm = 2000.0;
    // With this flag a miss drops the given point altogether, so neither the -500 offsets nor the
    // height of 50 may show up in the result.
    Bot.bOriginWhenMissed = true;
    AZorvPlaceable* AtOrigin = ZorvAutoTest::SpawnKit(Site.World, Site.Registry, FName("WorkLight"), FVector(-500, -500, 50), 0.f, Bot);
    ASSERT_TRUE(AtOrigin);
    EXPECT_EQ(AtOrigin->GetActorLocation(), FVector::ZeroVector);

    // SpawnKitAt takes a finished transform, and its kit, unlike that of SpawnKit, is not marked
    // as just placed.
    AZorvPlaceable* Given = ZorvAutoTest::SpawnKitAt(Site.World, Site.Registry, FName("WorkLight"), FTransform(FVector(1, 2, 3)));
    ASSERT_TRUE(Given);
    EXPECT_FALSE(Given->bJustPlaced);

    // Three breaks in the chain: a tool without a placeable class, an id that was not added and no
    // registry at all.
    EXPECT_EQ(ZorvAutoTest::SpawnKit(Site.World, Site.Registry, FName("Shovel"), Point, 0.f), nullptr);
    EXPECT_EQ(ZorvAutoTest::SpawnKit(Site.World, Site.Registry, FName("NoSuchKit"), Point, 0.f), nullptr);
    EXPECT_EQ(ZorvAutoTest::SpawnKit(Site.World, nullptr, FName("WorkLight"), Point, 0.f), nullptr);
}

#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"

TEST(ZorvAutoTestSetup, LoadChargesHoldsTheCountInSlotThreeEvenForAnUnknownCharge)
{
    FZorvTestSite Site;
    UZorvToolDef* Dynamite = Site.AddTool("Dynamite");
    // The number of charges is held in Durability. The maximum of 10 differs from the 3 loaded
    // below, so a slot filled to the tool's maximum would fail the test.
    Dynamite->MaxDurability = 10;
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator::ZeroRotator);
    ASSERT_TRUE(Worker && Worker->Inventory);
    // A self-test's four-slot hotbar, as the blasting tour has it.
    Worker->Inventory->SetSlotCount(4);
    struct FCase
    {
        const char* Id;
        int32 Count;
        const UZorvToolDef* Tool;
    };
    // The order matters: the unknown charge is loaded over the dynamite of the first case, so it
    // must clear the tool and still set the count and the active slot.
    for (const FCase& Case : {FCase{"Dynamite", 3, Dynamite}, FCase{"NoSuchCharge", 2, nullptr}})
    {
        // Starting each case from slot 0 proves that LoadCharges itself makes slot 3 active.
        Worker->Inventory->SetActiveSlot(0);
        ZorvAutoTest::LoadCharges(Site.Registry, Worker, FName(Case.Id), Case.Count);
        EXPECT_EQ(Worker->Inventory->ActiveSlot, 3) << Case.Id;
        const FZorvItemInstance& Held = Worker->Inventory->GetSlot(3);
        EXPECT_EQ(Held.Tool.Get(), Case.Tool) << Case.Id;
        EXPECT_EQ(Held.Durability, Case.Count) << Case.Id;
    }
    // There is no result to compare; a missing worker just has to be tolerated.
    ZorvAutoTest::LoadCharges(Site.Registry, nullptr, FName("Dynamite"), 1);
}

TEST(ZorvAutoTestSetup, PlannerRefusalLinesNameTheScenarioAndTheKnotHeights)
{
    using ZorvAutoTest::EZorvPlannerLog;
    const FVector Click(100, 200, 30);
    // The log shows knot heights as whole numbers, rounded: 12.4 as 12 and -7.6 as -8.
    const TArray<FVector> Knots{{0, 0, 12.4}, {100, 200, -7.6}};
    // Taken from the same ToString, so the expected lines do not depend on how a vector is
    // formatted.
    const FString At = Click.ToString();
    struct FCase
    {
        EZorvPlannerLog Log;
        bool bHasStart;
        TArray<FVector> Points;
        bool bOk;
        FString Line;
    };
    // An empty Line means that nothing is to be logged. Rail and belt lines end with the knot
    // heights, while the pair host's line stops after the reason.
    const FCase Cases[] = {
        {EZorvPlannerLog::RailPlan, true, Knots, false, "AUTOTEST railplan: click at " + At + " refused: Too steep (knot z: 12 -8)"},
        // The track scenario logs only once a line is started; the belt one and the pair host always.
        {EZorvPlannerLog::RailPlan, false, Knots, false, ""},
        {EZorvPlannerLog::BeltPlan, false, Knots, false, "AUTOTEST beltplan: click at " + At + " refused: Too steep (knot z: 12 -8)"},
        {EZorvPlannerLog::RailPairHost, false, Knots, false, "AUTOTEST railmphost: click at " + At + " refused: Too steep"},
        {EZorvPlannerLog::None, true, Knots, false, ""},
        // An accepted click and a plan without points say nothing.
        {EZorvPlannerLog::BeltPlan, true, Knots, true, ""},
        {EZorvPlannerLog::BeltPlan, true, {}, false, ""},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ZorvAutoTest::PlannerRefusalLine(Case.Log, Click, Case.bHasStart, Case.Points, Case.bOk, "Too steep"), Case.Line)
            << int32(Case.Log) << " " << Case.bHasStart;
    }
}
