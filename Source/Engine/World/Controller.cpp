/*
 * Links a controller to at most one pawn and looks after the player state made for it. Possess and
 * UnPossess check the current link, then hand over to OnPossess and OnUnPossess, which change it
 * on both sides. Destroyed undoes both: it releases the pawn first, then removes the player state.
 */
#include "Engine/World/Controller.h"

#include "Engine/World/GameModeBase.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"

ZCLASS_IMPL(AController)

AController::AController()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("TransformComponent0");
}

void AController::Possess(APawn* InPawn)
{
    if (!InPawn || InPawn->IsActorBeingDestroyed() || InPawn == Pawn.Get())
    {
        return;
    }
    if (Pawn.Get())
    {
        UnPossess();
    }
    // The pawn's former controller lets go before the new link is made; otherwise two controllers
    // would hold the same pawn.
    if (AController* Previous = InPawn->GetController(); Previous && Previous != this)
    {
        Previous->UnPossess();
    }
    OnPossess(InPawn);
}

void AController::OnPossess(APawn* InPawn)
{
    Pawn = InPawn;
    InPawn->PossessedBy(this);
    SetControlRotation(InPawn->GetActorRotation());
}

void AController::UnPossess()
{
    if (Pawn.Get())
    {
        OnUnPossess();
    }
}

void AController::OnUnPossess()
{
    if (APawn* Old = Pawn.Get())
    {
        // Cleared before the pawn is told, so a nested UnPossess reached from UnPossessed finds no
        // pawn and does nothing.
        Pawn = nullptr;
        Old->UnPossessed();
    }
}

bool AController::IsLocalController() const
{
    const ENetMode Mode = GetNetMode();
    // Without a network every controller is local; on a server, AI and the host's own are.
    return Mode == NM_Standalone || (Mode != NM_Client && HasAuthority());
}

void AController::InitPlayerState()
{
    UWorld* World = GetWorld();
    // A second call keeps the player state already there.
    if (!World || PlayerState.Get())
    {
        return;
    }
    UClass* Class = APlayerState::StaticClass();
    if (AGameModeBase* GameMode = World->GetAuthGameMode(); GameMode && GameMode->PlayerStateClass)
    {
        Class = GameMode->PlayerStateClass;
    }
    FActorSpawnParameters Params;
    Params.Owner = this;
    Params.Instigator = GetInstigator();
    PlayerState = World->SpawnActor<APlayerState>(Class, Params);
    if (APlayerState* PS = PlayerState.Get())
    {
        PS->SetOwner(this);
    }
}

void AController::Destroyed()
{
    if (Pawn.Get())
    {
        UnPossess();
    }
    if (APlayerState* PS = PlayerState.Get())
    {
        if (UWorld* World = GetWorld(); World && World->GetGameState())
        {
            // Taken off the game state's list before it is destroyed, so the list does not keep a
            // dying entry.
            World->GetGameState()->RemovePlayerState(PS);
        }
        PS->Destroy();
        PlayerState = nullptr;
    }
    Super::Destroyed();
}

void AController::SetPlayerState(APlayerState* InPlayerState)
{
    PlayerState = InPlayerState;
}
