/*
 * Passes movement input between a movement component and the pawn that owns it, which holds the
 * pending vector.
 */
#include "Engine/World/PawnMovementComponent.h"

#include "Engine/World/Pawn.h"

ZCLASS_IMPL(UPawnMovementComponent)

APawn* UPawnMovementComponent::GetPawnOwner() const
{
    return GetOwner<APawn>();
}

FVector UPawnMovementComponent::ConsumeInputVector()
{
    APawn* Pawn = GetPawnOwner();
    return Pawn ? Pawn->ConsumeMovementInputVector() : FVector::ZeroVector;
}

FVector UPawnMovementComponent::GetPendingInputVector() const
{
    APawn* Pawn = GetPawnOwner();
    return Pawn ? Pawn->GetPendingMovementInputVector() : FVector::ZeroVector;
}

// Does nothing without an owning pawn; the scale is fixed at 1, so WorldVector is handed on
// unscaled.
void UPawnMovementComponent::AddInputVector(FVector WorldVector, bool bForce)
{
    if (APawn* Pawn = GetPawnOwner())
    {
        Pawn->AddMovementInput(WorldVector, 1.f, bForce);
    }
}
