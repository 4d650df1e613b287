// The site's machines through a whole save and load: a dumper's bed, an excavator's bucket and a
// bucket cart's racked buckets come back as they were.

#include "Engine/World/EngineUtils.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"
#include "Zorvane/Vehicles/ZorvBucketCart.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"

namespace
{
// Both halves of the round trip share these helpers, so the site that saves and the site that
// loads know the same tools.
class ZorvVehicleSaveTest : public FZorvSaveFolderTest
{
protected:
    // Has to run on the saving and on the loading site, because each site looks tools up in its
    // own registry. The bucket's limits of 20 litres and 50 durability lie above the saved 14.25
    // and 31, so no clamping hides a lost value.
    static void AddKits(FZorvSaveTestSite& Site)
    {
        Site.AddTool("Dumper");
        Site.AddTool("Excavator");
        Site.AddTool("BucketCart");
        UZorvToolDef* Bucket = Site.AddTool("Bucket");
        Bucket->ToolClass = EZorvToolClass::Container;
        Bucket->CapacityLitres = 20.f;
        Bucket->MaxDurability = 50;
    }
    template <typename T> static T* Only(UWorld* World)
    {
        T* Found = nullptr;
        for (T* Actor : TActorRange<T>(World))
        {
            // A range over AZorvVehicle also yields the excavator and the cart, which derive from
            // it, so the exact class is compared. With several matches the last one wins, with
            // none the result is null.
            if (Actor->GetClass() == T::StaticClass())
            {
                Found = Actor;
            }
        }
        return Found;
    }
};
} // namespace

TEST_F(ZorvVehicleSaveTest, EveryMachineKeepsItsLoadThroughASaveAndALoad)
{
    {
        // The inner scope destroys this site before the fresh one is built, so the machines
        // checked below can come from the save alone.
        FZorvSaveTestSite Site(false);
        AddKits(Site);
        Site.World->BeginPlay();
        AZorvVehicle* Dumper = Site.World->SpawnActor<AZorvVehicle>(nullptr, FVector(0, 0, 300), FRotator(0, 40, 0));
        AZorvExcavator* Digger = Site.World->SpawnActor<AZorvExcavator>(nullptr, FVector(800, 0, 300), FRotator());
        AZorvBucketCart* Cart = Site.World->SpawnActor<AZorvBucketCart>(nullptr, FVector(-800, 0, 300), FRotator());
        ASSERT_TRUE(Dumper && Digger && Cart);
        Dumper->SourceTool = Site.Registry->FindTool("Dumper");
        Digger->SourceTool = Site.Registry->FindTool("Excavator");
        Cart->SourceTool = Site.Registry->FindTool("BucketCart");
        ASSERT_EQ(Dumper->AddBulk(Site.Dirt, 640.f, nullptr), 640.f);
        // The excavator's bucket refuses AddBulk, so its load goes in as settings text.
        Digger->ApplySettings({{"xres", "Dirt"}, {"xl", "212.5"}});
        // The key's digit picks the holder and the value reads tool, resource, litres, durability
        // and one more number. An empty second part racks an empty bucket.
        Cart->ApplySettings({{"b1", "Bucket:Dirt:14.25:31:0"}, {"b4", "Bucket::0:50:0"}});
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("machines"), Fields.Get(), false, false));
    }

    FZorvSaveTestSite Fresh(false);
    AddKits(Fresh);
    Fresh.World->BeginPlay();
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("machines"), Fields.Get()));
    const AZorvVehicle* Dumper = Only<AZorvVehicle>(Fresh.World);
    const AZorvExcavator* Digger = Only<AZorvExcavator>(Fresh.World);
    const AZorvBucketCart* Cart = Only<AZorvBucketCart>(Fresh.World);
    ASSERT_TRUE(Dumper && Digger && Cart);
    EXPECT_FLOAT_EQ(Dumper->CargoLitres, 640.f);
    EXPECT_EQ(Dumper->CargoResource.Get(), Fresh.Dirt);
    EXPECT_NEAR(Dumper->GetActorRotation().Yaw, 40.0, 0.5);
    EXPECT_EQ(Dumper->SourceTool.Get(), Fresh.Registry->FindTool("Dumper"));
    EXPECT_FLOAT_EQ(Digger->CargoLitres, 212.5f) << "the bucket's load is not lost";
    EXPECT_EQ(Digger->CargoResource.Get(), Fresh.Dirt);
    // Asserted, not just expected, because the lines below index the racks up to 4.
    ASSERT_EQ(Cart->Racks.size(), 6u);
    EXPECT_FLOAT_EQ(Cart->Racks[1].Amount, 14.25f);
    EXPECT_EQ(Cart->Racks[1].Durability, 31);
    EXPECT_EQ(Cart->Racks[4].Tool.Get(), Fresh.Registry->FindTool("Bucket"));
    EXPECT_EQ(Cart->CountRackedBuckets(), 2);
}
