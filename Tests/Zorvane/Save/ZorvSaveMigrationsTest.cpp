/*
 * Checks the conversions that carry older saved data over to the present rules: unlock lists, act
 * numbers, depth records, work orders and crew records. The tests pass plain values straight to
 * the ZorvSaveMigrations functions and compare the results, so no save file is involved. Tests
 * that match orders to definitions use the fixture, which makes its definitions anew before each
 * test.
 */
#include "Zorvane/Save/ZorvSaveMigrations.h"

#include "Zorvane/Data/ZorvWorkOrderDef.h"

#include <gtest/gtest.h>

namespace
{
// Two work orders, the second of which was renamed from "Order.OldClay".
class FZorvSaveMigrationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gravel = NewObject<UZorvWorkOrderDef>();
        Gravel->OrderId = FName("Order.Gravel");
        Gravel->Target = 200.f;
        Clay = NewObject<UZorvWorkOrderDef>();
        Clay->OrderId = FName("Order.Clay");
        Clay->Target = 300.f;
        Clay->LegacyIds = {FName("Order.OldClay")};
        AllOrders = {Gravel, Clay};
    }
    void TearDown() override
    {
        // The definitions come from NewObject, so they are given up here and not deleted.
        // AllOrders still holds the same two pointers and must not be used afterwards.
        Gravel->MarkAsGarbage();
        Clay->MarkAsGarbage();
    }

    UZorvWorkOrderDef* Gravel = nullptr;
    UZorvWorkOrderDef* Clay = nullptr;
    TArray<UZorvWorkOrderDef*> AllOrders;
};
} // namespace

TEST(ZorvSaveMigrations, ClaimHopperCardsAreRefundedAndRemoved)
{
    TArray<FName> Unlocks = {FName("Tool.Pick"), FName("Upgrade.ClaimHopper1"), FName("Bought.UpgHopperClaim1"), FName("Upgrade.ClaimHopper2"),
                             FName("Bought.UpgHopperClaim2"), FName("Upgrade.ClaimHopper1")};
    const int64 Refund = ZorvSaveMigrations::RetireClaimHopperCards(Unlocks);
    // The refund is counted in hundredths of a dollar: 72000 appears in the message as $720.
    EXPECT_EQ(Refund, 72000);
    EXPECT_EQ(Unlocks, TArray<FName>{FName("Tool.Pick")});
    EXPECT_EQ(ZorvSaveMigrations::ClaimHopperRefundMessage(Refund), "The Claim Hopper has been retired. Its cards are refunded: $720.");

    // A Bought entry with no Upgrade entry pays nothing, yet it is still taken out of the list.
    TArray<FName> BoughtOnly = {FName("Bought.UpgHopperClaim1")};
    EXPECT_EQ(ZorvSaveMigrations::RetireClaimHopperCards(BoughtOnly), 0);
    EXPECT_TRUE(BoughtOnly.empty());
}

TEST(ZorvSaveMigrations, ActIsClamped)
{
    // Acts run from 1 to 5, so -3 rises to 1 and 9 drops to 5. Naming std::pair in the first
    // element lets the compiler deduce the type of the whole list.
    for (const auto& [Saved, Loaded] : {std::pair{0, 1}, {-3, 1}, {1, 1}, {4, 4}, {5, 5}, {9, 5}})
    {
        EXPECT_EQ(ZorvSaveMigrations::ClampAct(Saved), Loaded) << Saved;
    }
}

TEST(ZorvSaveMigrations, FootageRecordComesFromTheDeepestWorker)
{
    TArray<FZorvSavedPlayer> Players(3);
    Players[0].DeepestM = 12.9f;
    Players[1].DeepestM = 7.2f;
    Players[2].DeepestM = -4.f;
    // The deepest worker counts and the fraction is cut off, not rounded: 12.9 gives 12.
    EXPECT_EQ(ZorvSaveMigrations::FootageRecordFromCrew(Players), 12);
    EXPECT_EQ(ZorvSaveMigrations::FootageRecordFromCrew({}), 0);
}

TEST(ZorvSaveMigrations, OldDepthTakesTheShaftFloor)
{
    // The deeper value wins: 42.5 over 30 here, and 30 over 0 in the last check.
    const ZorvSaveMigrations::FZorvMigratedDepth Depth = ZorvSaveMigrations::MigrateOldDepth(30.f, 42.5f);
    EXPECT_EQ(Depth.DeepestM, 42.5f);
    EXPECT_EQ(Depth.DayStartDeepestM, 42.5f);
    EXPECT_EQ(Depth.ShiftDeepestM, 0.f);
    EXPECT_EQ(ZorvSaveMigrations::MigrateOldDepth(30.f, 0.f).DeepestM, 30.f);
}

TEST_F(FZorvSaveMigrationsTest, OrdersSavedUnderOldIdsMoveToTheCurrentOnes)
{
    EXPECT_EQ(ZorvSaveMigrations::ResolveOrder(FName("Order.OldClay"), AllOrders), Clay);
    EXPECT_EQ(ZorvSaveMigrations::ResolveOrder(FName("Order.Gone"), AllOrders), nullptr);

    // The old and the current clay id lead to the same definition, which is listed once. An id
    // without a definition is dropped.
    const TArray<FName> Completed = ZorvSaveMigrations::RebuildCompletedOrders(
        {FName("Order.OldClay"), FName("Order.Clay"), FName("Order.Gone")}, AllOrders);
    EXPECT_EQ(Completed, TArray<FName>{FName("Order.Clay")});

    // Clay's saved target of 50 gives way to 300 because its id is old, while Gravel keeps its
    // saved 80 although its definition says 200. The second Gravel entry is dropped, so the first
    // one counts.
    const TArray<ZorvSaveMigrations::FZorvRestoredOrder> Active = ZorvSaveMigrations::RebuildActiveOrders(
        {{FName("Order.OldClay"), 5.f, 50.f}, {FName("Order.Gravel"), 10.f, 80.f}, {FName("Order.Gravel"), 99.f, 0.f}, {FName("Order.Gone"), 1.f, 1.f}},
        {}, AllOrders);
    ASSERT_EQ(Active.size(), 2u);
    EXPECT_EQ(Active[0].Def, Clay);
    EXPECT_EQ(Active[0].Progress, 5.f);
    EXPECT_EQ(Active[0].Target, 300.f) << "an order saved under an old id restarts from the definition's target";
    EXPECT_EQ(Active[1].Def, Gravel);
    EXPECT_EQ(Active[1].Target, 80.f);

    // Clay is already in Completed, so it does not come back as an active order.
    const TArray<ZorvSaveMigrations::FZorvRestoredOrder> NotCompleted =
        ZorvSaveMigrations::RebuildActiveOrders({{FName("Order.Clay"), 5.f, 0.f}}, Completed, AllOrders);
    EXPECT_TRUE(NotCompleted.empty());
}

TEST(ZorvSaveMigrations, LaterCrewRecordWithTheSameKeyWins)
{
    TArray<FZorvSavedPlayer> Players(3);
    Players[0].Name = "net:1";
    Players[0].EmployeeNumber = 1001;
    Players[1].Name = "net:2";
    Players[2].Name = "net:1";
    Players[2].EmployeeNumber = 1003;
    // The name is the key, so three records become two entries and number 1003 replaces 1001.
    const TMap<FString, FZorvSavedPlayer> Crew = ZorvSaveMigrations::CrewByKey(Players);
    ASSERT_EQ(Crew.size(), 2u);
    EXPECT_EQ(Crew.at("net:1").EmployeeNumber, 1003);
}
