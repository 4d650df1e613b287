#pragma once
// UPawnMovementComponent: movement driven by a pawn's movement input.

#include "Engine/World/MovementComponent.h"

class APawn;

class UPawnMovementComponent : public UMovementComponent
{
    ZCLASS(UPawnMovementComponent, UMovementComponent, Engine)
public:
    APawn* GetPawnOwner() const;
    /// The pawn's pending input, taken (cleared) for this frame's move.
    FVector ConsumeInputVector();
    FVector GetPendingInputVector() const;
    void AddInputVector(FVector WorldVector, bool bForce = false);
};
