/*
 * Plays a host world and a client world in one process and checks what crosses between them:
 * logins, controllers, HUDs, the host's clock, actors and dormancy. The fixture starts the host
 * first, puts a site over it, joins a client named Ann and steps the worlds until she is in. From
 * there a test changes something on the host, or shuts the client down, pumps frames, and reads
 * the result in the other world. A change reaches the other world only through those ticks, so a
 * check made before pumping sees the old state.
 */
#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Net/NetTestSite.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/Actor.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/HUD.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

// A replicated actor for the tests. Litres is declared as a property and travels; Seen is not
// declared, so it stays with the copy that filled it and shows which values that copy was notified
// of.
class ANetTestCrate : public AActor
{
    ZCLASS(ANetTestCrate, AActor, Engine)
public:
    ANetTestCrate()
    {
        bReplicates = true;
        // The root component carries the location that the spawn and movement checks compare.
        RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    }
    int32 Litres = 0;
    TArray<int32> Seen;
    // Records Litres as it stands when the notify runs, so a list of {5} shows both that the new
    // value was already in place and that the notify ran once.
    void OnRep_Litres() { Seen.push_back(Litres); }
    static void DeclareProperties(TPropertyBuilder<ANetTestCrate>& P) { ZPROP(P, Litres).RepNotify(&ANetTestCrate::OnRep_Litres); }
};
ZCLASS_IMPL(ANetTestCrate)

/// The site's HUD, and another one the host may switch a player to.
class ANetTestSiteHUD : public AHUD
{
    ZCLASS(ANetTestSiteHUD, AHUD, Engine)
};
ZCLASS_IMPL(ANetTestSiteHUD)
class ANetTestLockerHUD : public AHUD
{
    ZCLASS(ANetTestLockerHUD, AHUD, Engine)
};
ZCLASS_IMPL(ANetTestLockerHUD)

namespace
{
class NetWorldBindingTest : public ::testing::Test
{
protected:
    // The order matters: the site expects a host world that is already playing, and the game mode
    // must be set and started before anybody can log in through it.
    void SetUp() override
    {
        ServerWorld = UWorld::CreateWorld(nullptr, FName("L_NetBindHost"), NM_ListenServer);
        GameMode = ServerWorld->SpawnActor<AGameModeBase>();
        // Set before Ann joins, because her first HUD is made from this class.
        GameMode->HUDClass = ANetTestSiteHUD::StaticClass();
        ServerWorld->SetGameMode(GameMode);
        FString Error;
        GameMode->InitGame("L_NetBindHost", "", Error);
        GameMode->InitGameState();
        ServerWorld->BeginPlay();
        // The site owns the driver and the binding that ties it to the host world. Server is only
        // a borrowed pointer into it.
        Net = std::make_unique<FNetTestSite>(ServerWorld);
        Server = Net->Server.get();

        ClientWorld = UWorld::CreateWorld(nullptr, FName("L_NetBindClient"), NM_Client);
        ClientWorld->BeginPlay();
        // JoinWorld only starts the join; the pump that follows carries it through. The driver
        // pointer stays good until Net is reset, since the site keeps the client entry on the
        // heap.
        Client = Net->JoinWorld(ClientWorld, "Ann").Driver.get();
        Pump();
    }
    void TearDown() override
    {
        // Dropping the site ends the host world and the worlds of its clients, so the purge comes
        // after it and can free what they left. The fixture's raw pointers must not be used past
        // this point.
        Net.reset();
        FObjectTable::Get().PurgeGarbage();
    }
    // Ticks the worlds directly, and their bindings tick the drivers. The default of 4 frames is
    // about 0.13 seconds of play. The site's own Pump is not used, so the clock it gives the
    // drivers for timing stalls stands still in these tests.
    void Pump(int32 Frames = 4)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            ServerWorld->Tick(LEVELTICK_All, 1.f / 30.f);
            ClientWorld->Tick(LEVELTICK_All, 1.f / 30.f);
        }
    }
    // Collects the world's live actors of type T, subclasses included, in the order the world
    // lists them.
    template <typename T> TArray<T*> ActorsOf(UWorld* World)
    {
        TArray<T*> Result;
        for (AActor* Actor : World->GetActors())
        {
            // The cast drops actors of other types, and IsValid drops those already ended but
            // still listed, so a count after a destroy does not include them.
            if (T* Typed = Cast<T>(Actor); Typed && IsValid(Typed))
            {
                Result.push_back(Typed);
            }
        }
        return Result;
    }

    // Owns the drivers and bindings; the pointers below it are borrowed.
    TUniquePtr<FNetTestSite> Net;
    UWorld* ServerWorld = nullptr;
    UWorld* ClientWorld = nullptr;
    AGameModeBase* GameMode = nullptr;
    FNetDriver* Server = nullptr;
    FNetDriver* Client = nullptr;
};
} // namespace

TEST_F(NetWorldBindingTest, JoinerGetsItsOwnControllerThroughTheGameMode)
{
    // The fixture makes no local player for the host, so the count is Ann alone.
    EXPECT_EQ(GameMode->GetNumPlayers(), 1);
    const TArray<APlayerController*> ServerControllers = ActorsOf<APlayerController>(ServerWorld);
    ASSERT_EQ(ServerControllers.size(), 1u);
    EXPECT_TRUE(ServerControllers[0]->HasAuthority());
    EXPECT_FALSE(ServerControllers[0]->IsLocalController());

    const TArray<APlayerController*> ClientControllers = ActorsOf<APlayerController>(ClientWorld);
    ASSERT_EQ(ClientControllers.size(), 1u);
    // The two controllers are separate objects in separate worlds; the shared name shows that one
    // is the copy of the other.
    EXPECT_EQ(ClientControllers[0]->GetFName(), ServerControllers[0]->GetFName());
    EXPECT_TRUE(ClientControllers[0]->IsLocalController());
    EXPECT_FALSE(ClientControllers[0]->HasAuthority());
    // The owning client gets the autonomous role, unlike the crate further down, whose copy is a
    // simulated proxy.
    EXPECT_EQ(ClientControllers[0]->GetLocalRole(), ROLE_AutonomousProxy);
    EXPECT_EQ(ClientWorld->GetNetMode(), NM_Client);

    // The host's game state and the player's state arrive and are wired up.
    AGameStateBase* State = ClientWorld->GetGameState();
    ASSERT_NE(State, nullptr);
    EXPECT_FALSE(State->HasAuthority());
    ASSERT_EQ(State->PlayerArray.size(), 1u);
    EXPECT_EQ(State->PlayerArray[0]->GetPlayerName(), "Ann");

    // The leave is started on the client's side, and the host learns of it while pumping.
    Client->Shutdown();
    Pump();
    EXPECT_EQ(GameMode->GetNumPlayers(), 0);
    EXPECT_TRUE(ActorsOf<APlayerController>(ServerWorld).empty());
}

TEST_F(NetWorldBindingTest, AJoinersOwnMachineMakesTheGameModesHUD)
{
    const TArray<APlayerController*> ServerControllers = ActorsOf<APlayerController>(ServerWorld);
    const TArray<APlayerController*> ClientControllers = ActorsOf<APlayerController>(ClientWorld);
    ASSERT_EQ(ServerControllers.size(), 1u);
    ASSERT_EQ(ClientControllers.size(), 1u);
    // The HUD is the joiner's alone: none on the host, the site's on the player's machine.
    EXPECT_EQ(ServerControllers[0]->GetHUD(), nullptr);
    EXPECT_TRUE(ActorsOf<AHUD>(ServerWorld).empty());
    AHUD* HUD = ClientControllers[0]->GetHUD();
    ASSERT_NE(HUD, nullptr);
    // The exact class is compared, so a plain AHUD would not pass for the one set on the game
    // mode.
    EXPECT_EQ(HUD->GetClass(), ANetTestSiteHUD::StaticClass());
    EXPECT_EQ(HUD->GetOwningPlayerController(), ClientControllers[0]);
    EXPECT_EQ(HUD->GetWorld(), ClientWorld);
    EXPECT_EQ(ActorsOf<AHUD>(ClientWorld).size(), 1u);

    // The host switching that player's HUD later replaces it over there.
    ServerControllers[0]->ClientSetHUD(ANetTestLockerHUD::StaticClass());
    // The host-side call only sends the request; the client swaps its HUD during these frames.
    Pump();
    ASSERT_NE(ClientControllers[0]->GetHUD(), nullptr);
    EXPECT_EQ(ClientControllers[0]->GetHUD()->GetClass(), ANetTestLockerHUD::StaticClass());
    // The search for AHUD finds both test classes, so a count of one means the old HUD went when
    // the new one came.
    EXPECT_EQ(ActorsOf<AHUD>(ClientWorld).size(), 1u);
    EXPECT_TRUE(ActorsOf<AHUD>(ServerWorld).empty());
}

namespace
{
/// The player-controller warnings written while it is attached.
class FControllerWarnings final : public FOutputDevice
{
public:
    // Listens from construction to destruction. Copying is barred so that each registration has
    // exactly one removal.
    FControllerWarnings() { FLog::AddOutputDevice(this); }
    ~FControllerWarnings() override { FLog::RemoveOutputDevice(this); }
    FControllerWarnings(const FControllerWarnings&) = delete;
    FControllerWarnings& operator=(const FControllerWarnings&) = delete;
    void Serialize(const FLogLine& Line) override
    {
        // Keeps only refusals of a HUD class, so unrelated warnings logged in the same frames do
        // not upset the count.
        if (Line.Verbosity == ELogVerbosity::Warning && Str::Contains(Line.Message, "Refused the HUD class"))
        {
            Lines.push_back(Line.Message);
        }
    }
    TArray<FString> Lines;
};
} // namespace

// Sends ClientSetHUD with hand-written arguments, since the typed call takes a class and could not
// carry most of these names.
TEST_F(NetWorldBindingTest, AHUDCallNamingNoHUDClassIsRefusedAndTheHUDStays)
{
    const TArray<APlayerController*> ServerControllers = ActorsOf<APlayerController>(ServerWorld);
    const TArray<APlayerController*> ClientControllers = ActorsOf<APlayerController>(ClientWorld);
    ASSERT_EQ(ServerControllers.size(), 1u);
    ASSERT_EQ(ClientControllers.size(), 1u);
    AHUD* Before = ClientControllers[0]->GetHUD();
    ASSERT_NE(Before, nullptr);
    // The registry's record of the function is what RouteCall needs to send it without going
    // through the method.
    const FNetFunction* Call = FNetFunctionRegistry::Find(APlayerController::StaticClass(), FName("ClientSetHUD"));
    ASSERT_NE(Call, nullptr);
    EXPECT_EQ(Call->Kind, ENetFunctionKind::Client);
    EXPECT_EQ(Call->Reliability, ENetReliability::Reliable);

    // What a broken or hostile host could name: classes that are no HUD (a plain actor, the game
    // mode), one this build lacks, nothing, and a name with a control character in it.
    const char* Bogus[] = {"/Script/Engine.Actor", "/Script/Engine.GameModeBase", "/Script/Nowhere.NoSuchHUD", "", "no\x01such"};
    for (const char* Path : Bogus)
    {
        // A fresh listener for each path, so the count of one below belongs to that path alone.
        FControllerWarnings Warnings;
        TArray<uint8> Arguments;
        FArchiveWriter Ar(Arguments);
        // The class argument travels as its path name in a string. The accepted call at the end is
        // written the same way, which shows that the refusals come from the names and not from the
        // encoding.
        NetPrivate::WriteArguments(Ar, FString(Path));
        // Routing succeeds even for a bad name: the host sends it on, and the refusal happens at
        // the client.
        EXPECT_TRUE(Server->RouteCall(ServerControllers[0], *Call, Arguments)) << Path;
        Pump();
        // Compares the object itself, so replacing the HUD with another of the same class would
        // fail too.
        EXPECT_EQ(ClientControllers[0]->GetHUD(), Before) << Path;
        EXPECT_FALSE(Before->IsActorBeingDestroyed()) << Path;
        EXPECT_EQ(ActorsOf<AHUD>(ClientWorld).size(), 1u) << Path;
        EXPECT_EQ(Warnings.Lines.size(), 1u) << Path;
        // The client stays in the game.
        EXPECT_TRUE(Client->IsConnectedToServer()) << Path;
    }
    // The same call with a HUD class is taken.
    TArray<uint8> Arguments;
    FArchiveWriter Ar(Arguments);
    // Class paths leave out the C++ prefix: ANetTestLockerHUD is named NetTestLockerHUD here.
    NetPrivate::WriteArguments(Ar, FString("/Script/Engine.NetTestLockerHUD"));
    Server->RouteCall(ServerControllers[0], *Call, Arguments);
    Pump();
    ASSERT_NE(ClientControllers[0]->GetHUD(), nullptr);
    EXPECT_EQ(ClientControllers[0]->GetHUD()->GetClass(), ANetTestLockerHUD::StaticClass());
}

TEST_F(NetWorldBindingTest, TheClientKnowsTheHostsClock)
{
    AGameStateBase* Host = ServerWorld->GetGameState();
    AGameStateBase* Copy = ClientWorld->GetGameState();
    ASSERT_NE(Host, nullptr);
    ASSERT_NE(Copy, nullptr);
    // The host's clock runs ahead of the client's by the seconds it played alone.
    ServerWorld->Tick(LEVELTICK_All, 5.f);
    // Thirty frames are about one second, enough for the host's report to arrive after the jump.
    Pump(30);
    const double HostNow = Host->GetServerWorldTimeSeconds();
    EXPECT_GT(HostNow, 5.0);
    EXPECT_NEAR(Copy->GetServerWorldTimeSeconds(), HostNow, 0.2);
    // The host has played about 0.13 + 5 + 1 = 6.13 seconds and the client about 1.13. The gap of
    // 5 shows that the copy's reading is not just the client's own world time.
    EXPECT_GT(std::abs(ClientWorld->GetTimeSeconds() - HostNow), 4.0);
    // Between the host's reports the client's reading moves on with its own frames.
    const double Before = Copy->GetServerWorldTimeSeconds();
    // Only the client is ticked, so no new report from the host can account for the advance.
    ClientWorld->Tick(LEVELTICK_All, 1.f / 30.f);
    EXPECT_GT(Copy->GetServerWorldTimeSeconds(), Before);
}

TEST_F(NetWorldBindingTest, ReplicatedActorsSpawnChangeAndGo)
{
    FActorSpawnParameters Params;
    // Deferring leaves room to set Litres before the spawn is finished, so the client's first
    // value is 5 and not the default 0.
    Params.bDeferConstruction = true;
    ANetTestCrate* Crate = Cast<ANetTestCrate>(ServerWorld->SpawnActor(ANetTestCrate::StaticClass(), nullptr, Params));
    ASSERT_NE(Crate, nullptr);
    Crate->Litres = 5;
    FTransform Where;
    Where.SetLocation(FVector(100.0, 200.0, 300.0));
    Crate->FinishSpawning(Where);
    Pump();

    TArray<ANetTestCrate*> Copies = ActorsOf<ANetTestCrate>(ClientWorld);
    ASSERT_EQ(Copies.size(), 1u);
    ANetTestCrate* Copy = Copies[0];
    EXPECT_EQ(Copy->Litres, 5);
    EXPECT_EQ(Copy->Seen, (TArray<int32>{5}));
    EXPECT_EQ(Copy->GetLocalRole(), ROLE_SimulatedProxy);
    EXPECT_FALSE(Copy->HasAuthority());
    EXPECT_TRUE(Crate->HasAuthority());
    // The location comes with the spawn itself, though this crate does not replicate its movement
    // yet.
    EXPECT_EQ(Copy->GetActorTransform().GetLocation(), FVector(100.0, 200.0, 300.0));

    Crate->NetUpdateFrequency = 1.f;
    // Forty frames are about 1.33 seconds, longer than the new one-second period.
    Pump(40); // let the slower schedule settle
    Crate->Litres = 9;
    // Two frames are about 0.07 seconds, well inside that period, so the 9 is not yet due.
    Pump(2);
    EXPECT_EQ(Copy->Litres, 5);
    // Sends the pending 9 without waiting for the slow schedule.
    Crate->ForceNetUpdate();
    Pump(2);
    EXPECT_EQ(Copy->Litres, 9);

    // Movement travels only for actors that replicate it.
    Crate->NetUpdateFrequency = 30.f;
    Crate->ForceNetUpdate(); // back on the fast schedule from the next frame
    Crate->SetActorLocation(FVector(5.0, 6.0, 7.0));
    Pump();
    EXPECT_EQ(Copy->GetActorTransform().GetLocation(), FVector(100.0, 200.0, 300.0));
    // From here the location is replicated; the earlier move to (5, 6, 7) never showed on the
    // copy.
    Crate->SetReplicateMovement(true);
    Crate->SetActorLocation(FVector(8.0, 9.0, 10.0));
    Pump();
    EXPECT_EQ(Copy->GetActorTransform().GetLocation(), FVector(8.0, 9.0, 10.0));

    Crate->Destroy();
    Pump();
    EXPECT_TRUE(ActorsOf<ANetTestCrate>(ClientWorld).empty());
}

TEST_F(NetWorldBindingTest, LeavingPlayersPawnGoesAfterTheGameModesLogout)
{
    const TArray<APlayerController*> Controllers = ActorsOf<APlayerController>(ServerWorld);
    ASSERT_EQ(Controllers.size(), 1u);
    APawn* Worker = ServerWorld->SpawnActor<APawn>();
    ASSERT_NE(Worker, nullptr);
    Controllers[0]->Possess(Worker);
    ASSERT_EQ(Controllers[0]->GetPawn(), Worker);
    // Another pawn of the site, no player's, stays.
    APawn* Spare = ServerWorld->SpawnActor<APawn>();
    // Weak handles, because the pawn may be freed while pumping and a raw pointer would then
    // dangle.
    const TWeakObjectPtr<APawn> WeakWorker(Worker);
    const TWeakObjectPtr<APawn> WeakSpare(Spare);

    Client->Shutdown();
    Pump();
    EXPECT_TRUE(ActorsOf<APlayerController>(ServerWorld).empty());
    // Either outcome counts as gone: the handle reads null, or the pawn is still there but being
    // destroyed. The null test comes first, so the handle is not followed when empty.
    EXPECT_TRUE(!WeakWorker.IsValid() || WeakWorker->IsActorBeingDestroyed());
    ASSERT_TRUE(WeakSpare.IsValid());
    EXPECT_FALSE(WeakSpare->IsActorBeingDestroyed());
}

TEST_F(NetWorldBindingTest, ADormantActorSendsItsLastStateThenOnlyWhenFlushedOrWoken)
{
    ANetTestCrate* Crate = ServerWorld->SpawnActor<ANetTestCrate>();
    Crate->Litres = 1;
    Pump();
    TArray<ANetTestCrate*> Copies = ActorsOf<ANetTestCrate>(ClientWorld);
    ASSERT_EQ(Copies.size(), 1u);
    ANetTestCrate* Copy = Copies[0];

    // Going dormant sends the state it goes dormant with.
    Crate->Litres = 2;
    // Litres is changed before this call, and the copy must still receive the 2.
    Crate->SetNetDormancy(DORM_DormantAll);
    Pump();
    EXPECT_EQ(Copy->Litres, 2);
    // Then changes stay on the host, even when an update is forced...
    Crate->Litres = 3;
    Crate->ForceNetUpdate();
    Pump();
    EXPECT_EQ(Copy->Litres, 2);
    // ...until a flush sends them once, and it stays dormant afterwards.
    Crate->FlushNetDormancy();
    Pump();
    EXPECT_EQ(Copy->Litres, 3);
    // Shows that the flush was a single send: this 4 stays on the host and Ann's copy keeps 3.
    Crate->Litres = 4;
    Pump();
    EXPECT_EQ(Copy->Litres, 3);
    // A client joining later still gets the actor as it is now.
    UWorld* Late = UWorld::CreateWorld(nullptr, FName("L_NetBindLate"), NM_Client);
    Late->BeginPlay();
    // The site now also ends Late's world when it is reset in TearDown.
    Net->JoinWorld(Late, "Bo");
    // The fixture's Pump knows only Ann's world, so the three worlds are stepped by hand here.
    for (int32 Frame = 0; Frame < 6; ++Frame)
    {
        ServerWorld->Tick(LEVELTICK_All, 1.f / 30.f);
        ClientWorld->Tick(LEVELTICK_All, 1.f / 30.f);
        Late->Tick(LEVELTICK_All, 1.f / 30.f);
    }
    TArray<ANetTestCrate*> LateCopies = ActorsOf<ANetTestCrate>(Late);
    ASSERT_EQ(LateCopies.size(), 1u);
    // Bo gets the current 4 while Ann's copy still holds 3: a first send to a new client does not
    // wait for a flush.
    EXPECT_EQ(LateCopies[0]->Litres, 4);
    // Woken, it is sent at its rate again.
    Crate->SetNetDormancy(DORM_Awake);
    Pump();
    // The 4 set during dormancy was not lost; it reaches Ann once the crate is awake.
    EXPECT_EQ(Copy->Litres, 4);
    Crate->Litres = 5;
    Pump();
    EXPECT_EQ(Copy->Litres, 5);
}
