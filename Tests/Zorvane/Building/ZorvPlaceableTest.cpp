/*
 * Spawns placed kits and checks their mesh, scale and height, what picking them up gives back, and
 * the reach of a fan, a ladder and a work light. Most tests go through Place, which fills in the
 * kit and the just-placed flag before spawning is finished, because the set-up of a placeable
 * depends on both. Wear, charge and the build mark are followed from the placed item through saved
 * settings and back into a worker's inventory.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Building/ZorvAirStation.h"
#include "Zorvane/Building/ZorvLadder.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Building/ZorvWorkLight.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/LightUnits.h"

#include <gtest/gtest.h>

namespace
{
// A worker whose hands can never take anything.
class FFullHandsWorker : public IZorvWorker
{
public:
    UZorvInventoryComponent* GetHotbar() const override { return nullptr; }
    // Refusing each item makes the pickup fail, and the placeable must then stay in the world.
    bool GiveOrSwapItem(const FZorvItemInstance&, const FVector&) override { return false; }
    FText GetPickupPrompt(const FText& Name, const FZorvItemInstance&) const override { return Name; }
    // Messages are kept as plain strings so that a test can compare them.
    void ClientMessage(const FText& Message) override { Lines.push_back(Message.ToString()); }
    TArray<FString> Lines;
};

// The spawn is deferred so that SourceTool and bJustPlaced are set before FinishSpawning runs the
// actor's set-up. Set afterwards, they would come too late for the mesh, the scale and the lift.
// AlwaysSpawn keeps an overlap with something else from blocking the spawn. Kit may be null.
template <typename T> T* Place(FZorvTestSite& Site, UZorvToolDef* Kit, const FVector& At, bool bJustPlaced)
{
    const FTransform Transform(FRotator::ZeroRotator, At);
    T* Placed = Site.World->SpawnActorDeferred<T>(T::StaticClass(), Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    Placed->SourceTool = Kit;
    Placed->bJustPlaced = bJustPlaced;
    Placed->FinishSpawning(Transform);
    return Placed;
}
} // namespace

TEST(ZorvPlaceable, AKitMeshShowsAtItsPlacedScaleAndABoxIsLiftedOnce)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvToolDef* Shaped = Site.AddTool("Shaped");
    Shaped->HeldMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_Ladder.SM_Ladder"));
    Shaped->Stats[FName("PlacedScale")] = 1.5f;
    AZorvPlaceable* WithMesh = Place<AZorvPlaceable>(Site, Shaped, FVector(0, 0, 0), true);
    EXPECT_EQ(WithMesh->Mesh->GetRelativeScale3D(), FVector(1.5));
    EXPECT_EQ(WithMesh->GetActorLocation().Z, 0.0) << "a kit's own mesh is not lifted";

    UZorvToolDef* Boxed = Site.AddTool("Boxed");
    // Spawned by hand and not through Place, because BoxSizeCm must also be set before spawning is
    // finished.
    AZorvPlaceable* Box = Site.World->SpawnActorDeferred<AZorvPlaceable>(AZorvPlaceable::StaticClass(), FTransform(), nullptr, nullptr,
                                                                         ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    Box->BoxSizeCm = FVector(10, 50, 300);
    Box->SourceTool = Boxed;
    Box->bJustPlaced = true;
    Box->FinishSpawning(FTransform());
    EXPECT_EQ(Box->Mesh->GetStaticMesh(), AZorvPlaceable::DefaultCubeMesh());
    // The default cube is 100 cm a side, so 10 x 50 x 300 cm becomes a scale of 0.1, 0.5 and 3.
    // The box is then raised by half its height, 300 / 2 = 150, so that it stands on the spot
    // where it was placed.
    EXPECT_EQ(Box->Mesh->GetRelativeScale3D(), FVector(0.1, 0.5, 3.0));
    EXPECT_DOUBLE_EQ(Box->GetActorLocation().Z, 150.0);
    // Calling the replication handler again repeats the set-up. It must not add a second 150 cm.
    Box->OnRep_Source();
    EXPECT_DOUBLE_EQ(Box->GetActorLocation().Z, 150.0) << "lifted only once";
    // A rail placed by hand (not just placed) is never lifted.
    AZorvPlaceable* Laid = Place<AZorvPlaceable>(Site, Boxed, FVector(500, 0, 0), false);
    EXPECT_DOUBLE_EQ(Laid->GetActorLocation().Z, 0.0);
}

TEST(ZorvPlaceable, PickingUpGivesBackThePlacedItemWithItsWearAndBuildMark)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvToolDef* Drill = Site.AddTool("Drill");
    Drill->MaxDurability = 100;
    Drill->BatteryCapacityWh = 80.f;
    FZorvItemInstance Worn = FZorvItemInstance::MakeTool(Drill);
    // Both values differ from the full 100 and 80, so a brand new drill handed back in its place
    // would fail the checks below.
    Worn.Durability = 37;
    Worn.ChargeWh = 40.f;
    AZorvPlaceable* Placed = Place<AZorvPlaceable>(Site, Drill, FVector(200, 0, 0), true);
    Placed->KeepPlacedItem(Worn);
    // The first claim returns true and sets the mark, and later ones return false. It has to come
    // before CaptureSettings, which writes the mark as pbuilt=1.
    EXPECT_TRUE(Placed->ClaimBuildCount());
    EXPECT_FALSE(Placed->ClaimBuildCount()) << "counted once";

    // The kept item survives a save of the placeable's settings.
    const FString Settings = Placed->CaptureSettings();
    EXPECT_EQ(Settings, "pdur=37;pwh=40.000;pbuilt=1;");
    // KeepPlacedItem is not called on this one, so what it gives back can only come from the
    // settings.
    AZorvPlaceable* Restored = Place<AZorvPlaceable>(Site, Drill, FVector(400, 0, 0), false);
    Restored->ApplySettings({{"pdur", "37"}, {"pwh", "40.000"}, {"pbuilt", "1"}});

    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(250, 0, 0), FRotator());
    Restored->Interact(Worker);
    EXPECT_TRUE(Restored->IsActorBeingDestroyed());
    const FZorvItemInstance* Got = nullptr;
    // The search covers the whole inventory, so the test does not depend on which slot the drill
    // lands in. Got points into the inventory itself, not at a copy.
    for (int32 Slot = 0; Slot < Worker->Inventory->NumSlots; ++Slot)
    {
        if (Worker->Inventory->GetSlot(Slot).Tool.Get() == Drill)
        {
            Got = &Worker->Inventory->GetSlot(Slot);
        }
    }
    ASSERT_NE(Got, nullptr);
    EXPECT_EQ(Got->Durability, 37);
    EXPECT_FLOAT_EQ(Got->ChargeWh, 40.f);
    EXPECT_TRUE(Got->bBuildCounted) << "placing it again never counts a second build";

    FFullHandsWorker Full;
    Placed->Interact(&Full);
    EXPECT_EQ(Full.Lines, TArray<FString>{"No free hotbar slot."});
    EXPECT_FALSE(Placed->IsActorBeingDestroyed());
}

TEST(ZorvPlaceable, AFanReachesFurtherWithItsFamilysRadiusCard)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvToolDef* Fan = Site.AddTool("VentFan", "VentFan");
    // The card applies to tools of the VentFan family once Upgrade.Fan1 is unlocked, and
    // multiplies the radius: 14 m * 1.5 = 21 m, or 2100 cm.
    Site.AddCard("FanCard", "VentFan", "Upgrade.Fan1", {{FName("Radius"), 1.5f}});
    AZorvAirStation* Station = Place<AZorvAirStation>(Site, Fan, FVector::ZeroVector, false);
    Site.World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(Station->GetPromptText(nullptr).ToString(), "Ventilation fan - fresh air within 14 m.  [E] pick up");
    Site.GS->GrantUnlock("Upgrade.Fan1");
    Site.World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_FLOAT_EQ(Station->RadiusCm, 2100.f);
    EXPECT_EQ(Station->GetPromptText(nullptr).ToString(), "Ventilation fan - fresh air within 21 m.  [E] pick up");
}

TEST(ZorvPlaceable, ALaddersClimbVolumeWrapsItsThreeMetresFromJustBelowTheFeet)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvToolDef* Kit = Site.AddTool("LadderKit");
    AZorvLadder* Ladder = Place<AZorvLadder>(Site, Kit, FVector(0, 0, 0), false);
    ASSERT_TRUE(Ladder->ClimbVolume);
    // Extents are half sizes. A half height of 160 around a centre 150 up reaches 10 cm past both
    // ends of the three metres.
    EXPECT_EQ(Ladder->ClimbVolume->GetScaledBoxExtent(), FVector(60, 40, 160));
    EXPECT_EQ(Ladder->ClimbVolume->GetRelativeLocation(), FVector(0, 0, 150));
    // A worker's capsule (34 cm radius, 92 cm half height) by the ladder: the box runs
    // x -60..60, y -40..40, z -10..310 around the ladder's root.
    struct FCase
    {
        FVector Centre;
        bool bClimbs;
    };
    // Each pair sits on either side of one face, and touching counts as overlap. Sideways the
    // limit is box edge plus radius: 60 + 34 = 94 in x and 40 + 34 = 74 in y. Upwards it is 310 +
    // 92 = 402, and downwards -10 - 92 = -102.
    for (const FCase& C : {FCase{FVector(94, 0, 150), true}, FCase{FVector(95, 0, 150), false}, FCase{FVector(0, 74, 150), true},
                           FCase{FVector(0, 75, 150), false}, FCase{FVector(0, 0, 402), true}, FCase{FVector(0, 0, 403), false},
                           FCase{FVector(0, 0, -102), true}, FCase{FVector(0, 0, -103), false}})
    {
        EXPECT_EQ(Ladder->OverlapsCapsule(C.Centre, 34.f, 92.f), C.bClimbs) << C.Centre.X << ", " << C.Centre.Y << ", " << C.Centre.Z;
    }
}

// The tripod work light and the head lamp light a mine wall in one measure: at a metre the
// 3200-lumen flood in its 60 degree cone throws about three times the 800-lumen lamp's light in
// its 55 degree cone (1019 against 299 candelas), not thousands of times, which the eye that
// opens for the lamp would see as a wall burnt white.
TEST(ZorvPlaceable, AWorkLightLightsInTheHeadLampsMeasure)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    // There is no kit here, so the light must have its intensity and cone without a source tool.
    AZorvWorkLight* Flood = Place<AZorvWorkLight>(Site, nullptr, FVector(0, 0, 0), true);
    ASSERT_NE(Flood, nullptr);
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    const USpotLightComponent* Lamp = Worker->HeadLamp.Get();
    const USpotLightComponent* Light = Flood->Light.Get();
    const float LampAt1m = LightUnits::SceneLightAtOneMetre(Lamp->Intensity, Lamp->IntensityUnits, true, Lamp->OuterConeAngle);
    const float FloodAt1m = LightUnits::SceneLightAtOneMetre(Light->Intensity, Light->IntensityUnits, true, Light->OuterConeAngle);
    EXPECT_EQ(Light->IntensityUnits, ELightUnits::Lumens);
    // Candelas are lumens divided by 2 * pi * (1 - cos(cone half angle)). For the flood that is
    // 3200 / 3.1416 = 1018.6, for the lamp 800 / 2.679 = 298.6, a ratio of about 3.41.
    EXPECT_NEAR(FloodAt1m / LampAt1m, 1018.6f / 298.6f, 0.05f);
}
