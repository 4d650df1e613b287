// The hoist over the loopback network: a joined client sees the host's skip where it hangs,
// with the same load and heap, and draws its own ropes from the sheave down to it.

#include "../../Engine/Net/NetTestSite.h"
#include "ZorvHaulageTestSite.h"

#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Haulage/ZorvSkipBucket.h"
#include "Zorvane/Physics/ZorvCableComponent.h"

#include <gtest/gtest.h>

TEST(ZorvHoistNet, AJoinedClientSeesTheSameSkipAndRopes)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_HoistNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_HoistNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    AZorvHaulageTestSlab* Floor = HostWorld->SpawnActor<AZorvHaulageTestSlab>(FVector(0, 0, -1010), FRotator());
    Floor->Box->SetBoxExtent(FVector(150, 150, 10));
    FNetTestSite Site(HostWorld);
    Site.Pump(2);
    AZorvHeadframe* Frame = HostWorld->SpawnActor<AZorvHeadframe>(FVector::ZeroVector, FRotator());
    AZorvSkipBucket* Skip = Frame->Skip.Get();
    ASSERT_NE(Skip, nullptr);
    UZorvResourceDef* Sand = NewObject<UZorvResourceDef>();
    Sand->ResourceId = FName("Sand");
    Sand->DisplayName = FText::FromString("Sand");
    ASSERT_FLOAT_EQ(Skip->AddBulk(Sand, 250.f, nullptr), 250.f);

    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_HoistNetAnn"), NM_Client);
    ClientWorld->BeginPlay();
    ASSERT_TRUE(Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient());
    // The skip goes down 600 cm on the host.
    Frame->DepthCm = 600.f;
    Frame->PositionSkip();
    Frame->ForceNetUpdate();
    Site.Pump(30);

    AZorvHeadframe* FrameCopy = nullptr;
    for (AZorvHeadframe* F : TActorRange<AZorvHeadframe>(ClientWorld))
    {
        FrameCopy = F;
    }
    ASSERT_NE(FrameCopy, nullptr);
    AZorvSkipBucket* SkipCopy = FrameCopy->Skip.Get();
    ASSERT_NE(SkipCopy, nullptr);
    ASSERT_NE(FrameCopy->Winch.Get(), nullptr);
    EXPECT_EQ(FrameCopy->GetWorld(), ClientWorld);
    EXPECT_EQ(SkipCopy->GetWorld(), ClientWorld);
    EXPECT_EQ(FrameCopy->Winch->GetWorld(), ClientWorld);
    EXPECT_FALSE(SkipCopy->HasAuthority());
    EXPECT_FLOAT_EQ(FrameCopy->DepthCm, 600.f);
    EXPECT_LT(FVector::Dist(SkipCopy->GetActorLocation(), FVector(0, 0, 130 - 600)), 1.0);
    ASSERT_EQ(SkipCopy->Contents.size(), size_t(1));
    EXPECT_FLOAT_EQ(SkipCopy->Contents[0].Litres, 250.f);
    EXPECT_EQ(SkipCopy->GetBulkDescription().ToString(), "21/42 clods Sand");
    EXPECT_TRUE(SkipCopy->Fill->IsVisible());
    // The client's own ropes: the skip rope from the sheave's lip to the skip's hook, the back
    // rope from the winch drum to the sheave's top.
    UZorvCableComponent* Rope = FrameCopy->RopeCable.Get();
    ASSERT_NE(Rope, nullptr);
    EXPECT_LT(FVector::Dist(Rope->GetComponentLocation(), FVector(0, 0, 532)), 0.01);
    EXPECT_LT(FVector::Dist(Rope->GetCableEndWorld(), SkipCopy->GetHookPoint()), 0.01);
    ASSERT_NE(FrameCopy->BackRopeCable.Get(), nullptr);
    EXPECT_LT(FVector::Dist(FrameCopy->BackRopeCable->GetCableEndWorld(), FVector(-53.4, 0, 585.4)), 0.01);

    ClientWorld->EndWorld(EEndPlayReason::Quit, false);
    HostWorld->EndWorld(EEndPlayReason::Quit, false);
}
