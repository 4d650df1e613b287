/*
 * Picks the speed limit for the current movement mode, and turns a jump or launch into a velocity
 * plus a switch to falling.
 */
#include "Engine/World/CharacterMovementComponent.h"

ZCLASS_IMPL(UCharacterMovementComponent)

UCharacterMovementComponent::UCharacterMovementComponent()
{
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking:
        return bWantsToCrouch ? MaxWalkSpeedCrouched : MaxWalkSpeed;
    case MOVE_Flying:
        return MaxFlySpeed;
    // Falling lands here, so a crouching character that leaves the ground goes from 300 to 600
    // with the default settings.
    default:
        return MaxWalkSpeed;
    }
}

void UCharacterMovementComponent::Launch(const FVector& LaunchVelocity)
{
    Velocity = LaunchVelocity;
    SetMovementMode(MOVE_Falling);
}

bool UCharacterMovementComponent::DoJump()
{
    if (!IsMovingOnGround())
    {
        return false;
    }
    Velocity.Z = JumpZVelocity;
    SetMovementMode(MOVE_Falling);
    return true;
}
