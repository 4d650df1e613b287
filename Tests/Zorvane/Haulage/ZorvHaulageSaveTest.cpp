// A headframe with a loaded skip partway down its shaft and a sinking stage below its collar
// come back from a site save as they were.

#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvSkipBucket.h"

namespace
{
class ZorvHaulageSaveTest : public FZorvSaveFolderTest
{
protected:
    // Run on both the saving and the loading site, before BeginPlay, so that each registry knows
    // the same tools and resources.
    static void AddKits(FZorvSaveTestSite& Site)
    {
        Site.AddTool("Headframe")->PlaceableClass = TSoftClassPtr<AActor>(AZorvHeadframe::StaticClass());
        Site.AddTool("SinkingStage")->PlaceableClass = TSoftClassPtr<AActor>(AZorvHangingStage::StaticClass());
        Site.AddResource("Clay");
    }
    // Gives the last T the world's actors yield, or null if there is none, so callers check for
    // null first; it does not show whether there are several.
    template <typename T> static T* One(UWorld* World)
    {
        T* Found = nullptr;
        for (T* Actor : TActorRange<T>(World))
        {
            Found = Actor;
        }
        return Found;
    }
};

TEST_F(ZorvHaulageSaveTest, TheSkipsLoadAndTheStagesDepthSurviveASave)
{
    {
        FZorvSaveTestSite Site;
        AddKits(Site);
        Site.World->BeginPlay();
        AZorvHeadframe* Frame = Site.World->SpawnActor<AZorvHeadframe>(FVector(0, 0, 0), FRotator());
        // The frame is spawned directly rather than placed with a tool, so the test names its tool
        // itself.
        Frame->SourceTool = Site.Registry->FindTool("Headframe");
        ASSERT_NE(Frame->Skip.Get(), nullptr);
        Frame->Skip->AddBulk(Site.Dirt, 200.f, nullptr);
        Frame->Skip->AddBulk(Site.Registry->FindResource("Clay"), 45.5f, nullptr);
        // Set by hand with no tick afterwards. Depth and stop differ, so a mix-up of the two would
        // show after loading.
        Frame->DepthCm = 120.f;
        Frame->BottomStopCm = 150.f;
        AZorvHangingStage* Stage = Site.World->SpawnActor<AZorvHangingStage>(FVector(900, 0, 0), FRotator());
        Stage->SourceTool = Site.Registry->FindTool("SinkingStage");
        Stage->DepthCm = 75.f;
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("hoist"), Fields.Get(), false, false));
    }
    // A second world with its own registry: the save slot is all that carries the hoist over.
    FZorvSaveTestSite Fresh;
    AddKits(Fresh);
    Fresh.World->BeginPlay();
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("hoist"), Fields.Get()));
    AZorvHeadframe* Frame = One<AZorvHeadframe>(Fresh.World);
    ASSERT_NE(Frame, nullptr);
    ASSERT_NE(Frame->Skip.Get(), nullptr);
    EXPECT_FLOAT_EQ(Frame->DepthCm, 120.f);
    EXPECT_FLOAT_EQ(Frame->BottomStopCm, 150.f);
    ASSERT_EQ(Frame->Skip->Contents.size(), size_t(2));
    // The load must point at the new site's own Dirt, and the entries keep the order they were
    // filled in, Dirt before Clay.
    EXPECT_EQ(Frame->Skip->Contents[0].Resource.Get(), Fresh.Dirt);
    EXPECT_FLOAT_EQ(Frame->Skip->Contents[0].Litres, 200.f);
    EXPECT_FLOAT_EQ(Frame->Skip->Contents[1].Litres, 45.5f);
    // The skip hangs 130 cm above the collar at depth 0, so 120 cm down puts it at 10.
    EXPECT_NEAR(Frame->Skip->GetActorLocation().Z, 130.0 - 120.0, 1e-3);
    AZorvHangingStage* Stage = One<AZorvHangingStage>(Fresh.World);
    ASSERT_NE(Stage, nullptr);
    EXPECT_FLOAT_EQ(Stage->DepthCm, 75.f);
    // The collar stays at ground height although the stage itself hangs 75 cm lower; taking it
    // from the lowered deck would give a Z of -75.
    EXPECT_EQ(Stage->CollarPos, FVector(900, 0, 0));
    EXPECT_NEAR(Stage->GetActorLocation().Z, -75.0, 1e-3);
}
} // namespace
