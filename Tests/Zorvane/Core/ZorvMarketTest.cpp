#include "Zorvane/Core/ZorvTestSite.h"

#include <gtest/gtest.h>

TEST(ZorvMarket, DailyPricesFollowThePinnedCurves)
{
    // Worked out from the price rule alone by market_prices.py beside this file (its own CRC and
    // noise, in single precision): a changed hash, noise or amplitude breaks a row.
    struct FCase
    {
        const char* Id;
        EZorvResourceCategory Category;
        int32 Day;
        float Multiplier;
    };
    const FCase Cases[] = {
        {"IronOre", EZorvResourceCategory::Industrial, 1, 1.018556f},
        {"IronOre", EZorvResourceCategory::Industrial, 2, 0.936914f},
        {"IronOre", EZorvResourceCategory::Industrial, 3, 1.094173f},
        {"IronOre", EZorvResourceCategory::Industrial, 7, 1.004734f},
        {"IronOre", EZorvResourceCategory::Industrial, 12, 1.011098f},
        {"IronOre", EZorvResourceCategory::Industrial, 30, 0.815157f},
        {"Clay", EZorvResourceCategory::Common, 1, 0.758995f},
        {"Clay", EZorvResourceCategory::Common, 2, 0.955502f},
        {"Clay", EZorvResourceCategory::Common, 3, 1.162828f},
        {"Clay", EZorvResourceCategory::Common, 7, 0.864758f},
        {"Clay", EZorvResourceCategory::Common, 12, 1.056461f},
        {"Clay", EZorvResourceCategory::Common, 30, 0.855599f},
        {"Gold", EZorvResourceCategory::Rare, 1, 0.909646f},
        {"Gold", EZorvResourceCategory::Rare, 2, 1.028710f},
        {"Gold", EZorvResourceCategory::Rare, 3, 0.987680f},
        {"Gold", EZorvResourceCategory::Rare, 7, 0.706042f},
        {"Gold", EZorvResourceCategory::Rare, 12, 1.270589f},
        {"Gold", EZorvResourceCategory::Rare, 30, 1.142389f},
        {"CopperIngot", EZorvResourceCategory::Processed, 1, 0.981605f},
        {"CopperIngot", EZorvResourceCategory::Processed, 2, 0.812248f},
        {"CopperIngot", EZorvResourceCategory::Processed, 3, 0.693236f},
        {"CopperIngot", EZorvResourceCategory::Processed, 7, 1.049369f},
        {"CopperIngot", EZorvResourceCategory::Processed, 12, 1.267725f},
        {"CopperIngot", EZorvResourceCategory::Processed, 30, 1.358459f},
    };
    for (const FCase& C : Cases)
    {
        FZorvTestSite Host;
        FZorvTestSite Client;
        Client.MakeClient();
        UZorvResourceDef* Ore = Host.AddResource(C.Id, C.Category);
        // The client's copy of the id in another letter case prices the same.
        UZorvResourceDef* Copy = Client.AddResource(FName(Str::ToUpper(C.Id)), C.Category);
        Host.GS->Day = C.Day;
        Client.GS->Day = C.Day;
        EXPECT_NEAR(Host.GS->MarketMultiplier(Ore), C.Multiplier, 2e-6f) << C.Id << " day " << C.Day;
        EXPECT_NEAR(Client.GS->MarketMultiplier(Copy), C.Multiplier, 2e-6f) << C.Id << " day " << C.Day;
    }
    FZorvTestSite Site;
    UZorvResourceDef* Fossil = Site.AddResource("Trilobite", EZorvResourceCategory::Discovery);
    for (int32 Day = 1; Day <= 30; ++Day)
    {
        EXPECT_EQ(Site.GS->MarketMultiplierOnDay(Fossil, Day), 1.f) << Day;
    }
    EXPECT_EQ(Site.GS->MarketMultiplier(nullptr), 1.f);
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
