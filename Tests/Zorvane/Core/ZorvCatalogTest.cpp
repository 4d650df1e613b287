/*
 * Checks how the game state turns tool definitions, granted keys and the deepest depth into what a
 * worker may see, buy and use. Each test fills a fresh site with its own tools, cards and orders,
 * then changes the state through GrantUnlock, NotePurchase or DeepestM and asks again. Unlock keys
 * are the shared thread: the same set of names decides tool unlocks, catalogue visibility,
 * installed upgrades and news. The order of calls matters, since several checks depend on what was
 * granted or announced before them.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Core/ZorvTools.h"

#include <gtest/gtest.h>

TEST(ZorvCatalog, UnlockRulesAndTheDepthMargin)
{
    FZorvTestSite Site;
    UZorvToolDef* Deep = Site.AddTool("DeepDrill");
    Deep->UnlockDepthM = 40.f;
    UZorvToolDef* Gated = Site.AddTool("Gated");
    Gated->UnlockDepthM = 500.f;
    Gated->UnlockQuest = "Q9";
    Gated->UnlockAfterTool = "DeepDrill";
    Gated->RequiredUnlock = "Level.7";
    EXPECT_TRUE(Site.GS->IsToolUnlocked(Site.AddTool("Plain")));
    EXPECT_FALSE(Site.GS->IsToolUnlocked(nullptr));

    // The depth gate gives way by a centimetre: for a 40 m tool, 39.99 m is enough and 39.98 m is
    // not.
    const struct { float DeepestM; bool bUnlocked; } Depths[] = {{39.98f, false}, {39.99f, true}, {41.f, true}};
    for (const auto& C : Depths)
    {
        Site.GS->DeepestM = C.DeepestM;
        EXPECT_EQ(Site.GS->IsToolUnlocked(Deep), C.bUnlocked) << C.DeepestM;
    }
    EXPECT_FALSE(Site.GS->IsToolUnlocked(Gated));
    // The tool's own key overrides its depth, quest, prior tool and required unlock at once; the
    // deepest point is still 41 m of the 500 asked. The lower-case spelling works because FName
    // comparison ignores case.
    Site.GS->GrantUnlock("tool.gated");
    EXPECT_TRUE(Site.GS->IsToolUnlocked(Gated));
}

TEST(ZorvCatalog, FamiliesShowUnlockedStepsAndTheFirstLockedOne)
{
    FZorvTestSite Site;
    UZorvToolDef* Ranks[3];
    for (int32 I = 0; I < 3; ++I)
    {
        Ranks[I] = Site.AddTool(FName(Str::Printf("Belt%d", I + 1)), "Belt", I + 1);
        Ranks[I]->RequiredUnlock = FName(Str::Printf("Key%d", I + 1));
    }
    UZorvToolDef* Card = Site.AddCard("BeltCard", "Belt", "Upgrade.Belt1", {{"Speed", 1.2f}});
    // A card shares the family name but does not wait its turn on the ladder: it shows even though
    // its key is never granted.
    Card->RequiredUnlock = "NeverGranted";
    UZorvToolDef* Hidden = Site.AddTool("NotSold");
    Hidden->bInCatalog = false;

    auto Visible = [&] {
        return std::make_tuple(Site.GS->IsCatalogVisible(Ranks[0]), Site.GS->IsCatalogVisible(Ranks[1]), Site.GS->IsCatalogVisible(Ranks[2]));
    };
    // With no keys, Belt1 is the first locked step, so it alone shows. Key1 unlocks it and moves
    // that place to Belt2, while Belt3 stays hidden.
    EXPECT_EQ(Visible(), std::make_tuple(true, false, false));
    Site.GS->GrantUnlock("Key1");
    EXPECT_EQ(Visible(), std::make_tuple(true, true, false));
    EXPECT_TRUE(Site.GS->IsCatalogVisible(Card));
    EXPECT_FALSE(Site.GS->IsCatalogVisible(Hidden));
    EXPECT_FALSE(Site.GS->IsCatalogVisible(nullptr));
}

TEST(ZorvCatalog, BoughtMeansTheKeyOrTheInstalledCard)
{
    FZorvTestSite Site;
    UZorvToolDef* Drill = Site.AddTool("Drill");
    Site.AddCard("HopperCard", "Hopper", "Upgrade.Hopper1", {});
    // An empty name counts as bought, so a tool that names no prior tool is not held back by this
    // check.
    EXPECT_TRUE(Site.GS->IsBought(FName()));
    EXPECT_FALSE(Site.GS->IsBought("Drill"));
    Site.GS->NotePurchase(Drill);
    EXPECT_TRUE(Site.GS->IsBought("drill"));
    // For a card the purchase key is not enough; only the upgrade key it installs makes it count
    // as bought.
    Site.GS->GrantUnlock("Bought.HopperCard");
    EXPECT_FALSE(Site.GS->IsBought("HopperCard"));
    Site.GS->GrantUnlock("Upgrade.Hopper1");
    EXPECT_TRUE(Site.GS->IsBought("HopperCard"));
}

TEST(ZorvCatalog, RequirementSentence)
{
    FZorvTestSite Site;
    Site.AddOrder("Q5", EZorvWorkOrderType::ReachDepth, 50)->Title = FText::FromString("Go Deep");
    UZorvToolDef* Excavator = Site.AddTool("Excavator");
    Excavator->DisplayName = FText::FromString("Excavator Mk I");
    Site.AddCard("WinchCard", "Winch", "Upgrade.Winch1", {})->DisplayName = FText::FromString("Winch Gearbox");
    UZorvToolDef* Tool = Site.AddTool("Borer");
    Tool->UnlockQuest = "Q5";
    Tool->UnlockDepthM = 120.f;
    Tool->UnlockAfterTool = "Excavator";

    // Conditions that must all hold are joined with a plus; an order that grants the tool's key is
    // a separate way in, added after "or".
    EXPECT_EQ(Site.GS->GetUnlockRequirementsText(Tool), "work order \u201CGo Deep\u201D (Q5) + reach 120 m + own an Excavator Mk I");
    UZorvWorkOrderDef* Other = Site.AddOrder("Q8", EZorvWorkOrderType::Construct, 5);
    Other->Title = FText::FromString("Build It");
    Other->Unlocks = {"Tool.Borer"};
    // A second order granting the same key leaves the sentence as it was: Q8 is named and Q9 is
    // not.
    UZorvWorkOrderDef* Later = Site.AddOrder("Q9", EZorvWorkOrderType::Construct, 5);
    Later->Unlocks = {"Tool.Borer"};
    EXPECT_EQ(Site.GS->GetUnlockRequirementsText(Tool),
              "work order \u201CGo Deep\u201D (Q5) + reach 120 m + own an Excavator Mk I, or work order \u201CBuild It\u201D (Q8)");

    // A card is installed and a tool is owned, with the article fitted to the name. An id with no
    // definition stands in for its own name. Level keys are put into words, a tool key adds no
    // text, and other keys appear as written.
    const struct { const char* After; const char* Required; const char* Text; } Cases[] = {
        {"WinchCard", "", "install Winch Gearbox"},
        {"Unknown", "", "own an Unknown"},
        {"Drill", "", "own a Drill"},
        {"", "level.4", "company level 4"},
        {"", "TOOL.Other", ""},
        {"", "Story.R12", "Story.R12"},
    };
    for (const auto& C : Cases)
    {
        UZorvToolDef* Single = Site.AddTool("Single");
        Single->UnlockAfterTool = C.After;
        Single->RequiredUnlock = C.Required;
        EXPECT_EQ(Site.GS->GetUnlockRequirementsText(Single), C.Text) << C.After << C.Required;
    }
    EXPECT_EQ(Site.GS->GetUnlockRequirementsText(nullptr), "");
    EXPECT_EQ(Site.GS->GetOrderRequirementText("Q404"), "Q404");
}

TEST(ZorvCatalog, UpgradeCardsMultiplyTheirFamilysFigures)
{
    FZorvTestSite Site;
    UZorvToolDef* Drill = Site.AddTool("Drill", "Drill", 1);
    Drill->UseInterval = 0.12f;
    Drill->Power = 30.f;
    Drill->RangeCm = 200.f;
    Drill->BiteWidthCm = 10.f;
    UZorvToolDef* CardA = Site.AddCard("DrillCardA", "Drill", "Upgrade.DrillA", {{"Speed", 1.25f}, {"Power", 2.f}});
    Site.AddCard("DrillCardB", "Drill", "Upgrade.DrillB", {{"Speed", 1.2f}, {"Bite", 1.5f}});

    // With no upgrade installed there is nothing to change, so the definition itself comes back,
    // not a copy.
    EXPECT_EQ(Site.GS->GetUpgradedToolDef(Drill), Drill);
    Site.GS->GrantUnlock("Upgrade.DrillA");
    Site.GS->GrantUnlock("Upgrade.DrillB");
    // Cards of one family multiply: 1.25 * 1.2 = 1.5. A stat without a card, or an empty family,
    // gives the neutral factor 1.
    EXPECT_FLOAT_EQ(Site.GS->UpgradeModifier("Drill", "Speed"), 1.5f);
    EXPECT_FLOAT_EQ(Site.GS->UpgradeModifier("Drill", "Rope"), 1.f);
    EXPECT_FLOAT_EQ(Site.GS->UpgradeModifier(FName(), "Speed"), 1.f);

    const FZorvToolStats Stats = Site.GS->GetUpgradedToolStats(Drill);
    // Dividing 0.12 by 1.5 alone would give 0.08, but the interval expected here is 0.1. Power is
    // 30 * 2 and bite 10 * 1.5; range has no card and stays.
    EXPECT_FLOAT_EQ(Stats.UseInterval, 0.1f);
    EXPECT_FLOAT_EQ(Stats.Power, 60.f);
    EXPECT_FLOAT_EQ(Stats.BiteWidthCm, 15.f);
    EXPECT_FLOAT_EQ(Stats.RangeCm, 200.f);
    // A card's own figures are not multiplied, though it belongs to the upgraded family.
    EXPECT_EQ(Site.GS->GetUpgradedToolStats(CardA), FZorvToolStats::FromDef(CardA));
    EXPECT_EQ(ZorvTools::GetToolStats(Site.GS, Drill), Stats);

    // The upgraded figures live in a copy that keeps the tool's id, so the catalogue definition
    // still reads 30. Asking again without a new upgrade returns the same object.
    const UZorvToolDef* Copy = Site.GS->GetUpgradedToolDef(Drill);
    ASSERT_NE(Copy, Drill);
    EXPECT_EQ(Copy->ToolId, FName("Drill"));
    EXPECT_FLOAT_EQ(Copy->Power, 60.f);
    EXPECT_FLOAT_EQ(Drill->Power, 30.f);
    EXPECT_EQ(Site.GS->GetUpgradedToolDef(Drill), Copy);
}

TEST(ZorvCatalog, NewsAnnouncesLaterUnlocksOnceAndBuyingClearsThem)
{
    FZorvTestSite Site;
    Site.AddTool("Shovel");
    TArray<UZorvToolDef*> Locked;
    for (int32 I = 0; I < 9; ++I)
    {
        UZorvToolDef* Tool = Site.AddTool(FName(Str::Printf("Kit%d", I)));
        Tool->RequiredUnlock = FName(Str::Printf("Key%d", I));
        Locked.push_back(Tool);
    }
    // The first check only records what is already unlocked, so the Shovel is not news. It has to
    // run before Key0 is granted, or Kit0 would be part of that silent start.
    Site.GS->CheckCatalogNews();
    EXPECT_TRUE(Site.GS->CatalogNew.empty());
    EXPECT_TRUE(Site.GS->RecentMessages.empty());

    Site.GS->GrantUnlock("Key0");
    Site.GS->CheckCatalogNews();
    // The repeated check must add neither a second entry nor a second message.
    Site.GS->CheckCatalogNews();
    EXPECT_EQ(Site.GS->CatalogNew, (TArray<FName>{"Kit0"}));
    ASSERT_EQ(Site.GS->RecentMessages.size(), 1u);
    EXPECT_EQ(Site.GS->RecentMessages[0].Text, "NEW IN THE CATALOG: Kit0");
    const FString FirstLine = Site.GS->CatalogNewsLine;
    Site.GS->NotePurchase(Locked[0]);
    EXPECT_TRUE(Site.GS->CatalogNew.empty());

    for (int32 I = 1; I < 9; ++I)
    {
        Site.GS->GrantUnlock(FName(Str::Printf("Key%d", I)));
        Site.GS->CheckCatalogNews();
    }
    // Kit0 to Kit8 make nine announcements. The index keeps counting, while the ninth line is the
    // first one again.
    EXPECT_EQ(Site.GS->CatalogNewsLineIndex, 9);
    EXPECT_EQ(Site.GS->CatalogNewsLine, FirstLine);
}

TEST(ZorvCatalog, ShiftStartSnapshotListsUnlockedCatalogTools)
{
    FZorvTestSite Site;
    Site.AddTool("Shovel");
    Site.AddTool("Locked")->RequiredUnlock = "Never";
    Site.AddTool("Hidden")->bInCatalog = false;
    // The snapshot keeps out both the locked tool and the one not sold, and sets a flag so that a
    // taken snapshot can be told from none.
    Site.GS->TakeUnlockedToolsSnapshot();
    EXPECT_TRUE(Site.GS->bShiftStartUnlockedTaken);
    EXPECT_EQ(Site.GS->ShiftStartUnlockedTools, (TArray<FName>{"Shovel"}));
}
