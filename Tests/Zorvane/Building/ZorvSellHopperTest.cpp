/*
 * Delivers dirt to a sell hopper and checks what it accepts, how fast it sells and what the
 * company is paid. Bulk goes into a buffer that is emptied as the world ticks, whereas SellLitres
 * and a stack handed in by a worker pay at once. The fixture fixes the price at 10 cents a litre,
 * so the expected sums can be worked out by hand.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/World/Controller.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Building/ZorvSellHopper.h"

#include <gtest/gtest.h>

namespace
{
struct FHopperSite
{
    FZorvTestSite Site;
    AZorvSellHopper* Hopper = nullptr;
    UZorvResourceDef* Dirt = nullptr;

    FHopperSite()
    {
        Site.World->BeginPlay();
        // A find sells at the plain price (no market swing) and a full crew gets no bonus.
        Dirt = Site.AddResource("Dirt", EZorvResourceCategory::Discovery);
        Dirt->BaseValueCents = 10;
        Site.GS->CurrentAct = 3;
        Hopper = Site.World->SpawnActor<AZorvSellHopper>();
        // Turned off before the first tick, so the hopper does not go looking for ground to settle
        // on.
        Hopper->bSettleOnGround = false;
        Step(0.1f);
    }
    void Step(float Seconds, float Dt = 0.1f)
    {
        // The small slack absorbs float drift. Thirty steps of 0.1 may add up to a hair under 3,
        // and without the slack that would run one tick too many and sell 4 litres more.
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += Dt)
        {
            Site.World->Tick(LEVELTICK_All, Dt);
        }
    }
};
} // namespace

TEST(ZorvSellHopper, ATierOneHopperSellsABucketInThreeSecondsAndRefusesPastItsBuffer)
{
    FHopperSite S;
    const int64 Start = S.Site.GS->BalanceCents;
    EXPECT_FLOAT_EQ(S.Hopper->AddBulk(S.Dirt, 120.f, nullptr), 120.f);
    EXPECT_FLOAT_EQ(S.Hopper->AddBulk(S.Dirt, 400.f, nullptr), 280.f) << "the buffer holds 400 litres";
    EXPECT_FALSE(S.Hopper->CanAcceptBulk(S.Dirt));
    S.Step(3.f);
    // Three seconds at 40 litres sell 120 of the 400, which leaves 280.
    EXPECT_NEAR(S.Hopper->BufferedLitres, 280.f, 0.01f) << "40 litres a second";
    EXPECT_EQ(S.Site.GS->BalanceCents - Start, 1200) << "120 litres at 10 cents";
    // The text counts in clods of 12 litres: 280 / 12 is 23, 400 / 12 is 33, and 40 litres a
    // second is 2400 a minute, or 200 clods.
    EXPECT_EQ(S.Hopper->GetBulkDescription().ToString(), "Delivery Hopper (23/33 clods queued, takes 200 a minute)");
}

TEST(ZorvSellHopper, FractionsOfACentCarryFromSaleToSale)
{
    FHopperSite S;
    S.Dirt->BaseValueCents = 1;
    S.Dirt->Quality = 0.35f;
    int64 Paid = 0;
    for (int32 Sale = 0; Sale < 10; ++Sale)
    {
        // Each sale is worth 1 * 0.35 = 0.35 cents. Ten make 3.5, so 3 cents are paid and the half
        // stays in the remainder. Rounding each sale down by itself would pay nothing.
        Paid += S.Hopper->SellLitres(S.Dirt, 1.f, nullptr);
    }
    EXPECT_EQ(Paid, 3);
    EXPECT_EQ(S.Hopper->SellLitres(S.Dirt, 0.f, nullptr), 0);
    EXPECT_EQ(S.Hopper->SellLitres(nullptr, 5.f, nullptr), 0);
}

TEST(ZorvSellHopper, TiersFollowTheHopperUpgradesAndTheLastPaysFivePercentMore)
{
    struct FCase
    {
        int32 Upgrades;
        int32 Tier;
        int64 Cents;
        const char* Name;
    };
    // The tier is one more than the number of upgrades and stops at 5, so seven upgrades give the
    // same result as four. A sale of 100 litres at 10 cents is 1000, and at the last tier 1000 *
    // 1.05 = 1050.
    const FCase Cases[] = {{0, 1, 1000, "Delivery Hopper"}, {3, 4, 1000, "Hopper Bank"}, {4, 5, 1050, "Rail Loadout"}, {7, 5, 1050, "Rail Loadout"}};
    for (const FCase& C : Cases)
    {
        FHopperSite S;
        for (int32 I = 0; I < C.Upgrades; ++I)
        {
            S.Site.GS->GrantUnlock(FName(Str::Printf("Upgrade.Hopper%d", I + 1)));
        }
        S.Step(0.1f);
        EXPECT_EQ(S.Hopper->GetTier(), C.Tier);
        EXPECT_EQ(S.Hopper->GetTierName().ToString(), C.Name);
        EXPECT_FLOAT_EQ(S.Hopper->BufferCapacityLitres, ZorvHopper::TierCapacityLitres(C.Tier));
        // The factor is a float (1.05 is a hair under), so the first sale may keep its last cent
        // in the carried remainder.
        EXPECT_NEAR(double(S.Hopper->SellLitres(S.Dirt, 100.f, nullptr)), double(C.Cents), 1.0) << C.Upgrades;
        EXPECT_FLOAT_EQ(S.Hopper->PriceMultiplier, ZorvHopper::TierPriceMultiplier(C.Tier));
    }
}

TEST(ZorvSellHopper, SmallDeliveriesGulpAtMostEveryTwoSecondsUnlessLarge)
{
    FHopperSite S;
    S.Hopper->AddBulk(S.Dirt, 10.f, nullptr);
    const double First = S.Hopper->LastGulpTime;
    S.Step(1.f);
    S.Hopper->AddBulk(S.Dirt, 10.f, nullptr);
    EXPECT_EQ(S.Hopper->LastGulpTime, First) << "10 litres a second later: no second gulp";
    // No time passes between this delivery and the one before it, so it gulps because of its size
    // alone.
    S.Hopper->AddBulk(S.Dirt, 30.f, nullptr);
    EXPECT_GT(S.Hopper->LastGulpTime, First) << "30 litres always gulp";
}

TEST(ZorvSellHopper, AHandedInStackIsPaidAtOnceInWholeDollars)
{
    FHopperSite S;
    S.Dirt->BaseValueCents = 125;
    AZorvCharacter* Worker = S.Site.World->SpawnActor<AZorvCharacter>();
    Worker->Inventory->SetSlot(0, FZorvItemInstance::MakeResource(S.Dirt, 10.f));
    // Both the prompt and the delivery work on the held item, so the stack's slot has to be the
    // active one.
    Worker->Inventory->SetActiveSlot(0);
    EXPECT_EQ(S.Hopper->GetPromptText(Worker).ToString(), "[E] Deliver Dirt x10 for $12");
    const int64 Start = S.Site.GS->BalanceCents;
    S.Hopper->Interact(Worker);
    // Ten at 125 cents pay the full 1250. Only the texts drop the 50 cents and say $12.
    EXPECT_EQ(S.Site.GS->BalanceCents - Start, 1250);
    ASSERT_FALSE(Worker->Messages.empty());
    EXPECT_EQ(Worker->Messages.back().Text.ToString(), "Delivered for $12");
    EXPECT_TRUE(Worker->Inventory->GetActiveItem().IsEmpty());
}
