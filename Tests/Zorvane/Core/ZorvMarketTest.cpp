#include "Zorvane/Core/ZorvTestSite.h"

#include <gtest/gtest.h>

TEST(ZorvMarket, DailyPricesAreTheSameOnEveryMachine)
{
    FZorvTestSite Host;
    FZorvTestSite Client;
    Client.MakeClient();
    UZorvResourceDef* HostOre = Host.AddResource("IronOre", EZorvResourceCategory::Industrial);
    UZorvResourceDef* ClientOre = Client.AddResource("ironore", EZorvResourceCategory::Industrial);
    UZorvResourceDef* Fossil = Host.AddResource("Trilobite", EZorvResourceCategory::Discovery);
    for (int32 Day = 1; Day <= 30; ++Day)
    {
        Host.GS->Day = Day;
        Client.GS->Day = Day;
        EXPECT_EQ(Host.GS->MarketMultiplier(HostOre), Client.GS->MarketMultiplier(ClientOre)) << Day;
        EXPECT_EQ(Host.GS->MarketMultiplier(HostOre), Host.GS->MarketMultiplierOnDay(HostOre, Day));
        EXPECT_EQ(Host.GS->MarketMultiplier(Fossil), 1.f);
    }
    EXPECT_EQ(Host.GS->MarketMultiplier(nullptr), 1.f);
}

TEST(ZorvMarket, ReportListsTheBiggestMoversWithoutDiscoveries)
{
    FZorvTestSite Site;
    EXPECT_EQ(Site.GS->MarketReport(3), "");
    Site.AddResource("Clay");
    Site.AddResource("Gold", EZorvResourceCategory::Rare);
    Site.AddResource("Geode", EZorvResourceCategory::Discovery);
    Site.GS->Day = 6;
    const FString Report = Site.GS->MarketReport(3);
    const TArray<FString> Entries = Str::Split(Report, ", ");
    ASSERT_EQ(Entries.size(), 2u) << Report;
    EXPECT_FALSE(Str::Contains(Report, "Geode"));
    const float Clay = std::abs(Site.GS->MarketMultiplier(Site.Registry->Resources[0]) - 1.f);
    const float Gold = std::abs(Site.GS->MarketMultiplier(Site.Registry->Resources[1]) - 1.f);
    EXPECT_TRUE(Str::StartsWith(Entries[0], Clay >= Gold ? "Clay " : "Gold ")) << Report;
    EXPECT_EQ(Str::Split(Site.GS->MarketReport(1), ", ").size(), 1u);
}

TEST(ZorvMarket, ShippedContentReportsThreeMovers)
{
    FZorvTestSite Site;
    UZorvContentRegistry* Shipped = NewObject<UZorvContentRegistry>();
    Shipped->EnsureLoaded();
    Site.GS->ContentRegistry = Shipped;
    const FString Report = Site.GS->MarketReport(3);
    EXPECT_EQ(Str::Split(Report, ", ").size(), 3u) << Report;
    EXPECT_EQ(Site.GS->ExpandMessageTokens("Day {day}: {market}."), Str::Printf("Day 1: %s.", Report.c_str()));
    Shipped->MarkAsGarbage();
}

TEST(ZorvMarket, SmallCrewsEarnMoreUntilActThree)
{
    const struct { int32 Players; int32 Act; float Mul; } Cases[] = {{1, 1, 1.5f}, {2, 2, 1.2f}, {3, 1, 1.f}, {1, 3, 1.f}};
    for (const auto& C : Cases)
    {
        FZorvTestSite Site;
        for (int32 I = 0; I < C.Players; ++I)
        {
            Site.AddPlayer(Str::Printf("Worker%d", I));
        }
        Site.GS->CurrentAct = C.Act;
        EXPECT_FLOAT_EQ(Site.GS->SmallCrewMultiplier(), C.Mul) << C.Players << " in act " << C.Act;
    }
}

TEST(ZorvMarket, MessageTokensMatchExactCase)
{
    FZorvTestSite Site;
    Site.GS->Day = 4;
    Site.GS->Incidents = 2;
    Site.GS->DeepestM = 17.6f;
    EXPECT_EQ(Site.GS->ExpandMessageTokens("{day}/{incidents}/{depth}/{employee}/{DAY}"), "4/2/18/the Delivery Hopper/{DAY}");
    Site.GS->LastEmployeeOfShift = "Dave";
    EXPECT_EQ(Site.GS->ExpandMessageTokens("{employee} {employee}"), "Dave Dave");
}

TEST(ZorvMarket, DeliveriesCreditTheSellerAndCarryExperience)
{
    FZorvTestSite Site;
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    AZorvPlayerState* Seller = Site.AddPlayer("Dave");

    Site.GS->NoteDelivery(Clay, 0.f, 499, Seller);
    EXPECT_FALSE(Site.GS->IsUnlocked("First.Delivery"));
    EXPECT_EQ(Site.GS->CompanyXP, 0);
    EXPECT_NEAR(Site.GS->DeliveryXpCarry, 0.998, 1e-9);
    Site.GS->NoteDelivery(Clay, 10.f, 499, Seller);
    EXPECT_EQ(Site.GS->CompanyXP, 1);
    EXPECT_NEAR(Site.GS->DeliveryXpCarry, 0.996, 1e-9);
    EXPECT_TRUE(Site.GS->IsUnlocked("First.Delivery"));
    EXPECT_EQ(Seller->ValueDeliveredCents, 998);
    EXPECT_EQ(Seller->ShiftValueCents, 998);
}

TEST(ZorvMarket, FootagePaysEachNewMetreOnce)
{
    struct FCase
    {
        int32 Record, Metres;
        bool bPlayer;
        int64 Pay;
        const char* Message; // empty: silent
    };
    const FCase Cases[] = {
        {0, 5, false, 10029, "FOOTAGE: the crew reached 5 m. Davozezu pays by the metre: +$100.29"},
        {0, 5, true, 10029, "FOOTAGE: the crew reached 5 m. Davozezu pays by the metre: +$100.29 (Dave on the face)"},
        {0, 1, false, 2001, ""},
        {7, 7, false, 0, ""},
        {9, 8, false, 0, ""},
    };
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        AZorvPlayerState* Dave = Site.AddPlayer("Dave");
        Site.GS->FootageRecordM = C.Record;
        Site.GS->PayFootage(C.Metres, C.bPlayer ? Dave : nullptr);
        EXPECT_EQ(Site.GS->BalanceCents, C.Pay) << C.Metres;
        EXPECT_EQ(Site.GS->ShiftFootageCents, C.Pay);
        EXPECT_EQ(Site.GS->LifetimeEarningsCents, C.Pay);
        EXPECT_EQ(Site.GS->FootageRecordM, std::max(C.Record, C.Metres));
        if (*C.Message)
        {
            EXPECT_TRUE(Site.Heard(C.Message)) << (Site.Messages.empty() ? "" : Site.Messages.back());
        }
        else
        {
            EXPECT_TRUE(Site.Messages.empty()) << Site.Messages.front();
        }
    }
}

TEST(ZorvMarket, DepthRecordsPayFootageAndPostTenMetreBands)
{
    FZorvTestSite Site;
    AZorvPlayerState* Dave = Site.AddPlayer("Dave");
    Site.GS->NoteDepthReached(9.9f, Dave);
    Site.GS->NoteDepthReached(10.2f, Dave);
    Site.GS->NoteDepthReached(10.24f, Dave);
    EXPECT_FLOAT_EQ(Site.GS->DeepestM, 10.2f);
    EXPECT_FLOAT_EQ(Dave->DeepestM, 10.24f);
    EXPECT_FLOAT_EQ(Site.GS->ShiftDeepestM, 10.24f);
    EXPECT_EQ(Site.GS->FootageRecordM, 10);
    EXPECT_TRUE(Site.Heard("New depth record: 10 m below 0 m."));
}

TEST(ZorvMarket, RewardItemsLandOnThePadInARow)
{
    FZorvTestSite Site;
    Site.AddTool("Lamp");
    Site.AddTool("Rope");
    Site.AddTool("Bucket");
    UZorvWorkOrderDef* Order = Site.AddOrder("Q1", EZorvWorkOrderType::Construct, 1);
    Order->Title = FText::FromString("Kit Up");
    Order->RewardItems = {"Lamp", "Missing", "Rope", "Bucket"};
    Site.GS->DeliverRewardItems(Order);
    const TArray<FVector> Expected = {FVector(-4000, 0, 200), FVector(-4000, 35, 230), FVector(-4000, 70, 260)};
    EXPECT_EQ(Site.GS->LastRewardDropLocations, Expected);
    EXPECT_TRUE(Site.Heard("DELIVERED TO THE PAD (Kit Up): Lamp, Rope, Bucket"));
}
