// Charges through a whole save and load: a shaped charge stuck to a wall, a sinking round set
// wall to wall and a stick dropped on the floor come back as they lay, wired again to the box
// beside them (a loose stick is not wired); a burning fuse or a box's countdown comes back out, and the crew hears so.

#include "Engine/World/EngineUtils.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Building/ZorvBlastingBox.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

namespace
{
class ZorvChargeSaveTest : public FZorvSaveFolderTest
{
protected:
    static void AddKits(FZorvSaveTestSite& Site)
    {
        for (const char* Kind : {"Dynamite", "Shaped", "Round"})
        {
            UZorvToolDef* Tool = Site.AddTool(Kind);
            Tool->ToolClass = EZorvToolClass::Explosive;
            Tool->UseEffect = FName(Kind);
        }
        Site.AddTool("BlastingBox");
    }
    static AZorvExplosive* ChargeOf(UWorld* World, FName ToolId)
    {
        for (AZorvExplosive* Charge : TActorRange<AZorvExplosive>(World))
        {
            if (Charge->Item.Tool && Charge->Item.Tool->ToolId == ToolId)
            {
                return Charge;
            }
        }
        return nullptr;
    }
};

const FVector WallAt(420.0, -60.0, 140.0);
const FRotator WallTurn(0.0, 180.0, 0.0);
const FVector WallNormal(-1.0, 0.0, 0.0);
const FVector RoundAt(0.0, 0.0, 4.0);
const FVector2D RoundMin(-230.0, -180.0);
const FVector2D RoundMax(170.0, 220.0);
const FVector StickAt(-300.0, 250.0, 10.0);
} // namespace

TEST_F(ZorvChargeSaveTest, SetChargesComeBackAsTheyLayAndBurningOnesComeBackOut)
{
    {
        FZorvSaveTestSite Site(false);
        AddKits(Site);
        Site.World->BeginPlay();
        UWorld* W = Site.World;
        AZorvBlastingBox* Box = W->SpawnActorDeferred<AZorvBlastingBox>(nullptr, FTransform(FVector(900, 0, 0)));
        Box->SourceTool = Site.Registry->FindTool("BlastingBox");
        Box->FinishSpawning(FTransform(FVector(900, 0, 0)));
        AZorvExplosive* Shaped = ZorvBlast::SpawnCharge(W, Site.Registry->FindTool("Shaped"), FTransform(WallTurn, WallAt), true, WallNormal,
                                                        FVector::ZeroVector, nullptr);
        AZorvExplosive* Round = ZorvBlast::SpawnCharge(W, Site.Registry->FindTool("Round"), FTransform(FRotator(0, 45, 0), RoundAt), true,
                                                       FVector(0, 0, 1), FVector::ZeroVector, nullptr, &RoundMin, &RoundMax);
        AZorvExplosive* Stick = ZorvBlast::SpawnCharge(W, Site.Registry->FindTool("Dynamite"), FTransform(StickAt), false, FVector(0, 0, 1),
                                                       FVector::ZeroVector, nullptr);
        ASSERT_TRUE(Shaped && Round && Stick);
        // The box had armed the shaped charge and the stick's fuse burned when the site was saved.
        const double Now = ZorvBlast::ServerSeconds(W);
        Shaped->Arm(Now + 4.0, nullptr);
        Stick->Light(Now + 3.0, nullptr);
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(W, Site.GS, TestSlot("charges"), Fields.Get(), false, false));
    }

    FZorvSaveTestSite Fresh(false);
    AddKits(Fresh);
    Fresh.World->BeginPlay();
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("charges"), Fields.Get()));
    EXPECT_EQ(Fresh.Count<AZorvExplosive>(), 3);
    const AZorvExplosive* Shaped = ChargeOf(Fresh.World, "Shaped");
    const AZorvExplosive* Round = ChargeOf(Fresh.World, "Round");
    const AZorvExplosive* Stick = ChargeOf(Fresh.World, "Dynamite");
    ASSERT_TRUE(Shaped && Round && Stick);

    // Stuck where it was put, facing out of the wall, frozen, and wired again to the box.
    EXPECT_TRUE(Shaped->bPlaced);
    EXPECT_NEAR(FVector::Dist(Shaped->GetActorLocation(), WallAt), 0.0, 0.01);
    EXPECT_NEAR(FVector::Dist(Shaped->PlacedNormal, WallNormal), 0.0, 1e-6);
    EXPECT_NEAR(std::abs(Shaped->GetActorRotation().Yaw), 180.0, 0.01);
    EXPECT_FALSE(Shaped->Box->IsSimulatingPhysics());
    EXPECT_EQ(Shaped->FireAt, 0.0) << "the countdown is not carried over the load";
    ASSERT_NE(AZorvBlastingBox::FindFor(Shaped), nullptr);

    // The round keeps its yaw and its footprint from wall to wall, so its nine holes too.
    EXPECT_TRUE(Round->bPlaced);
    EXPECT_NEAR(FVector::Dist(Round->GetActorLocation(), RoundAt), 0.0, 0.01);
    EXPECT_NEAR(Round->GetActorRotation().Yaw, 45.0, 0.01);
    EXPECT_EQ(Round->FootMin, RoundMin);
    EXPECT_EQ(Round->FootMax, RoundMax);
    EXPECT_FALSE(Round->Box->IsSimulatingPhysics());
    TArray<AZorvExplosive*> Wired;
    AZorvBlastingBox::FindFor(Round)->GatherWiredCharges(Wired);
    EXPECT_EQ(Wired.size(), 2u) << "the box fires both set charges again";

    // The dropped stick lies loose, 5 cm up, with its fuse out.
    EXPECT_FALSE(Stick->bPlaced);
    EXPECT_FALSE(Stick->bLit);
    EXPECT_NEAR(FVector::Dist(Stick->GetActorLocation(), StickAt + FVector(0, 0, 5)), 0.0, 0.01);
    EXPECT_TRUE(Fresh.Heard("2 charges were lit or counting down when the site was saved. They are back where they lay, but not lit and not "
                            "armed: light or fire them again."));
}
