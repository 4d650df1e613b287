/*
 * Runs the server's side of a match: spawning the session and game state, admitting players,
 * giving them pawns and handling pause. InitGame has to run before PreLogin can enforce a player
 * cap, and InitGameState before players log in, because InitNewPlayer lists them in the game
 * state. Login builds the controller and its player state; PostLogin then leads through
 * HandleStartingNewPlayer and RestartPlayer to a spawned, possessed pawn. Most steps are virtual,
 * so a derived mode can replace one and keep the rest of the chain.
 */
#include "Engine/World/GameModeBase.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameSession.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/HUD.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerStart.h"
#include "Engine/World/PlayerState.h"

DEFINE_LOG_CATEGORY_STATIC(LogGameMode, Log, All)

ZCLASS_IMPL(AGameModeBase)

AGameModeBase::AGameModeBase()
{
    // The defaults below are the base classes; a derived mode replaces them in its own
    // constructor, which runs after this one.
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    DefaultPawnClass = APawn::StaticClass();
    PlayerControllerClass = APlayerController::StaticClass();
    PlayerStateClass = APlayerState::StaticClass();
    GameStateClass = AGameStateBase::StaticClass();
    HUDClass = AHUD::StaticClass();
    GameSessionClass = AGameSession::StaticClass();
}

void AGameModeBase::DeclareProperties(TPropertyBuilder<AGameModeBase>& P)
{
    ZPROP(P, DefaultPawnClass).Edit();
    ZPROP(P, PlayerControllerClass).Edit();
    ZPROP(P, PlayerStateClass).Edit();
    ZPROP(P, GameStateClass).Edit();
    ZPROP(P, HUDClass).Edit();
    ZPROP(P, bUseSeamlessTravel).Edit();
}

// Leaves the error message untouched, so this base version does not refuse a map. The options are
// stored before the session spawns.
void AGameModeBase::InitGame(const FString&, const FString& Options, FString&)
{
    OptionsString = Options;
    FActorSpawnParameters Params;
    Params.Owner = this;
    // An unset class falls back to the base session, so clearing the property does not remove the
    // player cap.
    UClass* SessionClass = GameSessionClass ? GameSessionClass.Get() : AGameSession::StaticClass();
    GameSession = GetWorld()->SpawnActor<AGameSession>(SessionClass, Params);
    if (AGameSession* Session = GameSession.Get())
    {
        Session->InitOptions(Options);
    }
}

void AGameModeBase::InitGameState()
{
    UWorld* World = GetWorld();
    // A second call keeps the existing game state instead of spawning another.
    if (!World || GameState.Get())
    {
        return;
    }
    FActorSpawnParameters Params;
    Params.Owner = this;
    UClass* Class = GameStateClass ? GameStateClass.Get() : AGameStateBase::StaticClass();
    GameState = World->SpawnActor<AGameStateBase>(Class, Params);
    if (AGameStateBase* State = GameState.Get())
    {
        // Both links are set before the world is given the state, so code that finds it through
        // the world can already reach the game mode.
        State->GameModeClass = GetClass();
        State->AuthorityGameMode = this;
        World->SetGameState(State);
    }
}

// Both branches end in the world's NotifyBeginPlay; the second covers a mode whose game state was
// not spawned.
void AGameModeBase::StartPlay()
{
    if (AGameStateBase* State = GameState.Get())
    {
        State->HandleBeginPlay();
    }
    else if (UWorld* World = GetWorld())
    {
        World->NotifyBeginPlay();
    }
}

bool AGameModeBase::HasMatchStarted() const
{
    const UWorld* World = GetWorld();
    return World && World->HasBegunPlay();
}

// Leaves ErrorMessage alone when there is room. With MaxPlayers 16 and 16 players counted, the
// next one is refused; with 15 it is let in. Without a session there is no cap.
void AGameModeBase::PreLogin(const FString&, const FString&, const FUniqueNetIdRepl&, FString& ErrorMessage)
{
    if (AGameSession* Session = GameSession.Get(); Session && GetNumPlayers() >= Session->MaxPlayers)
    {
        // The count and the cap travel with the refusal: the player is told this host's numbers.
        ErrorMessage = Str::Printf("Server full (%d/%d).", GetNumPlayers(), Session->MaxPlayers);
    }
}

APlayerController* AGameModeBase::SpawnPlayerController(bool bIsLocalPlayer)
{
    UWorld* World = GetWorld();
    UClass* Class = PlayerControllerClass ? PlayerControllerClass.Get() : APlayerController::StaticClass();
    FActorSpawnParameters Params;
    // Construction is deferred so that the local-player flag is already set when FinishSpawning
    // runs; code run there may depend on it.
    Params.bDeferConstruction = true;
    APlayerController* PC = Cast<APlayerController>(World->SpawnActor(Class, nullptr, Params));
    if (!PC)
    {
        return nullptr;
    }
    PC->SetIsLocalPlayerController(bIsLocalPlayer);
    PC->FinishSpawning(FTransform::Identity, true);
    World->AddController(PC);
    return PC;
}

// A Name option wins over the default: "?Name=Ann" gives "Ann", while a missing or empty Name
// gives Default.
FString AGameModeBase::InitNewPlayerName(const FString& Options, const FString& Default)
{
    const FString Name = UGameplayStatics::ParseOption(Options, "Name");
    return Name.empty() ? Default : Name;
}

// Fills in the id and name before the state enters the game state's player list, so readers of
// that list find them set.
void AGameModeBase::InitNewPlayer(APlayerController* NewPlayer, const FUniqueNetIdRepl& UniqueId, const FString& Options, const FString& PlayerName)
{
    NewPlayer->InitPlayerState();
    if (APlayerState* PS = NewPlayer->GetPlayerState())
    {
        PS->SetUniqueId(UniqueId);
        // Ids count up from 256 and are not handed out again: the first player gets 256, the
        // second 257, even if the first has left.
        PS->SetPlayerId(NextPlayerId++);
        PS->SetPlayerName(InitNewPlayerName(Options, PlayerName.empty() ? FString("Player") : PlayerName));
        if (AGameStateBase* State = GameState.Get())
        {
            State->AddPlayerState(PS);
        }
    }
}

// The name is taken from the Name option first, then PlayerName, then the game instance's local
// name, and "Player" last. On failure it returns null with ErrorMessage set; on success
// ErrorMessage is empty.
APlayerController* AGameModeBase::Login(const FString&, const FString& Options, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage,
                                        bool bIsLocalPlayer, const FString& PlayerName)
{
    ErrorMessage.clear();
    APlayerController* PC = SpawnPlayerController(bIsLocalPlayer);
    if (!PC)
    {
        ErrorMessage = "Could not spawn a player controller.";
        return nullptr;
    }
    FString Name = PlayerName;
    if (Name.empty())
    {
        UGameInstance* GameInstance = GetWorld()->GetGameInstance();
        Name = GameInstance ? GameInstance->GetLocalPlayerName() : FString("Player");
    }
    InitNewPlayer(PC, UniqueId, Options, Name);
    return PC;
}

void AGameModeBase::PostLogin(APlayerController* NewPlayer)
{
    if (!NewPlayer)
    {
        return;
    }
    // A joined player's HUD is made on that player's machine (ClientSetHUD sends it there).
    NewPlayer->ClientSetHUD(HUDClass);
    HandleStartingNewPlayer(NewPlayer);
}

void AGameModeBase::HandleStartingNewPlayer(APlayerController* NewPlayer)
{
    if (PlayerCanRestart(NewPlayer))
    {
        RestartPlayer(NewPlayer);
    }
}

// Refuses a null or dying controller and an only-spectator, who therefore stays in the game
// without a pawn. A player with no player state yet may still start.
bool AGameModeBase::PlayerCanRestart(APlayerController* Player)
{
    const APlayerState* PS = Player ? Player->GetPlayerState() : nullptr;
    return Player && !Player->IsActorBeingDestroyed() && !(PS && PS->IsOnlyASpectator());
}

// Must run while the controller can still reach its player state, since that pointer picks the
// entry to remove. Controllers that are not player controllers are ignored.
void AGameModeBase::Logout(AController* Exiting)
{
    if (APlayerController* PC = Cast<APlayerController>(Exiting))
    {
        if (AGameStateBase* State = GameState.Get())
        {
            State->RemovePlayerState(PC->GetPlayerState());
        }
    }
}

int32 AGameModeBase::GetNumPlayers() const
{
    int32 Count = 0;
    const UWorld* World = GetWorld();
    if (!World)
    {
        return 0;
    }
    for (const TObjectPtr<APlayerController>& Controller : World->GetPlayerControllers())
    {
        APlayerController* PC = Controller.Get();
        const APlayerState* PS = PC ? PC->GetPlayerState() : nullptr;
        // Bots and only-spectators take no place under the cap. A controller that has no player
        // state yet is counted, so a login in progress already holds its place.
        if (PC && !PC->IsActorBeingDestroyed() && (!PS || (!PS->IsABot() && !PS->IsOnlyASpectator())))
        {
            ++Count;
        }
    }
    return Count;
}

void AGameModeBase::RestartPlayer(AController* NewPlayer)
{
    if (!NewPlayer || NewPlayer->IsActorBeingDestroyed())
    {
        return;
    }
    AActor* StartSpot = FindPlayerStart(NewPlayer);
    if (!StartSpot)
    {
        // No start in the map: the origin, facing along +X.
        RestartPlayerAtTransform(NewPlayer, FTransform::Identity);
        return;
    }
    RestartPlayerAtPlayerStart(NewPlayer, StartSpot);
}

// A player who already has a pawn keeps it where it stands; just the control rotation is turned to
// the start's direction.
void AGameModeBase::RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot)
{
    if (!NewPlayer || !StartSpot)
    {
        return;
    }
    NewPlayer->StartSpot = StartSpot;
    if (!NewPlayer->GetPawn())
    {
        if (APawn* NewPawn = SpawnDefaultPawnFor(NewPlayer, StartSpot))
        {
            NewPlayer->Possess(NewPawn);
        }
    }
    if (APawn* Pawn = NewPlayer->GetPawn())
    {
        // Takes over yaw alone: a start tilted to pitch 20 and yaw 90 gives a level view at yaw
        // 90. Set after Possess, so this value is the one that remains.
        NewPlayer->SetControlRotation(FRotator(0.0, StartSpot->GetActorRotation().Yaw, 0.0));
        (void)Pawn;
    }
}

// Unlike the player start path, this records no StartSpot and leaves the control rotation to
// others.
void AGameModeBase::RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
    if (!NewPlayer)
    {
        return;
    }
    if (!NewPlayer->GetPawn())
    {
        if (APawn* NewPawn = SpawnDefaultPawnAtTransform(NewPlayer, SpawnTransform))
        {
            NewPlayer->Possess(NewPawn);
        }
    }
}

// Drops the start's pitch and roll so the pawn spawns upright. StartSpot must not be null.
APawn* AGameModeBase::SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot)
{
    const FRotator Rotation(0.0, StartSpot->GetActorRotation().Yaw, 0.0);
    return SpawnDefaultPawnAtTransform(NewPlayer, FTransform(Rotation, StartSpot->GetActorLocation()));
}

APawn* AGameModeBase::SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
    UClass* PawnClass = GetDefaultPawnClassForController(NewPlayer);
    // An unset pawn class is a valid choice: the player simply gets no pawn, and nothing is
    // logged.
    if (!PawnClass)
    {
        return nullptr;
    }
    FActorSpawnParameters Params;
    Params.Instigator = GetInstigator();
    // ChoosePlayerStart can return an occupied start, so an overlap must not cost the player a
    // pawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn;
    APawn* Pawn = GetWorld()->SpawnActor<APawn>(PawnClass, SpawnTransform, Params);
    if (!Pawn)
    {
        UE_LOG(LogGameMode, Warning, "Could not spawn a %s for %s.", PawnClass->GetName().c_str(), NewPlayer->GetName().c_str());
    }
    return Pawn;
}

// The controller is ignored here; override this to give different players different pawns.
UClass* AGameModeBase::GetDefaultPawnClassForController(AController*)
{
    return DefaultPawnClass.Get();
}

// A name that matches no start's tag falls through to ChoosePlayerStart rather than failing.
// RestartPlayer passes no name.
AActor* AGameModeBase::FindPlayerStart(AController* Player, const FString& IncomingName)
{
    UWorld* World = GetWorld();
    if (!IncomingName.empty())
    {
        const FName Tag(IncomingName);
        for (APlayerStart* Start : TActorRange<APlayerStart>(World))
        {
            if (Start->PlayerStartTag == Tag)
            {
                return Start;
            }
        }
    }
    return ChoosePlayerStart(Player);
}

// Gives null when the map has no starts, which RestartPlayer answers by using the origin. The work
// grows with starts times pawns.
AActor* AGameModeBase::ChoosePlayerStart(AController*)
{
    // Spread players over the starts: the first start no pawn stands on, else the first.
    UWorld* World = GetWorld();
    APlayerStart* First = nullptr;
    for (APlayerStart* Start : TActorRange<APlayerStart>(World))
    {
        if (!First)
        {
            First = Start;
        }
        bool bTaken = false;
        for (APawn* Pawn : TActorRange<APawn>(World))
        {
            // Compares squared distances to avoid a square root. A pawn 30 units off on both X and
            // Y gives 1800, below 2500, so the start is taken; at 40 and 40 the sum is 3200 and it
            // is free. Any pawn counts, whoever controls it.
            if (FVector::DistSquared(Pawn->GetActorLocation(), Start->GetActorLocation()) < 50.0 * 50.0)
            {
                bTaken = true;
                break;
            }
        }
        if (!bTaken)
        {
            return Start;
        }
    }
    // Every start is taken, or there are none and First is still null.
    return First;
}

bool AGameModeBase::SetPause(APlayerController*)
{
    if (!bPauseable)
    {
        return false;
    }
    GetWorld()->SetPaused(true);
    return true;
}

// Does not look at bPauseable, so a game paused before that flag was turned off can still be
// resumed.
bool AGameModeBase::ClearPause()
{
    GetWorld()->SetPaused(false);
    return true;
}
