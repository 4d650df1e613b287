// A shift at camp from end to end on a listen host: the worker digs into the sack, empties it
// into the sell hopper, the company's money rises as the hopper sells, the worker buys a work
// light at the catalog terminal, it rolls out of the dispenser, and the worker picks it up.

#include "../../ZorvTerrain/ZorvGroundFixtures.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Items/ZorvItemTestContent.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Building/ZorvDispenser.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/Building/ZorvWorkLight.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

TEST(ZorvCampFlow, DigSellBuyAndCollectAWorkLight)
{
    FZorvTestSite Site{NM_ListenServer};
    FZorvItemTestContent Items;
    Items.Soil->BaseValueCents = 4;
    for (int32 I = 0; I < 6; ++I)
    {
        UZorvGeoMaterial* Geo = NewObject<UZorvGeoMaterial>(Site.Registry);
        Geo->MaterialId = FName(I == 0 ? "Topsoil" : "Ground");
        Geo->DisplayName = FText::FromString("Dirt");
        Geo->BulkResource = Items.Soil;
        Geo->SwellFactor = 1.25f;
        Site.Registry->GeoMaterials.push_back(Geo);
    }
    AZorvTerrainActor* Terrain = Site.World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig(false);
    Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
    Terrain->FinishSpawning(FTransform::Identity);
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    AZorvPlayerController* PC = Site.World->SpawnActor<AZorvPlayerController>();
    PC->SetIsLocalPlayerController(true);
    Ann->SetOwner(PC);
    PC->SetPlayerState(Ann);
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
    PC->Possess(Worker);
    AZorvSellHopper* Hopper = Site.World->SpawnActor<AZorvSellHopper>(nullptr, FVector(250, 0, 0), FRotator());
    AZorvTerminal* Terminal = Site.World->SpawnActor<AZorvTerminal>(nullptr, FVector(-250, 0, 0), FRotator());
    AZorvDispenser* Dispenser = Site.World->SpawnActor<AZorvDispenser>(nullptr, FVector(-250, 400, 0), FRotator());
    UZorvToolDef* Light = Site.AddTool("WorkLight");
    Light->PriceCents = 2500;
    Light->PlaceableClass = TSoftClassPtr<AActor>(AZorvWorkLight::StaticClass());
    Site.World->BeginPlay();
    const auto Run = [&](float Seconds)
    {
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += 0.05f)
        {
            Site.World->Tick(LEVELTICK_All, 0.05f);
        }
    };
    Run(0.5f);
    const int64 Start = Site.GS->BalanceCents;

    // Dig: strokes at the ground ahead fill the sack.
    Site.GS->GrantUnlock("Upgrade.Sack");
    Worker->Inventory->SetSlot(Worker->Inventory->ActiveSlot, FZorvItemInstance::MakeTool(Items.Shovel));
    for (int32 Stroke = 0; Stroke < 4; ++Stroke)
    {
        const FVector Camera = Worker->GetServerCameraLocation();
        Worker->ServerPrimary(Camera, (FVector(80, 0, 0) - Camera).GetSafeNormal());
        Run(1.f);
    }
    const float Dug = Worker->GetSackLitres();
    ASSERT_GT(Dug, 1.f);

    // Into the hopper, which sells it over the next seconds.
    Worker->ServerSackAction(Hopper, Hopper->GetActorLocation());
    EXPECT_LT(Worker->GetSackLitres(), 0.5f);
    EXPECT_GT(Hopper->BufferedLitres + 1e-3f, 0.f);
    Run(5.f);
    EXPECT_NEAR(Hopper->BufferedLitres, 0.f, 1e-3f);
    EXPECT_GT(Site.GS->BalanceCents, Start) << Dug << " litres sold";

    // Buy a work light: it rolls out of the dispenser, not into the hands.
    Site.GS->BalanceCents = 10000;
    Worker->ServerPurchase(Terminal, Light);
    EXPECT_EQ(Site.GS->BalanceCents, 7500);
    EXPECT_EQ(PC->ShopPurchasedCents, 2500) << "the buyer's HUD hears what the till took";
    ASSERT_FALSE(Worker->Messages.empty());
    EXPECT_EQ(Worker->Messages.back().Text.ToString(), "WorkLight is rolling out of the dispenser.");
    AZorvItemActor* Delivered = Dispenser->LastDispensed.Get();
    ASSERT_NE(Delivered, nullptr);
    EXPECT_EQ(Delivered->Item.Tool.Get(), Light);

    // Pick it up and put it down on the ground ahead.
    Delivered->Interact(Worker);
    const auto HoldLight = [&]
    {
        for (int32 Slot = 0; Slot < Worker->Inventory->NumSlots; ++Slot)
        {
            if (Worker->Inventory->GetSlot(Slot).Tool.Get() == Light)
            {
                Worker->Inventory->SetActiveSlot(Slot);
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(HoldLight());
    const auto PutDown = [&]() -> AZorvWorkLight*
    {
        Run(1.f);
        const FVector Camera = Worker->GetServerCameraLocation();
        Worker->ServerPrimary(Camera, (FVector(-60, -110, 0) - Camera).GetSafeNormal());
        Run(0.2f);
        for (AZorvWorkLight* Placed : TActorRange<AZorvWorkLight>(Site.World))
        {
            if (IsValid(Placed) && !Placed->IsActorBeingDestroyed())
            {
                return Placed;
            }
        }
        return nullptr;
    };
    const int32 Built = Site.GS->PiecesBuilt;
    AZorvWorkLight* Placed = PutDown();
    ASSERT_NE(Placed, nullptr);
    EXPECT_EQ(Placed->SourceTool.Get(), Light);
    EXPECT_TRUE(Worker->Inventory->GetActiveItem().IsEmpty());
    EXPECT_EQ(Site.GS->PiecesBuilt, Built + 1);
    // Picked up and put down again, it is not built a second time.
    Placed->Interact(Worker);
    ASSERT_TRUE(HoldLight());
    ASSERT_NE(PutDown(), nullptr);
    EXPECT_EQ(Site.GS->PiecesBuilt, Built + 1);
}
