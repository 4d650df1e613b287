// Kevin over the loopback network: the director's spawn gives a joined client Kevin and his
// dumpster; Kevin walking on the host walks the same on the client, what he carries shows in
// the client's copy, and the stash and the lid's clunks arrive.

#include "../../Engine/Net/NetTestSite.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvToolDef.h"

#include <gtest/gtest.h>

TEST(ZorvCritterNet, AJoinedClientSeesKevinWalkAndFile)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_CritterNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_CritterNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    HostWorld->SpawnActor<AZorvTestGroundSlab>(FVector(-4800, 0, -AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
    FNetTestSite Site(HostWorld);
    AZorvComedyDirector* Director = AZorvComedyDirector::Spawn(HostWorld);
    ASSERT_NE(Director, nullptr);
    AZorvKevin* Kevin = Cast<AZorvKevin>(Director->Kevin.Get());
    AZorvKevinDumpster* Dumpster = Cast<AZorvKevinDumpster>(Director->Dumpster.Get());
    ASSERT_NE(Kevin, nullptr);
    ASSERT_NE(Dumpster, nullptr);

    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_CritterNetAnn"), NM_Client);
    ClientWorld->BeginPlay();
    ClientWorld->SpawnActor<AZorvTestGroundSlab>(FVector(-4800, 0, -AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
    ASSERT_TRUE(Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient());
    Site.Pump(20);
    AZorvKevin* Copy = AZorvKevin::Find(ClientWorld);
    AZorvKevinDumpster* BinCopy = AZorvKevinDumpster::Find(ClientWorld);
    ASSERT_NE(Copy, nullptr);
    ASSERT_NE(BinCopy, nullptr);

    // Send him across the camp: the client's Kevin stands where the host's does, in his mode.
    Kevin->WanderTarget = FVector(-4600, 600, 0);
    Kevin->Mode = EZorvKevinMode::Wander;
    const FVector Start = Kevin->GetActorLocation();
    Site.Pump(40);
    EXPECT_GT(FVector::Dist2D(Kevin->GetActorLocation(), Start), 100.0);
    EXPECT_LT(FVector::Dist(Copy->GetActorLocation(), Kevin->GetActorLocation()), 20.0);
    EXPECT_EQ(Copy->Mode, Kevin->Mode);
    EXPECT_TRUE(Copy->bShown);

    // A pick in his mouth shows in the client's copy; filing it fills the client's stash.
    UZorvToolDef* Pick = NewObject<UZorvToolDef>();
    Pick->ToolId = FName("Pick");
    Pick->DisplayName = FText::FromString("Pick");
    Kevin->Carried = FZorvItemInstance::MakeTool(Pick);
    Kevin->OnRep_Carried();
    Kevin->ForceNetUpdate();
    Site.Pump(10);
    EXPECT_FALSE(Copy->Carried.IsEmpty());
    EXPECT_FALSE(Copy->CarryMesh->bHiddenInGame);
    const uint8 LidBefore = BinCopy->LidSeq;
    Kevin->DepositCarried();
    Site.Pump(20);
    EXPECT_TRUE(Copy->Carried.IsEmpty());
    ASSERT_EQ(BinCopy->Stash.size(), 1u);
    EXPECT_NE(BinCopy->LidSeq, LidBefore);
    EXPECT_EQ(BinCopy->GetPromptText(nullptr).ToString(), "[E] Rummage in Kevin's dumpster (1 thing, on top: Pick)");

    ClientWorld->EndWorld(EEndPlayReason::Quit, false);
    HostWorld->EndWorld(EEndPlayReason::Quit, false);
}
