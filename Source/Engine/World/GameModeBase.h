#pragma once
// AGameModeBase: the rules of a map, on the server only. The engine spawns it when a map
// loads, calls InitGame with the travel options, InitGameState, logs the local player in
// (Login, PostLogin, which starts the player's pawn through RestartPlayer), then StartPlay,
// which begins play on every actor. Clients that join and leave go through Login/PostLogin
// and Logout. Game thread only.

#include "Engine/World/Actor.h"
#include "Engine/World/PlayerState.h"

class AController;
class AGameSession;
class AGameStateBase;
class AHUD;
class APawn;
class APlayerController;
class APlayerState;

class AGameModeBase : public AActor
{
    ZCLASS(AGameModeBase, AActor, Engine)
public:
    AGameModeBase();

    static void DeclareProperties(TPropertyBuilder<AGameModeBase>& P);

    TSubclassOf<APawn> DefaultPawnClass;
    TSubclassOf<APlayerController> PlayerControllerClass;
    TSubclassOf<APlayerState> PlayerStateClass;
    TSubclassOf<AGameStateBase> GameStateClass;
    TSubclassOf<AHUD> HUDClass;
    TSubclassOf<AGameSession> GameSessionClass;
    bool bUseSeamlessTravel = false;
    bool bPauseable = true;

    /// The options the map was opened with ("?listen?seed=42").
    FString OptionsString;
    TObjectPtr<AGameStateBase> GameState;
    TObjectPtr<AGameSession> GameSession;

    template <typename T> T* GetGameState() const { return Cast<T>(GameState.Get()); }

    // --- Start of a map ---
    /// Reads the options; ErrorMessage set means the map cannot be played.
    virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
    /// Spawns the game state (GameStateClass) and links it to this game mode.
    virtual void InitGameState();
    /// Begins play: the game state's HandleBeginPlay.
    virtual void StartPlay();
    bool HasMatchStarted() const;

    // --- Players ---
    /// May refuse a joining player by setting ErrorMessage (the net layer asks).
    virtual void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage);
    /// Makes the player's controller and state; null with ErrorMessage to refuse.
    virtual APlayerController* Login(const FString& Portal, const FString& Options, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage,
                                     bool bIsLocalPlayer = true, const FString& PlayerName = FString());
    /// The player is in: HUD, then HandleStartingNewPlayer (which restarts the player).
    virtual void PostLogin(APlayerController* NewPlayer);
    virtual void HandleStartingNewPlayer(APlayerController* NewPlayer);
    /// A player leaves (the controller is destroyed after).
    virtual void Logout(AController* Exiting);
    /// Number of human players logged in.
    int32 GetNumPlayers() const;

    // --- Pawns ---
    virtual void RestartPlayer(AController* NewPlayer);
    virtual void RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot);
    virtual void RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
    virtual APawn* SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot);
    virtual APawn* SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
    virtual UClass* GetDefaultPawnClassForController(AController* InController);
    /// The player start to use: matching IncomingName (a start tag) when given.
    virtual AActor* FindPlayerStart(AController* Player, const FString& IncomingName = FString());
    virtual AActor* ChoosePlayerStart(AController* Player);
    virtual bool PlayerCanRestart(APlayerController* Player);

    // --- Pause ---
    virtual bool SetPause(APlayerController* PC);
    virtual bool ClearPause();

    /// Options the local player logs in with (the engine passes the map's).
    static FString InitNewPlayerName(const FString& Options, const FString& Default);

protected:
    virtual APlayerController* SpawnPlayerController(bool bIsLocalPlayer);
    virtual void InitNewPlayer(APlayerController* NewPlayer, const FUniqueNetIdRepl& UniqueId, const FString& Options, const FString& PlayerName);

private:
    int32 NextPlayerId = 256;
};
