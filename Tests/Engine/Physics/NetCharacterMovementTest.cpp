#include "Engine/Net/NetTestSite.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CharacterMover.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "PhysicsTestActors.h"
#include "PhysicsTestMeshes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

/// A wall of the map: a static blocking box.
class ANetMoveTestWall : public AActor
{
    ZCLASS(ANetMoveTestWall, AActor, Engine)
public:
    ANetMoveTestWall()
    {
        Box = CreateDefaultSubobject<UBoxComponent>("Wall");
        Box->SetBoxExtent(FVector(5, 400, 150));
        Box->SetCollisionProfileName(FName("BlockAll"));
        RootComponent = Box;
    }
    TObjectPtr<UBoxComponent> Box;
};
ZCLASS_IMPL(ANetMoveTestWall)

namespace
{
constexpr float FrameSeconds = 1.f / 30.f;
const FVector WallCentre(150, 0, 150);

/// A host and two joined clients (Ann and Bob), all with the same ground and a wall across
/// x = 150; the host spawns Ann's walker and gives it to Ann's controller.
class NetCharacterMovementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerWorld = UWorld::CreateWorld(nullptr, FName("L_NetMoveHost"), NM_ListenServer);
        AGameModeBase* GameMode = ServerWorld->SpawnActor<AGameModeBase>();
        ServerWorld->SetGameMode(GameMode);
        FString Error;
        GameMode->InitGame("L_NetMoveHost", "", Error);
        GameMode->InitGameState();
        BuildMap(ServerWorld);
        ServerWorld->BeginPlay();
        Net = std::make_unique<FNetTestSite>(ServerWorld);
        Server = Net->Server.get();

        ClientWorld = UWorld::CreateWorld(nullptr, FName("L_NetMoveClient"), NM_Client);
        BuildMap(ClientWorld);
        ClientWorld->BeginPlay();
        Client = Net->JoinWorld(ClientWorld, "Ann").Driver.get();
        Pump(4);
        OtherWorld = UWorld::CreateWorld(nullptr, FName("L_NetMoveOther"), NM_Client);
        BuildMap(OtherWorld);
        OtherWorld->BeginPlay();
        Other = Net->JoinWorld(OtherWorld, "Bob").Driver.get();
        Pump(4);

        APlayerController* Controller = nullptr;
        for (AActor* Actor : ServerWorld->GetActors())
        {
            if (auto* PC = Cast<APlayerController>(Actor); PC && IsValid(PC) && PC->GetPlayerState() &&
                PC->GetPlayerState()->GetPlayerName() == "Ann")
            {
                Controller = PC;
            }
        }
        ASSERT_NE(Controller, nullptr);
        // A little above the ground: the client's walker drops onto it.
        ServerWalker = ServerWorld->SpawnActor<APhysicsTestWalker>(nullptr, FVector(-300, 0, 130), FRotator());
        ServerWalker->SetReplicates(true);
        Controller->Possess(ServerWalker);
        Pump(6);
        ClientWalker = Client->FindObject(Server->GetNetId(ServerWalker)) ? Cast<APhysicsTestWalker>(Client->FindObject(Server->GetNetId(ServerWalker))) : nullptr;
        ASSERT_NE(ClientWalker, nullptr);
        ASSERT_EQ(ClientWalker->GetLocalRole(), ROLE_AutonomousProxy);
        Pump(15);
        ASSERT_TRUE(ClientWalker->GetCharacterMovement()->IsMovingOnGround());
    }
    void TearDown() override
    {
        Net.reset();
        FObjectTable::Get().PurgeGarbage();
    }
    static void BuildMap(UWorld* World)
    {
        APhysicsTestGround* Ground = World->SpawnActor<APhysicsTestGround>(nullptr, FVector::ZeroVector, FRotator());
        FTestGridMesh M = MakeGridMesh(32, 25.0, FVector(-400, -400, 0), [](double, double) { return 0.0; });
        Ground->Chunk->SetTriangleMeshCollision(M.Positions, M.Indices, false);
        World->SpawnActor<ANetMoveTestWall>(nullptr, WallCentre, FRotator());
    }
    /// Frames of host then client; the client's player pushes Input every frame.
    void Pump(int32 Frames, const FVector& Input = FVector::ZeroVector)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            ServerWorld->Tick(LEVELTICK_All, FrameSeconds);
            if (ClientWalker && !Input.IsZero())
            {
                ClientWalker->AddMovementInput(Input);
            }
            ClientWorld->Tick(LEVELTICK_All, FrameSeconds);
            if (OtherWorld)
            {
                OtherWorld->Tick(LEVELTICK_All, FrameSeconds);
            }
        }
    }
    UCharacterMovementComponent& ClientMovement() { return *ClientWalker->GetCharacterMovement(); }
    UCharacterMovementComponent& ServerMovement() { return *ServerWalker->GetCharacterMovement(); }
    FVector ServerLocation() const
    {
        return UPhysicsWorldSubsystem::Get(ServerWorld)->FindMover(ServerWalker->GetCharacterMovement())->GetLocation();
    }
    FVector ClientLocation() const { return ClientWalker->GetActorLocation(); }
    /// Stops the client's own move reports, so only the moves a test sends arrive.
    void SilenceClient() { ClientMovement().NetMoveInterval = 1.0e9f; }

    TUniquePtr<FNetTestSite> Net;
    UWorld* ServerWorld = nullptr;
    UWorld* ClientWorld = nullptr;
    UWorld* OtherWorld = nullptr;
    FNetDriver* Server = nullptr;
    FNetDriver* Client = nullptr;
    FNetDriver* Other = nullptr;
    APhysicsTestWalker* ServerWalker = nullptr;
    APhysicsTestWalker* ClientWalker = nullptr;
};
} // namespace

TEST_F(NetCharacterMovementTest, ClientWalkingForwardIsAcceptedAndTheServerFollows)
{
    // The drop at the start landed on the host as well.
    EXPECT_EQ(ServerWalker->Landings, 1);
    EXPECT_NEAR(ServerLocation().Z, 92.0, 3.0);
    const FVector Start = ClientLocation();
    Pump(15, FVector(1, 0, 0));
    // The client moved at once, on its own.
    EXPECT_GT(ClientLocation().X, Start.X + 100.0);
    Pump(10);
    EXPECT_EQ(ServerMovement().GetNumRefusedClientMoves(), 0);
    EXPECT_GT(ServerMovement().GetNumAcceptedClientMoves(), 0);
    EXPECT_TRUE(ServerLocation().Equals(ClientLocation(), 1.0)) << ServerLocation().ToString() << " vs " << ClientLocation().ToString();
    EXPECT_TRUE(ServerWalker->GetActorLocation().Equals(ClientLocation(), 1.0));
    EXPECT_TRUE(ServerMovement().IsMovingOnGround());
    // Bob's copy of Ann's walker is not simulated there; it stands where the host says.
    auto* Seen = Cast<APhysicsTestWalker>(Other->FindObject(Server->GetNetId(ServerWalker)));
    ASSERT_NE(Seen, nullptr);
    EXPECT_EQ(Seen->GetLocalRole(), ROLE_SimulatedProxy);
    EXPECT_TRUE(Seen->GetActorLocation().Equals(ServerWalker->GetActorLocation(), 0.1)) << Seen->GetActorLocation().ToString();
}

TEST_F(NetCharacterMovementTest, AHostWhoseFramesRunLongTakesTheClientsHonestWalk)
{
    // The host's frames take longer than they step its world (a loaded machine at a fixed
    // step): each frame moves its clock half as far as the client's and the wall clock's. The
    // client's walk at its own pace is within the time that really passed, so none is refused.
    const FVector Start = ClientLocation();
    for (int32 Frame = 0; Frame < 15; ++Frame)
    {
        ServerWorld->Tick(LEVELTICK_All, FrameSeconds * 0.5f);
        std::this_thread::sleep_for(std::chrono::duration<double>(FrameSeconds));
        ClientWalker->AddMovementInput(FVector(0, -1, 0));
        ClientWorld->Tick(LEVELTICK_All, FrameSeconds);
    }
    Pump(10);
    EXPECT_LT(ClientLocation().Y, Start.Y - 150.0);
    EXPECT_EQ(ServerMovement().GetNumRefusedClientMoves(), 0);
    EXPECT_TRUE(ServerLocation().Equals(ClientLocation(), 1.0)) << ServerLocation().ToString() << " vs " << ClientLocation().ToString();
}

TEST_F(NetCharacterMovementTest, ClientClaimingTenTimesItsSpeedIsCorrected)
{
    const FVector Start = ServerLocation();
    // A frame's walk at ten times the walking speed.
    ClientWalker->SetActorLocation(ClientLocation() + FVector(10.0 * 600.0 * FrameSeconds, 0, 0));
    Pump(10);
    EXPECT_GT(ServerMovement().GetNumRefusedClientMoves(), 0);
    EXPECT_TRUE(ServerLocation().Equals(Start, 1.0)) << ServerLocation().ToString();
    EXPECT_TRUE(ClientLocation().Equals(ServerLocation(), 1.0)) << ClientLocation().ToString();
    // Afterwards the client walks on as before, accepted.
    const int32 Refused = ServerMovement().GetNumRefusedClientMoves();
    Pump(10, FVector(1, 0, 0));
    Pump(5);
    EXPECT_EQ(ServerMovement().GetNumRefusedClientMoves(), Refused);
    EXPECT_GT(ServerLocation().X, Start.X + 50.0);
    EXPECT_TRUE(ClientLocation().Equals(ServerLocation(), 1.0));
}

TEST_F(NetCharacterMovementTest, ClientMoveThroughAWallIsCorrected)
{
    // Stand just before the wall (the capsule is 34 cm wide, the wall's face at x = 145).
    ServerWalker->SetActorLocation(FVector(100, 0, 93));
    Pump(10);
    ASSERT_TRUE(ClientLocation().Equals(FVector(100, 0, ClientLocation().Z), 1.0)) << ClientLocation().ToString();
    const FVector Before = ServerLocation();
    SilenceClient();
    Pump(10);
    // The client puts itself behind the wall: 110 cm in a quarter second is a walking speed,
    // but the wall is in the way.
    ClientWalker->SetActorLocation(Before + FVector(110, 0, 0));
    Pump(1);
    ClientMovement().ServerMove(ClientMovement().GetClientMoveTimeStamp() + 0.25, FVector(1, 0, 0), Before + FVector(110, 0, 0),
                                FVector(440, 0, 0), uint8(MOVE_Walking));
    Pump(5);
    EXPECT_GT(ServerMovement().GetNumRefusedClientMoves(), 0);
    EXPECT_TRUE(ServerLocation().Equals(Before, 1.0)) << ServerLocation().ToString();
    EXPECT_TRUE(ClientLocation().Equals(Before, 1.0)) << ClientLocation().ToString();
}

TEST_F(NetCharacterMovementTest, TheClientsCrouchReachesTheHostsCopy)
{
    ServerMovement().bCanCrouch = true;
    ClientMovement().bCanCrouch = true;
    Pump(10);
    ASSERT_FALSE(ServerWalker->bIsCrouched);
    ClientWalker->Crouch();
    Pump(10);
    EXPECT_TRUE(ServerWalker->bIsCrouched);
    EXPECT_TRUE(ServerMovement().bWantsToCrouch);
    ClientWalker->UnCrouch();
    Pump(10);
    EXPECT_FALSE(ServerWalker->bIsCrouched);
    EXPECT_EQ(ServerMovement().GetNumRefusedClientMoves(), 0);
}

TEST_F(NetCharacterMovementTest, GarbageMovesAreDroppedAndTheHostCarriesOn)
{
    SilenceClient();
    Pump(10);
    const FVector Here = ServerLocation();
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    struct FCase
    {
        const char* Name;
        double StampAhead; // seconds after the client's clock; NaN/inf used as they are
        FVector Input;
        FVector Offset;
        FVector Velocity;
        uint8 Mode;
    };
    const FCase Cases[] = {
        {"stamp not a number", Nan, FVector(1, 0, 0), FVector(5, 0, 0), FVector::ZeroVector, uint8(MOVE_Walking)},
        {"stamp infinite", Inf, FVector(1, 0, 0), FVector(5, 0, 0), FVector::ZeroVector, uint8(MOVE_Walking)},
        {"location not a number", 0.1, FVector(1, 0, 0), FVector(Nan, 0, 0), FVector::ZeroVector, uint8(MOVE_Walking)},
        {"location far outside", 0.1, FVector(1, 0, 0), FVector(1.0e12, 0, 0), FVector::ZeroVector, uint8(MOVE_Walking)},
        {"velocity infinite", 0.1, FVector(1, 0, 0), FVector(5, 0, 0), FVector(0, Inf, 0), uint8(MOVE_Walking)},
        {"velocity absurd", 0.1, FVector(1, 0, 0), FVector(5, 0, 0), FVector(1.0e9, 0, 0), uint8(MOVE_Walking)},
        {"input oversized", 0.1, FVector(50, 0, 0), FVector(5, 0, 0), FVector::ZeroVector, uint8(MOVE_Walking)},
        {"unknown mode", 0.1, FVector(1, 0, 0), FVector(5, 0, 0), FVector::ZeroVector, uint8(200)},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        const uint64 Refused = Server->GetStats().RefusedCalls;
        const double Stamp = std::isfinite(C.StampAhead) ? ClientMovement().GetClientMoveTimeStamp() + C.StampAhead : C.StampAhead;
        ClientMovement().ServerMove(Stamp, C.Input, Here + C.Offset, C.Velocity, C.Mode);
        Pump(2);
        EXPECT_GT(Server->GetStats().RefusedCalls, Refused);
        EXPECT_TRUE(ServerLocation().Equals(Here, 0.1)) << ServerLocation().ToString();
    }
    // A sound move, then one stamped before it: the late one is dropped.
    const double Stamp = ClientMovement().GetClientMoveTimeStamp() + 0.1;
    ClientMovement().ServerMove(Stamp, FVector(1, 0, 0), Here + FVector(5, 0, 0), FVector(60, 0, 0), uint8(MOVE_Walking));
    ClientMovement().ServerMove(Stamp - 0.05, FVector(-1, 0, 0), Here + FVector(-5, 0, 0), FVector(-60, 0, 0), uint8(MOVE_Walking));
    Pump(2);
    EXPECT_TRUE(ServerLocation().Equals(Here + FVector(5, 0, 0), 0.5)) << ServerLocation().ToString();
    EXPECT_EQ(Server->GetConnections().size(), 2u);
    EXPECT_TRUE(Client->IsConnectedToServer());
    EXPECT_EQ(ServerMovement().GetNumRefusedClientMoves(), 0);
}

TEST_F(NetCharacterMovementTest, HostLaunchingThePlayersCharacterReachesTheClient)
{
    const double GroundZ = ClientLocation().Z;
    ServerWalker->LaunchCharacter(FVector(0, 0, 400), false, true);
    Pump(4);
    EXPECT_TRUE(ClientMovement().IsFalling());
    EXPECT_GT(ClientLocation().Z, GroundZ + 20.0);
    // It comes down on the client, and the host takes the flight as a sound move.
    Pump(40);
    EXPECT_TRUE(ClientMovement().IsMovingOnGround());
    EXPECT_NEAR(ClientLocation().Z, GroundZ, 1.0);
    EXPECT_TRUE(ServerLocation().Equals(ClientLocation(), 1.0)) << ServerLocation().ToString();
    EXPECT_EQ(ServerMovement().GetNumRefusedClientMoves(), 0);
}
