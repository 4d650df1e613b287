/*
 * Buys a work light from the shop terminal and checks the message, the balance and where the item
 * turns up. A purchase first has to pass a chain of rules, then the money is taken and the item
 * comes out of a near dispenser or, failing that, onto the pad. If neither can deliver, the money
 * goes back. Tests start from the same fixture and break one part of it, and the last one uses the
 * dispenser as it is placed in the real map.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/MapLoader.h"
#include "Engine/Physics/BoxComponent.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Building/ZorvDispenser.h"
#include "Zorvane/Building/ZorvTerminal.h"

#include <gtest/gtest.h>

namespace
{
// Out of the box a purchase succeeds: the buyer stands 300 cm from the terminal and the 10000
// cents cover the price of 2500. A test changes only what it wants to see fail.
struct FShopSite
{
    FZorvTestSite Site;
    AZorvTerminal* Terminal = nullptr;
    AZorvCharacter* Buyer = nullptr;
    UZorvToolDef* Light = nullptr;

    FShopSite()
    {
        Site.World->BeginPlay();
        Terminal = Site.World->SpawnActor<AZorvTerminal>();
        Terminal->bSettleOnGround = false;
        Buyer = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(300, 0, 0), FRotator());
        Light = Site.AddTool("WorkLight");
        Light->DisplayName = FText::FromString("Tripod Work Light");
        Light->PriceCents = 2500;
        Site.GS->BalanceCents = 10000;
    }
    AZorvDispenser* AddDispenser(const FVector& At)
    {
        AZorvDispenser* Dispenser = Site.World->SpawnActor<AZorvDispenser>(nullptr, At, FRotator());
        Dispenser->bSettleOnGround = false;
        return Dispenser;
    }
    // Returns the message, since that is what most tests compare. Whether the purchase went
    // through is written to bOk when the caller passes it.
    FString Buy(UZorvToolDef* Tool, bool* bOk = nullptr)
    {
        FText Message;
        const bool bBought = Terminal->Purchase(Tool, Buyer, Message);
        if (bOk)
        {
            *bOk = bBought;
        }
        return Message.ToString();
    }
    int32 LooseItems() const
    {
        int32 Count = 0;
        for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(Site.World))
        {
            Count += IsValid(Item) ? 1 : 0;
        }
        return Count;
    }
};
} // namespace

TEST(ZorvTerminal, TheFirstFailingRuleSpeaksAndNothingIsTaken)
{
    struct FCase
    {
        const char* Name;
        TFunction<void(FShopSite&, UZorvToolDef*)> Arrange;
        const char* Message;
    };
    // The order of the rules shows where a case breaks two of them. The locked tool is also out of
    // reach, and the owned upgrade meets an empty account, yet only the earlier rule is named. The
    // limits are tested closely: 601 cm is just too far, and 2499 is one cent short.
    const FCase Cases[] = {
        {"locked and far away", [](FShopSite& S, UZorvToolDef* T) { T->bInCatalog = false; S.Buyer->SetActorLocation(FVector(5000, 0, 0)); },
         "Not cleared for purchase yet."},
        {"601 cm away", [](FShopSite& S, UZorvToolDef*) { S.Buyer->SetActorLocation(FVector(601, 0, 0)); }, "Too far from the terminal."},
        {"an owned upgrade, even when broke",
         [](FShopSite& S, UZorvToolDef* T) {
             T->UpgradeId = "Upgrade.Lamp";
             S.Site.GS->GrantUnlock("Upgrade.Lamp");
             S.Site.GS->BalanceCents = 0;
         },
         "The company already owns that upgrade."},
        {"parts the bins lack", [](FShopSite&, UZorvToolDef* T) { T->PartCosts[FName("Gear")] = 2; }, "Needs parts in the parts bin: Gear (have 0)."},
        {"too little money", [](FShopSite& S, UZorvToolDef*) { S.Site.GS->BalanceCents = 2499; }, "Insufficient company funds."},
    };
    for (const FCase& C : Cases)
    {
        FShopSite S;
        C.Arrange(S, S.Light);
        // Read after Arrange, because some cases set the balance themselves.
        const int64 Balance = S.Site.GS->BalanceCents;
        // Starts as true, so a refused purchase has to be reported as false to pass.
        bool bOk = true;
        EXPECT_EQ(S.Buy(S.Light, &bOk), C.Message) << C.Name;
        EXPECT_FALSE(bOk) << C.Name;
        EXPECT_EQ(S.Site.GS->BalanceCents, Balance) << C.Name;
        EXPECT_EQ(S.LooseItems(), 0) << C.Name;
    }
    // Without a buyer the terminal still says why.
    FShopSite S;
    FText Message;
    EXPECT_FALSE(S.Terminal->Purchase(S.Light, nullptr, Message));
    EXPECT_EQ(Message.ToString(), "The terminal can't take orders right now.");
}

TEST(ZorvTerminal, EquipmentComesOutOfADispenserWithinTwelveMetresOrOntoThePad)
{
    struct FCase
    {
        double DispenserX;
        const char* Message;
    };
    // The terminal is at the origin, so the dispensers are about 894 cm and 1526 cm away, one
    // inside the 1200 cm limit and one beyond it.
    for (const FCase& C : {FCase{400.0, "Tripod Work Light is rolling out of the dispenser."}, FCase{1300.0, "Tripod Work Light delivered to the pad."}})
    {
        FShopSite S;
        S.AddDispenser(FVector(C.DispenserX, 800, 0));
        bool bOk = false;
        EXPECT_EQ(S.Buy(S.Light, &bOk), C.Message);
        EXPECT_TRUE(bOk);
        EXPECT_EQ(S.Site.GS->BalanceCents, 7500);
        ASSERT_EQ(S.LooseItems(), 1);
        EXPECT_TRUE(S.Buyer->Inventory->GetActiveItem().IsEmpty()) << "never put in the hotbar";
        // The buyer has no player state to take a name from, so the announcement says Someone.
        EXPECT_TRUE(S.Site.Heard("Someone purchased Tripod Work Light ($25.00)"));
    }
}

TEST(ZorvTerminal, TheFirstDispenserPurchaseIsMarkedOnceAndAFullHotbarOnlyChangesTheWords)
{
    FShopSite S;
    AZorvDispenser* Dispenser = S.AddDispenser(FVector(400, 800, 0));
    EXPECT_FALSE(S.Site.GS->IsUnlocked("First.Purchase"));
    S.Buy(S.Light);
    EXPECT_TRUE(S.Site.GS->IsUnlocked("First.Purchase"));
    // The number of unlocks is taken after the first purchase, so that a second mark would show up
    // as a larger count.
    const size_t Unlocks = S.Site.GS->Unlocks.size();
    // Filling the hotbar must not stop the sale. The item still goes through the dispenser, and
    // only the message grows.
    for (int32 Slot = 0; Slot < S.Buyer->Inventory->NumSlots; ++Slot)
    {
        S.Buyer->Inventory->SetSlot(Slot, FZorvItemInstance::MakeTool(S.Light));
    }
    EXPECT_EQ(S.Buy(S.Light), "Tripod Work Light is rolling out of the dispenser. Your hotbar is full: [E] on it swaps it for what you hold.");
    EXPECT_EQ(S.Site.GS->Unlocks.size(), Unlocks);
    EXPECT_NE(Dispenser->LastDispensed.Get(), nullptr);
}

TEST(ZorvTerminal, EquipmentThatCannotBeDeliveredIsRefundedAndSaysSo)
{
    // The first distance goes through the dispenser and the second to the pad, so both ways of
    // delivering are made to fail.
    for (const double DispenserX : {400.0, 1300.0})
    {
        FShopSite S;
        S.AddDispenser(FVector(DispenserX, 800, 0));
        // The world refuses every loose item, so neither the dispenser nor the pad gives one.
        auto Previous = S.Site.World->Hooks.SpawnCollisionCheck;
        // Only loose items are refused. Other actors still go through the check that was there
        // before, if there was one, so the rest of the site spawns as usual.
        S.Site.World->Hooks.SpawnCollisionCheck = [Previous](UWorld* World, AActor* Actor, ESpawnActorCollisionHandlingMethod How, FTransform& At) {
            return !Cast<AZorvItemActor>(Actor) && (!Previous || Previous(World, Actor, How, At));
        };
        bool bOk = true;
        EXPECT_EQ(S.Buy(S.Light, &bOk), "Delivery failed - the company has been refunded.") << DispenserX;
        EXPECT_FALSE(bOk);
        EXPECT_EQ(S.Site.GS->BalanceCents, 10000);
        EXPECT_EQ(S.Site.GS->LifetimeEarningsCents, 0) << "a refund is no earning";
        EXPECT_EQ(S.LooseItems(), 0);
        EXPECT_FALSE(S.Site.GS->IsUnlocked("First.Purchase"));
        EXPECT_FALSE(S.Site.Heard("Someone purchased Tripod Work Light ($25.00)"));
    }
}

TEST(ZorvTerminal, ThePurchaseAtTheCampComesDownTheBuiltInChuteOfTheCampsDispenser)
{
    FMapData Map;
    FString Error;
    ASSERT_TRUE(FMapLoader::ReadMapFile(FMapLoader::ResolveMapFile("L_Site"), Map, Error)) << Error;
    // The copy keeps the map's other data but is cut down to the one dispenser, so that nothing
    // else from the map is placed. Map itself is left unchanged, which keeps TerminalEntry valid,
    // as it points into its actor list.
    FMapData Camp = Map;
    Camp.Actors.clear();
    const FPlacedActor* TerminalEntry = nullptr;
    for (const FPlacedActor& Actor : Map.Actors)
    {
        if (Actor.Name == "Dispenser_Camp")
        {
            Camp.Actors.push_back(Actor);
        }
        TerminalEntry = Actor.Name == "Terminal_Catalog" ? &Actor : TerminalEntry;
    }
    ASSERT_EQ(Camp.Actors.size(), 1u);
    ASSERT_NE(TerminalEntry, nullptr);

    FShopSite S;
    // The fixture's terminal and buyer are moved to where the map has the terminal, so the
    // distances to the dispenser are those of the real camp.
    S.Terminal->SetActorLocation(TerminalEntry->Transform.GetLocation());
    ASSERT_EQ(FMapLoader::PlaceActors(S.Site.World, Camp), 1);
    S.Buyer->SetActorLocation(TerminalEntry->Transform.GetLocation() + FVector(150, 0, 0));
    AZorvDispenser* Dispenser = nullptr;
    // Only one dispenser was placed, so keeping the last one found is enough.
    for (AZorvDispenser* Each : TActorRange<AZorvDispenser>(S.Site.World))
    {
        Dispenser = Each;
    }
    ASSERT_NE(Dispenser, nullptr);
    Dispenser->bSettleOnGround = false;
    // Put back on its map position after settling is turned off, because the expected point below
    // is worked out from exactly that spot.
    Dispenser->SetActorLocation(Camp.Actors[0].Transform.GetLocation());
    EXPECT_TRUE(Dispenser->bBuiltIn) << "the camp's dispenser is the one built into the camp";
    EXPECT_FALSE(Dispenser->HatchTop->IsVisible()) << "the built-in hatch has no cube lintel";

    EXPECT_EQ(S.Buy(S.Light), "Tripod Work Light is rolling out of the dispenser.");
    const AZorvItemActor* Item = Dispenser->LastDispensed.Get();
    ASSERT_NE(Item, nullptr);
    // A kit without a mesh is a 50 x 15 x 15 cm box: laid long side down the rack and sent down
    // the slope at 60 cm/s. The camp's hatch stands in the office at (-4450, 355, 20) against
    // the +y wall, turned to face -y: the rack's (x, y) in its own frame is (y, -x) in the world.
    ASSERT_EQ(Item->Box->GetScaledBoxExtent(), FVector(25.0, 7.5, 7.5));
    // The rack drops 75 cm over 150 cm towards -y. Normal is at right angles to it: -150 * -75 +
    // -75 * 150 = 0.
    const FVector Slope = FVector(0, -150, -75).GetSafeNormal();
    const FVector Normal = FVector(0, -75, 150).GetSafeNormal();
    // From the hatch's position this goes to the rack's upper point, then 25 cm down the slope,
    // which is half the item's length. The 7.5 along the normal is half its thickness, so the box
    // lies on the rack and not in it.
    const FVector Expected = FVector(-4450, 355, 20) + FVector(0, 51, 101) + Slope * 25.0 + Normal * (14.0 + 7.5);
    EXPECT_NEAR(FVector::Dist(Item->GetActorLocation(), Expected), 0.0, 0.01);
    // A dot product of 1 means the item's long axis points straight down the slope.
    EXPECT_NEAR(FVector::DotProduct(Item->GetActorForwardVector(), Slope), 1.0, 1e-6);
    EXPECT_NEAR(FVector::Dist(Item->Box->GetPhysicsLinearVelocity(), Slope * 60.0), 0.0, 1e-3);
}
