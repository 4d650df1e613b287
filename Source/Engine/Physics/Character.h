#pragma once
// ACharacter: a walking pawn with a character movement component ("CharMoveComp"). Its root
// is the collision body (a plain scene component until the physics layer gives it a shape).

#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/Pawn.h"

class ACharacter : public APawn
{
    ZCLASS(ACharacter, APawn, Engine)
public:
    ACharacter();

    UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement.Get(); }
    UPawnMovementComponent* GetMovementComponent() const override { return CharacterMovement.Get(); }
    /// The owning client predicts its character's movement (see UCharacterMovementComponent).
    bool IsMovedByOwningClient() const override { return true; }

    virtual void Jump();
    virtual void StopJumping();
    virtual bool CanJump() const;
    /// Adds LaunchVelocity (replacing the horizontal and/or vertical part when asked).
    virtual void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
    virtual void Crouch();
    virtual void UnCrouch();
    /// The physics layer's movement calls this when the character lands from a fall, with the
    /// floor hit; the movement component's velocity is still the one before landing.
    virtual void Landed(const FHitResult& Hit) { (void)Hit; }
    bool bIsCrouched = false;
    bool bPressedJump = false;

    /// Server -> the machine of the player who controls this character: that player's view
    /// turns to NewRotation (the game moved and turned the character). Runs at once where the
    /// player is local.
    void ClientSetControlRotation(FRotator NewRotation);
    virtual void ClientSetControlRotation_Implementation(const FRotator& NewRotation);

protected:
    TObjectPtr<UCharacterMovementComponent> CharacterMovement;
};
