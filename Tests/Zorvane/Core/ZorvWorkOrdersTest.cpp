/*
 * Checks how the game state offers, measures, completes and skips work orders. A test fills its
 * own FZorvTestSite with definitions, and RefreshOrders opens those whose conditions are met.
 * Progress then comes in two ways: the Note calls add reported work to open orders, while flag,
 * placement, crew depth and stat orders are read from the current state by UpdateMeasuredOrders or
 * the tick. Completion shows in the completed list, the balance, the unlocks and the company
 * messages.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/World/Controller.h"
#include "Engine/World/Pawn.h"
#include "Zorvane/Building/ZorvPlaceable.h"

#include <functional>

#include <gtest/gtest.h>

namespace
{
// Puts a plain pawn for Player at a world height (cm).
void GivePawnAt(FZorvTestSite& Site, AZorvPlayerState* Player, double HeightCm)
{
    AController* Controller = Site.World->SpawnActor<AController>();
    APawn* Pawn = Site.World->SpawnActor<APawn>();
    // The root component holds an actor's location, so a pawn without one needs it before it can
    // be moved to the wanted height.
    if (!Pawn->GetRootComponent())
    {
        Pawn->SetRootComponent(NewObject<USceneComponent>(Pawn, "Root"));
    }
    Pawn->SetActorLocation(FVector(0, 0, HeightCm));
    Player->SetOwner(Controller);
    Controller->Possess(Pawn);
    // Crew depth is read through the player's pawn, so the link from player state to pawn must
    // hold. A failed ASSERT leaves only this helper; the calling test runs on, marked as failed.
    ASSERT_EQ(Player->GetPawn(), Pawn);
    ASSERT_EQ(Pawn->GetActorLocation().Z, HeightCm);
}
} // namespace

TEST(ZorvWorkOrders, EveryTypeProgressesAndCompletes)
{
    // One row per order type. FirstHalf must bring the order to exactly FirstHalfProgress without
    // closing it, and often adds work that must not count; SecondHalf supplies just enough to
    // reach Target.
    struct FCase
    {
        const char* Name;
        EZorvWorkOrderType Type;
        float Target;
        float FirstHalfProgress;
        // Sets the order's filters before it is offered.
        std::function<void(FZorvTestSite&, UZorvWorkOrderDef&)> Setup;
        // Does the work; the order must still be open after the first half.
        std::function<void(FZorvTestSite&)> FirstHalf, SecondHalf;
    };
    // The numbers also pin down the units. A delivery's value is the total in cents, not a price
    // per unit: 5 units at 999 give 9.99, and one more cent completes the target of 10. Excavated
    // volume is divided by 1000, so 1500 gives 1.5 and another 500 reaches 2. Depth is a level
    // rather than a sum: 19 stays open against 20, and 20.5 closes it.
    const FCase Cases[] = {
        {"DeliverResource", EZorvWorkOrderType::DeliverResource, 100.f, 60.f,
         [](FZorvTestSite& S, UZorvWorkOrderDef& O) { O.TargetResource = S.Registry->FindResource("Clay"); },
         [](FZorvTestSite& S) {
             S.GS->NoteDelivery(S.Registry->FindResource("Clay"), 60.f, 100, nullptr);
             // Sand must not count towards the clay order: progress stays at 60, not 120, and the
             // later 40 of clay makes the 100.
             S.GS->NoteDelivery(S.Registry->FindResource("Sand"), 60.f, 100, nullptr);
         },
         [](FZorvTestSite& S) { S.GS->NoteDelivery(S.Registry->FindResource("Clay"), 40.f, 100, nullptr); }},
        {"DeliverValue", EZorvWorkOrderType::DeliverValue, 10.f, 9.99f, nullptr,
         [](FZorvTestSite& S) { S.GS->NoteDelivery(S.Registry->FindResource("Sand"), 5.f, 999, nullptr); },
         [](FZorvTestSite& S) { S.GS->NoteDelivery(S.Registry->FindResource("Clay"), 5.f, 1, nullptr); }},
        {"ReachDepth", EZorvWorkOrderType::ReachDepth, 20.f, 19.f, nullptr, [](FZorvTestSite& S) { S.GS->NoteDepth(19.f, nullptr); },
         [](FZorvTestSite& S) { S.GS->NoteDepth(20.5f, nullptr); }},
        {"ExcavateVolume", EZorvWorkOrderType::ExcavateVolume, 2.f, 1.5f, nullptr,
         [](FZorvTestSite& S) { S.GS->NoteExcavated(1500.f, nullptr); }, [](FZorvTestSite& S) { S.GS->NoteExcavated(500.f, nullptr); }},
        {"BuyEquipment", EZorvWorkOrderType::BuyEquipment, 1.f, 0.f,
         [](FZorvTestSite& S, UZorvWorkOrderDef& O) { O.TargetTool = S.Registry->FindTool("Drill"); },
         [](FZorvTestSite& S) { S.GS->NotePurchase(S.Registry->FindTool("Lamp")); },
         [](FZorvTestSite& S) { S.GS->NotePurchase(S.Registry->FindTool("Drill")); }},
        {"Discover", EZorvWorkOrderType::Discover, 5.f, 2.f, nullptr,
         [](FZorvTestSite& S) {
             // Clay is of the Common category, so its 50 units add nothing. Geodes are Discovery
             // resources and count by amount, repeats included: 2, then 3 more, reach the target
             // of 5.
             S.GS->NoteDelivery(S.Registry->FindResource("Clay"), 50.f, 100, nullptr);
             S.GS->NoteDelivery(S.Registry->FindResource("Geode"), 2.f, 100, nullptr);
         },
         [](FZorvTestSite& S) { S.GS->NoteDelivery(S.Registry->FindResource("Geode"), 3.f, 100, nullptr); }},
        {"Construct", EZorvWorkOrderType::Construct, 3.f, 2.f, nullptr, [](FZorvTestSite& S) { S.GS->NoteBuilt(2, nullptr); },
         [](FZorvTestSite& S) { S.GS->NoteBuilt(1, nullptr); }},
        {"HaveFlag", EZorvWorkOrderType::HaveFlag, 1.f, 0.f, [](FZorvTestSite&, UZorvWorkOrderDef& O) { O.TargetFlag = "First.Ingot"; },
         [](FZorvTestSite& S) { S.GS->GrantUnlock("First.Delivery"); S.GS->UpdateMeasuredOrders(); },
         [](FZorvTestSite& S) { S.GS->GrantUnlock("First.Ingot"); S.GS->UpdateMeasuredOrders(); }},
        {"HavePlaced", EZorvWorkOrderType::HavePlaced, 2.f, 1.f,
         [](FZorvTestSite& S, UZorvWorkOrderDef& O) { O.TargetTool = S.Registry->FindTool("Ladder"); },
         [](FZorvTestSite& S) {
             S.World->SpawnActor<AZorvPlaceable>()->SourceTool = S.Registry->FindTool("Ladder");
             // The lamp has the wrong SourceTool, so only one of the two placed things counts and
             // the order stays at 1 of 2.
             S.World->SpawnActor<AZorvPlaceable>()->SourceTool = S.Registry->FindTool("Lamp");
             S.GS->UpdateMeasuredOrders();
         },
         [](FZorvTestSite& S) {
             S.World->SpawnActor<AZorvPlaceable>()->SourceTool = S.Registry->FindTool("Ladder");
             S.GS->UpdateMeasuredOrders();
         }},
        {"CrewDepth", EZorvWorkOrderType::CrewDepth, 3.f, 1.f, nullptr,
         [](FZorvTestSite& S) {
             // The order follows the shallowest member, in metres below z = 0: Ann at 8 m and Bob
             // at 1 m give a progress of 1, not 8.
             GivePawnAt(S, S.AddPlayer("Ann"), -800.0);
             GivePawnAt(S, S.AddPlayer("Bob"), -100.0);
             S.GS->UpdateMeasuredOrders();
         },
         [](FZorvTestSite& S) {
             // The last player is Bob, the one holding the crew back. At 3.5 m he passes the
             // target of 3, and Ann is already deeper. Moving Ann instead would leave the order at
             // 1.
             S.GS->PlayerArray.back()->GetPawn()->SetActorLocation(FVector(0, 0, -350.0));
             S.GS->UpdateMeasuredOrders();
         }},
        {"Stat", EZorvWorkOrderType::Stat, 5.f, 4.f, [](FZorvTestSite&, UZorvWorkOrderDef& O) { O.TargetFlag = "built"; },
         [](FZorvTestSite& S) { S.GS->NoteBuilt(4, nullptr); S.GS->UpdateMeasuredOrders(); },
         [](FZorvTestSite& S) { S.GS->NoteBuilt(1, nullptr); S.GS->UpdateMeasuredOrders(); }},
    };
    for (const FCase& C : Cases)
    {
        // A fresh site for each row keeps balance, level, unlocks and counters of one order type
        // from leaking into the next.
        FZorvTestSite Site;
        Site.AddResource("Clay");
        Site.AddResource("Sand");
        Site.AddResource("Geode", EZorvResourceCategory::Discovery);
        Site.AddTool("Drill");
        Site.AddTool("Lamp");
        Site.AddTool("Ladder");
        UZorvWorkOrderDef* Order = Site.AddOrder("Q1", C.Type, C.Target);
        Order->Title = FText::FromString("The Job");
        Order->RewardCents = 2500;
        Order->RewardXP = 300;
        Order->Unlocks = {"Tool.Drill", "Story.Done"};
        // Rows without filters hold nullptr here, and calling an empty std::function throws. Setup
        // runs after the resources and tools are added because it looks them up by id, and before
        // the refresh so the order is offered with its filters set.
        if (C.Setup)
        {
            C.Setup(Site, *Order);
        }
        Site.GS->RefreshOrders();
        ASSERT_NE(Site.FindActive("Q1"), nullptr) << C.Name;
        EXPECT_TRUE(Site.Heard("NEW WORK ORDER: The Job")) << C.Name;

        C.FirstHalf(Site);
        // Fetched again rather than kept from before the work, since the state lives in an array
        // that may change as orders are updated.
        const FZorvWorkOrderState* Open = Site.FindActive("Q1");
        ASSERT_NE(Open, nullptr) << C.Name;
        EXPECT_NEAR(Open->Progress, C.FirstHalfProgress, 1e-4f) << C.Name;

        // Taken just before the closing work, so the difference must be the reward alone.
        // NoteDelivery therefore may not pay for the goods itself: the 40 clay worth 100 cents
        // would make it 2600.
        const int64 BalanceBefore = Site.GS->BalanceCents;
        C.SecondHalf(Site);
        EXPECT_EQ(Site.FindActive("Q1"), nullptr) << C.Name;
        EXPECT_TRUE(Site.IsCompleted("Q1")) << C.Name;
        EXPECT_EQ(Site.GS->BalanceCents - BalanceBefore, 2500) << C.Name;
        // The 300 XP reward has to carry the company from its starting level to level 2.
        EXPECT_EQ(Site.GS->CompanyLevel, 2) << C.Name;
        EXPECT_TRUE(Site.GS->IsUnlocked("Story.Done")) << C.Name;
        EXPECT_TRUE(Site.Heard("WORK ORDER COMPLETE: The Job  (+$25.00, +300 XP)")) << C.Name;
    }
}

TEST(ZorvWorkOrders, CrewScaledTargets)
{
    // Two players are asked for 650 of 1000, which is 65%, and a lone one for 2000 of 5000, which
    // is 40%. By that same 40% a target of 2 would be 0.8, yet the row expects 1, so small orders
    // never drop below a whole unit of work here.
    const struct { float Target; int32 Players; float Scaled; } Cases[] = {{1000, 2, 650}, {5000, 1, 2000}, {130, 3, 110}, {2, 1, 1}};
    for (const auto& C : Cases)
    {
        FZorvTestSite Site;
        for (int32 I = 0; I < C.Players; ++I)
        {
            // The crew is complete before the refresh, so the order is offered with the right
            // number of players.
            Site.AddPlayer(Str::Printf("Worker%d", I));
        }
        Site.AddOrder("Q1", EZorvWorkOrderType::DeliverResource, C.Target)->bScaleWithCrew = true;
        // The control: the same target without the flag must stay unscaled whatever the crew size.
        Site.AddOrder("Q2", EZorvWorkOrderType::DeliverResource, C.Target);
        Site.GS->RefreshOrders();
        EXPECT_FLOAT_EQ(Site.FindActive("Q1")->GetEffectiveTarget(), C.Scaled) << C.Target << " for " << C.Players;
        EXPECT_FLOAT_EQ(Site.FindActive("Q2")->GetEffectiveTarget(), C.Target);
    }
}

TEST(ZorvWorkOrders, AtMostThreeMainOrdersAndAnySideJobs)
{
    FZorvTestSite Site;
    for (int32 I = 1; I <= 4; ++I)
    {
        Site.AddOrder(FName(Str::Printf("M%d", I)), EZorvWorkOrderType::Construct, 10, I);
    }
    for (int32 I = 1; I <= 2; ++I)
    {
        // Negative sort orders would put the side jobs ahead of the main orders if both kinds were
        // sorted together; S2 at -2 also has to come before S1 at -1.
        Site.AddOrder(FName(Str::Printf("S%d", I)), EZorvWorkOrderType::Construct, 10, -I)->bSideQuest = true;
    }
    Site.GS->RefreshOrders();
    // A second refresh with nothing changed must not offer an order twice.
    Site.GS->RefreshOrders();
    auto ActiveIds = [&] {
        TArray<FName> Ids;
        for (const FZorvWorkOrderState& State : Site.GS->ActiveOrders)
        {
            Ids.push_back(State.Def->OrderId);
        }
        return Ids;
    };
    // M4 waits because three main orders are open, while the two side jobs take up none of those
    // places. Main orders are listed first, each group by rising sort order.
    EXPECT_EQ(ActiveIds(), (TArray<FName>{"M1", "M2", "M3", "S2", "S1"}));
    EXPECT_TRUE(Site.Heard("NEW SIDE JOB: Title S1"));
    EXPECT_TRUE(Site.GS->ForceCompleteOrder("M2"));
    // Closing M2 frees a place and M4 fills it without another refresh by the test.
    EXPECT_EQ(ActiveIds(), (TArray<FName>{"M1", "M3", "M4", "S2", "S1"}));
    // M2 is no longer open, so completing it again is refused and can't pay twice.
    EXPECT_FALSE(Site.GS->ForceCompleteOrder("M2"));
}

TEST(ZorvWorkOrders, FeatureGatedOrdersAreSkippedButGrantTheirKeys)
{
    FZorvTestSite Site;
    UZorvWorkOrderDef* Gated = Site.AddOrder("G1", EZorvWorkOrderType::Construct, 10);
    // This site doesn't have the feature, so G1 can never be offered; it can only be skipped, and
    // only once its own prerequisite Q0 is done.
    Gated->RequiresFeature = "Rails";
    Gated->Prerequisites = {"Q0"};
    Gated->Unlocks = {"Tool.Rail"};
    UZorvWorkOrderDef* Selfish = Site.AddOrder("G2", EZorvWorkOrderType::Construct, 10);
    Selfish->RequiresFeature = "Rails";
    // An order that waits for itself: the check for done orders follows prerequisites, so it has
    // to notice the loop and answer no instead of recursing without end.
    Selfish->Prerequisites = {"G2"};
    UZorvWorkOrderDef* After = Site.AddOrder("Q3", EZorvWorkOrderType::Construct, 10);
    After->Prerequisites = {"G1"};

    Site.GS->RefreshOrders();
    EXPECT_FALSE(Site.GS->IsOrderDone("G1"));
    EXPECT_FALSE(Site.GS->IsUnlocked("Tool.Rail"));
    EXPECT_EQ(Site.FindActive("Q3"), nullptr);

    // Written straight into the list, since no order Q0 exists in this site to be completed.
    Site.GS->CompletedOrders.push_back("Q0");
    Site.GS->RefreshOrders();
    EXPECT_TRUE(Site.GS->IsOrderDone("G1"));
    EXPECT_TRUE(Site.GS->IsOrderSkipped(Gated));
    EXPECT_TRUE(Site.GS->IsUnlocked("Tool.Rail"));
    // Skipping grants the unlock and lets Q3 open, but G1 is neither listed as completed nor ever
    // active.
    EXPECT_FALSE(Site.IsCompleted("G1"));
    EXPECT_EQ(Site.FindActive("G1"), nullptr);
    EXPECT_NE(Site.FindActive("Q3"), nullptr);
    EXPECT_FALSE(Site.GS->IsOrderDone("G2"));
    EXPECT_FALSE(Site.GS->IsOrderSkipped(Selfish));
    // An unset name counts as done, while an id that matches no order does not.
    EXPECT_TRUE(Site.GS->IsOrderDone(FName()));
    EXPECT_FALSE(Site.GS->IsOrderDone("Unknown"));
}

TEST(ZorvWorkOrders, OrdersAlreadySatisfiedCompleteDuringTheRefresh)
{
    FZorvTestSite Site;
    UZorvToolDef* Drill = Site.AddTool("Drill");
    // Both conditions are met before any order is offered: 30 m beats the 25 m of D1, and the
    // purchase flag, built from the tool's id, stands for the drill that B1 asks for.
    Site.GS->DeepestM = 30.f;
    Site.GS->GrantUnlock("Bought.Drill");
    Site.AddOrder("D1", EZorvWorkOrderType::ReachDepth, 25);
    Site.AddOrder("B1", EZorvWorkOrderType::BuyEquipment, 1)->TargetTool = Drill;
    Site.GS->RefreshOrders();
    EXPECT_TRUE(Site.IsCompleted("D1"));
    EXPECT_TRUE(Site.IsCompleted("B1"));
    EXPECT_TRUE(Site.GS->ActiveOrders.empty());
    // Rewards default to nothing in AddOrder, but the completion is still announced.
    EXPECT_TRUE(Site.Heard("WORK ORDER COMPLETE: Title D1  (+$0.00, +0 XP)"));
}

TEST(ZorvWorkOrders, OnePassCountsEachSaleOnceEvenWhenOrdersChange)
{
    FZorvTestSite Site;
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    Site.AddOrder("A", EZorvWorkOrderType::DeliverResource, 100, 5);
    Site.AddOrder("Side", EZorvWorkOrderType::DeliverResource, 1000, 9)->bSideQuest = true;
    // Offered when A completes, and sorted in front of the orders still being walked.
    UZorvWorkOrderDef* Next = Site.AddOrder("B", EZorvWorkOrderType::DeliverResource, 1000, 1);
    // B has sort order 1, ahead of A at 5 and Side at 9, so opening it shifts the list while the
    // delivery is being applied.
    Next->Prerequisites = {"A"};
    Site.GS->RefreshOrders();

    Site.GS->NoteDelivery(Clay, 150.f, 0, nullptr);
    EXPECT_TRUE(Site.IsCompleted("A"));
    ASSERT_NE(Site.FindActive("B"), nullptr);
    // The 150 clay closes A at 100, and the surplus of 50 is not passed on: B wasn't open when the
    // sale was made.
    EXPECT_FLOAT_EQ(Site.FindActive("B")->Progress, 0.f);
    // Side must see the sale exactly once; 0 would mean it was passed over when the list shifted,
    // 300 that it was counted twice.
    EXPECT_FLOAT_EQ(Site.FindActive("Side")->Progress, 150.f);

    Site.GS->NoteDelivery(Clay, 10.f, 0, nullptr);
    EXPECT_FLOAT_EQ(Site.FindActive("B")->Progress, 10.f);
    EXPECT_FLOAT_EQ(Site.FindActive("Side")->Progress, 160.f);
}

TEST(ZorvWorkOrders, MeasuredProgressCanFallAndValueOrdersFilterByResource)
{
    FZorvTestSite Site;
    UZorvToolDef* Ladder = Site.AddTool("Ladder");
    UZorvResourceDef* Gold = Site.AddResource("Gold");
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    Site.AddOrder("P", EZorvWorkOrderType::HavePlaced, 5)->TargetTool = Ladder;
    Site.AddOrder("V", EZorvWorkOrderType::DeliverValue, 100)->TargetResource = Gold;
    Site.GS->RefreshOrders();
    AZorvPlaceable* Placed = Site.World->SpawnActor<AZorvPlaceable>();
    Placed->SourceTool = Ladder;
    Site.GS->UpdateMeasuredOrders();
    EXPECT_FLOAT_EQ(Site.FindActive("P")->Progress, 1.f);
    Placed->Destroy();
    // Placed things are counted afresh on each update, so taking one away lowers the progress from
    // 1 to 0.
    Site.GS->UpdateMeasuredOrders();
    EXPECT_FLOAT_EQ(Site.FindActive("P")->Progress, 0.f);

    Site.GS->NoteDelivery(Clay, 10.f, 5000, nullptr);
    Site.GS->NoteDelivery(Gold, 1.f, 2550, nullptr);
    // The 5000 cents of clay are filtered out by the target resource; only the gold's 2550 cents
    // count, as 25.5.
    EXPECT_FLOAT_EQ(Site.FindActive("V")->Progress, 25.5f);
}

TEST(ZorvWorkOrders, DiscoveriesAreLoggedOnce)
{
    FZorvTestSite Site;
    UZorvResourceDef* Geode = Site.AddResource("Geode", EZorvResourceCategory::Discovery);
    Geode->DisplayName = FText::FromString("Geode");
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    Site.GS->NoteDiscovery(Geode, Ann);
    // The second report of the same resource must change nothing, and having no finder must be
    // accepted.
    Site.GS->NoteDiscovery(Geode, nullptr);
    EXPECT_EQ(Site.GS->Discoveries, (TArray<FName>{"Geode"}));
    EXPECT_EQ(Ann->Discoveries, 1);
    EXPECT_EQ(Site.GS->CompanyXP, 100);
    // Compares the whole list, so a second announcement or any other message fails the test.
    EXPECT_EQ(Site.Messages, (TArray<FString>{"DISCOVERY LOGGED: Geode (found by Ann)"}));
}

TEST(ZorvWorkOrders, TheTickMeasuresOrdersAndReadsTheCatalogEverySecond)
{
    FZorvTestSite Site;
    Site.AddOrder("F", EZorvWorkOrderType::HaveFlag, 1)->TargetFlag = "First.Ingot";
    Site.AddTool("Smelter")->RequiredUnlock = "First.Ingot";
    Site.GS->RefreshOrders();
    // The first tick takes the starting picture, with the smelter still locked. Without it, the
    // later unlock couldn't be told apart from what was there at the start.
    Site.GS->Tick(0.1f);
    EXPECT_TRUE(Site.GS->bShiftStartUnlockedTaken);
    EXPECT_TRUE(Site.GS->bCatalogNewsPrimed);

    Site.GS->GrantUnlock("First.Ingot");
    Site.GS->Tick(0.5f);
    // Only 0.6 s have been ticked so far, so the granted flag hasn't been measured yet.
    EXPECT_NE(Site.FindActive("F"), nullptr);
    // Brings the total to 1.1 s, past the one-second interval, so both the order and the catalog
    // are read now.
    Site.GS->Tick(0.5f);
    EXPECT_TRUE(Site.IsCompleted("F"));
    EXPECT_EQ(Site.GS->CatalogNew, (TArray<FName>{"Smelter"}));
}
