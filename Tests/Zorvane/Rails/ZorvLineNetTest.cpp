#include "Engine/Core/Math/Rotator.h"
#include "Engine/Net/NetTestSite.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Rails/ZorvRail.h"

#include <gtest/gtest.h>

namespace
{
UWorld* MakeHost(const char* Map)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName(Map), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame(Map, "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    return HostWorld;
}

AZorvRail* OnlyRail(UWorld* World)
{
    AZorvRail* Found = nullptr;
    int32 Count = 0;
    for (AZorvRail* Rail : TActorRange<AZorvRail>(World))
    {
        Found = Rail;
        ++Count;
    }
    return Count == 1 ? Found : nullptr;
}
} // namespace

TEST(ZorvLineNet, AJoinedClientSeesALaidLineItsReshapeAndItsRemoval)
{
    UWorld* HostWorld = MakeHost("L_LineNetHost");
    FNetTestSite Site(HostWorld);
    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_LineNetAnn"), NM_Client);
    ClientWorld->BeginPlay();
    ASSERT_TRUE(Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient());

    // A bent 6 m line of three knots, laid on the host.
    AZorvRail* Rail = HostWorld->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FRotator(0.0, 30.0, 0.0), FVector(500, -200, 40)));
    ASSERT_NE(Rail, nullptr);
    Rail->SetKnotsWorld({FVector(500, -200, 40), FVector(700, -100, 60), FVector(900, 100, 60)},
                        {FVector(200, 100, 20), FVector(200, 150, 0), FVector(150, 200, 0)});
    Site.Pump(20);

    const AZorvRail* Copy = OnlyRail(ClientWorld);
    ASSERT_NE(Copy, nullptr);
    ASSERT_EQ(Copy->Knots.size(), 3u);
    // The knots arrived with their notice: the client's distance table and pieces are its own.
    EXPECT_EQ(Copy->SampleDistances.size(), 25u);
    EXPECT_NEAR(Copy->GetLength(), Rail->GetLength(), 1e-3f);
    EXPECT_EQ(Copy->Pieces.size(), 2u);
    for (const float D : {0.f, 150.f, 333.f, Rail->GetLength()})
    {
        EXPECT_NEAR(FVector::Dist(Copy->GetLocationAtDistance(D), Rail->GetLocationAtDistance(D)), 0.0, 0.05) << D;
    }
    EXPECT_EQ(Copy->CaptureSettings(), Rail->CaptureSettings());

    // The host lays it again as a straight 2 m: the client follows.
    Rail->MakeStraight(200.f);
    Rail->ForceNetUpdate();
    Site.Pump(20);
    ASSERT_EQ(Copy->Knots.size(), 2u);
    EXPECT_NEAR(Copy->GetLength(), 200.f, 1e-3f);
    EXPECT_EQ(Copy->Pieces.size(), 1u);

    Rail->Remove();
    Site.Pump(20);
    EXPECT_EQ(OnlyRail(ClientWorld), nullptr);
}
