/*
 * Runs the game from Init to Shutdown around one game instance that outlives the worlds. Travel
 * requests only store a URL; Tick carries it out after the world and the core ticker have run, so
 * a world is not torn down inside its own tick. LoadMap tells addresses from maps, and
 * LoadMapInternal makes the switch: it reads the map and picks the game mode, then ends the old
 * world and builds the new one. Exec turns console text into the same requests.
 */
#include "Engine/World/Engine.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/CoreDelegates.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Ticker.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/MapLoader.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogEngine, Log, All)

ZCLASS_IMPL(UEngine)

UEngine* GEngine = nullptr;
FSimpleMulticastDelegate UEngine::OnExitCommand;

namespace
{
// The frame-rate limit as the console and the game's settings reach it; the engine keeps the
// value it paces by in MaxFramesPerSecond.
float ReadFrameLimit(const IConsoleVariable* Variable)
{
    const float Limit = Variable ? Variable->GetFloat() : 0.f;
    // Out-of-range values mean no limit and are not clamped: 144 stays 144, while -5, 1500 and NaN
    // all give 0.
    return Limit > 0.f && Limit <= 1000.f ? Limit : 0.f;
}

IConsoleVariable* FrameLimitVariable()
{
    static IConsoleVariable* Variable = [] {
        IConsoleVariable* Made = IConsoleManager::Get().RegisterConsoleVariable(
            "t.MaxFPS", 0.f, "The frame-rate limit in frames a second; 0: the loop's own pacing (-fps=, 60 by default).");
        if (Made)
        {
            Made->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([](IConsoleVariable* Changed) {
                // Before Init there is no engine to tell; the value stays in the variable and Init
                // reads it from there.
                if (GEngine)
                {
                    GEngine->MaxFramesPerSecond = ReadFrameLimit(Changed);
                }
            }));
        }
        return Made;
    }();
    return Variable;
}
// Registered with the process, so the console finds it before any engine starts.
const IConsoleVariable* const GFrameLimitVariable = FrameLimitVariable();
} // namespace

UEngine::UEngine()
{
}

void UEngine::Init(UClass* GameInstanceClass)
{
    if (bInitialized)
    {
        return;
    }
    bInitialized = true;
    // Set before the game instance starts, so that its Init can already reach the engine.
    GEngine = this;
    MaxFramesPerSecond = ReadFrameLimit(GFrameLimitVariable);
    AddToRoot();
    // A null class, or one not derived from UGameInstance, falls back to UGameInstance without a
    // message.
    UClass* Class = (GameInstanceClass && GameInstanceClass->IsChildOf(UGameInstance::StaticClass())) ? GameInstanceClass : UGameInstance::StaticClass();
    GameInstance = NewObject<UGameInstance>(this, Class, FName("GameInstance"));
    GameInstance->Init();
    FCoreDelegates::OnPostEngineInit.Broadcast();
}

void UEngine::Shutdown()
{
    if (!bInitialized || bShutDown)
    {
        return;
    }
    // Set before the broadcasts, so a handler that calls Shutdown again returns at once.
    bShutDown = true;
    FCoreDelegates::OnPreExit.Broadcast();
    if (UWorld* World = CurrentWorld.Get())
    {
        // The world ends while the game instance is still running, so actors ending play can still
        // use it.
        World->EndWorld(EEndPlayReason::Quit, true);
        CurrentWorld = nullptr;
    }
    if (UGameInstance* Instance = GameInstance.Get())
    {
        Instance->SetWorld(nullptr);
        Instance->Shutdown();
    }
    FCoreDelegates::OnExit.Broadcast();
    FObjectTable::Get().PurgeGarbage();
    RemoveFromRoot();
    // Another engine's Init may have taken GEngine over since; that one is left in place.
    if (GEngine == this)
    {
        GEngine = nullptr;
    }
}

// Checks only the form of the URL. A map that does not exist still returns true here and fails at
// the end of the frame, through OnTravelFailure. There is one slot, shared with
// RequestClientTravel, so the later of two requests in a frame wins.
bool UEngine::RequestTravel(const FString& URL, bool)
{
    const FURL Parsed(URL);
    if (!Parsed.Valid || (Parsed.Map.empty() && Parsed.Host.empty()))
    {
        UE_LOG(LogEngine, Warning, "Travel refused: '%s' is no map or address.", Str::StripControlChars(URL).c_str());
        return false;
    }
    PendingTravelURL = URL;
    bPendingTravelAsClient = false;
    return true;
}

bool UEngine::RequestClientTravel(const FString& URL)
{
    const FURL Parsed(URL);
    // A host is refused here, unlike in RequestTravel, because this path goes straight to
    // LoadMapInternal, which opens a map and connects to nothing.
    if (!Parsed.Valid || Parsed.Map.empty() || !Parsed.Host.empty())
    {
        UE_LOG(LogEngine, Warning, "Client travel refused: '%s' is no map.", Str::StripControlChars(URL).c_str());
        return false;
    }
    PendingTravelURL = URL;
    bPendingTravelAsClient = true;
    return true;
}

void UEngine::ProcessPendingTravel()
{
    if (PendingTravelURL.empty())
    {
        return;
    }
    // The slot is emptied before loading, because loading runs game code that may request the next
    // travel. Clearing it afterwards would lose that request; this way it waits for the next
    // frame.
    const FString URL = std::move(PendingTravelURL);
    PendingTravelURL.clear();
    const bool bAsClient = bPendingTravelAsClient;
    bPendingTravelAsClient = false;
    FString Error;
    if (!(bAsClient ? LoadMapInternal(FURL(URL), Error, true) : LoadMap(URL, Error)))
    {
        UE_LOG(LogEngine, Error, "Travel to %s failed: %s", Str::StripControlChars(URL).c_str(), Error.c_str());
        const FURL Parsed(URL);
        // The kind comes from the URL and not from the error text: unparsable first, then any
        // address, and everything else counts as a map that failed to load.
        const ETravelFailure Kind = !Parsed.Valid           ? ETravelFailure::InvalidURL
                                    : !Parsed.Host.empty() ? ETravelFailure::PendingNetGameCreateFailure
                                                           : ETravelFailure::LoadMapFailure;
        OnTravelFailure.Broadcast(CurrentWorld.Get(), Kind, Error);
    }
}

bool UEngine::LoadMap(const FString& URLText, FString& OutError)
{
    const FURL URL(URLText);
    if (!URL.Valid)
    {
        OutError = "not a valid URL";
        return false;
    }
    if (!URL.Host.empty())
    {
        if (ClientTravelHandler)
        {
            return ClientTravelHandler(this, URL, OutError);
        }
        OutError = "joining a server needs the net layer, which this build lacks";
        return false;
    }
    return LoadMapInternal(URL, OutError);
}

bool UEngine::LoadStartMap(const FString& URLText, FString& OutError)
{
    const FURL URL(URLText);
    // An invalid URL goes to LoadMap too, which supplies the error text.
    if (!URL.Valid || URL.Host.empty())
    {
        return LoadMap(URLText, OutError);
    }
    if (StartAddressHandler && StartAddressHandler(URLText))
    {
        return LoadMapInternal(FURL(DefaultMap), OutError);
    }
    if (LoadMap(URLText, OutError))
    {
        return true;
    }
    // A join that could not even begin: the default map opens, and the game hears why.
    UE_LOG(LogEngine, Warning, "Could not join %s: %s", Str::StripControlChars(URLText).c_str(), OutError.c_str());
    OnTravelFailure.Broadcast(CurrentWorld.Get(), ETravelFailure::PendingNetGameCreateFailure, OutError);
    // The join error has been reported by now; left in place, it would still be there after the
    // default map opens successfully.
    OutError.clear();
    return LoadMapInternal(FURL(DefaultMap), OutError);
}

// Each failing return comes before LeaveCurrentWorld, so false means the old world is still
// running. After that point the load goes through to the end: a failed local login is logged and
// the map plays on without that player.
bool UEngine::LoadMapInternal(const FURL& URL, FString& OutError, bool bAsClient)
{
    const FString MapName = URL.Map.empty() ? DefaultMap : URL.Map;
    const FString File = FMapLoader::ResolveMapFile(MapName);
    if (File.empty())
    {
        OutError = "no map named '" + Str::StripControlChars(MapName) + "'";
        return false;
    }
    FMapData Map;
    if (!FMapLoader::ReadMapFile(File, Map, OutError))
    {
        return false;
    }
    // The game mode is chosen in order: the URL's "game" option, then the class named in the map,
    // then AGameModeBase. A name that finds no class, or one that cannot be instantiated, also
    // ends at the base class, so a wrong name does not stop the map from opening.
    FString GameModePath = URL.GetOption("game", "");
    if (GameModePath.empty())
    {
        GameModePath = Map.GameModeClassPath;
    }
    UClass* GameModeClass = GameModePath.empty() ? AGameModeBase::StaticClass() : UClass::FindClass(GameModePath);
    if (!GameModeClass || !GameModeClass->IsChildOf(AGameModeBase::StaticClass()) || !GameModeClass->CanInstantiate())
    {
        UE_LOG(LogEngine, Warning, "Map %s names game mode %s, which is not a game mode class; using the base game mode.", Map.MapName.c_str(),
               Str::StripControlChars(GameModePath).c_str());
        GameModeClass = AGameModeBase::StaticClass();
    }

    // The old world goes only once the new map is known to be loadable.
    LeaveCurrentWorld();

    // The client flag wins over "listen": the options of a client travel are the host's, and must
    // not make this process a server.
    const ENetMode NetMode = bAsClient ? NM_Client : URL.HasOption("listen") ? NM_ListenServer : NM_Standalone;
    UWorld* World = UWorld::CreateWorld(GameInstance.Get(), FName(Map.MapName), NetMode);
    World->SetURL(URL);
    CurrentWorld = World;
    if (UGameInstance* Instance = GameInstance.Get())
    {
        Instance->SetWorld(World);
    }

    // The game mode exists only where the game is run: a client's world has none, and so no
    // game state and no local login; the host's arrive by replication.
    AGameModeBase* GameMode = bAsClient ? nullptr : World->SpawnActor<AGameModeBase>(GameModeClass);
    World->SetGameMode(GameMode);
    const FString Options = URL.GetOptionsString();
    FString GameError;
    if (GameMode)
    {
        GameMode->InitGame(Map.MapName, Options, GameError);
        if (!GameError.empty())
        {
            UE_LOG(LogEngine, Error, "The game mode refused map %s: %s", Map.MapName.c_str(), GameError.c_str());
        }
        GameMode->InitGameState();
    }
    // Placed after the game mode and game state are set up and before the login, so the map's
    // actors are there when the local player logs in.
    const int32 Placed = FMapLoader::PlaceActors(World, Map);

    // The host (or a standalone player) logs in while the map loads, before play begins.
    if (GameMode && GameInstance.Get())
    {
        FString LoginError;
        const FUniqueNetIdRepl LocalId{GameInstance->GetLocalPlayerId()};
        GameMode->PreLogin(Options, "local", LocalId, LoginError);
        // PreLogin refuses by filling LoginError, and Login is then skipped. Either refusal leaves
        // PC null and takes the logging branch below.
        APlayerController* PC = LoginError.empty() ? GameMode->Login("", Options, LocalId, LoginError, true) : nullptr;
        if (PC)
        {
            GameMode->PostLogin(PC);
        }
        else
        {
            UE_LOG(LogEngine, Error, "The local player could not log in: %s", LoginError.c_str());
        }
    }
    World->BeginPlay();
    UE_LOG(LogEngine, Log, "Map %s loaded (%s, game mode %s, %d placed actors).", Map.MapName.c_str(), URL.ToString().c_str(),
           GameMode ? GameModeClass->GetName().c_str() : "none: a client of the host", Placed);
    // Happens once per engine, after the first map has begun play; later maps skip it.
    // OpenEmptyWorld leaves the flag alone, so a run that starts in an empty world gets OnStart
    // with its first real map.
    if (!bStartNotified && GameInstance.Get())
    {
        bStartNotified = true;
        GameInstance->OnStart();
    }
    OnPostLoadMap.Broadcast(World);
    return true;
}

void UEngine::LeaveCurrentWorld()
{
    UWorld* Old = CurrentWorld.Get();
    if (!Old)
    {
        return;
    }
    UE_LOG(LogEngine, Log, "Leaving map %s.", Old->GetMapName().c_str());
    Old->EndWorld(EEndPlayReason::LevelTransition, false);
    CurrentWorld = nullptr;
    if (UGameInstance* Instance = GameInstance.Get())
    {
        Instance->SetWorld(nullptr);
    }
    // Runs after the engine and the game instance have dropped the old world, so their references
    // no longer keep it alive and it can be freed before the next one is created.
    FObjectTable::Get().PurgeGarbage();
}

UWorld* UEngine::OpenEmptyWorld(FName Name, ENetMode NetMode)
{
    LeaveCurrentWorld();
    UWorld* World = UWorld::CreateWorld(GameInstance.Get(), Name, NetMode);
    CurrentWorld = World;
    if (UGameInstance* Instance = GameInstance.Get())
    {
        Instance->SetWorld(World);
    }
    World->BeginPlay();
    UE_LOG(LogEngine, Log, "Empty world %s opened.", World->GetMapName().c_str());
    return World;
}

void UEngine::Tick(float DeltaSeconds)
{
    if (UWorld* World = CurrentWorld.Get())
    {
        World->Tick(LEVELTICK_All, DeltaSeconds);
    }
    else
    {
        // With no world to tick, the purge runs from here each frame.
        FObjectTable::Get().PurgeGarbage();
    }
    FTSTicker::GetCoreTicker().Tick(DeltaSeconds);
    // Last in the frame, so travel requested by the world's tick or a ticker callback happens in
    // this same frame.
    ProcessPendingTravel();
}

bool UEngine::Exec(UWorld* World, const FString& Command)
{
    // Words keep any control character they carry, so the check of a name refuses it.
    const FString Trimmed(Str::Trim(Command));
    if (Trimmed.empty())
    {
        return false;
    }
    TArray<FString> Words = IConsoleManager::SplitArguments(Trimmed);
    if (Words.empty())
    {
        return false;
    }
    if (Str::EqualsIgnoreCase(Words[0], "quit") || Str::EqualsIgnoreCase(Words[0], "exit"))
    {
        OnExitCommand.Broadcast();
        RequestExit(Words[0]);
        return true;
    }
    if (Str::EqualsIgnoreCase(Words[0], "open") || Str::EqualsIgnoreCase(Words[0], "travel"))
    {
        if (Words.size() < 2)
        {
            UE_LOG(LogEngine, Warning, "Usage: open <map>[?option...]");
            // True means the command was recognised, not that it worked; a refused travel below
            // returns true as well.
            return true;
        }
        RequestTravel(Words[1], true);
        return true;
    }
    // Passes on the whole trimmed text, not the split words, and falls back to the current world
    // when the caller gives none.
    return IConsoleManager::Get().ProcessConsoleCommand(Trimmed, World ? World : CurrentWorld.Get());
}

void UEngine::RequestExit(const FString& Reason)
{
    // Only the first request is logged, so the log keeps the reason that came first.
    if (!bExitRequested)
    {
        bExitRequested = true;
        UE_LOG(LogEngine, Log, "Exit requested (%s).", Str::StripControlChars(Reason).c_str());
    }
}
