#pragma once
// APawn: an actor a controller can possess (the worker, vehicles). Collects movement input
// for its movement component and turns with its controller's rotation where asked.
// Game thread only.

#include "Engine/World/Actor.h"

class AController;
class APlayerController;
class APlayerState;
class UInputComponent;
class UPawnMovementComponent;

class APawn : public AActor
{
    ZCLASS(APawn, AActor, Engine)
public:
    APawn();

    AController* GetController() const { return Controller.Get(); }
    template <typename T> T* GetController() const { return Cast<T>(GetController()); }
    APlayerState* GetPlayerState() const { return PlayerState.Get(); }
    template <typename T> T* GetPlayerState() const { return Cast<T>(GetPlayerState()); }
    /// Called by AController::Possess (server and standalone).
    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed();
    /// Called when this pawn is (re)started for its controller.
    virtual void Restart() {}
    /// The input layer calls this on the local player's pawn when it is possessed.
    virtual void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) { (void)PlayerInputComponent; }

    bool IsLocallyControlled() const;
    bool IsPlayerControlled() const;
    APlayerController* GetLocalViewingPlayerController() const;

    // --- Movement input (consumed by the movement component each frame) ---
    /// Adds input along WorldDirection scaled by ScaleValue (usually -1..1).
    virtual void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.f, bool bForce = false);
    FVector ConsumeMovementInputVector();
    FVector GetPendingMovementInputVector() const { return ControlInputVector; }
    FVector GetLastMovementInputVector() const { return LastControlInputVector; }
    /// Degrees added to the controller's view rotation.
    virtual void AddControllerYawInput(float Value);
    virtual void AddControllerPitchInput(float Value);
    virtual void AddControllerRollInput(float Value);
    FRotator GetControlRotation() const;
    virtual FRotator GetBaseAimRotation() const;
    virtual FRotator GetViewRotation() const { return GetControlRotation(); }
    /// Eye position: the actor location raised by BaseEyeHeight.
    virtual FVector GetPawnViewLocation() const;
    /// Applies the controller's yaw, pitch and roll where bUseControllerRotation* says so.
    virtual void FaceRotation(FRotator NewControlRotation, float DeltaTime = 0.f);
    /// cm/s, from the movement component (zero without one).
    virtual FVector GetVelocity() const;
    virtual UPawnMovementComponent* GetMovementComponent() const;
    /// Whether the owning client moves this pawn itself and hears from the server only when
    /// corrected (a character does); other pawns follow the transform the server sends.
    virtual bool IsMovedByOwningClient() const { return false; }

    /// Eye height above the actor location, cm.
    float BaseEyeHeight = 64.f;
    bool bUseControllerRotationPitch = false;
    bool bUseControllerRotationYaw = true;
    bool bUseControllerRotationRoll = false;

    void SetPlayerState(APlayerState* InPlayerState);
    void Destroyed() override;

protected:
    TObjectPtr<AController> Controller;
    TObjectPtr<APlayerState> PlayerState;
    FVector ControlInputVector = FVector::ZeroVector;
    FVector LastControlInputVector = FVector::ZeroVector;
};
