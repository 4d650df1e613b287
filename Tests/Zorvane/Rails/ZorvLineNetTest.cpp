/*
 * Lays rails and runs a mine cart in a listen-server world and checks that a client world, joined
 * in the same process, shows the same line, its later changes and the moving cart. MakeHost must
 * come first, since the net site is built on its world, and JoinAnn then adds the client. Both
 * tests place their actors after the join, change only the host's, and call Site.Pump before they
 * look at the client's copies.
 */
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Net/NetTestSite.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"

#include <gtest/gtest.h>

namespace
{
UWorld* MakeHost(const char* Map)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName(Map), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    // The class is chosen before the Init calls below, so that the game state is already settled
    // when play begins.
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame(Map, "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    return HostWorld;
}

/// A client world joined to the site as "Ann".
UWorld* JoinAnn(FNetTestSite& Site, const char* Map)
{
    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName(Map), NM_Client);
    ClientWorld->BeginPlay();
    // Null tells the caller that the join gave no client connection; both tests stop on it before
    // they use the world.
    return Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient() ? ClientWorld : nullptr;
}

// Returns null for no rail and also for more than one, so a duplicate on the client fails the test
// as surely as a missing copy, and the same call can prove a removal.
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
    UWorld* ClientWorld = JoinAnn(Site, "L_LineNetAnn");
    ASSERT_NE(ClientWorld, nullptr);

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
    // Compares the curves at both ends and at two places between, since equal lengths alone would
    // not show that the bends agree.
    for (const float D : {0.f, 150.f, 333.f, Rail->GetLength()})
    {
        EXPECT_NEAR(FVector::Dist(Copy->GetLocationAtDistance(D), Rail->GetLocationAtDistance(D)), 0.0, 0.05) << D;
    }
    EXPECT_EQ(Copy->CaptureSettings(), Rail->CaptureSettings());

    // The host lays it again as a straight 2 m: the client follows.
    Rail->MakeStraight(200.f);
    // Asks for the rail to be sent promptly instead of at its usual update time. Copy is not
    // looked up again: the reshape has to reach the actor the client already has.
    Rail->ForceNetUpdate();
    Site.Pump(20);
    ASSERT_EQ(Copy->Knots.size(), 2u);
    EXPECT_NEAR(Copy->GetLength(), 200.f, 1e-3f);
    EXPECT_EQ(Copy->Pieces.size(), 1u);

    Rail->Remove();
    Site.Pump(20);
    // The world is searched afresh here, because Copy may point at a destroyed actor once the
    // removal has arrived.
    EXPECT_EQ(OnlyRail(ClientWorld), nullptr);
}

TEST(ZorvLineNet, AJoinedClientSeesTheCartWhereTheHostHasItAndItsStatus)
{
    UWorld* HostWorld = MakeHost("L_CartNetHost");
    FNetTestSite Site(HostWorld);
    UWorld* ClientWorld = JoinAnn(Site, "L_CartNetAnn");
    ASSERT_NE(ClientWorld, nullptr);

    // 20 m of level track, a knot every 2 m, and a cart near its start.
    AZorvRail* Rail = HostWorld->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FVector(0, 0, 0)));
    TArray<FVector> Points, Tangents;
    // Eleven knots make ten spans of 2 m. Each tangent is as long as its span, which keeps the
    // track straight and evenly spaced.
    for (int32 K = 0; K <= 10; ++K)
    {
        Points.push_back(FVector(200.0 * K, 0, 0));
        Tangents.push_back(FVector(200, 0, 0));
    }
    Rail->SetKnotsWorld(Points, Tangents);
    AZorvMineCart* Cart = HostWorld->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(Rail->GetTrackSurfaceAtDistance(100.f)));
    // The cart was placed on the track surface 1 m along and must have found the rail by itself;
    // without a segment it could not roll.
    ASSERT_EQ(Cart->Segment.Get(), Rail);
    Site.Pump(20);
    AZorvMineCart* Copy = nullptr;
    for (AZorvMineCart* Seen : TActorRange<AZorvMineCart>(ClientWorld))
    {
        Copy = Seen;
    }
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->StatusText, "Parked, brake on - E to push");
    EXPECT_NEAR(FVector::Dist(Copy->GetActorLocation(), Cart->GetActorLocation()), 0.0, 0.5);

    // Pushed on the host, it rolls on the client too, a step behind at most.
    Cart->PushFrom(1, nullptr);
    Site.Pump(30);
    // It set out from X = 100, so this asks for more than 1.5 m of travel.
    EXPECT_GT(Cart->GetActorLocation().X, 250.0);
    EXPECT_EQ(Copy->StatusText, "Rolling");
    EXPECT_EQ(Copy->Direction, 1);
    EXPECT_GT(Copy->NetVelocity.X, 150.0);
    // A moving copy trails the host, so 30 cm is allowed here against 0.5 cm at rest; at 200 cm/s
    // that is 0.15 s of travel.
    EXPECT_LT(FVector::Dist(Copy->GetActorLocation(), Cart->GetActorLocation()), 30.0);
}
