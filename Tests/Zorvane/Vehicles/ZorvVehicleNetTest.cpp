/*
 * Runs a host world and a client world side by side in one process and checks that a joined player
 * can use the host's machines and nothing more. The base fixture joins Ann, gives her a worker on
 * the host and puts a dumper on the ground; the excavator fixture adds diggable terrain and seats
 * her. Tests act through the client's copies, pump both worlds so that calls and state can cross,
 * and then compare the host's actors with their copies. Dumper, Worker and Digger are host actors;
 * CopyOf finds what the client has for them.
 */
#include "Engine/Net/NetTestSite.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

#include <gtest/gtest.h>

#include <limits>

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
// Thirty frames make a second, so Pump(60) is two seconds of play.
constexpr float FrameSeconds = 1.f / 30.f;

// A listening host and one client, Ann, with pointers that stay valid until TearDown drops the net
// site.
class ZorvVehicleNetTest : public ::testing::Test
{
protected:
    // The order matters: the host has its game mode and state before play begins, is given to the
    // net site next, and is running by the time the client joins. Whoever joins then gets a
    // controller of the class the game mode names.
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
        // The client has its own slab at the same place, since her worker also moves on her
        // machine and needs ground there.
        ClientWorld->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        ClientWorld->BeginPlay();
        Net->JoinWorld(ClientWorld, "Ann");
        // Gives the join a few frames to finish; the search below looks for the controller it
        // creates.
        Pump(4);
        for (AActor* Actor : HostWorld->GetActors())
        {
            // A controller on the host that has a player state but is not local belongs to a
            // joined player, and Ann is the sole one.
            if (auto* PC = Cast<APlayerController>(Actor); PC && IsValid(PC) && PC->GetPlayerState() && !PC->IsLocalController())
            {
                AnnOnHost = PC;
            }
        }
        ASSERT_NE(AnnOnHost, nullptr);
        Worker = HostWorld->SpawnActor<AZorvCharacter>(nullptr, FVector(0, -300, 110), FRotator());
        AnnOnHost->Possess(Worker);
        Dumper = HostWorld->SpawnActor<AZorvVehicle>(nullptr, FVector(0, 0, 110), FRotator());
        // Two seconds for the worker and the dumper, both spawned above the ground, to settle and
        // for their copies to reach the client.
        Pump(60);
    }

    // The net site was given both worlds, so it goes first and the purge then collects what it let
    // go.
    void TearDown() override
    {
        Net.reset();
        FObjectTable::Get().PurgeGarbage();
    }

    // Steps the host, then the client, by the same time. A call made on the client has to reach a
    // later host tick and its effect has to come back, so tests pump several frames before they
    // check.
    void Pump(int32 Frames)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            HostWorld->Tick(LEVELTICK_All, FrameSeconds);
            ClientWorld->Tick(LEVELTICK_All, FrameSeconds);
        }
    }

    // Looks the actor up on the one client there is. Tests assert the result, as a copy exists
    // there after replication has brought it.
    template <typename T> T* CopyOf(const T* HostActor) const { return Net->CopyOf<T>(*Net->Clients[0], HostActor); }

    UWorld* HostWorld = nullptr;
    UWorld* ClientWorld = nullptr;
    TUniquePtr<FNetTestSite> Net;
    // The host's controller for Ann, not the one on her own machine, which is found through
    // ClientWorld.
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

    // Called on the host's actors directly, so this test covers what follows from boarding and not
    // the request for it.
    Dumper->Interact(Worker);
    Pump(10);
    ASSERT_EQ(Copy->Driver.Get(), OwnWorker) << "the driver arrived";
    APlayerController* Local = Cast<APlayerController>(ClientWorld->GetFirstPlayerController());
    ASSERT_NE(Local, nullptr);
    EXPECT_EQ(Local->GetPawn(), Copy) << "the joined player's controls drive the dumper";
    EXPECT_TRUE(OwnWorker->IsHidden());

    // Ann holds the throttle on her machine; only her input calls reach the host.
    Copy->LocalThrottle = 1.f;
    // Two and a half seconds of throttle, then three of braking, long enough for the dumper to
    // come to rest before positions are compared.
    Pump(75);
    Copy->LocalThrottle = 0.f;
    Copy->bLocalBrake = true;
    Pump(90);
    // The dot product with the forward vector counts distance driven ahead in centimetres; sliding
    // sideways or settling on the ground adds nothing.
    const double Driven = (Dumper->GetActorLocation() - Start) | Dumper->GetActorForwardVector();
    EXPECT_GT(Driven, 300.0) << "the host's body moved under the client's throttle";
    // An up vector with Z above 0.95 is tilted by less than about 18 degrees, so the dumper is
    // still on its wheels.
    EXPECT_GT(Dumper->GetActorUpVector().Z, 0.95);
    EXPECT_TRUE(Dumper->bBrake);
    // Standing again, the client's copy sits where the host's body does, within a few cm.
    EXPECT_LT(Dumper->GetVelocity().Size(), 20.0);
    EXPECT_LT(FVector::Dist(Copy->GetActorLocation(), Dumper->GetActorLocation()), 5.0);

    Copy->ServerExit();
    Pump(20);
    EXPECT_EQ(Dumper->Driver.Get(), nullptr);
    // She left with the brake still held on her machine, so the host has to release it itself.
    EXPECT_FALSE(Dumper->bBrake) << "nobody left on the brake";
    EXPECT_EQ(Local->GetPawn(), OwnWorker) << "back on foot on her own machine";
    EXPECT_FALSE(OwnWorker->IsHidden());
    EXPECT_EQ(AnnOnHost->GetPawn(), Worker);
}

TEST_F(ZorvVehicleNetTest, AJoinedWorkerTakesABarrowPushesItAndLetsGo)
{
    // Spawned 110 cm in front of the worker, within reach.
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
        // Input is added again before each tick and pumped one frame at a time, as a held key
        // would do.
        OwnWorker->AddMovementInput(FVector(1, 0, 0));
        Pump(1);
    }
    Pump(10);
    EXPECT_GT(Barrow->GetActorLocation().X - Start.X, 150.0) << "pushed along";
    // Measured on the ground plane, as the worker's and the barrow's origins need not be at the
    // same height.
    EXPECT_LT(FVector::Dist2D(Barrow->GetActorLocation(), Worker->GetActorLocation()), 260.0) << "kept in front of her";
    EXPECT_LT(FVector::Dist(Copy->GetActorLocation(), Barrow->GetActorLocation()), 10.0) << "where the host has it";

    // The same call takes the barrow and lets go of it, depending on whether she is already
    // pushing.
    OwnWorker->ServerInteract(Copy);
    Pump(10);
    EXPECT_EQ(Barrow->Pusher.Get(), nullptr);
    EXPECT_EQ(Copy->Pusher.Get(), nullptr) << "letting go reached her machine";
}

namespace
{
/// The same crew with an excavator on the host's site ground (a small one; a bite needs the
/// site's terrain), which the joined worker drives.
class ZorvExcavatorNetTest : public ZorvVehicleNetTest
{
protected:
    // Builds on the base set-up, which must come first: the terrain and the excavator need the
    // host world, and boarding needs the worker.
    void SetUp() override
    {
        ZorvVehicleNetTest::SetUp();
        Registry = NewObject<UZorvContentRegistry>();
        Registry->EnsureLoaded();
        FActorSpawnParameters Params;
        // Construction is held back so that the registry and the site's bounds are in place when
        // FinishSpawning builds the terrain.
        Params.bDeferConstruction = true;
        AZorvSiteTerrain* Terrain = Cast<AZorvSiteTerrain>(HostWorld->SpawnActor(AZorvSiteTerrain::StaticClass(), nullptr, Params));
        ASSERT_NE(Terrain, nullptr);
        Terrain->ContentRegistry = Registry;
        // Flat ground, so a fixed aim point lies at a known depth and does not depend on surface
        // noise.
        Terrain->Config.SurfaceAmplitudeCm = 0.f;
        Terrain->Config.SiteMinVoxel = FIntVector(-32, -32, -32);
        Terrain->Config.SiteMaxVoxel = FIntVector(32, 32, 16);
        Terrain->Config.BorderChunks = 0;
        Terrain->FinishSpawning(FTransform(FVector(0, 2000, 0)));
        Digger = HostWorld->SpawnActor<AZorvExcavator>(nullptr, FVector(0, 1500, 110), FRotator());
        ASSERT_NE(Digger, nullptr);
        Pump(30);
        Copy = CopyOf(Digger);
        ASSERT_NE(Copy, nullptr);
        Digger->Interact(Worker);
        Pump(10);
        ASSERT_EQ(Copy->Driver.Get(), CopyOf(Worker)) << "the driver arrived";
        // Aimed into the site's ground (its surface lies a little below 0) in reach of the arm.
        Digger->AimTarget = FVector(300, 1600, -100);
    }
    // The registry is marked only after the base has dropped the worlds, whose terrain points at
    // it; the second purge then collects it.
    void TearDown() override
    {
        ZorvVehicleNetTest::TearDown();
        Registry->MarkAsGarbage();
        FObjectTable::Get().PurgeGarbage();
    }
    /// Frames of the host's 30 a second, the client's machine stepping ClientScale as far each;
    /// returns the bites the host took.
    int32 PumpCountingBites(int32 Frames, float ClientScale)
    {
        int32 Bites = 0;
        // A bite is seen by its due time moving on. The time is compared after each host frame, so
        // two bites in one frame would count as one.
        double LastBite = Digger->NextBiteAt;
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            HostWorld->Tick(LEVELTICK_All, FrameSeconds);
            ClientWorld->Tick(LEVELTICK_All, FrameSeconds * ClientScale);
            if (Digger->NextBiteAt != LastBite)
            {
                LastBite = Digger->NextBiteAt;
                ++Bites;
            }
        }
        return Bites;
    }

    UZorvContentRegistry* Registry = nullptr;
    AZorvExcavator* Digger = nullptr;
    AZorvExcavator* Copy = nullptr;
};
} // namespace

TEST_F(ZorvExcavatorNetTest, AJoinedDriverDigsAtTheHostsRateWhateverHisOwnClock)
{
    // Her machine's clock runs 3 % fast, so each of her once-an-interval requests reaches the
    // host a little before its bite is due.
    int32 Edits = 0;
    // Counts the ground edits apart from the bite timer, so a bite that changed no ground would
    // show as a difference.
    AZorvTerrainActor::FindTerrainActor(HostWorld)->OnOpAppliedDelegate.AddLambda([&Edits](const FZorvOp&, const FZorvOpResult&) { ++Edits; });
    Copy->OnDigPressed();
    // 270 frames are 9 s on the host and 9.27 s on the client. Her 0.9 s interval passes in about
    // 0.874 s of host time, so a request comes some 0.026 s early, less than one host frame.
    const int32 Bites = PumpCountingBites(270, 1.03f);
    Copy->OnDigReleased();
    // 9 s held: the bite at once, then one every 0.9 s (27 of the host's frames, or 28 when the
    // sum of frame times falls a hair short).
    EXPECT_GE(Bites, 10);
    // Bites at 0, 0.9 and so on up to 8.1 s make 10, and one more may fall at 9.0 s. At 28 frames
    // apart, 270 frames still hold 10.
    EXPECT_LE(Bites, 11);
    // An early request has to wait for its bite. Were it thrown away, the next would come most of
    // an interval later and the digging would slow down.
    EXPECT_EQ(Digger->DroppedDigRequests, 0);
    EXPECT_EQ(Edits, Bites) << "each bite is one edit of the host's ground";
    // Let go, nothing more is dug.
    Pump(10);
    // The ten frames before this let the release arrive and a waiting request play out, so the two
    // seconds counted here must be still.
    EXPECT_EQ(PumpCountingBites(60, 1.03f), 0);
}

TEST_F(ZorvExcavatorNetTest, TheLastDriversCallsAreRefusedOnceHeIsOut)
{
    Digger->CargoResource = Registry->FindResource(FName("Clay"));
    // A load is put in so that an emptying that got through would show.
    Digger->CargoLitres = 120.f;
    ASSERT_NE(Digger->CargoResource.Get(), nullptr);
    const float Loaded = Digger->CargoLitres;
    Copy->ServerExit();
    Pump(20);
    ASSERT_EQ(Digger->Driver.Get(), nullptr);
    // Taken after she is out, so changes made while she still drove do not count.
    const FVector Aim = Digger->AimTarget;
    const double NextBite = Digger->NextBiteAt;
    // Out of the seat, his machine still owns the excavator, and his calls still arrive.
    Copy->ServerSetAim(FVector(200, 1500, 0));
    Copy->ServerDig();
    Copy->ServerEmpty();
    Pump(20);
    EXPECT_EQ(Digger->AimTarget, Aim);
    EXPECT_EQ(Digger->NextBiteAt, NextBite) << "no bite";
    EXPECT_FLOAT_EQ(Digger->CargoLitres, Loaded) << "the bucket is not emptied";
    // The aim, dig and empty calls are each counted, which shows that they arrived and were turned
    // down, not lost on the way.
    EXPECT_EQ(Digger->RefusedDriverlessCalls, 3);
}

TEST_F(ZorvExcavatorNetTest, TheMachinesServerCallsRefuseHostileNumbersAndMachinesTheCallerDoesNotDrive)
{
    const float NanF = std::numeric_limits<float>::quiet_NaN();
    const float InfF = std::numeric_limits<float>::infinity();
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    AZorvVehicle* DumperCopy = CopyOf(Dumper);
    ASSERT_NE(DumperCopy, nullptr);
    // What a refused call must leave as it was, on both machines.
    const auto State = [this] {
        // The state is compared as text, since a NaN would never equal itself as a number but
        // prints as something different from the value before. The values are the host's, for both
        // the excavator and the dumper.
        return Str::Printf("aim %s load %.3f bite %.3f | dumper %s throttle %.3f steer %.3f brake %d tip %d lights %d",
                           Digger->AimTarget.ToString().c_str(), Digger->CargoLitres, Digger->NextBiteAt,
                           Dumper->Driver.Get() ? Dumper->Driver->GetName().c_str() : "-", Dumper->Throttle, Dumper->Steer, int32(Dumper->bBrake),
                           int32(Dumper->bDumpHeld), int32(Dumper->bLightsOn));
    };
    struct FCase
    {
        const char* Name;
        TFunction<void()> Send;
        /// Refused by the host's network layer (an object she does not drive): a strike.
        bool bStrike;
    };
    // Builds the calls for one seat at a time, as the same call may be allowed or refused
    // depending on what she drives. The lambdas hold references to this test's locals and are sent
    // before those go.
    const auto Tables = [&](bool bInTheDumper) {
        TArray<FCase> Cases;
        if (!bInTheDumper)
        {
            // The bad aims come from the rightful driver, so they pass the network layer and the
            // excavator itself turns them down without a strike. The dumper is not hers to call at
            // this point, so those calls stop earlier and cost one each.
            Cases = {
                {"excavator aim NaN", [&] { Copy->ServerSetAim(FVector(Nan, 1500, 0)); }, false},
                {"excavator aim infinite", [&] { Copy->ServerSetAim(FVector(0, Inf, 0)); }, false},
                {"excavator aim minus infinity", [&] { Copy->ServerSetAim(FVector(0, 1500, -Inf)); }, false},
                {"excavator aim 1e30 away", [&] { Copy->ServerSetAim(FVector(1e30, 1500, 0)); }, false},
                {"excavator aim 1e30 below", [&] { Copy->ServerSetAim(FVector(300, 1600, -1e30)); }, false},
                {"the dumper's pedals while driving the excavator", [&] { DumperCopy->ServerSetInput(1.f, 1.f, true); }, true},
                {"the dumper's tip lever", [&] { DumperCopy->ServerDump(true); }, true},
                {"the dumper's lights", [&] { DumperCopy->ServerSetLights(true); }, true},
                {"leaving the dumper", [&] { DumperCopy->ServerExit(); }, true},
            };
        }
        else
        {
            // One bad number refuses the whole call: the first two rows also ask for the brake,
            // and it must stay off. The excavator calls still arrive from her machine after she
            // leaves the seat, so they are refused there and are not strikes.
            Cases = {
                {"throttle NaN", [&] { DumperCopy->ServerSetInput(NanF, 0.f, true); }, false},
                {"steer infinite", [&] { DumperCopy->ServerSetInput(0.5f, InfF, true); }, false},
                {"throttle minus infinity", [&] { DumperCopy->ServerSetInput(-InfF, 0.f, false); }, false},
                {"the excavator's aim once out of it", [&] { Copy->ServerSetAim(FVector(300, 1600, -100)); }, false},
                {"the excavator's dig once out of it", [&] { Copy->ServerDig(); }, false},
                {"the excavator's tip once out of it", [&] { Copy->ServerEmpty(); }, false},
            };
        }
        return Cases;
    };
    Digger->CargoResource = Registry->FindResource(FName("Clay"));
    Digger->CargoLitres = 120.f;
    uint64 Strikes = Net->Server->GetStats().RefusedCalls;
    // The excavator comes first because the fixture has already seated her in it.
    for (const bool bInTheDumper : {false, true})
    {
        if (bInTheDumper)
        {
            Copy->ServerExit();
            Pump(20);
            ASSERT_EQ(Digger->Driver.Get(), nullptr);
            Dumper->Interact(Worker);
            Pump(20);
            ASSERT_EQ(Dumper->Driver.Get(), Worker);
            // Her pedals reach the host; then she lets go of them.
            DumperCopy->LocalThrottle = 0.25f;
            Pump(6);
            // Shows that the path from her pedals to the host works, so an unchanged state below
            // means a refusal and not a dead connection.
            ASSERT_FLOAT_EQ(Dumper->Throttle, 0.25f) << "an honest input goes through";
            DumperCopy->LocalThrottle = 0.f;
            Pump(6);
            // Read again, so that whatever was counted while she changed seats is not charged to
            // the cases that follow.
            Strikes = Net->Server->GetStats().RefusedCalls;
        }
        for (const FCase& C : Tables(bInTheDumper))
        {
            SCOPED_TRACE(C.Name);
            // Taken per case, so a failure points at the call that caused it and not at an earlier
            // one.
            const FString Before = State();
            C.Send();
            Pump(4);
            EXPECT_EQ(State(), Before);
            Strikes += C.bStrike ? 1u : 0u;
            // The total must match exactly: a refusal meant to stay free of strikes fails here
            // just as a missing strike does.
            EXPECT_EQ(Net->Server->GetStats().RefusedCalls, Strikes);
        }
    }
    // Three aims that are not finite and two at 1e30; the aim sent from outside the seat is
    // counted as driverless instead.
    EXPECT_EQ(Digger->RefusedAims, 5) << "each aim off the site counted";
    EXPECT_EQ(Digger->RefusedDriverlessCalls, 3);
    EXPECT_FLOAT_EQ(Digger->CargoLitres, 120.f);
}
