// The lifts through a whole site save and load: the winch's haul, the elevator's material (in
// the boot and in the buckets) and the cage's stops come back on a fresh site.

#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

#include "Engine/World/EngineUtils.h"
#include "Zorvane/Processing/ZorvBucketElevator.h"
#include "Zorvane/Processing/ZorvCargoLift.h"
#include "Zorvane/Processing/ZorvInclineWinch.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvLiftRail.h"
#include "Zorvane/Rails/ZorvRail.h"

#include <gtest/gtest.h>

namespace
{
class ZorvLiftsSaveTest : public FZorvSaveFolderTest
{
};

// Both the saved site and the fresh one need these kits: Spawn looks them up by id, and the
// restore is given the fresh site's registry to work from.
void AddLiftKits(FZorvSaveTestSite& Site)
{
    for (const char* Id : {"InclineWinch", "CargoLift", "MineCart", "Track"})
    {
        Site.AddTool(FName(Id));
    }
    UZorvToolDef* Elevator = Site.AddTool(FName("ElevatorYellow"));
    Elevator->BeltLitresPerSec = 15.f;
    Elevator->BeltMaxLiftCm = 2000.f;
}

// SourceTool is set between the deferred spawn and FinishSpawning, so the actor knows its kit from
// the start. The id must be one that AddLiftKits or the site itself has registered.
template <typename T> T* Spawn(FZorvSaveTestSite& Site, const char* Kit, const FVector& At)
{
    T* Actor = Site.World->SpawnActorDeferred<T>(T::StaticClass(), FTransform(At));
    Actor->SourceTool = Site.Registry->FindTool(FName(Kit));
    Actor->FinishSpawning(FTransform(At));
    return Actor;
}

// Gives the first actor of the type, or null if the restore made none.
template <typename T> T* First(FZorvSaveTestSite& Site)
{
    for (T* Actor : TActorRange<T>(Site.World))
    {
        return Actor;
    }
    return nullptr;
}
} // namespace

TEST_F(ZorvLiftsSaveTest, TheHaulTheElevatorsMaterialAndTheCagesStopsSurviveASaveAndLoad)
{
    {
        // The first site lives only inside this block. It is gone before the fresh one is built,
        // so what comes back can only have come from the save slot.
        FZorvSaveTestSite Site(false);
        AddLiftKits(Site);
        Site.World->BeginPlay();
        AZorvRail* Rail = Site.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FVector(0, 0, 0)));
        Rail->SetKnotsWorld({FVector(0, 0, 0), FVector(1000, 0, 0), FVector(2000, 0, 0), FVector(3000, 0, 0)},
                            {FVector(1000, 0, 0), FVector(1000, 0, 0), FVector(1000, 0, 0), FVector(1000, 0, 0)});
        Rail->SetSourceKit(Site.Registry->FindTool(FName("Track")), 0);
        // The line is 3000 cm long, so the cart starts 2187.5 cm from its first knot, which is
        // 812.5 cm from the end where the winch stands.
        AZorvMineCart* Cart = Spawn<AZorvMineCart>(Site, "MineCart", Rail->GetTrackSurfaceAtDistance(3000.f - 812.5f));
        AZorvInclineWinch* Winch = Spawn<AZorvInclineWinch>(Site, "InclineWinch", FVector(3150, 0, 0));
        ASSERT_TRUE(Winch->StartHaul(Cart, EZorvInclineState::Hauling));

        AZorvBucketElevator* Elevator = Spawn<AZorvBucketElevator>(Site, "ElevatorYellow", FVector(0, 2000, 0));
        Elevator->SetNumSections(3);
        Elevator->AddBulk(Site.Dirt, 47.5f, nullptr);
        // Moves 7.5 L out of the boot into one bucket and leaves 40 L behind, so the save has
        // material to keep in both places.
        Elevator->LoadBucket(0);
        ASSERT_FLOAT_EQ(Elevator->GetLitresInBuckets(), 7.5f);

        AZorvCargoLift* Cage = Spawn<AZorvCargoLift>(Site, "CargoLift", FVector(0, -2000, 0));
        Cage->ApplySettings({{"lbot", "0"}, {"ltop", "1205"}, {"lup", "0"}});

        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("lifts"), Fields.Get(), false, false));
    }
    FZorvSaveTestSite Fresh(false);
    AddLiftKits(Fresh);
    Fresh.World->BeginPlay();
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("lifts"), Fields.Get()));
    // The winch looks for its rail end every 2 s and the cart for its track every second.
    for (int32 I = 0; I < 75; ++I)
    {
        // 75 ticks of 1/30 s make 2.5 s: long enough for the winch's 2 s search to come round
        // once, and for the cart's as well.
        Fresh.World->Tick(LEVELTICK_All, 1.f / 30.f);
    }

    AZorvInclineWinch* Winch = First<AZorvInclineWinch>(Fresh);
    AZorvMineCart* Cart = First<AZorvMineCart>(Fresh);
    ASSERT_NE(Winch, nullptr);
    ASSERT_NE(Cart, nullptr);
    EXPECT_EQ(Winch->State, EZorvInclineState::Hauling);
    // The winch must hold the restored cart itself, not merely be in the hauling state.
    EXPECT_EQ(Winch->Cart.Get(), Cart);
    // Resumed within the first 2 s and hauling up from 812.5 cm at 1.2 m/s since.
    EXPECT_LT(Winch->GetCartDistance(Cart), 812.5f - 10.f);
    // The lower bound is the furthest the cart could have come had it been hauled for all 2.5 s:
    // 812.5 - 2.5 * 120 = 512.5 cm. The upper one, 802.5 cm, proves that it moved at all.
    EXPECT_GT(Winch->GetCartDistance(Cart), 812.5f - 2.5f * 120.f);

    AZorvBucketElevator* Elevator = First<AZorvBucketElevator>(Fresh);
    ASSERT_NE(Elevator, nullptr);
    EXPECT_EQ(Elevator->NumSections, 3);
    // Only the sum is compared, so litres may pass between boot and buckets during the ticks
    // without failing the test.
    EXPECT_NEAR(Elevator->GetBootLitres() + Elevator->GetLitresInBuckets(), 47.5f, 1e-3f) << "not a litre lost, none made";

    AZorvCargoLift* Cage = First<AZorvCargoLift>(Fresh);
    ASSERT_NE(Cage, nullptr);
    EXPECT_FLOAT_EQ(Cage->TopZ - Cage->BottomZ, 1205.f);
    EXPECT_EQ(Fresh.Count<AZorvLiftRail>(), 1) << "the cage makes its stub again, only once";
}
