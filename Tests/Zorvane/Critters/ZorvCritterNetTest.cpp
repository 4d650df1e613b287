// Kevin and Frankie over the loopback network: the director's spawn gives a joined client Kevin and his
// dumpster; Kevin walking on the host walks the same on the client, what he carries shows in
// the client's copy, and the stash and the lid's clunks arrive.

#include "../../Engine/Net/NetTestSite.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvFrankieProp.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvToolDef.h"

#include <gtest/gtest.h>

#include <cmath>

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

// Frankie over the loopback network: hidden at home on the client until his visit; walking in,
// the client's copy stands within 20 cm of the host's, in his mode, with his stick shown in its
// mouth; the stick he leaves arrives as a prop and he goes hidden again on both machines.
TEST(ZorvCritterNet, AJoinedClientSeesFrankieWalkInLeaveHisStickAndGo)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_FrankieNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_FrankieNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    auto Ground = [](UWorld* World) {
        // Under the camp and the claim (the claim's centre is the origin without terrain).
        AZorvTestGroundSlab* Slab = World->SpawnActor<AZorvTestGroundSlab>(FVector(-2400, 0, -AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
        Slab->Tags.push_back(FName("ZorvGround"));
    };
    Ground(HostWorld);
    FNetTestSite Site(HostWorld);
    AZorvComedyDirector* Director = AZorvComedyDirector::Spawn(HostWorld);
    ASSERT_NE(Director, nullptr);
    AZorvFrankie* Frankie = Cast<AZorvFrankie>(Director->Frankie.Get());
    ASSERT_NE(Frankie, nullptr);

    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_FrankieNetAnn"), NM_Client);
    ClientWorld->BeginPlay();
    Ground(ClientWorld);
    ASSERT_TRUE(Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient());
    Site.Pump(20);
    AZorvFrankie* Copy = AZorvFrankie::Find(ClientWorld);
    ASSERT_NE(Copy, nullptr);
    EXPECT_FALSE(Copy->bShown);
    EXPECT_TRUE(Copy->IsHidden());

    ASSERT_TRUE(Frankie->StartVisit(EZorvFrankieVisit::Stick));
    Site.Pump(10);
    const FVector Start = Frankie->GetActorLocation();
    Site.Pump(60);
    EXPECT_GT(FVector::Dist2D(Frankie->GetActorLocation(), Start), 150.0);
    EXPECT_EQ(Frankie->Mode, EZorvFrankieMode::Arrive);
    EXPECT_LT(FVector::Dist(Copy->GetActorLocation(), Frankie->GetActorLocation()), 20.0);
    EXPECT_EQ(Copy->Mode, Frankie->Mode);
    EXPECT_EQ(Copy->ModeSeq, Frankie->ModeSeq);
    EXPECT_TRUE(Copy->bShown);
    EXPECT_FALSE(Copy->IsHidden());
    EXPECT_TRUE(Copy->bCarryingStick);
    EXPECT_FALSE(Copy->StickMesh->bHiddenInGame);
    // The drawn body follows the actor on the client too.
    EXPECT_LT(FVector::Dist(Copy->Visual->GetComponentLocation(), Copy->GetFeet()), 20.0);

    for (int32 I = 0; I < 60 && Frankie->Mode != EZorvFrankieMode::Leave; ++I)
    {
        Site.Pump(10);
    }
    // He left it in front of Ann. Once she looks away he is out of her sight, and gone.
    for (UWorld* World : {HostWorld, ClientWorld})
    {
        for (APlayerController* Controller : World->GetPlayerControllers())
        {
            FVector Eye;
            FRotator View;
            Controller->GetPlayerViewPoint(Eye, View);
            const FVector Away = Eye - Frankie->GetActorLocation();
            Controller->SetControlRotation(FRotator(0, std::atan2(Away.Y, Away.X) * 57.29577951308232, 0));
        }
    }
    for (int32 I = 0; I < 60 && Frankie->Mode != EZorvFrankieMode::Away; ++I)
    {
        Site.Pump(10);
    }
    Site.Pump(10);
    EXPECT_EQ(Frankie->Mode, EZorvFrankieMode::Away);
    EXPECT_EQ(Copy->Mode, EZorvFrankieMode::Away);
    EXPECT_FALSE(Copy->bShown);
    int32 Sticks = 0;
    for (AZorvFrankieProp* Prop : TActorRange<AZorvFrankieProp>(ClientWorld))
    {
        Sticks += Prop->Kind == AZorvFrankieProp::StickKind ? 1 : 0;
    }
    EXPECT_EQ(Sticks, 1);

    ClientWorld->EndWorld(EEndPlayReason::Quit, false);
    HostWorld->EndWorld(EEndPlayReason::Quit, false);
}
