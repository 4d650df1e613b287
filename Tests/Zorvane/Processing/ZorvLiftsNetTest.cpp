/*
 * Runs a listen server and a client world in one process and compares the client's copies of a
 * cage and an elevator with the host's actors. The host is set up first and the client joins late,
 * so the first checks cover the state a newcomer receives. After that the cage is sent up on the
 * host alone, and further pumping must carry its motion and the elevator's changing load across.
 */
#include "Engine/Net/NetTestSite.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Processing/ZorvBucketElevator.h"
#include "Zorvane/Processing/ZorvCargoLift.h"
#include "Zorvane/Processing/ZorvGenerator.h"

#include <gtest/gtest.h>

namespace
{
// Returns from the first pass of the loop, or null when the world holds no such actor, which the
// caller must check.
template <typename T> T* FirstIn(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        return Actor;
    }
    return nullptr;
}
} // namespace

TEST(ZorvLiftsNet, AJoinedClientSeesTheCageRiseAndTheElevatorsChainCarryItsLoad)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_LiftsNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    // Has to be set before InitGameState, which makes the game state from this class.
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_LiftsNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    FNetTestSite Site(HostWorld);

    AZorvCargoLift* Cage = HostWorld->SpawnActor<AZorvCargoLift>(nullptr, FVector(0, 0, 0), FRotator());
    Cage->ApplySettings({{"lbot", "0"}, {"ltop", "1200"}, {"lup", "0"}});
    // The generator stands 15 m from the cage and 5 m from the elevator, within its 25 m range of
    // both.
    AZorvGenerator* Generator = HostWorld->SpawnActor<AZorvGenerator>(nullptr, FVector(0, 1500, 0), FRotator());
    Generator->FuelKWh = 240.f;
    AZorvBucketElevator* Elevator = HostWorld->SpawnActor<AZorvBucketElevator>(nullptr, FVector(0, 1000, 0), FRotator());
    ASSERT_EQ(Elevator->NumSections, 1);
    UZorvResourceDef* Soil = NewObject<UZorvResourceDef>();
    Soil->ResourceId = FName("Soil");
    Elevator->AddBulk(Soil, 60.f, nullptr);

    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_LiftsNetAnn"), NM_Client);
    ClientWorld->BeginPlay();
    ASSERT_TRUE(Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient());
    Site.Pump(15);
    AZorvCargoLift* SeenCage = FirstIn<AZorvCargoLift>(ClientWorld);
    AZorvBucketElevator* SeenElevator = FirstIn<AZorvBucketElevator>(ClientWorld);
    ASSERT_NE(SeenCage, nullptr);
    ASSERT_NE(SeenElevator, nullptr);
    EXPECT_FLOAT_EQ(SeenCage->TopZ, 1200.f);
    EXPECT_EQ(SeenElevator->NumSections, 1);
    EXPECT_EQ(SeenElevator->BucketFill.size(), 6u);

    // Sent up on the host, the cage climbs on the client's screen too.
    Cage->bGoingUp = true;
    // The flag was written straight to the field, so the update is requested by hand.
    Cage->ForceNetUpdate();
    Site.Pump(30);
    EXPECT_GT(Cage->GetActorLocation().Z, 150.0);
    // The client's copy may trail the host's, so up to 40 cm between them is accepted.
    EXPECT_NEAR(SeenCage->GetActorLocation().Z, Cage->GetActorLocation().Z, 40.0);
    EXPECT_TRUE(SeenCage->bGoingUp);

    // The client's chain runs with the host's: buckets loaded, the boot going down.
    ASSERT_TRUE(Elevator->bPowered);
    EXPECT_LT(SeenElevator->GetBootLitres(), 60.f);
    EXPECT_GT(SeenElevator->GetLitresInBuckets(), 0.f);
    EXPECT_GT(SeenElevator->VisualChainCm, 0.f);
}
