/*
 * Drives the engine through opening, replacing and refusing maps, using small JSON maps written to
 * a temporary content directory for each test. SetUp points the content path there before the
 * engine starts; TearDown shuts the engine down, restores the path and purges its objects. The
 * tests load a map, then read back the world, its game mode, actors and local player, along with a
 * shared journal of actor events. LoadMap acts at once, while requested travel waits for the next
 * engine tick. Option parsing is checked separately, without an engine.
 */
#include "WorldTestActors.h"

#include "Engine/Core/CoreDelegates.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/Character.h"
#include "Engine/World/Engine.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameInstanceSubsystem.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/GameSession.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerStart.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

// Records what the engine passes to a game mode, so a test can compare it with the URL it opened.
// Each override also calls Super, because the session, the login and the start of play that the
// tests look at come from the base class.
class AMapTestGameMode : public AGameModeBase
{
    ZCLASS(AMapTestGameMode, AGameModeBase, Engine)
public:
    // The load test fetches the player's pawn as an ACharacter, so the default pawn has to be one.
    AMapTestGameMode() { DefaultPawnClass = ACharacter::StaticClass(); }
    FString SeenMap;
    FString SeenOptions;
    bool bStartedPlay = false;
    int32 Logins = 0;
    void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override
    {
        Super::InitGame(MapName, Options, ErrorMessage);
        SeenMap = MapName;
        SeenOptions = Options;
    }
    void PostLogin(APlayerController* NewPlayer) override
    {
        ++Logins;
        Super::PostLogin(NewPlayer);
    }
    void StartPlay() override
    {
        bStartedPlay = true;
        Super::StartPlay();
    }
};
ZCLASS_IMPL(AMapTestGameMode)

class UMapTestInstanceSubsystem : public UGameInstanceSubsystem
{
    // The travel test compares this subsystem's address before and after a map change, to show
    // that it lives with the game instance and not with a world.
    ZCLASS(UMapTestInstanceSubsystem, UGameInstanceSubsystem, Engine)
public:
    int32 Worlds = 0;
};
ZCLASS_IMPL(UMapTestInstanceSubsystem)

namespace
{
class MapTravelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The content path is shared by the whole process, so the old one is kept for TearDown to
        // put back.
        OldContentDir = FPaths::ContentDir();
        FPaths::SetContentDir(Content.Get());
        // The last two entries are bad on purpose: a class that does not exist, and a number where
        // Label wants a string. The map must load in spite of them. The two good actors also cover
        // both ways to write a location, as named fields and as an array.
        WriteMap("T_One", R"({
            "GameMode": "/Script/Engine.MapTestGameMode",
            "Actors": [
                { "Class": "/Script/Engine.PlayerStart", "Name": "Start",
                  "Transform": { "Location": { "X": 10, "Y": 20, "Z": 30 }, "Rotation": { "Yaw": 90 } } },
                { "Class": "/Script/Engine.WorldTestActor", "Name": "Placed",
                  "Transform": { "Location": [100, 0, 0] }, "Properties": { "Label": "FromMap" } },
                { "Class": "/Script/Engine.NoSuchActor" },
                { "Class": "/Script/Engine.WorldTestActor", "Properties": { "Label": 5 } }
            ]
        })");
        WriteMap("T_Two", R"({ "Actors": [ { "Class": "/Script/Engine.WorldTestActor", "Properties": { "Label": "Second" } } ] })");
        // The closing brace is missing, so this is not valid JSON whatever the value of GameMode.
        WriteMap("T_Broken", R"({ "GameMode": 42 )");
        // The journal outlives a single test, so entries from an earlier one are dropped before
        // this engine runs.
        WorldTestJournal::Journal().clear();
        Engine = NewObject<UEngine>();
        Engine->Init();
    }
    void TearDown() override
    {
        if (Engine)
        {
            // Some tests have already shut the engine down by now. That is allowed: a repeated
            // Shutdown does not announce the exit again.
            Engine->Shutdown();
            Engine->MarkAsGarbage();
        }
        FPaths::SetContentDir(OldContentDir);
        // Purging comes after the mark above, so that this test's engine does not linger into the
        // next test.
        FObjectTable::Get().PurgeGarbage();
    }
    void WriteMap(const FString& Name, const FString& Json)
    {
        FFileManager::Get().MakeDirectory(Content.Get() + "/Zorvane/Maps", true);
        // ASSERT_TRUE returns from this helper only. A failed write marks the test as failed, but
        // SetUp still goes on to the next step.
        ASSERT_TRUE(FFileManager::Get().SaveStringToFile(Json, Content.Get() + "/Zorvane/Maps/" + Name + ".json"));
    }
    // Searches by the Label property, not by the actor's name, and returns the first match or
    // null. Looking for "Unset" finds an actor whose label was never applied.
    AWorldTestActor* FindPlaced(UWorld* World, const FString& Label)
    {
        for (AWorldTestActor* Actor : TActorRange<AWorldTestActor>(World))
        {
            if (Actor->Label == Label)
            {
                return Actor;
            }
        }
        return nullptr;
    }

    // As a member it is destroyed after TearDown has run, when the content path no longer points
    // into it.
    FScopedTempDir Content;
    FString OldContentDir;
    // A plain pointer to an object from NewObject: it is given up with MarkAsGarbage and a purge,
    // never with delete.
    UEngine* Engine = nullptr;
};
} // namespace

TEST_F(MapTravelTest, AMapLoadsWithItsGameModeActorsAndTravelOptions)
{
    FString Error;
    // The text before the first ? is the map name. The rest reaches InitGame unchanged, leading ?
    // included; "listen" selects the net mode and MaxPlayers=3 ends up in the game session.
    ASSERT_TRUE(Engine->LoadMap("T_One?listen?new?seed=42?MaxPlayers=3", Error)) << Error;
    UWorld* World = Engine->GetCurrentWorld();
    ASSERT_NE(World, nullptr);
    EXPECT_EQ(World->GetMapName(), "T_One");
    EXPECT_EQ(World->GetNetMode(), NM_ListenServer);
    EXPECT_TRUE(World->HasBegunPlay());

    AMapTestGameMode* GameMode = World->GetAuthGameMode<AMapTestGameMode>();
    ASSERT_NE(GameMode, nullptr);
    EXPECT_EQ(GameMode->SeenMap, "T_One");
    EXPECT_EQ(GameMode->SeenOptions, "?listen?new?seed=42?MaxPlayers=3");
    // Option names ignore case: "SEED" finds seed=42.
    EXPECT_EQ(UGameplayStatics::ParseOption(GameMode->SeenOptions, "SEED"), "42");
    EXPECT_TRUE(UGameplayStatics::HasOption(GameMode->SeenOptions, "listen"));
    EXPECT_TRUE(GameMode->bStartedPlay);
    EXPECT_EQ(GameMode->GameSession->MaxPlayers, 3);
    EXPECT_EQ(World->GetGameState(), GameMode->GameState.Get());

    AWorldTestActor* Placed = FindPlaced(World, "FromMap");
    ASSERT_NE(Placed, nullptr) << "the properties were applied";
    EXPECT_EQ(Placed->SeenAtConstruction, "FromMap") << "before construction finished";
    EXPECT_EQ(Placed->GetActorLocation(), FVector(100.0, 0.0, 0.0));
    EXPECT_EQ(Placed->GetName(), "Placed");
    EXPECT_TRUE(Placed->HasActorBegunPlay());
    EXPECT_NE(FindPlaced(World, "Unset"), nullptr) << "a bad property value keeps the default; the actor still loads";

    // The local player logged in, got a state in the game state and a pawn at the start.
    APlayerController* PC = World->GetFirstPlayerController();
    ASSERT_NE(PC, nullptr);
    EXPECT_TRUE(PC->IsLocalController());
    EXPECT_EQ(GameMode->Logins, 1);
    EXPECT_EQ(GameMode->GetNumPlayers(), 1);
    ASSERT_NE(PC->GetPlayerState(), nullptr);
    EXPECT_EQ(World->GetGameState()->PlayerArray.size(), 1u);
    ACharacter* Pawn = PC->GetPawn<ACharacter>();
    ASSERT_NE(Pawn, nullptr);
    EXPECT_EQ(Pawn->GetController(), PC);
    EXPECT_EQ(Pawn->GetActorLocation(), FVector(10.0, 20.0, 30.0));
    // The player start's yaw of 90 must reach the controller's view, not just place the pawn. The
    // tolerance leaves room for rounding in the rotation.
    EXPECT_NEAR(PC->GetControlRotation().Yaw, 90.0, 1e-9);
    EXPECT_NE(PC->GetHUD(), nullptr);
    EXPECT_EQ(UGameplayStatics::GetPlayerCharacter(World, 0), Pawn);
}

TEST_F(MapTravelTest, AbsoluteTravelEndsTheFirstMapAndKeepsTheGameInstance)
{
    FString Error;
    ASSERT_TRUE(Engine->LoadMap("T_One", Error)) << Error;
    UGameInstance* Instance = Engine->GetGameInstance();
    UMapTestInstanceSubsystem* Subsystem = Instance->GetSubsystem<UMapTestInstanceSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    // Weak pointers, because the tick below destroys both objects: these then read as null, where
    // plain pointers would dangle.
    TWeakObjectPtr<UWorld> FirstWorld(Engine->GetCurrentWorld());
    TWeakObjectPtr<AWorldTestActor> FirstActor(FindPlaced(Engine->GetCurrentWorld(), "FromMap"));
    AWorldTestActor* Raw = FirstActor.Get();
    ASSERT_NE(Raw, nullptr);

    // This only queues the travel. The options are given without a leading ? and still arrive as
    // an option of the new world's URL.
    UGameplayStatics::OpenLevel(Engine->GetCurrentWorld(), "T_Two", true, "slapstick=off");
    EXPECT_TRUE(Engine->HasPendingTravel());
    EXPECT_EQ(FirstWorld.Get(), Engine->GetCurrentWorld()) << "travel waits for the end of the frame";
    // Cleared here so that the entry searched for below can only come from the travel itself.
    WorldTestJournal::Journal().clear();
    Engine->Tick(0.016f);

    EXPECT_EQ(FirstWorld.Get(), nullptr);
    EXPECT_EQ(FirstActor.Get(), nullptr);
    const TArray<FString>& Journal = WorldTestJournal::Journal();
    EXPECT_NE(std::find(Journal.begin(), Journal.end(), "EndPlay:FromMap:LevelTransition"), Journal.end());
    UWorld* Second = Engine->GetCurrentWorld();
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->GetMapName(), "T_Two");
    EXPECT_EQ(Second->GetAuthGameMode()->GetClass(), AGameModeBase::StaticClass()) << "no game mode named: the base one";
    EXPECT_EQ(Second->GetURL().GetOption("slapstick"), "off");
    EXPECT_EQ(Engine->GetGameInstance(), Instance);
    EXPECT_EQ(Instance->GetSubsystem<UMapTestInstanceSubsystem>(), Subsystem);
    // The instance and its subsystem keep their addresses; what changes is the world the instance
    // points to.
    EXPECT_EQ(Instance->GetWorld(), Second);
    EXPECT_NE(FindPlaced(Second, "Second"), nullptr);

    // Quitting ends the second map's play with the reason Quit.
    AWorldTestActor* SecondActor = FindPlaced(Second, "Second");
    // With the journal empty, front() is the first event of the shutdown.
    WorldTestJournal::Journal().clear();
    Engine->Shutdown();
    EXPECT_EQ(WorldTestJournal::Journal().front(), "EndPlay:Second:Quit");
    (void)SecondActor;
}

TEST_F(MapTravelTest, AStartAddressTheGameTakesOpensTheDefaultMapAndConnectsNowhere)
{
    Engine->DefaultMap = "T_Two";
    TArray<FString> Connects;
    // Returning true reports that a connection has begun. The engine then opens no map of its own,
    // which is why the current world is still null after the first LoadStartMap.
    Engine->ClientTravelHandler = [&Connects](UEngine*, const FURL& URL, FString&) {
        Connects.push_back(URL.Host);
        return true;
    };
    FString Error;
    // Without the game's handler the engine connects by itself; a map is a map either way.
    ASSERT_TRUE(Engine->LoadStartMap("10.0.0.5:7777", Error)) << Error;
    EXPECT_EQ(Connects, TArray<FString>{"10.0.0.5"});
    EXPECT_EQ(Engine->GetCurrentWorld(), nullptr);
    TArray<FString> Taken;
    // Returning true claims the address: the engine opens DefaultMap and does not call
    // ClientTravelHandler, so Connects stays at one entry. This handler gets the address as typed,
    // port included, while the other gets a parsed URL.
    Engine->StartAddressHandler = [&Taken](const FString& Address) {
        Taken.push_back(Address);
        return true;
    };
    ASSERT_TRUE(Engine->LoadStartMap("10.0.0.5:7777", Error)) << Error;
    EXPECT_EQ(Taken, TArray<FString>{"10.0.0.5:7777"});
    EXPECT_EQ(Connects.size(), 1u) << "the game joins from the default map";
    ASSERT_NE(Engine->GetCurrentWorld(), nullptr);
    EXPECT_NE(FindPlaced(Engine->GetCurrentWorld(), "Second"), nullptr);
    ASSERT_TRUE(Engine->LoadStartMap("T_One", Error)) << Error;
    EXPECT_EQ(Taken.size(), 1u) << "a map is not an address";
    EXPECT_NE(FindPlaced(Engine->GetCurrentWorld(), "FromMap"), nullptr);
}

TEST_F(MapTravelTest, AStartAddressWhoseJoinCannotBeginOpensTheDefaultMapAndSaysWhy)
{
    Engine->DefaultMap = "T_Two";
    // Returning false means the join could not begin. The text set here must come out through
    // OnTravelFailure, as the reason for falling back to the default map.
    Engine->ClientTravelHandler = [](UEngine*, const FURL&, FString& OutError) {
        OutError = "no route to the host";
        return false;
    };
    TArray<FString> Failures;
    Engine->OnTravelFailure.AddLambda([&Failures](UWorld*, ETravelFailure Kind, const FString& Text) {
        // Kind and text are joined in one string, so a single comparison checks the number of
        // failures, their kind and their reason.
        Failures.push_back(Str::Printf("%d:%s", int32(Kind), Text.c_str()));
    });
    FString Error;
    ASSERT_TRUE(Engine->LoadStartMap("10.0.0.5:7777", Error)) << "the run goes on, on the default map";
    // Opening the default map counts as success, so the failed join must not leave its text in
    // Error.
    EXPECT_TRUE(Error.empty()) << Error;
    EXPECT_EQ(Failures, TArray<FString>{Str::Printf("%d:no route to the host", int32(ETravelFailure::PendingNetGameCreateFailure))});
    ASSERT_NE(Engine->GetCurrentWorld(), nullptr);
    EXPECT_NE(FindPlaced(Engine->GetCurrentWorld(), "Second"), nullptr);
}

TEST_F(MapTravelTest, AnEmptyWorldReplacesTheMapWithNothingInItAndNoGame)
{
    FString Error;
    ASSERT_TRUE(Engine->LoadMap("T_One", Error)) << Error;
    int32 MapsLoaded = 0;
    // Hooked up after T_One is open, so the count starts with the empty world: it stays 0 there
    // and becomes 1 with T_Two.
    Engine->OnPostLoadMap.AddLambda([&MapsLoaded](UWorld*) { ++MapsLoaded; });
    WorldTestJournal::Journal().clear();
    // Unlike requested travel this needs no tick: the old map's play has ended and the new world
    // is current when the call returns.
    UWorld* Empty = Engine->OpenEmptyWorld(FName("Joining"), NM_Client);
    ASSERT_NE(Empty, nullptr);
    EXPECT_EQ(Engine->GetCurrentWorld(), Empty);
    EXPECT_EQ(Engine->GetGameInstance()->GetWorld(), Empty);
    const TArray<FString>& Journal = WorldTestJournal::Journal();
    EXPECT_NE(std::find(Journal.begin(), Journal.end(), "EndPlay:FromMap:LevelTransition"), Journal.end()) << "the map's play ended";
    EXPECT_EQ(Empty->GetMapName(), "Joining");
    EXPECT_EQ(Empty->GetNetMode(), NM_Client);
    EXPECT_TRUE(Empty->HasBegunPlay());
    EXPECT_EQ(Empty->GetAuthGameMode(), nullptr);
    EXPECT_EQ(Empty->GetFirstPlayerController(), nullptr);
    EXPECT_TRUE(Empty->GetActors().empty()) << "no actor of a map";
    EXPECT_EQ(MapsLoaded, 0) << "no map was loaded";
    // A map opened after it replaces it as any world.
    ASSERT_TRUE(Engine->LoadMap("T_Two", Error)) << Error;
    EXPECT_NE(FindPlaced(Engine->GetCurrentWorld(), "Second"), nullptr);
    EXPECT_EQ(MapsLoaded, 1);
}

TEST_F(MapTravelTest, UnknownBrokenAndUnsafeMapsAreRefusedAndTheWorldStays)
{
    FString Error;
    ASSERT_TRUE(Engine->LoadMap("T_One", Error));
    UWorld* World = Engine->GetCurrentWorld();
    // No file, malformed JSON, a parent path, an absolute path, a semicolon, and an address whose
    // port exceeds 65535, the highest there is.
    for (const char* URL : {"T_Missing", "T_Broken", "../T_One", "/etc/passwd", "T_One;rm", "127.0.0.1:99999"})
    {
        // Emptied each round, so that a message left by the previous URL cannot pass for this
        // one's.
        Error.clear();
        EXPECT_FALSE(Engine->LoadMap(URL, Error)) << URL;
        EXPECT_FALSE(Error.empty()) << URL;
        // A refusal has to come before the running world is torn down, or a mistyped name would
        // end the game.
        EXPECT_EQ(Engine->GetCurrentWorld(), World) << URL;
    }
    EXPECT_FALSE(Engine->RequestTravel("", true));
    EXPECT_TRUE(World->HasBegunPlay());
}

TEST_F(MapTravelTest, QuitAndExitCommandsAskForExitOnce)
{
    FString Error;
    ASSERT_TRUE(Engine->LoadMap("T_One", Error));
    int32 Heard = 0;
    // OnExitCommand is static and outlives this engine, and the lambda refers to a local, so the
    // hook is removed at the end of the test.
    const FDelegateHandle Hook = UEngine::OnExitCommand.AddLambda([&Heard] { ++Heard; });
    APlayerController* PC = Engine->GetCurrentWorld()->GetFirstPlayerController();
    EXPECT_TRUE(PC->ConsoleCommand("no_such_command").empty());
    EXPECT_FALSE(Engine->IsExitRequested());
    int32 Custom = 0;
    PC->RegisterConsoleCommand("ZorvTestPing", [&Custom](const TArray<FString>& Args) { Custom += static_cast<int32>(Args.size()); });
    PC->ConsoleCommand("zorvtestping a b");
    // Command names ignore case, and the handler gets only the words after the name: "a b" makes
    // 2.
    EXPECT_EQ(Custom, 2);
    // A controller's command gets its words as typed, control characters and all.
    TArray<FString> Words;
    PC->RegisterConsoleCommand("ZorvTestWords", [&Words](const TArray<FString>& Args) { Words = Args; });
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be the single character 0x1B.
    PC->ConsoleCommand("ZorvTestWords a\x01" "b");
    EXPECT_EQ(Words, (TArray<FString>{"a\x01" "b"}));
    PC->ConsoleCommand("Quit");
    EXPECT_TRUE(Engine->IsExitRequested());
    EXPECT_EQ(Heard, 1);
    UEngine::OnExitCommand.Remove(Hook);
}

TEST(TravelOptionsTest, ParseOptionAndHasOption)
{
    struct FCase
    {
        const char* Options;
        const char* Key;
        bool bHas;
        const char* Value;
    };
    // Names match whole and without regard to case: "Listen" finds listen, but seeds=1 is no seed.
    // A value runs from the first = to the next ?, so a=b=c gives "b=c". An option without a value
    // and a missing one both parse as empty, and only HasOption tells them apart.
    const FCase Cases[] = {
        {"?listen?new?seed=42", "seed", true, "42"},
        {"?listen?new?seed=42", "Listen", true, ""},
        {"?listen?new?seed=42", "load", false, ""},
        {"listen?load=Site_A?site=Site_A", "load", true, "Site_A"},
        {"?sitename=My%20Site?slapstick=OFF", "slapstick", true, "OFF"},
        {"?seed=", "seed", true, ""},
        {"?a=b=c", "a", true, "b=c"},
        {"", "seed", false, ""},
        {"?seeds=1", "seed", false, ""},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(UGameplayStatics::HasOption(Case.Options, Case.Key), Case.bHas) << Case.Options << " " << Case.Key;
        EXPECT_EQ(UGameplayStatics::ParseOption(Case.Options, Case.Key), Case.Value) << Case.Options << " " << Case.Key;
    }
    EXPECT_EQ(UGameplayStatics::GetIntOption("?MaxPlayers=2", "MaxPlayers", 4), 2);
    // "two" is not a number, so the default of 4 is returned.
    EXPECT_EQ(UGameplayStatics::GetIntOption("?MaxPlayers=two", "MaxPlayers", 4), 4);

    const FURL Url("L_Site?listen?new?seed=42");
    EXPECT_EQ(Url.Map, "L_Site");
    EXPECT_EQ(Url.GetOptionsString(), "?listen?new?seed=42");
    // A dotted address with a port is read as a host, which leaves Map empty; this is how a join
    // is told from a map.
    const FURL Join("127.0.0.1:7777");
    EXPECT_EQ(Join.Host, "127.0.0.1");
    EXPECT_EQ(Join.Port, 7777);
    EXPECT_TRUE(Join.Map.empty());
}

TEST_F(MapTravelTest, ExitHooksRunOnceAndPlayerNamesAreCleaned)
{
    FString Error;
    // The control character must vanish from the name without cutting it short. The escape needs
    // no split here, since O is not a hex digit.
    ASSERT_TRUE(Engine->LoadMap("T_One?Name=Digger\x01One", Error));
    APlayerController* PC = Engine->GetCurrentWorld()->GetFirstPlayerController();
    ASSERT_NE(PC->GetPlayerState(), nullptr);
    EXPECT_EQ(PC->GetPlayerState()->GetPlayerName(), "DiggerOne");
    // A fresh state has neither this name nor this id, so both can only come from CopyProperties.
    APlayerState* Copy = Engine->GetCurrentWorld()->SpawnActor<APlayerState>();
    PC->GetPlayerState()->CopyProperties(Copy);
    EXPECT_EQ(Copy->GetPlayerName(), "DiggerOne");
    EXPECT_EQ(Copy->GetPlayerId(), PC->GetPlayerState()->GetPlayerId());

    int32 PreExit = 0;
    int32 Exit = 0;
    const FDelegateHandle A = FCoreDelegates::OnPreExit.AddLambda([&PreExit] { ++PreExit; });
    const FDelegateHandle B = FCoreDelegates::OnExit.AddLambda([&Exit] { ++Exit; });
    Engine->Shutdown();
    // The second call must not broadcast again. TearDown calls Shutdown once more, after the hooks
    // are gone.
    Engine->Shutdown();
    EXPECT_EQ(PreExit, 1);
    EXPECT_EQ(Exit, 1);
    // The lambdas refer to the counters above. Left in place, they would write to dead locals when
    // a later test's engine exits.
    FCoreDelegates::OnPreExit.Remove(A);
    FCoreDelegates::OnExit.Remove(B);
}

// A client that joins a host opens the host's map for the host's actors to arrive in: the map's
// own actors, but no game mode (it exists only on the host), no game state, no player of its
// own, whatever options the host travelled with.
TEST_F(MapTravelTest, AClientOpensTheHostsMapWithoutAGameOfItsOwn)
{
    // Queued like other travel and carried out by the tick. In an ordinary load "listen" makes a
    // listen server; here the world must still be a client.
    ASSERT_TRUE(Engine->RequestClientTravel("T_One?listen?load=Autosave?seed=42"));
    Engine->Tick(1.f / 30.f);
    UWorld* World = Engine->GetCurrentWorld();
    ASSERT_NE(World, nullptr);
    EXPECT_EQ(World->GetMapName(), "T_One");
    EXPECT_EQ(World->GetNetMode(), NM_Client);
    EXPECT_TRUE(World->HasBegunPlay());
    EXPECT_EQ(World->GetAuthGameMode(), nullptr);
    EXPECT_EQ(World->GetGameState(), nullptr);
    EXPECT_TRUE(World->GetPlayerControllers().empty());
    int32 GameActors = 0;
    for (AActor* Actor : World->GetActors())
    {
        // IsA also accepts derived classes, so the MapTestGameMode that T_One names would be
        // counted if the client spawned it.
        GameActors += Actor->IsA<AGameModeBase>() || Actor->IsA<AGameStateBase>() || Actor->IsA<AController>() || Actor->IsA<APawn>() ? 1 : 0;
    }
    EXPECT_EQ(GameActors, 0);
    EXPECT_NE(FindPlaced(World, "FromMap"), nullptr) << "the map's own actors are there";
}
