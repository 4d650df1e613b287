/*
 * Checks that parts bins act as one shared store: a cost is looked up and paid across the bins of
 * a world, while each bin keeps its own stock, settings text and shelf display. Stock goes in as
 * whole parts through AddStock or AddBulk, and goes out through ConsumeParts, which takes the full
 * cost or nothing. The last test covers how a world gets its bin once a smelter stands, and that a
 * world restoring a save gets none.
 */
#include "ZorvProcessingTestSite.h"

#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
#include "Zorvane/Processing/ZorvSmelter.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Save/ZorvSettingsText.h"

#include <gtest/gtest.h>

namespace
{
// S is declared first because the members below are initialised in order and use it. First is
// spawned before Second, and the payment test relies on First being emptied first.
struct FBins
{
    FZorvProcessingTestSite S;
    UZorvResourceDef* Iron = S.Resource("IronIngot", "Iron Ingot", EZorvResourceCategory::Processed, EZorvResourceForm::Discrete);
    UZorvResourceDef* Glass = S.Resource("GlassBlock", "Glass Block", EZorvResourceCategory::Processed, EZorvResourceForm::Discrete);
    UZorvResourceDef* Ore = S.Resource("IronOre", "Iron Ore", EZorvResourceCategory::Industrial, EZorvResourceForm::Bulk);
    AZorvPartsBin* First = S.Spawn<AZorvPartsBin>(FVector(0, 0, 0));
    AZorvPartsBin* Second = S.Spawn<AZorvPartsBin>(FVector(500, 0, 0));
};

TMap<FName, int32> Cost(int32 Iron)
{
    return TMap<FName, int32>{{FName("IronIngot"), Iron}};
}
} // namespace

TEST(ZorvPartsBin, ACostIsPaidFromAllBinsFirstBinFirstOrNotAtAll)
{
    FBins B;
    B.First->AddStock(B.Iron, 1);
    B.Second->AddStock(B.Iron, 2);
    // The old text shows that a successful check clears Missing and does not just leave it alone.
    FString Missing = "stale";
    EXPECT_TRUE(AZorvPartsBin::HasParts(B.First, Cost(3), Missing));
    EXPECT_EQ(Missing, "");
    EXPECT_EQ(AZorvPartsBin::PartCostText(B.First, Cost(3), true), "3 Iron Ingots (3/3)");
    // Of the 2 ingots one comes from each bin: First's single ingot goes, then one of Second's
    // two.
    EXPECT_TRUE(AZorvPartsBin::ConsumeParts(B.First, Cost(2)));
    EXPECT_TRUE(B.First->Stock.empty()); // emptied first, its entry gone
    EXPECT_EQ(B.Second->CountOf("IronIngot"), 1);

    // A cost of 2 with 1 held: the missing text, and nothing taken.
    EXPECT_FALSE(AZorvPartsBin::HasParts(B.First, Cost(2), Missing));
    EXPECT_EQ(Missing, "2 Iron Ingots (have 1)");
    EXPECT_FALSE(AZorvPartsBin::ConsumeParts(B.First, Cost(2)));
    EXPECT_EQ(AZorvPartsBin::CountInWorld(B.First, "IronIngot"), 1);
    EXPECT_EQ(AZorvPartsBin::PartCostText(B.First, Cost(2), false), "2 Iron Ingots");
    // The bracket reads held/needed. No resource is registered for this id, so the id itself
    // stands as the name and gets no plural.
    EXPECT_EQ(AZorvPartsBin::PartCostText(B.First, {{FName("Gear"), 2}}, true), "2 Gear (0/2)");
    // An empty cost counts as met.
    EXPECT_TRUE(AZorvPartsBin::HasParts(B.First, {}, Missing));
}

TEST(ZorvPartsBin, StoresWholePartsOnlyAndReportsWhatItStored)
{
    FBins B;
    const struct
    {
        float Offered;
        float Taken;
        int32 Held;
    } Cases[] = {{1.4f, 1.f, 1}, {0.4f, 0.f, 1}, {2.5f, 3.f, 4}, {0.f, 0.f, 4}};
    // The rows share one bin, so Held adds up. Offers are rounded to the nearest whole part: 1.4
    // stores 1, 0.4 stores none, and 2.5 stores 3 for a total of 4. The return value is what was
    // stored, so it can exceed the offer.
    for (const auto& Case : Cases)
    {
        EXPECT_FLOAT_EQ(B.First->AddBulk(B.Iron, Case.Offered, nullptr), Case.Taken) << Case.Offered;
        EXPECT_EQ(B.First->CountOf("IronIngot"), Case.Held) << Case.Offered;
    }
    EXPECT_FALSE(B.First->CanAcceptBulk(B.Ore));
    EXPECT_FLOAT_EQ(B.First->AddBulk(B.Ore, 10.f, nullptr), 0.f);
    EXPECT_EQ(B.First->AddStock(B.Ore, 3), 0);
    B.First->AddStock(B.Glass, 1);
    EXPECT_EQ(B.First->GetBulkDescription().ToString(), "Parts bin: 4 Iron Ingots, 1 Glass Block");
    EXPECT_EQ(B.Second->GetBulkDescription().ToString(), "Parts bin: empty");
    EXPECT_FALSE(B.First->CanPickUp(nullptr));
}

TEST(ZorvPartsBin, TheStockGoesIntoTheSettingsTextAndComesBack)
{
    FBins B;
    B.First->AddStock(B.Iron, 30);
    B.First->AddStock(B.Glass, 2);
    const FString Text = B.First->CaptureSettings();
    EXPECT_EQ(Text, "parts=IronIngot:30,GlassBlock:2");
    EXPECT_EQ(B.Second->CaptureSettings(), "");
    // The key matches despite its capital. The unknown id, the bulk ore and the empty item are
    // skipped, and 29.6 rounds to 30, which leaves glass first and iron second.
    B.Second->ApplySettings(ZorvSettingsText::Parse("Parts=GlassBlock:2,Nothing:4,IronOre:3,,IronIngot:29.6"));
    ASSERT_EQ(B.Second->Stock.size(), size_t(2));
    EXPECT_EQ(B.Second->Stock[0].Resource.Get(), B.Glass);
    EXPECT_EQ(B.Second->Stock[1].Count, 30);
    // Settings without a parts entry leave the stock as it was.
    B.Second->ApplySettings(ZorvSettingsText::Parse("other=1"));
    EXPECT_EQ(B.Second->Stock.size(), size_t(2));
    // A shelf shows at most 24 parts.
    EXPECT_EQ(B.First->StockISMs[0]->GetInstanceCount(), 24);
    // Each kind of part has its own instanced mesh, in the order of the stock.
    EXPECT_EQ(B.First->StockISMs[1]->GetInstanceCount(), 2);
}

TEST(ZorvPartsBin, NoBinIsDeliveredWhileThisWorldRestoresASite)
{
    // Two sites in one process: the one restoring its save gets no fresh bin, the other does.
    FZorvProcessingTestSite Restoring;
    FZorvProcessingTestSite Fresh;
    AZorvGameMode* Loading = Restoring.World()->SpawnActor<AZorvGameMode>();
    Restoring.World()->SetGameMode(Loading);
    Loading->bRestoringSite = true;
    AZorvGameMode* Playing = Fresh.World()->SpawnActor<AZorvGameMode>();
    Fresh.World()->SetGameMode(Playing);
    // The null result shows that a bin is only delivered to a world with a smelter in it.
    EXPECT_EQ(AZorvPartsBin::DeliverIfMissing(Fresh.World()), nullptr); // no furnace yet
    Restoring.Spawn<AZorvSmelter>(FVector::ZeroVector);
    Fresh.Spawn<AZorvSmelter>(FVector::ZeroVector);
    EXPECT_EQ(AZorvPartsBin::GatherStores(Restoring.World()).size(), size_t(0));
    ASSERT_EQ(AZorvPartsBin::GatherStores(Fresh.World()).size(), size_t(1));
    // Fresh already has its bin, so this call must return one without adding a second.
    AZorvPartsBin* Bin = AZorvPartsBin::DeliverIfMissing(Fresh.World());
    ASSERT_NE(Bin, nullptr);
    EXPECT_EQ(AZorvPartsBin::GatherStores(Fresh.World()).size(), size_t(1));
    EXPECT_DOUBLE_EQ(Bin->GetActorLocation().X, -5450.0);
    // A bin at the old spot moves to the stores; one elsewhere stays.
    Bin->SetActorLocation(FVector(-5000, 0, 0));
    AZorvPartsBin::DeliverIfMissing(Fresh.World());
    EXPECT_DOUBLE_EQ(Bin->GetActorLocation().Y, -1350.0);
    Bin->SetActorLocation(FVector(-4000, 0, 0));
    AZorvPartsBin::DeliverIfMissing(Fresh.World());
    EXPECT_DOUBLE_EQ(Bin->GetActorLocation().X, -4000.0);
    Loading->bRestoringSite = false;
}
