#pragma once
// UEngine: runs the game: the game instance for the whole run, the current world, map loading
// and travel, console commands and the exit request. The engine loop (Launch) makes one and
// sets GEngine; tests may make their own. Game thread only.

#include "Engine/Core/Delegate.h"
#include "Engine/Core/ProjectSettings.h"
#include "Engine/World/EngineTypes.h"
#include "Engine/World/URL.h"
#include "Engine/Object/Class.h"

class UGameInstance;
class UWorld;

/// Why a travel failed, as the game's session layer hears it (kinds 0 to 11).
enum class ETravelFailure : uint8
{
    NoLevel,
    LoadMapFailure,
    InvalidURL,
    PackageMissing,
    PackageVersion,
    NoDownload,
    TravelFailure,
    CheatCommands,
    PendingNetGameCreateFailure,
    CloudSaveFailure,
    ServerTravelFailure,
    ClientTravelFailure,
};

class UEngine : public UObject
{
    ZCLASS(UEngine, UObject, Engine)
public:
    UEngine();

    /// Makes and starts the game instance (GameInstanceClass, or UGameInstance) and sets GEngine.
    void Init(UClass* GameInstanceClass = nullptr);
    /// Ends the run once: the pre-exit notification, the world's end of play (reason Quit),
    /// the game instance's shutdown, the exit notification. The engine object itself stays
    /// until its owner marks it (later calls do nothing).
    void Shutdown();
    bool IsInitialized() const { return bInitialized; }

    UGameInstance* GetGameInstance() const { return GameInstance.Get(); }
    UWorld* GetCurrentWorld() const { return CurrentWorld.Get(); }
    UWorld* GetWorld() const override { return GetCurrentWorld(); }

    /// Opens a map now, replacing the current world (whose actors end play with reason
    /// LevelTransition) and keeping the game instance. On failure (unknown or broken map,
    /// refused options) the current world stays and OutError says why.
    bool LoadMap(const FString& URL, FString& OutError);
    /// The run's first map: LoadMap, except that an address taken by StartAddressHandler opens
    /// the default map instead, the game joining that address from there its own way. Any other
    /// address is joined at once; one whose join cannot begin opens the default map after
    /// OnTravelFailure has told the game why.
    bool LoadStartMap(const FString& URL, FString& OutError);
    /// Asks for travel at the end of the current frame (the safe point). Returns false for a
    /// URL that cannot be parsed.
    bool RequestTravel(const FString& URL, bool bAbsolute = true);
    /// Replaces the current world (as LoadMap does) by one of no map, with no actors and no game:
    /// a place for the frames to go on while a join started before any map waits for the host's
    /// answer. Opened at once; OnPostLoadMap is not broadcast (no map was loaded).
    UWorld* OpenEmptyWorld(FName Name, ENetMode NetMode);
    /// Opens URL's map at the end of this frame as a client of a host does: a client world
    /// (NM_Client) with the map's own actors and nothing of a game of its own (no game mode,
    /// game state, player controller or pawn; the host's arrive by replication). The URL's
    /// options are the host's and set nothing up here.
    bool RequestClientTravel(const FString& URL);
    bool HasPendingTravel() const { return !PendingTravelURL.empty(); }

    /// One frame: the world's tick, then pending travel.
    void Tick(float DeltaSeconds);

    /// Runs console text: "quit" and "exit" ask the engine to exit, "open <url>" travels,
    /// anything else goes to the console variables and commands. Returns whether it was known.
    bool Exec(UWorld* World, const FString& Command);

    /// Asks the engine loop to stop after the current frame.
    void RequestExit(const FString& Reason);
    bool IsExitRequested() const { return bExitRequested; }

    /// The player's frame-rate limit: the loop waits out each frame to at least 1 / this many
    /// seconds. 0 keeps the loop's own pacing (the -fps= option, 60 by default). Unpaced runs
    /// (-benchmark) ignore it.
    float MaxFramesPerSecond = 0.f;

    /// The map opened when the command line names none.
    FString DefaultMap = FProjectSettings::Get().DefaultMap;
    /// Joining a server by address needs the net layer; it installs this.
    TFunction<bool(UEngine*, const FURL&, FString&)> ClientTravelHandler;
    /// The game's own look at an address given as the start map: true when it takes the
    /// address (the engine then opens the default map and connects to nothing by itself);
    /// false lets the engine join it at once.
    TFunction<bool(const FString&)> StartAddressHandler;

    /// Broadcast when the console's quit or exit command runs, before the exit request.
    static FSimpleMulticastDelegate OnExitCommand;
    /// A requested travel failed (the current world stays): the world, the kind, the error.
    TMulticastDelegate<void(UWorld*, ETravelFailure, const FString&)> OnTravelFailure;
    /// A map finished loading (its world has begun play).
    TMulticastDelegate<void(UWorld*)> OnPostLoadMap;

private:
    bool LoadMapInternal(const FURL& URL, FString& OutError, bool bAsClient = false);
    /// Ends the current world's play (reason LevelTransition) and frees it.
    void LeaveCurrentWorld();
    void ProcessPendingTravel();

    TObjectPtr<UGameInstance> GameInstance;
    TObjectPtr<UWorld> CurrentWorld;
    FString PendingTravelURL;
    bool bPendingTravelAsClient = false;
    bool bInitialized = false;
    bool bShutDown = false;
    bool bExitRequested = false;
    bool bStartNotified = false;
};

/// The running engine (null before Init and after Shutdown).
extern UEngine* GEngine;
