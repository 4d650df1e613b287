#pragma once
// AController: what possesses a pawn (a player's controller or an AI). Holds the control
// rotation and the player state. Server side: the game mode makes controllers and their
// player states. Game thread only.

#include "Engine/World/Actor.h"

class APawn;
class APlayerState;

class AController : public AActor
{
    ZCLASS(AController, AActor, Engine)
public:
    AController();

    /// Takes control of InPawn, releasing any controller it had and any pawn this one had.
    virtual void Possess(APawn* InPawn);
    virtual void UnPossess();
    APawn* GetPawn() const { return Pawn.Get(); }
    template <typename T> T* GetPawn() const { return Cast<T>(GetPawn()); }
    APlayerState* GetPlayerState() const { return PlayerState.Get(); }
    template <typename T> T* GetPlayerState() const { return Cast<T>(GetPlayerState()); }
    void SetPlayerState(APlayerState* InPlayerState);

    /// True when this machine controls it (every controller of a standalone game).
    virtual bool IsLocalController() const;
    virtual bool IsPlayerController() const { return false; }
    bool IsLocalPlayerController() const { return IsPlayerController() && IsLocalController(); }

    /// Degrees; the view and aim direction.
    virtual FRotator GetControlRotation() const { return ControlRotation; }
    virtual void SetControlRotation(const FRotator& NewRotation) { ControlRotation = NewRotation; }

    /// Makes the player state of the game mode's PlayerStateClass (server).
    virtual void InitPlayerState();
    /// Where the game mode last started this controller's pawn.
    TWeakObjectPtr<AActor> StartSpot;

    void Destroyed() override;

protected:
    virtual void OnPossess(APawn* InPawn);
    virtual void OnUnPossess();

    TObjectPtr<APawn> Pawn;
    TObjectPtr<APlayerState> PlayerState;
    FRotator ControlRotation = FRotator::ZeroRotator;
};
