/*
 * Sets the component to tick before physics and picks what it moves when it is registered.
 */
#include "Engine/World/MovementComponent.h"

#include "Engine/World/Actor.h"

ZCLASS_IMPL(UMovementComponent)

UMovementComponent::UMovementComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
}

void UMovementComponent::OnRegister()
{
    Super::OnRegister();
    // A component chosen before registration is kept; the root is only the fallback.
    if (!UpdatedComponent.Get())
    {
        if (AActor* Owner = GetOwner())
        {
            UpdatedComponent = Owner->GetRootComponent();
        }
    }
}
