/*
 * Tests how generators share out power and burn fuel. Each test places generators and machines
 * along the x axis and calls Allocate by hand with a time step, which sets bPowered on the
 * machines and LoadKW and FuelKWh on the generators at once, with no need to tick the world. The
 * generator tests add which materials count as fuel and how an unlocked card raises the capacity.
 */
#include "ZorvProcessingTestSite.h"

#include "Zorvane/Building/ZorvPoweredPlaceable.h"

#include <gtest/gtest.h>

namespace
{
// Places a machine on the x axis, its distance given in metres and turned into centimetres. The
// demand is set after spawning, so it counts from the next Allocate on.
AZorvPoweredPlaceable* Machine(FZorvProcessingTestSite& S, float DemandKW, double Metres)
{
    AZorvPoweredPlaceable* M = S.Spawn<AZorvPoweredPlaceable>(FVector(Metres * 100.0, 0, 0));
    M->PowerDemandKW = DemandKW;
    return M;
}
} // namespace

TEST(ZorvPowerSubsystem, AGeneratorFeedsTheNearestFirstAndPassesOverWhatItCannotFeed)
{
    FZorvProcessingTestSite S;
    AZorvGenerator* Generator = S.FuelledGenerator(FVector::ZeroVector);
    AZorvPoweredPlaceable* A = Machine(S, 2.5f, 5);
    AZorvPoweredPlaceable* B = Machine(S, 3.f, 10);
    AZorvPoweredPlaceable* C = Machine(S, 4.f, 15);
    AZorvPoweredPlaceable* Small = Machine(S, 0.5f, 20);
    // With no demand these two could not be refused for lack of power, so range alone decides: 25
    // m is in and 25.01 m is out.
    AZorvPoweredPlaceable* Edge = Machine(S, 0.f, 25);
    AZorvPoweredPlaceable* Beyond = Machine(S, 0.f, 25.01);
    UZorvPowerSubsystem* Power = S.World()->GetSubsystem<UZorvPowerSubsystem>();
    ASSERT_NE(Power, nullptr);
    Power->Allocate(0.5f);
    EXPECT_TRUE(A->bPowered);
    EXPECT_TRUE(B->bPowered);
    EXPECT_FALSE(C->bPowered); // 0.5 kW left
    EXPECT_TRUE(Small->bPowered); // the 4 kW machine is passed over, the smaller one further out is fed
    EXPECT_TRUE(Edge->bPowered);  // at exactly the range
    EXPECT_FALSE(Beyond->bPowered);
    // 2.5 + 3 + 0.5 = 6 kW, the generator's whole capacity.
    EXPECT_FLOAT_EQ(Generator->LoadKW, 6.f);
    // A second generator later in the actor order takes what the first left over.
    Small->Destroy();
    // With the 0.5 kW machine gone the first generator carries 5.5 kW and still cannot take the 4
    // kW machine, which falls to this one.
    AZorvGenerator* Second = S.FuelledGenerator(FVector(1500, 0, 0));
    Power->Allocate(0.5f);
    EXPECT_FLOAT_EQ(Generator->LoadKW, 5.5f);
    EXPECT_TRUE(C->bPowered);
    EXPECT_FLOAT_EQ(Second->LoadKW, 4.f);
    EXPECT_EQ(Generator->GetBulkDescription().ToString(), "Coal generator: fuel 240/240 kWh, load 5.5/6 kW, range 25 m");
}

TEST(ZorvPowerSubsystem, FuelBurnsAtLoadTimesSecondsOverSixtyAndRunsOut)
{
    FZorvProcessingTestSite S;
    AZorvGenerator* Generator = S.FuelledGenerator(FVector::ZeroVector);
    AZorvPoweredPlaceable* Load = Machine(S, 6.f, 3);
    UZorvPowerSubsystem* Power = S.World()->GetSubsystem<UZorvPowerSubsystem>();
    // A full 240 kWh at 6 kW lasts 2400 s: 40 minutes.
    Power->Allocate(2390.f);
    // 6 kW * 2390 s / 60 burns 239 of the 240 kWh.
    EXPECT_NEAR(Generator->FuelKWh, 1.f, 1e-3f);
    EXPECT_TRUE(Load->bPowered);
    Power->Allocate(12.f); // 1.2 kWh asked of 1 left: empty, never negative
    EXPECT_FLOAT_EQ(Generator->FuelKWh, 0.f);
    // Running dry does not switch the machine off by itself; the next allocation finds the firebox
    // empty and does so.
    Power->Allocate(0.5f);
    EXPECT_FALSE(Load->bPowered);
    EXPECT_FLOAT_EQ(Generator->LoadKW, 0.f);
    EXPECT_TRUE(Generator->CanPickUp(nullptr));

    // Frames of 0.3 s gather into one allocation of 0.6 s.
    Generator->FuelKWh = 100.f;
    // Cleared so that the two ticks below start from a known point. The first 0.3 s allocates
    // nothing, and the second uses up the whole 0.6 s, with no remainder carried over.
    Power->Accumulated = 0.f;
    Power->Tick(0.3f);
    EXPECT_FLOAT_EQ(Generator->FuelKWh, 100.f);
    Power->Tick(0.3f);
    EXPECT_TRUE(Load->bPowered);
    EXPECT_FLOAT_EQ(Power->Accumulated, 0.f);
}

TEST(ZorvGenerator, TakesFuelByTheOneFuelRuleUpToAFullFirebox)
{
    FZorvProcessingTestSite S;
    AZorvGenerator* Generator = S.Spawn<AZorvGenerator>(FVector::ZeroVector);
    UZorvResourceDef* Coal = S.Resource("Coal", "Coal", EZorvResourceCategory::Industrial, EZorvResourceForm::Bulk);
    Coal->FuelValue = 1.f;
    // Named like coal but no fuel: refused. A fuel by another name: taken.
    UZorvResourceDef* CoalShale = S.Resource("CoalShale", "Coal Shale", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    UZorvResourceDef* Peat = S.Resource("Peat", "Peat", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    Peat->FuelValue = 0.5f;
    EXPECT_FALSE(Generator->CanAcceptBulk(CoalShale));
    EXPECT_FLOAT_EQ(Generator->AddBulk(CoalShale, 10.f, nullptr), 0.f);
    // A litre gives 2 kWh times the fuel value, so 10 L of peat at 0.5 make 10 kWh. Coal at 1
    // gives 2 kWh a litre, which is why 120 L fill the 240 kWh firebox further down.
    EXPECT_FLOAT_EQ(Generator->AddBulk(Peat, 10.f, nullptr), 10.f);
    EXPECT_FLOAT_EQ(Generator->FuelKWh, 10.f);
    Generator->FuelKWh = 0.f;
    EXPECT_EQ(Generator->GetPromptText(nullptr).ToString(), "Coal generator - OUT OF FUEL. Pour coal in (LMB with a bucket).  [E] pick up");
    // 200 L into an empty firebox takes 120 L (240 kWh); the bucket keeps the rest.
    EXPECT_FLOAT_EQ(Generator->AddBulk(Coal, 200.f, nullptr), 120.f);
    EXPECT_FLOAT_EQ(Generator->FuelKWh, 240.f);
    EXPECT_FALSE(Generator->CanPickUp(nullptr));
    Generator->FuelKWh = 239.5f;
    // With only half a kilowatt-hour of room left the generator already counts as full and refuses
    // coal outright.
    EXPECT_FALSE(Generator->CanAcceptBulk(Coal));
    EXPECT_FLOAT_EQ(Generator->AddBulk(Coal, 5.f, nullptr), 0.f);
}

TEST(ZorvGenerator, ItsFamilysPowerCardRaisesWhatItFeeds)
{
    struct FCase
    {
        const char* Name;
        FName CardFamily;
        float Power;
        bool bUnlocked;
        /// 6 kW times the card: the third machine (4 kW after 5.5) runs only on 9.5 kW or more.
        float CapacityKW;
        bool bThirdRuns;
    };
    // The 1.5 card is the near miss: 9 kW less the 5.5 kW of the first two machines leaves 3.5 kW,
    // too little for the third one's 4 kW.
    const FCase Cases[] = {
        {"no card", FName(), 1.f, false, 6.f, false},
        {"a power card of its own family", FName("Generator"), 2.f, true, 12.f, true},
        {"a card that is not yet bought", FName("Generator"), 2.f, false, 6.f, false},
        {"a card of another family", FName("Drill"), 2.f, true, 6.f, false},
        {"a weaker card", FName("Generator"), 1.5f, true, 9.f, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FZorvProcessingTestSite S;
        UZorvToolDef* Kit = S.Site.AddTool(FName("CoalGenerator"), FName("Generator"));
        // An empty family stands for the row without a card.
        if (!C.CardFamily.IsNone())
        {
            UZorvToolDef* Card = S.Site.AddCard(FName("Card"), C.CardFamily, FName("Upgrade.GeneratorPower"), {{FName("Power"), C.Power}});
            if (C.bUnlocked)
            {
                // Puts the card's upgrade straight into the unlocks, as if it had been bought;
                // without this entry the card exists but has no effect.
                S.Site.GS->Unlocks.push_back(Card->UpgradeId);
            }
        }
        AZorvGenerator* Generator = S.FuelledGenerator(FVector::ZeroVector);
        // The kit ties the generator to its family, and so to the card, so it must be set before
        // Allocate works out the capacity.
        Generator->SourceTool = Kit;
        AZorvPoweredPlaceable* A = Machine(S, 2.5f, 5);
        AZorvPoweredPlaceable* B = Machine(S, 3.f, 10);
        AZorvPoweredPlaceable* Third = Machine(S, 4.f, 15);
        S.World()->GetSubsystem<UZorvPowerSubsystem>()->Allocate(0.5f);
        EXPECT_FLOAT_EQ(Generator->CapacityKW, C.CapacityKW);
        EXPECT_TRUE(A->bPowered && B->bPowered);
        EXPECT_EQ(Third->bPowered, C.bThirdRuns);
        // 2.5 + 3 + 4 = 9.5 kW with the third machine running, 5.5 kW without it.
        EXPECT_FLOAT_EQ(Generator->LoadKW, C.bThirdRuns ? 9.5f : 5.5f);
    }
}
