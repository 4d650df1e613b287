/*
 * Turns a character's actions into changes on its movement component, which owns the velocity and
 * the movement mode. Jumping and launching act on that component at once, while crouching leaves a
 * wish there that also travels to the server with the client's moves.
 */
#include "Engine/Physics/Character.h"

#include "Engine/Net/NetFunction.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/World/Controller.h"

ZCLASS_IMPL(ACharacter)

ZNET_FUNCTION(ACharacter, ClientSetControlRotation, Client, Reliable, (FRotator NewRotation), NewRotation)

ACharacter::ACharacter()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("CollisionCylinder");
    CharacterMovement = CreateDefaultSubobject<UCharacterMovementComponent>("CharMoveComp");
    BaseEyeHeight = 64.f;
    // Other players see a replicated character where the server has it.
    bReplicateMovement = true;
}

void ACharacter::Jump()
{
    // Set even when the jump is refused, and kept until StopJumping.
    bPressedJump = true;
    if (CanJump())
    {
        // Relies on CanJump having found the component, so an override must keep that test.
        CharacterMovement->DoJump();
    }
}

void ACharacter::StopJumping()
{
    bPressedJump = false;
}

bool ACharacter::CanJump() const
{
    const UCharacterMovementComponent* Movement = CharacterMovement.Get();
    return Movement && Movement->IsMovingOnGround() && !bIsCrouched;
}

void ACharacter::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
    UCharacterMovementComponent* Movement = CharacterMovement.Get();
    if (!Movement)
    {
        return;
    }
    // With velocity (300, 0, -200), a launch of (0, 0, 500) that overrides only Z ends as (300, 0,
    // 500).
    FVector Final = LaunchVelocity;
    const FVector Current = Movement->Velocity;
    if (!bXYOverride)
    {
        Final.X += Current.X;
        Final.Y += Current.Y;
    }
    if (!bZOverride)
    {
        Final.Z += Current.Z;
    }
    Movement->Launch(Final);
}

void ACharacter::Crouch()
{
    if (UCharacterMovementComponent* Movement = CharacterMovement.Get())
    {
        // This flag also selects the crouched walking speed in GetMaxSpeed.
        Movement->bWantsToCrouch = true;
    }
    bIsCrouched = true;
}

void ACharacter::UnCrouch()
{
    if (UCharacterMovementComponent* Movement = CharacterMovement.Get())
    {
        Movement->bWantsToCrouch = false;
    }
    bIsCrouched = false;
}

void ACharacter::ClientSetControlRotation_Implementation(const FRotator& NewRotation)
{
    if (AController* Controller = GetController())
    {
        Controller->SetControlRotation(NewRotation);
    }
    // Runs without a controller too, so the body turns in either case.
    FaceRotation(NewRotation, 0.f);
}
