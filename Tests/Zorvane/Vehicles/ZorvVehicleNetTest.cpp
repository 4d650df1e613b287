#include "Engine/Net/NetTestSite.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

#include <gtest/gtest.h>

namespace
{
/// Every player gets the crew's controller and no pawn: the test hands out the worker.
class AZorvVehicleNetTestGameMode : public AGameModeBase
{
    ZCLASS(AZorvVehicleNetTestGameMode, AGameModeBase, Zorvane)
public:
    AZorvVehicleNetTestGameMode()
    {
        PlayerControllerClass = AZorvPlayerController::StaticClass();
        PlayerStateClass = AZorvPlayerState::StaticClass();
        DefaultPawnClass = nullptr;
    }
};
} // namespace
ZCLASS_IMPL(AZorvVehicleNetTestGameMode)

namespace
{
constexpr float FrameSeconds = 1.f / 30.f;

class ZorvVehicleNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostWorld = UWorld::CreateWorld(nullptr, FName("L_VehicleNetHost"), NM_ListenServer);
        AGameModeBase* GameMode = HostWorld->SpawnActor<AZorvVehicleNetTestGameMode>();
        HostWorld->SetGameMode(GameMode);
        FString Error;
        GameMode->InitGame("L_VehicleNetHost", "", Error);
        GameMode->InitGameState();
        HostWorld->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        HostWorld->BeginPlay();
        Net = std::make_unique<FNetTestSite>(HostWorld);
        ClientWorld = UWorld::CreateWorld(nullptr, FName("L_VehicleNetAnn"), NM_Client);
        ClientWorld->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        ClientWorld->BeginPlay();
        Net->JoinWorld(ClientWorld, "Ann");
        Pump(4);
        for (AActor* Actor : HostWorld->GetActors())
        {
            if (auto* PC = Cast<APlayerController>(Actor); PC && IsValid(PC) && PC->GetPlayerState() && !PC->IsLocalController())
            {
                AnnOnHost = PC;
            }
        }
        ASSERT_NE(AnnOnHost, nullptr);
        Worker = HostWorld->SpawnActor<AZorvCharacter>(nullptr, FVector(0, -300, 110), FRotator());
        AnnOnHost->Possess(Worker);
        Dumper = HostWorld->SpawnActor<AZorvVehicle>(nullptr, FVector(0, 0, 110), FRotator());
        Pump(60);
    }

    void TearDown() override
    {
        Net.reset();
        FObjectTable::Get().PurgeGarbage();
    }

    void Pump(int32 Frames)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            HostWorld->Tick(LEVELTICK_All, FrameSeconds);
            ClientWorld->Tick(LEVELTICK_All, FrameSeconds);
        }
    }

    template <typename T> T* CopyOf(const T* HostActor) const { return Net->CopyOf<T>(*Net->Clients[0], HostActor); }

    UWorld* HostWorld = nullptr;
    UWorld* ClientWorld = nullptr;
    TUniquePtr<FNetTestSite> Net;
    APlayerController* AnnOnHost = nullptr;
    AZorvCharacter* Worker = nullptr;
    AZorvVehicle* Dumper = nullptr;
};
} // namespace

TEST_F(ZorvVehicleNetTest, AJoinedDriverDrivesTheDumperAndBothMachinesSeeItInOnePlace)
{
    ASSERT_TRUE(Worker && Dumper);
    AZorvVehicle* Copy = CopyOf(Dumper);
    AZorvCharacter* OwnWorker = CopyOf(Worker);
    ASSERT_TRUE(Copy && OwnWorker);
    EXPECT_FALSE(Copy->Body->IsSimulatingPhysics()) << "clients follow, they do not simulate";
    const FVector Start = Dumper->GetActorLocation();

    Dumper->Interact(Worker);
    Pump(10);
    ASSERT_EQ(Copy->Driver.Get(), OwnWorker) << "the driver arrived";
    APlayerController* Local = Cast<APlayerController>(ClientWorld->GetFirstPlayerController());
    ASSERT_NE(Local, nullptr);
    EXPECT_EQ(Local->GetPawn(), Copy) << "the joined player's controls drive the dumper";
    EXPECT_TRUE(OwnWorker->IsHidden());

    // Ann holds the throttle on her machine; only her input calls reach the host.
    Copy->LocalThrottle = 1.f;
    Pump(75);
    Copy->LocalThrottle = 0.f;
    Copy->bLocalBrake = true;
    Pump(90);
    const double Driven = (Dumper->GetActorLocation() - Start) | Dumper->GetActorForwardVector();
    EXPECT_GT(Driven, 300.0) << "the host's body moved under the client's throttle";
    EXPECT_GT(Dumper->GetActorUpVector().Z, 0.95);
    EXPECT_TRUE(Dumper->bBrake);
    // Standing again, the client's copy sits where the host's body does, within a few cm.
    EXPECT_LT(Dumper->GetVelocity().Size(), 20.0);
    EXPECT_LT(FVector::Dist(Copy->GetActorLocation(), Dumper->GetActorLocation()), 5.0);

    Copy->ServerExit();
    Pump(20);
    EXPECT_EQ(Dumper->Driver.Get(), nullptr);
    EXPECT_FALSE(Dumper->bBrake) << "nobody left on the brake";
    EXPECT_EQ(Local->GetPawn(), OwnWorker) << "back on foot on her own machine";
    EXPECT_FALSE(OwnWorker->IsHidden());
    EXPECT_EQ(AnnOnHost->GetPawn(), Worker);
}

TEST_F(ZorvVehicleNetTest, AJoinedWorkerTakesABarrowPushesItAndLetsGo)
{
    AZorvWheelbarrow* Barrow = HostWorld->SpawnActor<AZorvWheelbarrow>(nullptr, FVector(110, -300, 40), FRotator());
    ASSERT_NE(Barrow, nullptr);
    Pump(20);
    AZorvWheelbarrow* Copy = CopyOf(Barrow);
    AZorvCharacter* OwnWorker = CopyOf(Worker);
    ASSERT_TRUE(Copy && OwnWorker);

    // Her [E] on her copy of the barrow reaches the host's barrow.
    OwnWorker->ServerInteract(Copy);
    Pump(10);
    ASSERT_EQ(Barrow->Pusher.Get(), Worker) << "the host's barrow has her as its pusher";
    EXPECT_EQ(Copy->Pusher.Get(), OwnWorker) << "and her machine knows it";
    const FVector Start = Barrow->GetActorLocation();

    // She walks ahead on her own machine for two seconds: the barrow goes before her.
    for (int32 Frame = 0; Frame < 60; ++Frame)
    {
        OwnWorker->AddMovementInput(FVector(1, 0, 0));
        Pump(1);
    }
    Pump(10);
    EXPECT_GT(Barrow->GetActorLocation().X - Start.X, 150.0) << "pushed along";
    EXPECT_LT(FVector::Dist2D(Barrow->GetActorLocation(), Worker->GetActorLocation()), 260.0) << "kept in front of her";
    EXPECT_LT(FVector::Dist(Copy->GetActorLocation(), Barrow->GetActorLocation()), 10.0) << "where the host has it";

    OwnWorker->ServerInteract(Copy);
    Pump(10);
    EXPECT_EQ(Barrow->Pusher.Get(), nullptr);
    EXPECT_EQ(Copy->Pusher.Get(), nullptr) << "letting go reached her machine";
}
