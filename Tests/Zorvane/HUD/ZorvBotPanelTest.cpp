// The collector-bot panel: its figures as it shows them, the seven buttons it registers for a
// bot near the worker, and closing itself once the worker walks 9 m away.

#include "../Core/ZorvTestSite.h"

#include "Engine/Render/Canvas.h"
#include "Zorvane/HUD/ZorvBotPanel.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ZorvBotPanel, TheRadiusShowsInWholeMetresAndTheLoadInClods)
{
    // Centimetres are divided by 100 and rounded to the nearest metre: 1260 gives 12.6 and shows
    // 13, 1125 gives 11.25 and shows 11.
    EXPECT_EQ(ZorvHUD::BotPanelRadiusText(1260.f), "13 m");
    EXPECT_EQ(ZorvHUD::BotPanelRadiusText(1125.f), "11 m");
    // The expected texts fit 12 units to a clod. Capacity rounds to the nearest clod, so 40 gives
    // 3 and 200 gives 17. A load of 5, less than half a clod, still shows 1, while a trace of
    // 0.005 shows 0.
    EXPECT_EQ(ZorvHUD::BotPanelLoadText(5.f, 60.f), "1 / 5 CLODS");
    EXPECT_EQ(ZorvHUD::BotPanelLoadText(0.f, 40.f), "0 / 3 CLODS");
    EXPECT_EQ(ZorvHUD::BotPanelLoadText(0.005f, 200.f), "0 / 17 CLODS");
}

TEST(ZorvBotPanel, ANearBotGetsItsSevenButtonsAndAFarOneClosesThePanel)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvPlayerController* PC = Site.World->SpawnActor<AZorvPlayerController>();
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>(FVector(0, 0, 100), FRotator());
    PC->Possess(Worker);
    AZorvCollectorBot* Bot = Site.World->SpawnActor<AZorvCollectorBot>(nullptr, FVector(300, 0, 0), FRotator());
    FActorSpawnParameters Params;
    Params.Owner = PC;
    AZorvHUD* Hud = Cast<AZorvHUD>(Site.World->SpawnActor(AZorvHUD::StaticClass(), nullptr, Params));
    UCanvas Canvas{1920, 1080};
    Hud->Canvas = &Canvas;

    PC->OpenBotPanel(Bot);
    // Drawing is what fills FocusList, and the ids are copied out before EndFrame closes the
    // frame. The bot stands about 316 cm from the worker at this point.
    Hud->UIContext.BeginFrame(Hud, &Canvas);
    ZorvHUD::DrawBotPanel(Hud->UIContext, *PC);
    TArray<FString> Ids;
    for (const FZorvFocusEntry& Entry : Hud->UIContext.FocusList)
    {
        Ids.push_back(Entry.Id);
    }
    Hud->UIContext.EndFrame();
    for (const char* Id : {"Bot_RadDown", "Bot_RadUp", "Bot_FilterPrev", "Bot_FilterNext", "Bot_Home", "Bot_PickUp", "Bot_Close"})
    {
        EXPECT_NE(std::find(Ids.begin(), Ids.end(), Id), Ids.end()) << Id;
    }
    // With the seven ids found above, a size of 7 also rules out duplicates and extra buttons.
    EXPECT_EQ(Ids.size(), 7u);

    // 901 cm away: the panel closes and gives the game its input back, with no click.
    Bot->SetActorLocation(Worker->GetActorLocation() + FVector(901, 0, 0));
    Hud->UIContext.BeginFrame(Hud, &Canvas);
    ZorvHUD::DrawBotPanel(Hud->UIContext, *PC);
    EXPECT_TRUE(Hud->UIContext.FocusList.empty());
    Hud->UIContext.EndFrame();
    EXPECT_EQ(PC->BotPanelBot.Get(), nullptr);
    EXPECT_FALSE(PC->WantsMouseCursor());
    // Canvas is a local declared after Site and so destroyed before it; the HUD must not keep
    // pointing at it.
    Hud->Canvas = nullptr;
}
