// A joined player walks up to a collector bot over the loopback wire: [E] opens the bot panel on
// the client's own machine, its clicks reach the host through the worker's checked call, and the
// settings the host takes come back to the client's copy of the bot. A call from too far away
// changes nothing.

#include "../../ZorvTerrain/ZorvGroundFixtures.h"

#include "Engine/Net/NetTestSite.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/HUD/ZorvBotPanel.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

// The flat ground every peer of the bot panel's net test places under one name.
class AZorvBotNetTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvBotNetTerrain, AZorvTerrainActor, Zorvane)
public:
    void PrepareGeneration() override
    {
        Config = ZorvGroundFixtures::MakeFlatTestConfig();
        Palette = ZorvGroundFixtures::MakeTestPalette();
    }
};
ZCLASS_IMPL(AZorvBotNetTerrain)

namespace
{
void PlaceTerrain(UWorld* World)
{
    FActorSpawnParameters Params;
    Params.Name = FName("Terrain");
    Params.bDeferConstruction = true;
    Cast<AZorvTerrainActor>(World->SpawnActor(AZorvBotNetTerrain::StaticClass(), nullptr, Params))->FinishSpawning(FTransform::Identity);
}

template <typename T> T* FirstOf(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        return Actor;
    }
    return nullptr;
}
} // namespace

TEST(ZorvBotPanelNet, AJoinedPlayerOpensThePanelAndItsClicksReachTheHost)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_BotNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_BotNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    PlaceTerrain(HostWorld);
    auto Site = std::make_unique<FNetTestSite>(HostWorld);
    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_BotNetClient"), NM_Client);
    ClientWorld->BeginPlay();
    PlaceTerrain(ClientWorld);
    Site->JoinWorld(ClientWorld, "Joiner");
    Site->Pump(90, 1.f / 30.f);

    AZorvCharacter* HostSide = nullptr;
    for (AZorvPlayerController* PC : TActorRange<AZorvPlayerController>(HostWorld))
    {
        if (!PC->IsLocalController())
        {
            HostSide = Cast<AZorvCharacter>(PC->GetPawn());
        }
    }
    ASSERT_NE(HostSide, nullptr);
    const FVector Feet = HostSide->GetActorLocation();
    UZorvToolDef* Kit = NewObject<UZorvToolDef>();
    Kit->ToolId = FName("CollectorBot");
    AZorvCollectorBot* Bot = HostWorld->SpawnActor<AZorvCollectorBot>(nullptr, Feet + FVector(180, 0, -80), FRotator());
    Bot->SourceTool = Kit;
    Site->Pump(20, 1.f / 30.f);

    AZorvCharacter* Own = nullptr;
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(ClientWorld))
    {
        Own = Worker->IsLocallyControlled() ? Worker : Own;
    }
    AZorvCollectorBot* Copy = FirstOf<AZorvCollectorBot>(ClientWorld);
    ASSERT_NE(Own, nullptr);
    ASSERT_NE(Copy, nullptr);
    AZorvPlayerController* ClientPC = Cast<AZorvPlayerController>(Own->GetController());
    ASSERT_NE(ClientPC, nullptr);

    // [E] at the bot: the host answers, and the panel opens on the client for its copy.
    Own->ServerInteract(Copy);
    Site->Pump(6, 1.f / 30.f);
    ASSERT_EQ(ClientPC->BotPanelBot.Get(), Copy);
    EXPECT_EQ(ZorvHUD::BotPanelTarget(*ClientPC), Copy) << "the worker stands within the panel's 9 m";
    EXPECT_TRUE(ClientPC->WantsMouseCursor());
    // What the panel shows there is the host's bot as it replicated.
    EXPECT_EQ(Copy->StatusText, Bot->StatusText);
    EXPECT_EQ(Copy->State, Bot->State);
    EXPECT_EQ(Copy->Level, 1);
    EXPECT_EQ(ZorvHUD::BotPanelLoadText(Copy->CarryLitres, Copy->CapacityLitres), "0 / 3 CLODS");

    // A click on the panel's "Bot_RadDown" in the client's own HUD: the host's bot takes it,
    // the client's copy shows it.
    FActorSpawnParameters HudParams;
    HudParams.Owner = ClientPC;
    AZorvHUD* Hud = Cast<AZorvHUD>(ClientWorld->SpawnActor(AZorvHUD::StaticClass(), nullptr, HudParams));
    ASSERT_NE(Hud, nullptr);
    Hud->NotifyHitBoxClick(FName("Bot_RadDown"));
    Site->Pump(10, 1.f / 30.f);
    EXPECT_FLOAT_EQ(Bot->RadiusScale, 0.75f);
    EXPECT_FLOAT_EQ(Copy->RadiusScale, 0.75f);
    EXPECT_FLOAT_EQ(Copy->WorkRadiusCm, Bot->WorkRadiusCm);
    EXPECT_EQ(ZorvHUD::BotPanelRadiusText(Copy->WorkRadiusCm), ZorvHUD::BotPanelRadiusText(Bot->WorkRadiusCm));
    Hud->NotifyHitBoxClick(FName("Bot_Close"));
    EXPECT_EQ(ClientPC->BotPanelBot.Get(), nullptr) << "CLOSE closes the panel on the client";
    ClientPC->OpenBotPanel(Copy);

    // From beyond the 6.5 m reach the host refuses the call and nothing changes.
    Bot->SetActorLocation(Feet + FVector(900, 0, -80));
    Site->Pump(10, 1.f / 30.f);
    Own->ServerConfigureBot(Copy, 0);
    Site->Pump(10, 1.f / 30.f);
    EXPECT_FLOAT_EQ(Bot->RadiusScale, 0.75f);
    EXPECT_EQ(HostSide->LastRefusal, "ServerConfigureBot: out of reach");
    // Out of the panel's 9 m it closes itself on the client.
    Bot->SetActorLocation(Feet + FVector(1200, 0, -80));
    Site->Pump(10, 1.f / 30.f);
    EXPECT_EQ(ZorvHUD::BotPanelTarget(*ClientPC), nullptr);
    EXPECT_EQ(ClientPC->BotPanelBot.Get(), nullptr);

    Site.reset();
}
