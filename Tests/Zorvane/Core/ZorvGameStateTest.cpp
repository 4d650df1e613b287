/*
 * Runs the game state's company rules directly on a test site with no network: money, experience
 * and levels, unlock flags, statistics, story beat conditions, the shift clock and the message
 * list. Every test builds its own site, and table rows that change totals get a fresh one, so
 * results don't depend on test order. Calls go in through the game state's methods or straight
 * into its fields, and checks read the fields and the messages the site collected. A site acts as
 * the server until MakeClient is called, which one test uses to show that the same calls then do
 * nothing.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"

#include <gtest/gtest.h>

TEST(ZorvGameState, MoneyMovesOnlyThroughCreditsAndAffordableSpends)
{
    struct FCase
    {
        const char* Name;
        int64 Credit;   // AddMoney first (0 skips)
        int64 Spend;    // then TrySpend (-1 skips)
        // Compared only when Spend is not -1; rows that skip the spend carry false as filler.
        bool bSpent;
        int64 Balance, Lifetime, Shift;
    };
    // Lifetime and shift earnings follow positive credits only: a credit of -300 takes the balance
    // to -300 but leaves both at 0, and spending 500 of 500 empties the balance while both stay at
    // 500. A refused spend, whether too large or negative, moves nothing.
    const FCase Cases[] = {
        {"credit", 500, -1, false, 500, 500, 500},
        {"zero credit", 0, -1, false, 0, 0, 0},
        {"debit below zero", -300, -1, false, -300, 0, 0},
        {"spend all", 500, 500, true, 0, 500, 500},
        {"one cent too many", 500, 501, false, 500, 500, 500},
        {"negative spend", 500, -5, false, 500, 500, 500},
        {"spend nothing", 0, 0, true, 0, 0, 0},
    };
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        Site.GS->AddMoney(C.Credit, "Cheat");
        if (C.Spend != -1)
        {
            EXPECT_EQ(Site.GS->TrySpend(C.Spend, "Purchase"), C.bSpent) << C.Name;
        }
        EXPECT_EQ(Site.GS->BalanceCents, C.Balance) << C.Name;
        EXPECT_EQ(Site.GS->LifetimeEarningsCents, C.Lifetime) << C.Name;
        EXPECT_EQ(Site.GS->ShiftEarningsCents, C.Shift) << C.Name;
    }
}

TEST(ZorvGameState, ExperienceRaisesLevelsOneMessageAndKeyEach)
{
    FZorvTestSite Site;
    // One grant may cross several levels. 1000 XP passes level 2 and lands exactly on level 3, and
    // each level crossed posts its own message and grants its own key, in ascending order.
    Site.GS->AddCompanyXP(1000);
    EXPECT_EQ(Site.GS->CompanyLevel, 3);
    // Stops the test here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(Site.Messages.size(), 2u);
    EXPECT_EQ(Site.Messages[0], "COMPANY LEVEL 2 - new equipment cleared for purchase.");
    EXPECT_EQ(Site.Messages[1], "COMPANY LEVEL 3 - new equipment cleared for purchase.");
    EXPECT_EQ(Site.GS->Unlocks, (TArray<FName>{"Level.2", "Level.3"}));

    // 1000 + 1249 = 2249, one short of level 4. The zero and negative grants are ignored, so the
    // final single point makes 2250 and raises the level, which shows the threshold is inclusive.
    Site.GS->AddCompanyXP(1249);
    EXPECT_EQ(Site.GS->CompanyLevel, 3);
    Site.GS->AddCompanyXP(0);
    Site.GS->AddCompanyXP(-50);
    EXPECT_EQ(Site.GS->CompanyXP, 2249);
    Site.GS->AddCompanyXP(1);
    EXPECT_EQ(Site.GS->CompanyLevel, 4);
    EXPECT_TRUE(Site.GS->IsUnlocked("level.4"));
}

TEST(ZorvGameState, ExperienceSaturatesInsteadOfWrapping)
{
    FZorvTestSite Site;
    // Only 10 points of room remain, so adding 1000 must clamp at the int32 maximum; a wrapped sum
    // would turn negative.
    Site.GS->CompanyXP = std::numeric_limits<int32>::max() - 10;
    Site.GS->CompanyLevel = 2930;
    Site.GS->AddCompanyXP(1000);
    EXPECT_EQ(Site.GS->CompanyXP, std::numeric_limits<int32>::max());
    EXPECT_EQ(Site.GS->CompanyLevel, 2931);
    EXPECT_EQ(Site.Messages.size(), 1u);
}

TEST(ZorvGameState, FlagsAreUniqueAndNoneIsAlwaysPresent)
{
    FZorvTestSite Site;
    Site.GS->GrantUnlock("Tool.Drill");
    // Names compare without regard to case, so this is a duplicate and adds no second entry.
    Site.GS->GrantUnlock("TOOL.DRILL");
    Site.GS->GrantUnlock(FName());
    EXPECT_EQ(Site.GS->Unlocks.size(), 1u);
    EXPECT_TRUE(Site.GS->IsUnlocked("tool.drill"));
    EXPECT_TRUE(Site.GS->IsUnlocked(FName()));
    EXPECT_FALSE(Site.GS->IsUnlocked("Tool.Shovel"));
}

TEST(ZorvGameState, ClientCallsChangeNothing)
{
    FZorvTestSite Site;
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    UZorvToolDef* Drill = Site.AddTool("Drill");
    Site.AddOrder("Q1", EZorvWorkOrderType::DeliverResource, 10);
    Site.GS->RefreshOrders();
    Site.GS->AddMoney(1000, "Cheat");
    // Drops what the server-side setup posted, so the final check sees only messages from the
    // client calls.
    Site.Messages.clear();
    AZorvPlayerState* Player = Site.AddPlayer("Dave");
    Site.MakeClient();
    // The player state carries its own role, so it is switched separately from the site.
    Player->SetRole(ROLE_SimulatedProxy);

    Site.GS->AddMoney(500, "Cheat");
    EXPECT_FALSE(Site.GS->TrySpend(100, "Purchase"));
    Site.GS->AddCompanyXP(5000);
    Site.GS->GrantUnlock("Tool.Drill");
    Site.GS->NotePurchase(Drill);
    Site.GS->NoteDelivery(Clay, 50.f, 5000, Player);
    Site.GS->PayFootage(10, Player);
    Site.GS->NoteExcavated(1000.f, Player);
    Site.GS->NoteBuilt(3, Player);
    Site.GS->NoteDiscovery(Clay, Player);
    Site.GS->RefreshOrders();
    // Index 0 is a real active order, so the call is refused for lack of authority and not for a
    // bad index.
    Site.GS->CompleteOrder(0);
    EXPECT_FALSE(Site.GS->ForceCompleteOrder("Q1"));
    Site.GS->PostEvent("Hello");
    Site.GS->CheckCatalogNews();
    EXPECT_FALSE(Player->ClockIn());

    // The 1000 credited before the switch to client is still there, untouched by the later credit
    // or spend.
    EXPECT_EQ(Site.GS->BalanceCents, 1000);
    EXPECT_EQ(Site.GS->CompanyXP, 0);
    EXPECT_TRUE(Site.GS->Unlocks.empty());
    EXPECT_EQ(Site.GS->FootageRecordM, 0);
    EXPECT_EQ(Site.GS->TotalExcavatedM3, 0.f);
    EXPECT_EQ(Site.GS->PiecesBuilt, 0);
    EXPECT_TRUE(Site.GS->Discoveries.empty());
    ASSERT_EQ(Site.GS->ActiveOrders.size(), 1u);
    EXPECT_EQ(Site.GS->ActiveOrders[0].Progress, 0.f);
    EXPECT_EQ(Player->ValueDeliveredCents, 0);
    EXPECT_FALSE(Player->bClockedIn);
    EXPECT_TRUE(Site.Messages.empty());
}

TEST(ZorvGameState, StatisticsByNameInAnyCase)
{
    FZorvTestSite Site;
    Site.GS->AddMoney(12345, "Cheat");
    Site.GS->TrySpend(45, "Purchase");
    Site.GS->DeepestM = 12.5f;
    Site.GS->Incidents = 7;
    Site.GS->ShiftStartIncidents = 5;
    for (const char* Key : {"Fired.SinkingRound1", "fired.sinkinground2", "First.SinkingRound3"})
    {
        Site.GS->GrantUnlock(Key);
    }
    // Spending lowers the balance but not the earnings: 12345 - 45 = 12300 cents gives 123.0
    // dollars, while earned stays at 123.45. Incidents count from the start of the shift, 7 - 5 =
    // 2. Two of the three keys begin with "Fired.", in either case, so SinkingRounds is 2. An
    // unknown name yields 0.
    const struct { const char* Stat; float Value; } Cases[] = {
        {"depthm", 12.5f}, {"EarnedDollars", 123.45f}, {"BALANCEDOLLARS", 123.0f}, {"CompanyLevel", 1.f},
        {"ShiftIncidents", 2.f}, {"SinkingRounds", 2.f}, {"Act", 1.f}, {"NoSuchStat", 0.f},
    };
    for (const auto& C : Cases)
    {
        EXPECT_FLOAT_EQ(Site.GS->GetStat(C.Stat), C.Value) << C.Stat;
    }
}

TEST(ZorvGameState, StoryBeatConditions)
{
    FZorvTestSite Site;
    Site.GS->DeepestM = 20.f;
    Site.GS->GrantUnlock("First.Delivery");
    // Written straight into the list, so no order definition is needed and no reward alters the
    // state.
    Site.GS->CompletedOrders.push_back("Q3");
    // Depth and Stat limits are inclusive: a deepest point of 20 meets 20 but not 20.01. Ids match
    // in any case, as "q3" finds "Q3". ShiftStart is not met by this state check.
    const struct { EZorvBeatTrigger Trigger; float DepthM; const char* Id; float Threshold; bool bMet; } Cases[] = {
        {EZorvBeatTrigger::Depth, 20.f, "", 1.f, true},
        {EZorvBeatTrigger::Depth, 20.01f, "", 1.f, false},
        {EZorvBeatTrigger::OrderComplete, 0.f, "q3", 1.f, true},
        {EZorvBeatTrigger::Flag, 0.f, "First.Delivery", 1.f, true},
        {EZorvBeatTrigger::Flag, 0.f, "", 1.f, false},
        {EZorvBeatTrigger::Stat, 0.f, "DepthM", 20.f, true},
        {EZorvBeatTrigger::Always, 0.f, "", 1.f, true},
        {EZorvBeatTrigger::ShiftStart, 0.f, "", 1.f, false},
    };
    for (const auto& C : Cases)
    {
        UZorvStoryBeatDef* Beat = NewObject<UZorvStoryBeatDef>(Site.Registry);
        Beat->Trigger = C.Trigger;
        Beat->DepthM = C.DepthM;
        Beat->TriggerId = C.Id;
        Beat->Threshold = C.Threshold;
        EXPECT_EQ(Site.GS->IsBeatConditionMet(Beat), C.bMet) << static_cast<int>(C.Trigger) << " " << C.Id;
    }
}

TEST(ZorvGameState, BeginPlayStartsTheShiftClock)
{
    FZorvTestSite Site;
    Site.GS->ShiftSecondsRemaining = 3.f; // what a half-finished shift would leave
    // Credited before play begins, so it counts in the shift's starting balance.
    Site.GS->AddMoney(2000, "Start");
    Site.World->BeginPlay();
    // A full shift, counted down by play time, with nothing earned yet.
    for (int32 Frame = 0; Frame < 20; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 0.5f);
    }
    // Twenty frames of 0.5 s use up 10 s of a 1200 s shift. The leftover 3 s were overwritten; had
    // they been kept, the clock would have run out during the loop.
    EXPECT_NEAR(Site.GS->ShiftSecondsRemaining, 1190.f, 1e-3f);
    EXPECT_EQ(Site.GS->ShiftStartBalanceCents, 2000);
    EXPECT_FALSE(Site.GS->bShiftReportOpen);
}

TEST(ZorvGameState, CompanyMessagesKeepTheLatestTwelve)
{
    FZorvTestSite Site;
    // One more than the list holds, so the oldest entry is dropped and the order of the rest is
    // kept.
    for (int32 I = 1; I <= 13; ++I)
    {
        Site.GS->PostEvent(Str::Printf("Message %d", I));
    }
    ASSERT_EQ(Site.GS->RecentMessages.size(), 12u);
    EXPECT_EQ(Site.GS->RecentMessages.front().Text, "Message 2");
    EXPECT_EQ(Site.GS->RecentMessages.back().Text, "Message 13");
}
