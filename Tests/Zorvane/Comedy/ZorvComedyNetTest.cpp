// The comedy director over the loopback network: a joined client sees the host's camp props,
// puts up its own posters, gets the shift's awards, the plaque and the sign's counts, hears the
// director's cues and turns its own sign's cards.

#include "../../Engine/Net/NetTestSite.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvCampPoster.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvIncidentSign.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"

#include <gtest/gtest.h>

TEST(ZorvComedyNet, AJoinedClientSeesTheCampComedy)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_ComedyNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_ComedyNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    FNetTestSite Site(HostWorld);
    AZorvComedyDirector* Host = AZorvComedyDirector::Spawn(HostWorld);
    ASSERT_NE(Host, nullptr);
    // A second spawn finds the first.
    EXPECT_EQ(AZorvComedyDirector::Spawn(HostWorld), Host);
    ASSERT_NE(Host->Sign.Get(), nullptr);

    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_ComedyNetAnn"), NM_Client);
    ClientWorld->BeginPlay();
    ASSERT_TRUE(Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient());
    Site.Pump(20);
    // A client never makes a director of its own.
    EXPECT_EQ(IZorvComedyLink::Spawn(ClientWorld), nullptr);
    AZorvComedyDirector* Copy = AZorvComedyDirector::Get(ClientWorld);
    ASSERT_NE(Copy, nullptr);
    EXPECT_NE(Copy->Sign.Get(), nullptr);
    EXPECT_NE(Copy->PlaqueBoard.Get(), nullptr);
    EXPECT_NE(Copy->SuggestionBox.Get(), nullptr);
    EXPECT_NE(Copy->Horn.Get(), nullptr);
    EXPECT_EQ(Copy->Posters.size(), 5u);

    Host->AwardShift(3, {}, "the crusher", true);
    Site.Pump(10);
    ASSERT_EQ(Copy->Awards.size(), 1u);
    EXPECT_EQ(Copy->Awards[0].Winner, "The crusher");
    EXPECT_EQ(Copy->AwardsShift, 3);
    EXPECT_GT(Copy->AwardsTime, 0.0);
    EXPECT_EQ(Copy->Plaque, TArray<FString>{"SHIFT 3   THE CRUSHER"});
    EXPECT_EQ(Copy->DaysWithoutIncident, 1);
    EXPECT_EQ(Copy->RecordDays, 1);

    // An incident on the host: the client's sign spins back to zero and the flip is heard.
    const int32 HeardBefore = Copy->SfxPlayed;
    Site.Pump(4);
    Cast<AZorvGameState>(HostWorld->GetGameState())->Incidents += 1;
    Site.Pump(40);
    EXPECT_EQ(Copy->SignResets, 1);
    EXPECT_EQ(Copy->DaysWithoutIncident, 0);
    EXPECT_GT(Copy->SfxPlayed, HeardBefore);
    const AZorvIncidentSign* ClientSign = Cast<AZorvIncidentSign>(Copy->Sign.Get());
    ASSERT_NE(ClientSign, nullptr);
    // One turn for the new day, then the reset's spin.
    EXPECT_EQ(ClientSign->Flips, 2);
    EXPECT_EQ(ClientSign->DigitsShown, 0);

    ClientWorld->EndWorld(EEndPlayReason::Quit, false);
    HostWorld->EndWorld(EEndPlayReason::Quit, false);
}
