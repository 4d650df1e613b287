/*
 * Runs a washer and a generator in a listen-server world, joins a client world to it in the same
 * process, and checks that the client's copies follow the host. Changes are made to the host's
 * actors only; Site.Pump carries them across, and the client's copies are just read. The second
 * half takes the generator's fuel away and expects the same copies to show the stop.
 */
#include "Engine/Net/NetTestSite.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Data/ZorvRecipe.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvProcessor.h"

#include <gtest/gtest.h>

TEST(ZorvProcessingNet, AJoinedClientSeesTheMachineRunAndTheGeneratorBurn)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_ProcNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_ProcNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    FNetTestSite Site(HostWorld);

    UZorvResourceDef* Ore = NewObject<UZorvResourceDef>();
    UZorvResourceDef* Conc = NewObject<UZorvResourceDef>();
    FZorvRecipe Wash;
    Wash.Machine = "Washer";
    Wash.Outputs.push_back(FZorvProcessOutput{Conc, 1.f});
    Ore->Recipes.push_back(Wash);
    AZorvGenerator* Generator = HostWorld->SpawnActor<AZorvGenerator>(nullptr, FVector(0, -500, 0), FRotator());
    Generator->FuelKWh = 240.f;
    AZorvProcessor* Washer = HostWorld->SpawnActor<AZorvProcessor>(nullptr, FVector::ZeroVector, FRotator());
    Washer->AddBulk(Ore, 150.f, nullptr);

    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_ProcNetAnn"), NM_Client);
    ClientWorld->BeginPlay();
    ASSERT_TRUE(Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient());
    Site.Pump(30);

    // The host's own washer is checked first, so a failure further down points at the client's
    // copy and not at a machine that never started.
    ASSERT_EQ(Washer->State, EZorvMachineState::Running);
    const AZorvProcessor* Seen = nullptr;
    const AZorvGenerator* SeenGenerator = nullptr;
    for (AZorvProcessor* Copy : TActorRange<AZorvProcessor>(ClientWorld))
    {
        Seen = Copy;
    }
    for (AZorvGenerator* Copy : TActorRange<AZorvGenerator>(ClientWorld))
    {
        SeenGenerator = Copy;
    }
    ASSERT_NE(Seen, nullptr);
    ASSERT_NE(SeenGenerator, nullptr);
    EXPECT_TRUE(Seen->bPowered);
    EXPECT_EQ(Seen->State, EZorvMachineState::Running);
    // The copy must hold a part-used load: less than the 150 L put in, so the host's progress
    // arrived and not only the first amount, and more than nothing, so the washer still has work.
    EXPECT_LT(Seen->InputLitres, 150.f);
    EXPECT_GT(Seen->InputLitres, 0.f);
    // The washer is the only machine placed here, so its draw is the generator's whole load.
    EXPECT_FLOAT_EQ(SeenGenerator->LoadKW, 2.5f);
    EXPECT_LT(SeenGenerator->FuelKWh, 240.f);
    // The host's generator runs dry: the client's washer stops for want of power.
    Generator->FuelKWh = 0.f;
    Site.Pump(30);
    EXPECT_FALSE(Seen->bPowered);
    EXPECT_EQ(Seen->State, EZorvMachineState::NoPower);
}
