#pragma once
// UCharacterMovementComponent: the walking, falling and jumping of a character. This class
// holds the settings and state the game reads and sets; the physics layer moves the
// character in its TickComponent (without physics the character stays where it is put).
//
// In a networked game the owning client moves its character itself, at once, from its own input
// and reports each result to the server (ServerMove, unreliable, a few dozen times a second).
// The server checks the move against what its own copy could have done (speed, no passing
// through or ending in geometry) and takes it, or refuses it and tells the client where the
// character really is (ClientAdjustPosition), which the client snaps to. Characters other
// players control only follow the transform the server replicates.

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

    // --- Networked movement ---
    /// Owning client: the shortest time between two moves it sends the server, s.
    float NetMoveInterval = 1.f / 30.f;
    /// Owning client: while the character stands still (no input, no speed, where the last
    /// move left it, in the same mode) a move goes only this often, s, so an idle player
    /// costs the link almost nothing.
    float IdleMoveInterval = 1.f;

    /// Owning client, called by the physics layer after it moved the character by DeltaSeconds
    /// of Input: sends the resulting move to the server when one is due.
    void ClientMovedLocally(float DeltaSeconds, const FVector& Input);
    /// Server, called by the physics layer when the game itself moved, launched or switched the
    /// mode of a remotely controlled character (a teleport, a push): tells its owner at once.
    void ServerSendCorrection();

    /// Set in a move's ClientMode while the client's player wants to crouch: the host's copy
    /// crouches with it, so what the host does for a crouched worker holds for a client's too.
    static constexpr uint8 CrouchMoveFlag = 0x80;

    /// Owning client -> server: at client move time TimeStamp (s, rising), after Input, the
    /// character stood at ClientLocation moving at ClientVelocity in ClientMode (the movement
    /// mode, with CrouchMoveFlag while crouching).
    void ServerMove(double TimeStamp, FVector Input, FVector ClientLocation, FVector ClientVelocity, uint8 ClientMode);
    void ServerMove_Implementation(double TimeStamp, const FVector& Input, const FVector& ClientLocation,
                                   const FVector& ClientVelocity, uint8 ClientMode);
    /// Drops moves no honest client sends: non-finite or oversized numbers, unknown modes.
    bool ServerMove_Validate(double TimeStamp, const FVector& Input, const FVector& ClientLocation,
                             const FVector& ClientVelocity, uint8 ClientMode);
    /// Server -> owning client: the move of TimeStamp was refused; the character is at
    /// NewLocation with NewVelocity in NewMode.
    void ClientAdjustPosition(double TimeStamp, FVector NewLocation, FVector NewVelocity, uint8 NewMode);
    void ClientAdjustPosition_Implementation(double TimeStamp, const FVector& NewLocation, const FVector& NewVelocity,
                                             uint8 NewMode);

    /// Owning client: the move clock, the seconds of movement simulated here so far.
    double GetClientMoveTimeStamp() const { return ClientTimeStamp; }
    /// Server: client moves taken and refused so far (diagnostics and tests).
    int32 GetNumAcceptedClientMoves() const { return NumAcceptedClientMoves; }
    int32 GetNumRefusedClientMoves() const { return NumRefusedClientMoves; }

private:
    // Owning client.
    double ClientTimeStamp = 0.0;
    float ClientTimeSinceSend = 0.f;
    FVector ClientLastInput = FVector::ZeroVector;
    FVector ClientSentLocation = FVector::ZeroVector;
    uint8 ClientSentMode = 0xFF;
    double ClientLastCorrectionStamp = -1.0;
    // Server.
    double ServerLastTimeStamp = -1.0;
    double ServerLastArrival = -1.0;
    double ServerLastWallArrival = -1.0;
    double ServerTimeCredit = 0.0;
    double ServerLastCorrectionTime = -1.0;
    int32 NumAcceptedClientMoves = 0;
    int32 NumRefusedClientMoves = 0;
};
