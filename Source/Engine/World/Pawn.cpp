/*
 * Ties a pawn to its controller and passes input along. Movement input adds up in the pawn until
 * it is consumed, while look input goes straight into the controller's rotation, which
 * FaceRotation can then apply to the actor axis by axis. Without a controller, look input is
 * dropped and the control rotation reads as zero.
 */
#include "Engine/World/Pawn.h"

#include "Engine/World/MovementComponent.h"
#include "Engine/World/PawnMovementComponent.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"

ZCLASS_IMPL(APawn)

APawn::APawn()
{
    PrimaryActorTick.bCanEverTick = true;
}

void APawn::PossessedBy(AController* NewController)
{
    Controller = NewController;
    PlayerState = NewController ? NewController->GetPlayerState() : nullptr;
    if (NewController)
    {
        SetOwner(NewController);
    }
    // Runs last so that an override of Restart already finds the controller, player state and
    // owner in place.
    Restart();
}

void APawn::UnPossessed()
{
    Controller = nullptr;
    PlayerState = nullptr;
    SetOwner(nullptr);
}

bool APawn::IsLocallyControlled() const
{
    const AController* C = Controller.Get();
    return C && C->IsLocalController();
}

bool APawn::IsPlayerControlled() const
{
    const AController* C = Controller.Get();
    return C && C->IsPlayerController();
}

APlayerController* APawn::GetLocalViewingPlayerController() const
{
    APlayerController* PC = Cast<APlayerController>(Controller.Get());
    return PC && PC->IsLocalController() ? PC : nullptr;
}

void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue, bool)
{
    // Calls add up with no limit here: full input forward and full input right give a vector of
    // length about 1.41.
    ControlInputVector += WorldDirection * static_cast<double>(ScaleValue);
}

FVector APawn::ConsumeMovementInputVector()
{
    // Hands the sum over once and starts again from zero. A second call before new input returns
    // zero and also overwrites the last input vector with zero.
    LastControlInputVector = ControlInputVector;
    ControlInputVector = FVector::ZeroVector;
    return LastControlInputVector;
}

void APawn::AddControllerYawInput(float Value)
{
    if (AController* C = Controller.Get(); C && Value != 0.f)
    {
        FRotator R = C->GetControlRotation();
        // Added without wrapping or limiting here: a yaw of 350 plus 20 is handed to the
        // controller as 370.
        R.Yaw += Value;
        C->SetControlRotation(R);
    }
}

void APawn::AddControllerPitchInput(float Value)
{
    if (AController* C = Controller.Get(); C && Value != 0.f)
    {
        FRotator R = C->GetControlRotation();
        R.Pitch += Value;
        C->SetControlRotation(R);
    }
}

void APawn::AddControllerRollInput(float Value)
{
    if (AController* C = Controller.Get(); C && Value != 0.f)
    {
        FRotator R = C->GetControlRotation();
        R.Roll += Value;
        C->SetControlRotation(R);
    }
}

FRotator APawn::GetControlRotation() const
{
    const AController* C = Controller.Get();
    return C ? C->GetControlRotation() : FRotator::ZeroRotator;
}

FRotator APawn::GetBaseAimRotation() const
{
    // Falls back to the actor's own rotation, since GetControlRotation would report zero for a
    // pawn nobody controls.
    return Controller.Get() ? GetControlRotation() : GetActorRotation();
}

FVector APawn::GetPawnViewLocation() const
{
    return GetActorLocation() + FVector(0.0, 0.0, BaseEyeHeight);
}

void APawn::FaceRotation(FRotator NewControlRotation, float)
{
    if (!bUseControllerRotationPitch && !bUseControllerRotationYaw && !bUseControllerRotationRoll)
    {
        return;
    }
    const FRotator Current = GetActorRotation();
    // Each axis comes from the controller only where its flag is set. By default that is yaw
    // alone: control pitch -20 and yaw 90 turn an actor at pitch 0 and yaw 30 to pitch 0 and yaw
    // 90.
    const FRotator Wanted(bUseControllerRotationPitch ? NewControlRotation.Pitch : Current.Pitch,
                          bUseControllerRotationYaw ? NewControlRotation.Yaw : Current.Yaw,
                          bUseControllerRotationRoll ? NewControlRotation.Roll : Current.Roll);
    // Skips the transform update when the actor already faces that way.
    if (!Wanted.Equals(Current, 1e-6))
    {
        SetActorRotation(Wanted);
    }
}

UPawnMovementComponent* APawn::GetMovementComponent() const
{
    return FindComponentByClass<UPawnMovementComponent>();
}

FVector APawn::GetVelocity() const
{
    const UPawnMovementComponent* Movement = GetMovementComponent();
    return Movement ? Movement->Velocity : FVector::ZeroVector;
}

void APawn::Destroyed()
{
    if (AController* C = Controller.Get())
    {
        // Goes through the controller instead of just clearing the pawn's own fields, and does so
        // before the base class handles the destruction.
        C->UnPossess();
    }
    Super::Destroyed();
}

void APawn::SetPlayerState(APlayerState* InPlayerState)
{
    PlayerState = InPlayerState;
}
