#pragma once
// UCharacterMovementComponent: the walking, falling and jumping of a character. This class
// holds the settings and state the game reads and sets; the physics layer moves the
// character in its TickComponent (without physics the character stays where it is put).

#include "Engine/World/PawnMovementComponent.h"

enum EMovementMode : uint8
{
    MOVE_None,
    MOVE_Walking,
    MOVE_NavWalking,
    MOVE_Falling,
    MOVE_Swimming,
    MOVE_Flying,
    MOVE_Custom,
};

class UCharacterMovementComponent : public UPawnMovementComponent
{
    ZCLASS(UCharacterMovementComponent, UPawnMovementComponent, Engine)
public:
    UCharacterMovementComponent();

    /// cm/s.
    float MaxWalkSpeed = 600.f;
    float MaxWalkSpeedCrouched = 300.f;
    float MaxFlySpeed = 600.f;
    /// cm/s^2.
    float MaxAcceleration = 2048.f;
    float BrakingDecelerationWalking = 2048.f;
    float BrakingDecelerationFalling = 0.f;
    /// cm/s at take-off.
    float JumpZVelocity = 420.f;
    float GravityScale = 1.f;
    /// 0..1: steering while falling.
    float AirControl = 0.05f;
    float GroundFriction = 8.f;
    /// Highest step the character walks up, cm.
    float MaxStepHeight = 45.f;
    bool bOrientRotationToMovement = false;
    /// Degrees per second.
    FRotator RotationRate = FRotator(0.0, 360.0, 0.0);
    bool bCanWalkOffLedges = true;

    EMovementMode MovementMode = MOVE_Walking;
    virtual void SetMovementMode(EMovementMode NewMode) { MovementMode = NewMode; }
    bool IsFalling() const { return MovementMode == MOVE_Falling; }
    bool IsMovingOnGround() const { return MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking; }
    bool IsFlying() const { return MovementMode == MOVE_Flying; }
    float GetMaxSpeed() const override;

    /// Adds (or with the overrides, sets) velocity; the character leaves the ground.
    virtual void Launch(const FVector& LaunchVelocity);
    /// Starts a jump when on the ground; returns whether it did.
    virtual bool DoJump();
    bool bWantsToCrouch = false;

    // --- Read by the physics layer's movement ---
    /// cm/s^2 of braking while flying without input.
    float BrakingDecelerationFlying = 0.f;
    /// Floors steeper than this are walls, degrees.
    float WalkableFloorAngle = 44.765f;
    void SetWalkableFloorAngle(float Degrees) { WalkableFloorAngle = Degrees; }
    float GetWalkableFloorAngle() const { return WalkableFloorAngle; }
    bool bCanCrouch = false;
    /// The capsule's half height while crouched, cm.
    float CrouchedHalfHeight = 40.f;
    void SetCrouchedHalfHeight(float HalfHeight) { CrouchedHalfHeight = HalfHeight; }
};
