/*
 * Runs belts, belt splitters, bucket elevators and junctions in a small simulated site and checks
 * what they carry, bill, save and draw. A test lays its machines through FBeltSite, pours loads in
 * with AddBulk or AcceptAt, advances the world in fixed steps with Run, then reads the machines'
 * own state such as Parcels, Held, LitresLeft and DeliveredLitres. The same figures come back
 * throughout: a default belt moves 100 cm/s with 15 litre parcels 50 cm apart, and takes the next
 * at its start once the last is 38 cm along. A machine is held still by raising its PowerDemandKW
 * to 1e6. Every test builds its own site, so no state passes from one to the next.
 */
#include "ZorvProcessingTestSite.h"
#include "../Save/ZorvSaveTestSupport.h"
#include "../Save/ZorvSiteTestSite.h"
#include "../Rails/ZorvStraightLine.h"

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Processing/ZorvBeltJunction.h"
#include "Zorvane/Processing/ZorvBeltKind.h"
#include "Zorvane/Processing/ZorvBeltSplitter.h"
#include "Zorvane/Processing/ZorvBucketElevator.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvInclineBelt.h"
#include "Zorvane/Rails/ZorvLineRules.h"
#include "Zorvane/Save/ZorvSettingsText.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"

#include <gtest/gtest.h>

namespace
{
// A worker with just enough behind it for kit prompts and upgrades: the machine reads the kit on
// offer from Hotbar, and each message sent to the worker lands in Lines, where a test can compare
// the exact text. It refuses every item handed to it, so a refund has to show up as money or as a
// message.
class FBeltWorker : public IZorvWorker
{
public:
    UZorvInventoryComponent* Hotbar = NewObject<UZorvInventoryComponent>();
    // The hotbar is made with NewObject by this class alone, so the destructor marks it as
    // garbage; a test must not use the hotbar pointer after its worker has gone out of scope.
    ~FBeltWorker() override { Hotbar->MarkAsGarbage(); }
    UZorvInventoryComponent* GetHotbar() const override { return Hotbar; }
    bool GiveOrSwapItem(const FZorvItemInstance&, const FVector&) override { return false; }
    FText GetPickupPrompt(const FText& Name, const FZorvItemInstance&) const override { return Name; }
    void ClientMessage(const FText& Message) override { Lines.push_back(Message.ToString()); }
    TArray<FString> Lines;
};

struct FBeltSite
{
    // S has to stay the first member. Members are initialised in the order they are declared, and
    // the three resources below are made by calls on S.
    FZorvProcessingTestSite S;
    UZorvResourceDef* Sand = S.Resource("Sand", "Sand", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    UZorvResourceDef* Clay = S.Resource("Clay", "Clay", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    UZorvResourceDef* Ore = S.Resource("IronOre", "Iron Ore", EZorvResourceCategory::Industrial, EZorvResourceForm::Bulk);

    // The one generator of the site. Tests that need a stopped machine leave it running and ask
    // for more power than it gives, rather than taking it away.
    FBeltSite() { S.FuelledGenerator(FVector(0, -600, 0)); }

    // Registers a tool under Id and fills in what upgrades look at: the tier decides whether a kit
    // ranks higher, the class path which machine it fits, the price what is billed or refunded,
    // and the rate how fast the machine runs. For belts, Price covers 2 m, so 6000 cents come to
    // $30 a metre.
    UZorvToolDef* Kit(FName Id, const char* Name, const char* Class, int32 Tier, int64 Price, float Rate)
    {
        UZorvToolDef* Tool = S.Site.AddTool(Id);
        Tool->DisplayName = FText::FromString(Name);
        Tool->PlaceableClass = TSoftClassPtr<AActor>(FSoftClassPath(Class));
        Tool->Tier = Tier;
        Tool->PriceCents = Price;
        Tool->BeltLitresPerSec = Rate;
        return Tool;
    }

    /// A straight belt from A to B with a knot every 2 m at most, as the planner lays them.
    AZorvConveyor* Belt(const FVector& A, const FVector& B, UZorvToolDef* WithKit = nullptr, UClass* Class = AZorvConveyor::StaticClass())
    {
        AZorvConveyor* Made = LayStraightLine<AZorvConveyor>(S.World(), A, B, Class);
        if (WithKit)
        {
            // The belt remembers the price per metre, which is half the kit's price: a 6000 cent
            // kit gives 3000. An upgrade later bills the difference between two such prices, so a
            // wrong figure here would shift every cost checked there.
            Made->SetSourceKit(WithKit, WithKit->PriceCents / 2);
        }
        return Made;
    }
};
} // namespace

// Offers a full parcel on every frame and lets the belt decide when there is room, so the rate
// measured is the belt's own: 100 cm/s over 50 cm spacing is 2 parcels a second, and 2 times 15
// litres makes 30 litres a second.
TEST(ZorvBelt, ADefaultBeltCarriesFifteenLitresFiftyCentimetresApartAndDeliversThirtyLitresASecond)
{
    FBeltSite B;
    AZorvConveyor* Belt = B.Belt(FVector(0, 0, 90), FVector(1000, 0, 90));
    B.S.Run(0.5f, 1.f / 60.f);
    ASSERT_TRUE(Belt->bPowered);
    EXPECT_FLOAT_EQ(Belt->SpeedCmPerSec, 100.f);
    EXPECT_FLOAT_EQ(Belt->RateLitresPerSec(), 30.f);
    float At10 = 0.f;
    // A parcel needs 10 s for the 1000 cm, so the reading at frame 600 is taken as the flow
    // reaches the end. The 119 frames after it are just under two seconds of steady delivery. The
    // tolerance is one parcel, because litres arrive 15 at a time and the count can fall on either
    // side of a hand-over.
    for (int32 Frame = 0; Frame < 12 * 60; ++Frame)
    {
        Belt->AddBulk(B.Sand, 15.f, nullptr);
        B.S.World()->Tick(LEVELTICK_All, 1.f / 60.f);
        if (Frame == 10 * 60)
        {
            At10 = Belt->DeliveredLitres;
        }
    }
    // Three parcels are needed because the spacing is taken between the second and the third. The
    // front one is left out, since it may be waiting at the end or about to leave.
    ASSERT_GE(Belt->Parcels.size(), 3u);
    EXPECT_FLOAT_EQ(Belt->Parcels[1].Litres, 15.f);
    EXPECT_NEAR(Belt->Parcels[1].Pos - Belt->Parcels[2].Pos, 50.f, 0.01f);
    // Two seconds at the end: four parcels of fifteen, give or take the one on its way out.
    EXPECT_NEAR(Belt->DeliveredLitres - At10, 60.f, 15.01f);
    EXPECT_FALSE(Belt->bBlocked);
}

// Covers the ways in: AddBulk at the start, AddBulkAt at the spot nearest a world point, and
// AcceptAt at a distance along the belt. Each returns the litres it took, which may be less than
// offered, and the caller keeps the rest. Nothing is ticked here, so positions change only where
// the test sets them.
TEST(ZorvBelt, PoursAtTheStartAndAtAPointPlaceWholeParcelsWhereThereIsRoom)
{
    FBeltSite B;
    AZorvConveyor* Belt = B.Belt(FVector(0, 0, 90), FVector(1000, 0, 90));
    EXPECT_FLOAT_EQ(Belt->AddBulk(B.Sand, 40.f, nullptr), 15.f);
    ASSERT_EQ(Belt->Parcels.size(), 1u);
    EXPECT_FLOAT_EQ(Belt->Parcels[0].Pos, 0.f);
    EXPECT_FALSE(Belt->CanAcceptBulk(B.Sand)) << "full and closer than 38 cm to the start";
    Belt->Parcels[0].Pos = 38.f;
    EXPECT_FLOAT_EQ(Belt->AddBulk(B.Sand, 40.f, nullptr), 15.f);
    // The new parcel goes 50 cm behind the last one, not at 0: 38 - 50 = -12. A negative position
    // is valid and means the parcel has yet to reach the belt's start. This keeps the spacing
    // exact even though pours are let in 12 cm early.
    EXPECT_FLOAT_EQ(Belt->Parcels.back().Pos, -12.f);

    AZorvConveyor* Long = B.Belt(FVector(0, 500, 90), FVector(1000, 500, 90));
    // Thirty litres are two full parcels, so the second is set one spacing behind the first, at
    // 450. A pour at a point can therefore fill the belt upstream of that point as well.
    EXPECT_FLOAT_EQ(Long->AddBulkAt(B.Sand, 30.f, nullptr, FVector(500, 500, 90)), 30.f);
    ASSERT_EQ(Long->Parcels.size(), 2u);
    EXPECT_NEAR(Long->Parcels[0].Pos, 500.f, 0.5f);
    EXPECT_NEAR(Long->Parcels[1].Pos, 450.f, 0.5f);

    // The spot at 520 cm is only 20 cm from the parcel at 500, too close for a new one. The same
    // material tops that parcel up from 10 to its full 15 litres, so 5 of the 8 are taken; another
    // material cannot be mixed in, so none is.
    struct FCase
    {
        UZorvResourceDef* Resource;
        float Expected;
    } Cases[] = {{B.Sand, 5.f}, {B.Clay, 0.f}};
    for (const FCase& C : Cases)
    {
        AZorvConveyor* Top = B.Belt(FVector(0, 900, 90), FVector(1000, 900, 90));
        ASSERT_FLOAT_EQ(Top->AcceptAt(B.Sand, 10.f, 500.f), 10.f);
        EXPECT_FLOAT_EQ(Top->AcceptAt(C.Resource, 8.f, 520.f), C.Expected) << C.Resource->ResourceId.ToString();
        Top->Destroy();
    }
}

// The rules come from the kit in hand, and a null kit gives the rules of the default belt. Titles
// show half the kit price per metre and the rate in clods of 12 litres: 30 litres a second is 1800
// a minute, or 150 clods. The steeper limit of 35 degrees goes with the incline class, not with
// tier or price, which is why both kits here share tier 2.
TEST(ZorvBelt, TheBeltRulesOfFlatAndInclineKits)
{
    FBeltSite B;
    UZorvBeltKind* Kind = NewObject<UZorvBeltKind>();
    UZorvToolDef* Flat = B.Kit("Conveyor", "Red Belt", "/Script/Zorvane.ZorvConveyor", 2, 6000, 30);
    UZorvToolDef* Incline = B.Kit("InclineRed", "Red Incline Belt", "/Script/Zorvane.ZorvInclineBelt", 2, 12000, 30);
    struct FCase
    {
        const UZorvToolDef* Kit;
        float Grade;
        const char* Title;
        UClass* Class;
    } Cases[] = {
        {nullptr, 20.f, "BELT  -  $30.00 a metre, 150 clods/min", AZorvConveyor::StaticClass()},
        {Flat, 20.f, "Red Belt  -  $30.00 a metre, 150 clods/min", AZorvConveyor::StaticClass()},
        {Incline, 35.f, "Red Incline Belt  -  $60.00 a metre, 150 clods/min, cleated: climbs to 35 deg", AZorvInclineBelt::StaticClass()},
    };
    for (const FCase& C : Cases)
    {
        FZorvLineRules Rules;
        Kind->GetRules(C.Kit, Rules);
        EXPECT_EQ(Rules.MaxGradeDeg, C.Grade) << C.Title;
        EXPECT_EQ(Rules.Title, C.Title);
        EXPECT_EQ(Rules.MinLengthCm, 100.f);
        EXPECT_EQ(Rules.MaxLengthCm, 3000.f);
        EXPECT_EQ(Rules.MaxSpanCm, 800.f);
        EXPECT_TRUE(Rules.bOnLegs && Rules.bOneWay);
        EXPECT_EQ(Kind->GetSegmentClassFor(C.Kit), C.Class);
    }
    EXPECT_TRUE(Kind->AcceptsTool(Flat));
    EXPECT_FALSE(Kind->SplitsAtBranch());
}

// Upgrading a laid belt bills the difference in price per metre times its length: (5000 - 3000)
// cents over 12.5 m is 25000. The parcel put on beforehand shows that the belt is changed where it
// stands and not replaced.
TEST(ZorvBelt, AnInPlaceUpgradeBillsTheDifferenceAndRefusesWhatItCannotPay)
{
    FBeltSite B;
    FBeltWorker Worker;
    UZorvBeltKind* Kind = NewObject<UZorvBeltKind>();
    UZorvToolDef* Red = B.Kit("Conveyor", "Red Belt", "/Script/Zorvane.ZorvConveyor", 2, 6000, 30);
    UZorvToolDef* Blue = B.Kit("ConveyorBlue", "Blue Belt", "/Script/Zorvane.ZorvConveyor", 3, 10000, 60);
    UZorvToolDef* Incline = B.Kit("InclineRed", "Red Incline Belt", "/Script/Zorvane.ZorvInclineBelt", 4, 12000, 30);
    AZorvConveyor* Belt = B.Belt(FVector(0, 0, 90), FVector(1250, 0, 90), Red);
    Belt->AcceptAt(B.Sand, 10.f, 600.f);
    // Starts at -1, a value no upgrade costs, so the check below proves that the call wrote the
    // cost.
    int64 Cost = -1;
    ASSERT_TRUE(Kind->CanUpgradeInPlace(Belt, Blue, Cost));
    EXPECT_EQ(Cost, 25000);
    // The incline kit has tier 4, above both belts, so it is the class and not the tier that turns
    // it down.
    EXPECT_FALSE(Kind->CanUpgradeInPlace(Belt, Incline, Cost)) << "an incline kit on a flat belt";
    EXPECT_FALSE(Kind->CanUpgradeInPlace(Belt, Red, Cost)) << "the same tier";

    B.S.Site.GS->BalanceCents = 20000;
    // 20000 cents fall short of the 25000 needed. A refused upgrade has to leave both the balance
    // and the kit as they were, and Why carries the text for the worker.
    FText Why;
    EXPECT_FALSE(Kind->UpgradeInPlace(Belt, Blue, &Worker, Why));
    EXPECT_EQ(Why.ToString(), "Not enough money: upgrading it costs $250");
    EXPECT_EQ(B.S.Site.GS->BalanceCents, 20000);
    EXPECT_EQ(Belt->SourceTool.Get(), Red);

    B.S.Site.GS->BalanceCents = 30000;
    ASSERT_TRUE(Kind->UpgradeInPlace(Belt, Blue, &Worker, Why));
    EXPECT_EQ(B.S.Site.GS->BalanceCents, 5000);
    EXPECT_EQ(Belt->SourceTool.Get(), Blue);
    EXPECT_EQ(Belt->CostPerMetreCents, 5000);
    // The rate raises the speed and leaves parcel size and spacing alone: 60 litres a second are 4
    // parcels of 15, and 4 times 50 cm gives 200 cm/s.
    EXPECT_FLOAT_EQ(Belt->SpeedCmPerSec, 200.f);
    EXPECT_EQ(Belt->Parcels.size(), 1u) << "the parcels stay";
    ASSERT_EQ(Worker.Lines.size(), 1u);
    EXPECT_EQ(Worker.Lines[0], "Upgraded 12.5 m of Red Belt to Blue Belt (300 clods a minute): $250");
    EXPECT_FALSE(Kind->UpgradeInPlace(Belt, Red, &Worker, Why));
    EXPECT_EQ(Why.ToString(), "That belt can't be upgraded with this kit");
}

// Unlike a belt, a splitter takes the new kit itself and pays back the old kit's full price: 1000
// + 4000 = 5000 cents. The new kit's 8000 is not charged to the balance.
TEST(ZorvBelt, ASplitterUpgradeRefundsTheOldKitAndTheHintSaysSo)
{
    FBeltSite B;
    FBeltWorker Worker;
    UZorvToolDef* Red = B.Kit("SplitterRed", "Red Belt Splitter", "/Script/Zorvane.ZorvBeltSplitter", 2, 4000, 30);
    UZorvToolDef* Blue = B.Kit("SplitterBlue", "Blue Belt Splitter", "/Script/Zorvane.ZorvBeltSplitter", 3, 8000, 60);
    AZorvBeltSplitter* Splitter = B.S.World()->SpawnActorDeferred<AZorvBeltSplitter>(AZorvBeltSplitter::StaticClass(), FTransform());
    // Spawning is deferred so that the kit is already set when FinishSpawning completes the
    // splitter. Setting it afterwards would let the splitter start up without a kit.
    Splitter->SourceTool = Red;
    Splitter->FinishSpawning(FTransform());
    Worker.Hotbar->Slots[0].Tool = Blue;
    const FString Prompt = Splitter->GetPromptText(&Worker).ToString();
    EXPECT_TRUE(Prompt.ends_with("  [LMB] upgrade to Blue Belt Splitter (300 clods/min, refunds $40)")) << Prompt;
    B.S.Site.GS->BalanceCents = 1000;
    EXPECT_FALSE(Splitter->TryApplyKit(Red, nullptr)) << "the same tier";
    ASSERT_TRUE(Splitter->TryApplyKit(Blue, nullptr));
    EXPECT_EQ(B.S.Site.GS->BalanceCents, 5000);
    EXPECT_EQ(Splitter->SourceTool.Get(), Blue);
    // TryApplyKit has already swapped the kit and paid the refund, so the old kit is passed in by
    // hand: the splitter no longer knows it. The call returns the refunded amount and tells the
    // worker about it.
    EXPECT_EQ(ZorvBelts::FinishKitUpgrade(Splitter, Red, Blue, &Worker), 4000);
    ASSERT_EQ(Worker.Lines.size(), 1u);
    EXPECT_EQ(Worker.Lines[0], "Upgraded to Blue Belt Splitter (300 clods a minute). The old Red Belt Splitter was refunded: +$40.");
}

// The rule is the same class and a strictly higher tier. The cousin kit is dearer and faster than
// the yellow one but shares its tier, so it is refused; the blue splitter kit has the tier but
// belongs to another machine.
TEST(ZorvBelt, AnElevatorTakesOnlyAHigherTierElevatorKitAndRefundsTheOldOne)
{
    FBeltSite B;
    FBeltWorker Worker;
    const char* const Class = "/Script/Zorvane.ZorvBucketElevator";
    UZorvToolDef* Yellow = B.Kit("ElevatorYellow", "Yellow Bucket Elevator", Class, 1, 250000, 15);
    UZorvToolDef* Blue = B.Kit("ElevatorBlue", "Blue Bucket Elevator", Class, 3, 600000, 60);
    UZorvToolDef* Cousin = B.Kit("ElevatorYellowB", "Yellow Bucket Elevator B", Class, 1, 260000, 20);
    UZorvToolDef* Splitter = B.Kit("SplitterBlue", "Blue Belt Splitter", "/Script/Zorvane.ZorvBeltSplitter", 3, 8000, 60);
    auto Place = [&](UZorvToolDef* Kit, const FVector& At)
    {
        AZorvBucketElevator* E = B.S.World()->SpawnActorDeferred<AZorvBucketElevator>(AZorvBucketElevator::StaticClass(), FTransform(At));
        E->SourceTool = Kit;
        E->FinishSpawning(FTransform(At));
        return E;
    };
    AZorvBucketElevator* E = Place(Yellow, FVector(0, 0, 0));
    // Chain speed grows in step with the kit's rate: 15 litres a second run it at 80 cm/s, so four
    // times the rate gives 320.
    EXPECT_FLOAT_EQ(E->GetChainSpeedCmPerSec(), 80.f);
    Worker.Hotbar->Slots[0].Tool = Blue;
    const FString Prompt = E->GetPromptText(&Worker).ToString();
    EXPECT_TRUE(Prompt.ends_with("  [LMB] upgrade to Blue Bucket Elevator (300 clods/min, refunds $2,500)")) << Prompt;
    Worker.Hotbar->Slots[0].Tool = Cousin;
    EXPECT_TRUE(E->GetPromptText(&Worker).ToString().ends_with("load the boot]  [E] pick up")) << "no hint for the same tier";

    // The rows run in order on one elevator and share its state, so Balance and KitAfter are
    // running values. The blue row adds 250000 to the 1000 already there, and the last row still
    // expects that total.
    struct FCase
    {
        UZorvToolDef* Offered;
        bool bTaken;
        int64 Balance;
        UZorvToolDef* KitAfter;
    } Cases[] = {
        {nullptr, false, 1000, Yellow},  // nothing in hand
        {Yellow, false, 1000, Yellow},   // its own kit
        {Cousin, false, 1000, Yellow},   // the same tier
        {Splitter, false, 1000, Yellow}, // a higher tier of another machine
        {Blue, true, 251000, Blue},      // the old kit's price comes back
        {Yellow, false, 251000, Blue},   // and never down again
    };
    B.S.Site.GS->BalanceCents = 1000;
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Offered ? C.Offered->ToolId.ToString() : FString("none"));
        EXPECT_EQ(E->TryApplyKit(C.Offered, nullptr), C.bTaken);
        EXPECT_EQ(B.S.Site.GS->BalanceCents, C.Balance);
        EXPECT_EQ(E->SourceTool.Get(), C.KitAfter);
    }
    // The new kit sets the chain: 60 litres a second run it at 320 cm/s.
    EXPECT_FLOAT_EQ(E->GetChainSpeedCmPerSec(), 320.f);
    EXPECT_GE(E->NumSections, 1);

    // A second elevator is needed because the first already has the blue kit and would refuse it.
    // ApplyKitUpgrade does the whole job in one call: swap, refund and the message to the worker.
    AZorvBucketElevator* Second = Place(Yellow, FVector(0, 900, 0));
    ASSERT_TRUE(ZorvBelts::ApplyKitUpgrade(Second, Blue, &Worker));
    ASSERT_EQ(Worker.Lines.size(), 1u);
    EXPECT_EQ(Worker.Lines[0], "Upgraded to Blue Bucket Elevator (300 clods a minute). The old Yellow Bucket Elevator was refunded: +$2,500.");
}

// Loads leave the splitter strictly in the order they came in. In mode 0 they alternate between
// the outlets; in mode 1 ore may go only left, and a load that cannot leave holds up everything
// behind it, even sand that the free right belt would take.
TEST(ZorvBelt, SplitterModeZeroAlternatesAndModeOneWaitsAtTheHeadOfTheLine)
{
    FBeltSite B;
    struct FCase
    {
        uint8 Mode;
        float Left, Right, Held;
    } Cases[] = {
        // Sand 12, clay 12, sand 6: left, right, left.
        {0, 18.f, 12.f, 0.f},
        // Ore, ore, sand with the left belt unpowered: it takes one parcel, the second ore waits
        // with the sand behind it.
        {1, 15.f, 0.f, 15.f},
    };
    // In the second case 24 litres of ore come in. The stopped left belt has room for one parcel
    // of 15 at its start, so 9 litres of ore stay with the 6 of sand behind them: 15 held, and
    // nothing on the right.
    for (const FCase& C : Cases)
    {
        AZorvBeltSplitter* Splitter = B.S.Spawn<AZorvBeltSplitter>(FVector(0, 1500, 0));
        AZorvConveyor* Left = B.Belt(Splitter->GetOutletPoint(true), Splitter->GetOutletPoint(true) + FVector(600, 0, 0));
        AZorvConveyor* Right = B.Belt(Splitter->GetOutletPoint(false), Splitter->GetOutletPoint(false) + FVector(600, 0, 0));
        if (C.Mode == 1)
        {
            // A demand far above what the generator gives keeps this belt unpowered while the rest
            // of the site runs on. It can still take a parcel at its start but never carries it
            // off, so no room opens up for a second.
            Left->PowerDemandKW = 1e6f;
        }
        Splitter->FilterMode = C.Mode;
        UZorvResourceDef* First = C.Mode == 0 ? B.Sand : B.Ore;
        UZorvResourceDef* Second = C.Mode == 0 ? B.Clay : B.Ore;
        EXPECT_FLOAT_EQ(Splitter->AddBulk(First, 12.f, nullptr), 12.f);
        Splitter->AddBulk(Second, 12.f, nullptr);
        Splitter->AddBulk(B.Sand, 6.f, nullptr);
        B.S.Run(3.f, 1.f / 60.f);
        EXPECT_NEAR(Splitter->LitresLeft, C.Left, 1e-3f) << int32(C.Mode);
        EXPECT_NEAR(Splitter->LitresRight, C.Right, 1e-3f) << int32(C.Mode);
        EXPECT_NEAR(Splitter->HeldLitres(), C.Held, 1e-3f) << int32(C.Mode);
        // The next case builds its splitter and belts on the same spots, so these are emptied and
        // destroyed first, and a short run lets the world settle without them.
        Splitter->Held.clear();
        Splitter->Destroy();
        Left->Destroy();
        Right->Destroy();
        B.S.Run(0.1f);
    }
}

// Three loads at 400, 330 and 260 cm pass the split at 500 after roughly 1, 1.7 and 2.4 s and go
// left, right, left. The clay has 300 cm left on its own belt, joins the main belt at 300 after
// about 3 s and reaches the split near 5 s as the fourth load, so it goes right. Six seconds cover
// it all.
TEST(ZorvBelt, AJunctionSplitsEveryOtherLoadAndAMergePutsItsBranchOnTheMainBelt)
{
    FBeltSite B;
    AZorvConveyor* Main = B.Belt(FVector(0, 0, 90), FVector(1000, 0, 90));
    AZorvConveyor* Out = B.Belt(FVector(500, 65, 90), FVector(500, 665, 90));
    AZorvConveyor* In = B.Belt(FVector(300, -665, 90), FVector(300, -65, 90));
    // The flag tells the two kinds apart: false makes a split, where the branch leads away from
    // the main belt, and true a merge, where the branch feeds it. The branch ends lie 65 cm to the
    // side of the main belt's line.
    AZorvBeltJunction* Split = AZorvBeltJunction::SpawnJunction(B.S.World(), Main, 500.f, Out, false, nullptr);
    AZorvBeltJunction* Merge = AZorvBeltJunction::SpawnJunction(B.S.World(), Main, 300.f, In, true, nullptr);
    ASSERT_TRUE(Split && Merge);
    ASSERT_EQ(Main->Junctions.size(), 1u) << "only the split sits in the belt's list";
    for (const float At : {400.f, 330.f, 260.f})
    {
        ASSERT_FLOAT_EQ(Main->AcceptAt(B.Sand, 15.f, At), 15.f);
    }
    ASSERT_FLOAT_EQ(In->AcceptAt(B.Clay, 15.f, 300.f), 15.f);
    B.S.Run(6.f, 1.f / 60.f);
    EXPECT_FLOAT_EQ(Split->LitresLeft, 30.f) << "the first and the third load go down the branch";
    EXPECT_FLOAT_EQ(Split->LitresRight, 15.f + 15.f) << "the second, then the merged clay carry on";
    EXPECT_FLOAT_EQ(Merge->LitresLeft, 15.f);
    // The litres may still be riding on the branch or have left its end by now, so both are added
    // up; either count alone would depend on the timing.
    EXPECT_FLOAT_EQ(Out->DeliveredLitres + Out->LitresOnBelt(), 30.f);

    // After a load the belts are not known: the split finds them again within a second.
    Split->Main = nullptr;
    Split->Branch = nullptr;
    // Moving the junction off its old spot proves that the distance is worked out afresh: a kept
    // value would still read 500. The point (502, 3) gives 502 along the belt, and the 3 cm
    // sideways do not count.
    Split->SetActorLocation(FVector(502, 3, 90));
    B.S.Run(1.1f);
    EXPECT_EQ(Split->Main.Get(), Main);
    EXPECT_EQ(Split->Branch.Get(), Out);
    EXPECT_NEAR(Split->MainD, 502.f, 0.5f);
}

// Saves to settings text, parses it and applies it to a freshly spawned machine, then compares the
// two. The parcels differ in material, litres and position, so a swapped field or a changed order
// would show. Index 0 is the front parcel, the one farthest along.
TEST(ZorvBelt, ASavedAndReloadedBeltAndSplitterKeepEverythingTheyHeld)
{
    FBeltSite B;
    AZorvConveyor* Belt = B.Belt(FVector(0, 0, 90), FVector(1000, 0, 90));
    Belt->AcceptAt(B.Sand, 15.f, 800.f);
    Belt->AcceptAt(B.Ore, 7.5f, 500.f);
    Belt->AddBulk(B.Clay, 3.f, nullptr);
    const TMap<FString, FString> Saved = ZorvSettingsText::Parse(Belt->CaptureSettings());
    AZorvConveyor* Loaded = B.S.Spawn<AZorvConveyor>(FVector(0, 3000, 0));
    Loaded->ApplySettings(Saved);
    ASSERT_EQ(Loaded->Parcels.size(), 3u);
    for (size_t I = 0; I < 3; ++I)
    {
        EXPECT_EQ(Loaded->Parcels[I].Resource.Get(), Belt->Parcels[I].Resource.Get());
        EXPECT_FLOAT_EQ(Loaded->Parcels[I].Litres, Belt->Parcels[I].Litres);
        EXPECT_NEAR(Loaded->Parcels[I].Pos, Belt->Parcels[I].Pos, 0.01f);
    }
    EXPECT_FLOAT_EQ(Loaded->LitresOnBelt(), 25.5f);

    AZorvBeltSplitter* Splitter = B.S.Spawn<AZorvBeltSplitter>(FVector(0, 5000, 0));
    Splitter->PowerDemandKW = 1e6f; // unpowered: the intake stays
    Splitter->FilterMode = 3;
    Splitter->FilterResource = B.Ore;
    Splitter->AddBulk(B.Ore, 12.f, nullptr);
    Splitter->AddBulk(B.Sand, 9.f, nullptr);
    // The splitter sends nothing on in this test, so its counters are set by hand. Two different
    // values show that left and right are not mixed up on the way through the text.
    Splitter->LitresLeft = 120.f;
    Splitter->LitresRight = 36.f;
    AZorvBeltSplitter* Again = B.S.Spawn<AZorvBeltSplitter>(FVector(0, 6000, 0));
    Again->ApplySettings(ZorvSettingsText::Parse(Splitter->CaptureSettings()));
    EXPECT_EQ(Again->FilterMode, 3);
    EXPECT_EQ(Again->FilterResource.Get(), B.Ore);
    ASSERT_EQ(Again->Held.size(), 2u);
    EXPECT_FLOAT_EQ(Again->HeldLitres(), 21.f);
    EXPECT_FLOAT_EQ(Again->LitresLeft, 120.f);
    EXPECT_FLOAT_EQ(Again->LitresRight, 36.f);
}

// A container that refuses and no container at all are two different things for a belt. A full
// splitter ahead keeps the parcel on the belt and sets bBlocked; with nothing there the parcel is
// let go at the end and still counts as delivered.
TEST(ZorvBelt, AnOutputThatRefusesBlocksTheBeltAndNothingAtTheEndSpillsIt)
{
    FBeltSite B;
    struct FCase
    {
        bool bFullTarget;
        bool bBlocked;
        float Delivered;
    } Cases[] = {{true, true, 0.f}, {false, false, 15.f}};
    float Y = 0.f;
    for (const FCase& C : Cases)
    {
        AZorvConveyor* Belt = B.Belt(FVector(0, Y, 90), FVector(300, Y, 90));
        AZorvBeltSplitter* Full = nullptr;
        if (C.bFullTarget)
        {
            // The belt ends at 300 cm and looks for its container 60 cm ahead, down at floor
            // level, which is why the splitter stands at 360 with a height of 0.
            Full = B.S.Spawn<AZorvBeltSplitter>(FVector(360, Y, 0));
            Full->PowerDemandKW = 1e6f; // unpowered: the intake stays full
            Full->AddBulk(B.Sand, 30.f, nullptr);
        }
        Belt->AddBulk(B.Clay, 15.f, nullptr);
        B.S.Run(4.f, 1.f / 60.f);
        EXPECT_EQ(Belt->bBlocked, C.bBlocked) << C.bFullTarget;
        EXPECT_FLOAT_EQ(Belt->DeliveredLitres, C.Delivered) << C.bFullTarget;
        EXPECT_EQ(Belt->GetBulkDescription().ToString().find("BLOCKED - output full") != FString::npos, C.bBlocked);
        if (Full)
        {
            EXPECT_EQ(Belt->Parcels.size(), 1u);
            EXPECT_FLOAT_EQ(Belt->Parcels[0].Pos, Belt->GetLength()) << "the front parcel waits at the end";
            Full->Held.clear();
            // A tenth of a second is far too short for another ride along the belt, so the
            // delivery shows that the waiting parcel is offered again without having to move
            // first.
            B.S.Run(0.1f, 1.f / 60.f);
            EXPECT_FALSE(Belt->bBlocked) << "emptied, the target takes the parcel at once";
            EXPECT_FLOAT_EQ(Belt->DeliveredLitres, 15.f);
        }
        // The first case's belt and splitter are left standing. The step of 10 m keeps the next
        // belt's end well clear of them, so that it really finds nothing there.
        Y += 1000.f;
    }
}

// A sweep lifts at most one parcel, and only where the belt has room at the pile's spot. The 40
// litres therefore go on as 15, 15 and 10, and litres on the belt plus litres delivered must still
// come to 40.
TEST(ZorvBelt, APileLyingOnARunningBeltIsSweptOnAParcelAtATime)
{
    FBeltSite B;
    AZorvConveyor* Belt = B.Belt(FVector(0, 0, 90), FVector(1000, 0, 90));
    B.S.Run(0.3f, 1.f / 60.f);
    AZorvPileActor* Pile = AZorvPileActor::SpawnOrTopUp(B.S.World(), B.Sand, 40.f, FVector(300, 0, 100));
    ASSERT_NE(Pile, nullptr);
    B.S.Run(0.3f, 1.f / 60.f);
    EXPECT_FLOAT_EQ(Belt->SweptLitres, 15.f) << "one parcel's worth a sweep";
    // Every other sweep finds the last parcel still within the clearance of the pile's spot.
    B.S.Run(2.f, 1.f / 60.f);
    EXPECT_FLOAT_EQ(Belt->SweptLitres, 40.f);
    EXPECT_NEAR(Belt->LitresOnBelt() + Belt->DeliveredLitres, 40.f, 1e-3f);
}

namespace
{
class ZorvBeltSaveTest : public FZorvSaveFolderTest
{
};
} // namespace

// Restoring must not trust the positions in a file: parcels are placed from the front, each pushed
// back to keep its distance from the one ahead, and those that would land below -50 cm are
// dropped. With 38 cm between them the 28th lands at 1000 - 27 * 38 = -26; a 29th would be at -64.
TEST_F(ZorvBeltSaveTest, ADamagedFilesParcelsComeBackSpacedAndNoMoreThanTheBeltHolds)
{
    {
        // The inner block ends the first site before the fresh one is built, so whatever turns up
        // later can only have come from the saved file.
        FBeltSite B;
        AZorvConveyor* Belt = B.Belt(FVector(0, 0, 90), FVector(1000, 0, 90));
        ASSERT_FLOAT_EQ(Belt->AcceptAt(B.Sand, 15.f, 800.f), 15.f);
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(B.S.World(), B.S.Site.GS, TestSlot("belt"), Fields.Get(), false, false));
    }
    // A hundred full parcels at the belt's end, on top of each other.
    RewriteSavedRecord(TestSlot("belt"), [](UZorvSaveGame& Record) {
        ASSERT_EQ(Record.Lines.size(), 1u);
        FString Parcels;
        for (int32 I = 0; I < 100; ++I)
        {
            Parcels += Str::Printf("%sSand,15.000,1000.00,%d", I ? "|" : "", I + 1);
        }
        // The entry is added behind the settings already there, and it is the one that takes
        // effect: the checks below find the crowded parcels and not the single one saved at 800
        // cm.
        Record.Lines[0].Settings += ";pc=" + Parcels;
    });

    FBeltSite Fresh;
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.S.World(), Fresh.S.Site.GS, Fresh.S.Site.Registry, TestSlot("belt"), Fields.Get()));
    AZorvConveyor* Belt = nullptr;
    for (AZorvConveyor* Found : TActorRange<AZorvConveyor>(Fresh.S.World()))
    {
        Belt = Found;
    }
    ASSERT_NE(Belt, nullptr);
    ASSERT_FLOAT_EQ(Belt->SpeedCmPerSec, 100.f);
    // Each parcel keeps the 38 cm a pour leaves behind the one ahead (50 cm spacing less 0.12 s
    // at 100 cm/s): from the end at 1000 cm back to -50 cm, 28 of them fit.
    ASSERT_EQ(Belt->Parcels.size(), 28u);
    EXPECT_NEAR(Belt->Parcels[0].Pos, 1000.f, 0.01f);
    for (size_t I = 1; I < Belt->Parcels.size(); ++I)
    {
        EXPECT_NEAR(Belt->Parcels[I - 1].Pos - Belt->Parcels[I].Pos, 38.f, 1e-3f) << I;
    }
    EXPECT_GE(Belt->Parcels.back().Pos, -50.f);
    EXPECT_NEAR(Belt->LitresOnBelt(), 28 * 15.f, 1e-3f);
}

namespace
{
/// An unpowered splitter standing as a plain container: its intake fills and is never sent on,
/// so the litres it holds are what reached it. It holds Room litres; Full starts it brim-full.
AZorvBeltSplitter* CatchAt(FBeltSite& B, const FVector& At, float Room, bool bFull)
{
    AZorvBeltSplitter* Catch = B.S.Spawn<AZorvBeltSplitter>(At);
    Catch->PowerDemandKW = 1e6f;
    // Set before the fill, so that AddBulk measures the load against this room and a full catch
    // really has none left.
    Catch->BufferLitres = Room;
    if (bFull)
    {
        Catch->AddBulk(B.Sand, Room, nullptr);
    }
    return Catch;
}
} // namespace

// The splitter tries the outlet whose turn it is and falls back to the other if that one refuses.
// The next turn is counted from the outlet really used, not from the one intended. An outlet with
// no container never refuses: its load goes on the ground and still counts as sent.
TEST(ZorvBelt, AnAlternatingSplitterSendsWhatOneOutletRefusesOutOfTheOtherAndAlternatesFromTheOutletUsed)
{
    enum class EOutlet : uint8
    {
        Open,
        Full,
        Ground
    };
    struct FLoad
    {
        bool bClay;
        float Litres;
        /// The left catch is emptied before this load comes.
        bool bFreeLeftFirst = false;
    };
    struct FCase
    {
        const char* Name;
        EOutlet Left, Right;
        TArray<FLoad> Loads;
        // SentLeft and SentRight are what the splitter's counters should say, Waiting what stays
        // in its intake, and OnTheGround the litres in piles. Litres on the ground are part of
        // SentRight too, so the four do not add up to the loads poured in.
        float SentLeft, SentRight, Waiting, OnTheGround;
    };
    const FCase Cases[] = {
        {"both open: left, right, left", EOutlet::Open, EOutlet::Open, {{false, 12.f}, {true, 12.f}, {false, 6.f}}, 18.f, 12.f, 0.f, 0.f},
        {"the left full: everything leaves right", EOutlet::Full, EOutlet::Open, {{false, 12.f}, {true, 12.f}, {false, 6.f}}, 0.f, 30.f, 0.f, 0.f},
        {"the right full: everything leaves left", EOutlet::Open, EOutlet::Full, {{false, 12.f}, {true, 12.f}, {false, 6.f}}, 30.f, 0.f, 0.f, 0.f},
        // The first load was meant for the left but left right, so the next tries the left
        // again, and the one after it the right.
        {"a refused load counts as sent where it went",
         EOutlet::Full,
         EOutlet::Open,
         {{false, 12.f}, {true, 12.f, true}, {false, 6.f}},
         12.f,
         18.f,
         0.f,
         0.f},
        {"no container on the right: its turns go on the ground", EOutlet::Open, EOutlet::Ground, {{false, 12.f}, {true, 12.f}, {false, 6.f}}, 18.f,
         12.f, 0.f, 12.f},
        {"both full: the load waits", EOutlet::Full, EOutlet::Full, {{false, 12.f}}, 0.f, 0.f, 12.f, 0.f},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        // A new site for each case also means a new splitter, so every case starts with the left
        // outlet's turn and with no piles lying about.
        FBeltSite B;
        AZorvBeltSplitter* Splitter = B.S.Spawn<AZorvBeltSplitter>(FVector(0, 1500, 0));
        ASSERT_EQ(Splitter->FilterMode, 0);
        // The catches stand where each outlet looks for its container, 60 cm ahead of it.
        const FVector Ahead = Splitter->GetActorForwardVector() * 60.0 - FVector(0, 0, 90);
        AZorvBeltSplitter* LeftCatch = CatchAt(B, Splitter->GetOutletPoint(true) + Ahead, 60.f, C.Left == EOutlet::Full);
        AZorvBeltSplitter* RightCatch =
            C.Right == EOutlet::Ground ? nullptr : CatchAt(B, Splitter->GetOutletPoint(false) + Ahead, 60.f, C.Right == EOutlet::Full);
        const float LeftBefore = LeftCatch->HeldLitres();
        const float RightBefore = RightCatch ? RightCatch->HeldLitres() : 0.f;
        float LeftFreed = 0.f;
        for (const FLoad& Load : C.Loads)
        {
            if (Load.bFreeLeftFirst)
            {
                // What is taken out is remembered so that the sum below still works. In the
                // refused-load case the left catch starts with 60, is emptied of 60 and then gets
                // 12: 12 + 60 - 60 = 12 litres received.
                LeftFreed += LeftCatch->HeldLitres();
                LeftCatch->Held.clear();
            }
            ASSERT_FLOAT_EQ(Splitter->AddBulk(Load.bClay ? B.Clay : B.Sand, Load.Litres, nullptr), Load.Litres);
            // Each load gets time to leave before the next one is poured, so the turns follow the
            // loads one by one and two loads never stand in the intake together, except where the
            // case wants one to wait.
            B.S.Run(1.5f, 1.f / 60.f);
        }
        EXPECT_NEAR(Splitter->LitresLeft, C.SentLeft, 1e-3f);
        EXPECT_NEAR(Splitter->LitresRight, C.SentRight, 1e-3f);
        EXPECT_NEAR(Splitter->HeldLitres(), C.Waiting, 1e-3f);
        // What the counters say is what reached each side.
        EXPECT_NEAR(LeftCatch->HeldLitres() + LeftFreed - LeftBefore, C.SentLeft, 1e-3f);
        if (RightCatch)
        {
            EXPECT_NEAR(RightCatch->HeldLitres() - RightBefore, C.SentRight, 1e-3f);
        }
        float Piled = 0.f;
        for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(B.S.World()))
        {
            Piled += Pile->Litres;
        }
        EXPECT_NEAR(Piled, C.OnTheGround, 1e-3f);
    }
}

// A filter is binding and alternation is not. A load that matches the filter stops at the junction
// until the branch takes it, while in mode 0 a full branch is simply passed by. A load that does
// not match carries on in either case.
TEST(ZorvBelt, AJunctionInAFilterModeHoldsAMatchingLoadWhileItsBranchIsFull)
{
    struct FCase
    {
        const char* Name;
        uint8 Mode;
        bool bOre;
        /// After the wait: where the load is, as the belt's own counters tell.
        bool bWaitsAtTheJunction;
        float DeliveredAtTheEnd;
    };
    const FCase Cases[] = {
        {"ore left: the ore waits for the branch", 1, true, true, 0.f},
        {"ore left: sand carries on", 1, false, false, 15.f},
        {"one material (sand) left: the sand waits", 3, false, true, 0.f},
        {"alternating: the load carries on past a full branch", 0, false, false, 15.f},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FBeltSite B;
        AZorvConveyor* Main = B.Belt(FVector(0, 0, 90), FVector(1000, 0, 90));
        AZorvConveyor* Out = B.Belt(FVector(500, 65, 90), FVector(500, 665, 90));
        AZorvBeltJunction* Split = AZorvBeltJunction::SpawnJunction(B.S.World(), Main, 500.f, Out, false, nullptr);
        ASSERT_NE(Split, nullptr);
        Split->FilterMode = C.Mode;
        Split->FilterResource = C.Mode == 3 ? B.Sand : nullptr;
        // What reaches the main belt's end is caught there.
        AZorvBeltSplitter* End = CatchAt(B, FVector(1060, 0, 0), 60.f, false);
        // The branch stands still with a full parcel at its start: it takes nothing.
        const float BranchDemand = Out->PowerDemandKW;
        Out->PowerDemandKW = 1e6f;
        ASSERT_FLOAT_EQ(Out->AddBulk(B.Clay, 15.f, nullptr), 15.f);
        B.S.Run(0.2f, 1.f / 60.f);
        ASSERT_FALSE(Out->bPowered);
        ASSERT_FALSE(Out->CanAcceptBulk(C.bOre ? B.Ore : B.Sand));
        ASSERT_FLOAT_EQ(Main->AcceptAt(C.bOre ? B.Ore : B.Sand, 15.f, 300.f), 15.f);
        // Ten seconds leave plenty of time: from 300 cm the load is at the junction after about 2
        // s and at the belt's end after 7. A load still on the belt is therefore waiting, not
        // late.
        B.S.Run(10.f, 1.f / 60.f);
        EXPECT_FLOAT_EQ(Main->DeliveredLitres, C.DeliveredAtTheEnd);
        EXPECT_FLOAT_EQ(End->HeldLitres(), C.DeliveredAtTheEnd);
        EXPECT_FLOAT_EQ(Split->LitresLeft, 0.f) << "nothing went down the full branch";
        if (C.bWaitsAtTheJunction)
        {
            ASSERT_EQ(Main->Parcels.size(), 1u);
            EXPECT_NEAR(Main->Parcels[0].Pos, 500.f, 0.05f);
            EXPECT_FLOAT_EQ(Main->Parcels[0].Litres, 15.f);
            // The branch runs again: the load goes down it.
            Out->PowerDemandKW = BranchDemand;
            // With its old demand back, the branch first has to move its own clay away from the
            // start, and only then is there room for the waiting load. The main belt's delivered
            // count staying at 0 shows that the load did not slip past meanwhile.
            B.S.Run(3.f, 1.f / 60.f);
            EXPECT_FLOAT_EQ(Split->LitresLeft, 15.f);
            EXPECT_TRUE(Main->Parcels.empty());
            EXPECT_FLOAT_EQ(Main->DeliveredLitres, 0.f);
        }
        else
        {
            EXPECT_TRUE(Main->Parcels.empty());
            EXPECT_FLOAT_EQ(Split->LitresRight, 15.f);
        }
    }
}

// Power is needed to move parcels, not to hand over one that already lies at the end. Without it
// the front parcel still goes to the catch, while the one at 100 cm stays exactly where it is.
TEST(ZorvBelt, AnUnpoweredBeltStillHandsOverTheParcelAtItsEndButMovesNothing)
{
    struct FCase
    {
        bool bPowered;
        float Handed;
        float RearPos;
    };
    // A parcel at the end and one at 100 cm; the catch takes what reaches it.
    const FCase Cases[] = {{false, 15.f, 100.f}, {true, 30.f, -1.f}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.bPowered ? "powered" : "unpowered");
        FBeltSite B;
        AZorvConveyor* Belt = B.Belt(FVector(0, 0, 90), FVector(300, 0, 90));
        // Room for 30 litres is just enough for both parcels, so in the powered case the catch
        // never refuses one.
        AZorvBeltSplitter* Catch = CatchAt(B, FVector(360, 0, 0), 30.f, false);
        if (!C.bPowered)
        {
            Belt->PowerDemandKW = 1e6f;
        }
        ASSERT_FLOAT_EQ(Belt->AcceptAt(B.Clay, 15.f, 300.f), 15.f);
        ASSERT_FLOAT_EQ(Belt->AcceptAt(B.Sand, 15.f, 100.f), 15.f);
        B.S.Run(0.6f, 1.f / 60.f);
        EXPECT_EQ(Belt->bPowered, C.bPowered);
        if (!C.bPowered)
        {
            EXPECT_FLOAT_EQ(Belt->DeliveredLitres, 15.f) << "the front parcel lay at the end";
            ASSERT_EQ(Belt->Parcels.size(), 1u);
            EXPECT_FLOAT_EQ(Belt->Parcels[0].Pos, C.RearPos) << "the one behind it does not move";
        }
        // The rear parcel has 200 cm to go, 2 s at belt speed, so the 3 s bring it in if the belt
        // runs and leave no doubt that it stays if it does not.
        B.S.Run(3.f, 1.f / 60.f);
        EXPECT_FLOAT_EQ(Belt->DeliveredLitres, C.Handed);
        EXPECT_FLOAT_EQ(Catch->HeldLitres(), C.Handed);
    }
}

namespace
{
// Puts a pile exactly at At, even where it overlaps a belt or another pile; two of the test's
// piles are only 5 cm apart and have to stay separate. Returns null if the spawn fails, which the
// caller must check.
AZorvPileActor* LayPile(UWorld* World, UZorvResourceDef* Resource, float Litres, const FVector& At)
{
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AZorvPileActor* Pile = World->SpawnActor<AZorvPileActor>(At, FRotator::ZeroRotator, Params);
    if (Pile)
    {
        Pile->Resource = Resource;
        Pile->AddBulk(Resource, Litres, nullptr);
    }
    return Pile;
}

// One sweep of each belt, in turn, within one frame: nothing else ticks and nothing falls.
void SweepNow(const TArray<AZorvConveyor*>& Belts)
{
    for (AZorvConveyor* Belt : Belts)
    {
        // With the timer at zero the belt sweeps on its next tick instead of waiting out its
        // interval. Ticking the belt directly leaves the rest of the world still, so piles stay
        // where they were laid.
        Belt->SweepTimer = 0.f;
        Belt->Tick(1.f / 60.f);
    }
}
} // namespace

// Belts share the piles of one world, and each must take only from those lying on it at the moment
// it sweeps. The first part checks who takes what; the second moves piles between the two belts'
// sweeps without a world tick, so a belt that relied on older positions would take from the wrong
// ones.
TEST(ZorvBelt, EachBeltSweepsOnlyThePilesLyingOnItFirstComeFirstAndSeesThemWhereverTheyWentSince)
{
    FBeltSite B;
    AZorvConveyor* North = B.Belt(FVector(0, 0, 90), FVector(1000, 0, 90));
    AZorvConveyor* South = B.Belt(FVector(0, 300, 90), FVector(1000, 300, 90));
    B.S.Run(0.3f, 1.f / 60.f);
    ASSERT_TRUE(North->Parcels.empty() && South->Parcels.empty());
    UWorld* World = B.S.World();
    struct FCase
    {
        const char* What;
        UZorvResourceDef* Resource;
        FVector At;
        float North, South; // litres each belt sweeps off it
    };
    // The rows probe the edges of what counts as lying on a belt at height 90. A pile 10 cm to the
    // side and 40 above is swept; one 40 cm to the side, one 80 above or one 40 past the end is
    // not. The order matters too: the sand at 300 comes before the clay at 305 and takes the only
    // room there.
    const FCase Cases[] = {
        {"on the north belt", B.Sand, FVector(300, 0, 100), 15.f, 0.f},
        {"on the same spot, after it: no room left there", B.Clay, FVector(305, 0, 100), 0.f, 0.f},
        {"on the north belt farther on", B.Ore, FVector(800, 10, 130), 15.f, 0.f},
        {"beside the north belt", B.Sand, FVector(500, 40, 100), 0.f, 0.f},
        {"above the north belt", B.Clay, FVector(650, 0, 170), 0.f, 0.f},
        {"beyond the north belt's end", B.Ore, FVector(1040, 0, 100), 0.f, 0.f},
        {"between the belts", B.Sand, FVector(450, 150, 100), 0.f, 0.f},
        {"on the south belt", B.Clay, FVector(600, 300, 100), 0.f, 15.f},
        {"far from both", B.Ore, FVector(-3000, 5000, 100), 0.f, 0.f},
    };
    TArray<AZorvPileActor*> Piles;
    for (const FCase& C : Cases)
    {
        Piles.push_back(LayPile(World, C.Resource, 40.f, C.At));
        ASSERT_NE(Piles.back(), nullptr) << C.What;
    }
    SweepNow({North, South});
    for (size_t I = 0; I < Piles.size(); ++I)
    {
        EXPECT_FLOAT_EQ(40.f - Piles[I]->Litres, Cases[I].North + Cases[I].South) << Cases[I].What;
    }
    EXPECT_FLOAT_EQ(North->SweptLitres, 30.f);
    EXPECT_FLOAT_EQ(South->SweptLitres, 15.f);
    ASSERT_EQ(North->Parcels.size(), 2u);
    EXPECT_EQ(North->Parcels[0].Resource.Get(), B.Ore) << "the front parcel came from the pile farther on";
    EXPECT_EQ(North->Parcels[1].Resource.Get(), B.Sand) << "the first pile at 3 m, not the one after it";

    // Moved in the same frame, between the two belts' sweeps: the pile far from both onto the
    // north belt, the one on the south belt away and the one beside the north belt onto the
    // south belt after the north belt swept; and one emptied away.
    Piles[8]->SetActorLocation(FVector(600, -5, 110));
    Piles[7]->SetActorLocation(FVector(-3000, 5000, 100));
    UZorvResourceDef* Took = nullptr;
    // Asks for 40 litres although a sweep has already left only 25, so the pile is emptied and
    // goes away. The sweep that follows must cope with a pile that is being destroyed.
    Piles[2]->TakeBulk(Took, 40.f, nullptr);
    ASSERT_TRUE(Piles[2]->IsActorBeingDestroyed());
    SweepNow({North});
    EXPECT_FLOAT_EQ(Piles[8]->Litres, 25.f) << "moved onto the north belt";
    // This move comes after the north belt's sweep and before the south belt's, so only the south
    // belt may see the pile at its new place.
    Piles[3]->SetActorLocation(FVector(200, 300, 100));
    SweepNow({South});
    EXPECT_FLOAT_EQ(North->SweptLitres, 45.f);
    EXPECT_FLOAT_EQ(Piles[7]->Litres, 25.f) << "moved off the south belt before it swept again";
    EXPECT_FLOAT_EQ(Piles[3]->Litres, 25.f) << "moved onto the south belt";
    EXPECT_FLOAT_EQ(South->SweptLitres, 30.f);
    EXPECT_FLOAT_EQ(Piles[1]->Litres, 40.f);
}

// Each parcel is drawn by the instance with the same index. The line is first jammed against a
// full splitter, so that two clods stand still, and then a third is poured in to ride, which lets
// the test tell placed-again instances from untouched ones.
TEST(ZorvBelt, AClodThatRidesIsPlacedAgainAndAJammedLineLeavesItsInstancesAsTheyWere)
{
    FBeltSite B;
    AZorvConveyor* Belt = B.Belt(FVector(0, 0, 90), FVector(300, 0, 90));
    AZorvBeltSplitter* Full = B.S.Spawn<AZorvBeltSplitter>(FVector(360, 0, 0));
    Full->PowerDemandKW = 1e6f; // unpowered: the intake stays full
    Full->AddBulk(B.Sand, 30.f, nullptr);
    B.S.Run(0.3f, 1.f / 60.f);
    ASSERT_FLOAT_EQ(Belt->AddBulk(B.Clay, 15.f, nullptr), 15.f);
    // In 0.6 s the first parcel rides about 60 cm, past the 38 cm that must be clear before the
    // start takes another.
    B.S.Run(0.6f, 1.f / 60.f);
    ASSERT_FLOAT_EQ(Belt->AddBulk(B.Clay, 15.f, nullptr), 15.f);
    B.S.Run(4.f, 1.f / 60.f);
    ASSERT_TRUE(Belt->bBlocked && Belt->bPowered);
    ASSERT_EQ(Belt->Parcels.size(), 2u);
    const float L = Belt->GetLength();
    ASSERT_FLOAT_EQ(Belt->Parcels[0].Pos, L);
    ASSERT_FLOAT_EQ(Belt->Parcels[1].Pos, L - Belt->ParcelSpacingCm);
    UInstancedStaticMeshComponent* Clods = Belt->ParcelISM.Get();
    ASSERT_EQ(Clods->GetInstanceCount(), 2);
    // Plain auto makes a copy even if the call returns a reference. That matters here: a reference
    // would be compared with itself and the check could not fail.
    const auto Shown = Clods->GetRenderInstances();
    const FTransform Back = Clods->GetInstanceWorldTransform(1);
    B.S.Run(0.25f, 1.f / 60.f);
    EXPECT_TRUE(Clods->GetRenderInstances() == Shown) << "nothing moved: the instances are as they were";

    // A third parcel poured at the start rides up behind them, placed again every frame.
    Belt->AddBulk(B.Ore, 15.f, nullptr);
    // A tenth of a second moves the new parcel about 10 cm, enough to tell it from one left at the
    // start and far too little for it to reach the two jammed ones.
    B.S.Run(0.1f, 1.f / 60.f);
    ASSERT_EQ(Belt->Parcels.size(), 3u);
    EXPECT_TRUE(Clods->GetRenderInstances() != Shown);
    const FZorvParcel& Riding = Belt->Parcels[2];
    ASSERT_GT(Riding.Pos, 5.f);
    // A clod's centre sits 0.8 of its radius above the belt line, so it looks slightly sunk in.
    // The radius comes from the parcel's litres, which makes the height follow the load.
    const float Lift = 0.8f * AZorvPileActor::RadiusForLitres(Riding.Litres);
    const FVector Expected = Belt->GetLocationAtDistance(Riding.Pos) + FVector(0.0, 0.0, Lift);
    EXPECT_LT(FVector::Dist(Clods->GetInstanceWorldTransform(2).GetLocation(), Expected), 1e-3);
    EXPECT_LT(FVector::Dist(Clods->GetInstanceWorldTransform(1).GetLocation(), Back.GetLocation()), 1e-9) << "the jammed clod stays put";
}
