/*
 * Checks the helper functions of the automatic play test: camera views, following and feeding
 * conveyor belts, litre readouts, tier colours and map lookups. The belt tests lay real conveyors
 * in a small world of their own, and the helpers find neighbours by where the belts lie, so the
 * coordinates decide the results. A simple tub stands in for the bulk container, which lets the
 * litres be followed exactly. Each test builds what it needs, and nothing carries over between
 * them.
 */
#include "Zorvane/Test/ZorvAutoTestChecks.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestChecks, LookBookViewsFrameTheHoleTheShaftTheTunnelAndTheLedges)
{
    const TArray<FZorvLookBookView> Views = ZorvAutoTest::LookBookViews(FVector(1500, 3200, 100), FVector(1200, -3600, 50), -1850.f);
    // The cases below read up to index 8, so a shorter list has to end the test here.
    ASSERT_EQ(Views.size(), 9u);
    struct FCase
    {
        int32 Index;
        const char* Name;
        FVector Camera;
        FVector Target;
    };
    // The positions are fixed offsets from the points passed in. The rim camera is the hole (1500,
    // 3200, 100) plus (-170, -70, 150), which gives (1330, 3130, 250). The first shaft camera is
    // (1200, -3600, 50) plus (-75, 45, -100), and the fifth view is the same one 3400 cm further
    // down.
    const FCase Cases[] = {
        {0, "00_hole_rim", {1330, 3130, 250}, {1510, 3200, 10}},
        {1, "", {1125, -3555, -50}, {1325, -3625, -85}},
        {5, "", {1125, -3555, -3450}, {1325, -3625, -3485}},
        {6, "06_tunnel", {1435, -3630, -985}, {2150, -3580, -1080}},
        {7, "07_ledges", {1270, -3505, -1700}, {1180, -3830, -1970}},
        {8, "08_shaft_up", {1105, -3505, -600}, {1325, -3725, -100}},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvLookBookView& View = Views[Case.Index];
        EXPECT_EQ(View.Name, Case.Name) << Case.Index;
        EXPECT_TRUE(View.Camera.Equals(Case.Camera, 0.01)) << Case.Index;
        EXPECT_TRUE(View.Target.Equals(Case.Target, 0.01)) << Case.Index;
    }
}

#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvProcessingTestSite.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"

namespace
{
/// A hand-filled tub: takes back anything, gives at most what it holds.
class FTub : public IZorvBulkContainer
{
public:
    // Stays set when the tub runs empty, which is why GetBulkResource looks at the litres first.
    UZorvResourceDef* Held = nullptr;
    float Litres = 0.f;
    float AddBulk(UZorvResourceDef* Resource, float In, IZorvWorker*) override
    {
        // The newest resource relabels everything in the tub, so a test should put only one kind
        // into it.
        Held = Resource;
        Litres += In;
        return In;
    }
    float TakeBulk(UZorvResourceDef*& OutResource, float Want, IZorvWorker*) override
    {
        // Asked for 15 with 40 held it gives 15 and keeps 25; with 10 held it would give 10 and
        // keep none.
        const float Out = std::min(Want, Litres);
        Litres -= Out;
        // Set even when no litres are given, so a caller has to look at the returned amount too.
        OutResource = Held;
        return Out;
    }
    UZorvResourceDef* GetBulkResource() const override { return Litres > 0.f ? Held : nullptr; }
    float GetBulkLitres() const override { return Litres; }
};

/// A straight belt from A to B, one knot each end.
AZorvConveyor* LayBelt(UWorld* World, const FVector& A, const FVector& B)
{
    // The belt's own location is its start A, the point the lookups by position below depend on.
    AZorvConveyor* Belt = World->SpawnActor<AZorvConveyor>(nullptr, A, (B - A).Rotation());
    Belt->SetKnotsWorld({A, B}, {B - A, B - A});
    return Belt;
}
} // namespace

TEST(ZorvAutoTestChecks, BeltChainFollowsStartsToTwentyAndStopsAtALoop)
{
    FZorvProcessingTestSite S;
    // A closed triangle: each belt's end meets the next one's start, the last meets the first.
    const FVector Corners[] = {{0, 0, 90}, {600, 0, 90}, {300, 500, 90}};
    TArray<AZorvConveyor*> Ring;
    for (int32 I = 0; I < 3; ++I)
    {
        // The remainder closes the ring: belt 2 runs from corner 2 to corner (2 + 1) % 3 = 0.
        Ring.push_back(LayBelt(S.World(), Corners[I], Corners[(I + 1) % 3]));
    }
    // Filled beforehand on purpose of the check below: the result must begin with Ring[1], so the
    // old content has to be dropped.
    TArray<AZorvConveyor*> Chain{Ring[2]};
    // From Ring[1] the end at corner 2 leads to Ring[2], and its end at corner 0 to Ring[0]. That
    // one ends at corner 1, where Ring[1] starts, which is already in the chain, so the walk
    // stops.
    ZorvAutoTest::CollectBeltChain(Ring[1], Chain);
    EXPECT_EQ(Chain, (TArray<AZorvConveyor*>{Ring[1], Ring[2], Ring[0]}));
    // The flag picks the end: false is the start, true the far end. A missing belt gives the zero
    // vector.
    EXPECT_EQ(ZorvAutoTest::SegmentEnd(Ring[1], false), Corners[1]);
    EXPECT_TRUE(ZorvAutoTest::SegmentEnd(Ring[1], true).Equals(Corners[2], 0.5));
    EXPECT_EQ(ZorvAutoTest::SegmentEnd(nullptr, true), FVector::ZeroVector);

    // A straight run of 25 two-metre belts far from the ring: the chain stops at 20.
    TArray<AZorvConveyor*> Run;
    for (int32 I = 0; I < 25; ++I)
    {
        Run.push_back(LayBelt(S.World(), FVector(200.0 * I, 5000, 90), FVector(200.0 * (I + 1), 5000, 90)));
    }
    ZorvAutoTest::CollectBeltChain(Run[0], Chain);
    ASSERT_EQ(Chain.size(), 20u);
    // The first belt counts towards the twenty, so the last one is Run[19].
    EXPECT_EQ(Chain.back(), Run[19]);
    ZorvAutoTest::CollectBeltChain(nullptr, Chain);
    EXPECT_TRUE(Chain.empty());
}

TEST(ZorvAutoTestChecks, TransferBulkGivesBackWhatTheBeltLeaves)
{
    FZorvProcessingTestSite S;
    UZorvResourceDef* Sand = S.Resource("Sand", "Sand", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    AZorvConveyor* Belt = LayBelt(S.World(), FVector(0, 0, 90), FVector(1000, 0, 90));
    FTub Empty;
    // An empty source must not leave a parcel of no litres on the belt.
    ZorvAutoTest::TransferBulk(&Empty, Belt);
    EXPECT_TRUE(Belt->Parcels.empty());
    EXPECT_FLOAT_EQ(Empty.Litres, 0.f);

    // The belt's parcels hold 5 L here: 15 L are taken from 40, 5 go on, 10 come back.
    Belt->ParcelMaxLitres = 5.f;
    FTub Tub;
    Tub.Held = Sand;
    Tub.Litres = 40.f;
    ZorvAutoTest::TransferBulk(&Tub, Belt);
    ASSERT_EQ(Belt->Parcels.size(), 1u);
    EXPECT_FLOAT_EQ(Belt->Parcels[0].Litres, 5.f);
    // 40 - 15 taken + 10 given back = 35, so the tub loses just what the belt carries.
    EXPECT_FLOAT_EQ(Tub.Litres, 35.f);
    ZorvAutoTest::TransferBulk(nullptr, Belt);
    // With no belt to receive them, no litres may leave the tub.
    ZorvAutoTest::TransferBulk(&Tub, nullptr);
    EXPECT_FLOAT_EQ(Tub.Litres, 35.f);
}

TEST(ZorvAutoTestChecks, BeltReadoutsReadTheTiersBeltsAndCollector)
{
    FZorvProcessingTestSite S;
    UZorvResourceDef* Sand = S.Resource("Sand", "Sand", EZorvResourceCategory::Common, EZorvResourceForm::Bulk);
    UZorvToolDef* Bucket = S.Site.AddTool("Bucket");
    Bucket->ToolClass = EZorvToolClass::Container;
    AZorvItemActor* Collector = S.Spawn<AZorvItemActor>(FVector(0, -800, 0));
    Collector->Item = FZorvItemInstance::MakeTool(Bucket);
    Collector->Item.Resource = Sand;
    Collector->Item.Amount = 12.f;

    FZorvBeltTier Tier;
    Tier.Collector = Collector;
    Tier.BaseLitres = 30.f;
    Tier.First = LayBelt(S.World(), FVector(0, 0, 90), FVector(200, 0, 90));
    Tier.Second = LayBelt(S.World(), FVector(0, 500, 90), FVector(200, 500, 90));
    // Within 5 cm of the second belt's location moved 2 m along +X, and one 6 cm off it.
    AZorvConveyor* Beyond = LayBelt(S.World(), FVector(203, 500, 90), FVector(403, 500, 90));
    // A decoy: it starts 6 cm from the point searched for slot 2, so its 99 litres must not turn
    // up in the readout.
    LayBelt(S.World(), FVector(200, 506, 90), FVector(400, 506, 90))->DeliveredLitres = 99.f;
    Tier.First->DeliveredLitres = 12.f;
    Tier.Second->DeliveredLitres = 34.f;
    Beyond->DeliveredLitres = 56.f;

    // The base of 30 litres plus the 12 in the collector's bucket; what the belts have delivered
    // does not count.
    EXPECT_FLOAT_EQ(ZorvAutoTest::TrackedBeltLitres(Tier), 42.f);
    // Slots 0 and 1 are the tier's own belts. Slot 2 is found by position: the second belt's
    // location (0, 500) moved 200 along X is (200, 500), and the belt starting at X 203 is 3 cm
    // from it.
    const float Passed[] = {12.f, 34.f, 56.f};
    for (int32 Slot = 0; Slot < 3; ++Slot)
    {
        EXPECT_FLOAT_EQ(ZorvAutoTest::BeltPassedLitres(S.World(), Tier, Slot), Passed[Slot]) << Slot;
    }
    // Near in X and Y, at any height; 30 cm off along Y is no longer near.
    EXPECT_EQ(ZorvAutoTest::FindBeltNear(S.World(), FVector(-10, 200, 500), 290.0), Tier.Second.Get());
    EXPECT_EQ(ZorvAutoTest::FindBeltNear(S.World(), FVector(0, 200, 90), 270.0), nullptr);

    Collector->Destroy();
    Tier.Second = nullptr;
    EXPECT_FLOAT_EQ(ZorvAutoTest::TrackedBeltLitres(Tier), 30.f);
    EXPECT_FLOAT_EQ(ZorvAutoTest::BeltPassedLitres(S.World(), Tier, 1), 0.f);
    // The belt beyond still stands with its 56 litres, but the search for it starts from the
    // second belt, so without that one the answer is 0.
    EXPECT_FLOAT_EQ(ZorvAutoTest::BeltPassedLitres(S.World(), Tier, 2), 0.f);
}

TEST(ZorvAutoTestChecks, TierColorIsTheFirstDynamicMaterialWithANonBlackTierColour)
{
    FZorvProcessingTestSite S;
    // All zeros, alpha included, is the answer for no colour.
    EXPECT_EQ(ZorvAutoTest::TierColor(nullptr), FLinearColor(0.f, 0.f, 0.f, 0.f));

    AActor* Machine = S.Spawn<AActor>(FVector(0, -900, 0));
    UStaticMeshComponent* Body = NewObject<UStaticMeshComponent>(Machine);
    Body->RegisterComponent();
    // Gives one slot its own dynamic material, so each slot can carry a different tier colour.
    const auto Paint = [Body](int32 Slot, const FLinearColor& Colour) {
        UMaterialInstanceDynamic* Mid = UMaterialInstanceDynamic::Create(nullptr, Body);
        Mid->SetVectorParameterValue(FName("TierColor"), Colour);
        Body->SetMaterial(Slot, Mid);
    };
    // Alpha is 1 here, so an answer with alpha 0 shows that the slot was passed over and not
    // returned.
    Paint(0, FLinearColor(0.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(ZorvAutoTest::TierColor(Machine), FLinearColor(0.f, 0.f, 0.f, 0.f)) << "a black tier colour is none";
    // 0.0004 + 0.0003 + 0.0002 is not above 0.001; the slot after it is taken, alpha and all.
    Paint(1, FLinearColor(0.0004f, 0.0003f, 0.0002f, 1.f));
    Paint(2, FLinearColor(0.1f, 0.7f, 0.2f, 0.5f));
    // Also bright enough to count, so slot order has to decide in favour of slot 2.
    Paint(3, FLinearColor(0.9f, 0.f, 0.f, 1.f));
    EXPECT_EQ(ZorvAutoTest::TierColor(Machine), FLinearColor(0.1f, 0.7f, 0.2f, 0.5f));

    // A belt shows its kit's tint on its pieces; a new kit, a new colour.
    AZorvConveyor* Belt = LayBelt(S.World(), FVector(0, 0, 90), FVector(600, 0, 90));
    ASSERT_FALSE(Belt->Pieces.empty());
    UZorvToolDef* Blue = S.Site.AddTool("ConveyorBlue");
    Blue->TintColor = FLinearColor(0.1f, 0.3f, 0.9f, 1.f);
    Belt->SourceTool = Blue;
    // Assigning the tool does not replicate anything in this world, so the handler is called by
    // hand to bring the new tint onto the pieces.
    Belt->OnRep_Source();
    EXPECT_EQ(ZorvAutoTest::TierColor(Belt), FLinearColor(0.1f, 0.3f, 0.9f, 1.f));
}

// The lookups need no check for the key beforehand, but a count of 0 does not tell a missing key
// from one stored as 0. Keys are case-sensitive: Boulder is found, boulder is not.
TEST(ZorvAutoTestChecks, ExpectationAndCountLookupsAnswerEmptyForAMissingKey)
{
    const TMap<FString, FString> Record{{"elevator", "yes"}, {"sections", "3"}};
    EXPECT_EQ(ZorvAutoTest::ExpectValue(Record, "sections"), "3");
    EXPECT_EQ(ZorvAutoTest::ExpectValue(Record, "stuff"), "");
    const TMap<FString, int32> Counts{{"Boulder", 4}};
    EXPECT_EQ(ZorvAutoTest::CountOfKey(Counts, "Boulder"), 4);
    EXPECT_EQ(ZorvAutoTest::CountOfKey(Counts, "boulder"), 0);
}
