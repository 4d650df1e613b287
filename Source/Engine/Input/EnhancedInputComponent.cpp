/*
 * Keeps its own list of bindings and mirrors it into whichever input system is currently set. The
 * list outlives a change of system, so SetInputSystem can move each binding across, and both
 * teardown hooks empty it.
 */
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Object/Class.h"

ZCLASS_IMPL(UEnhancedInputComponent)

UEnhancedInputComponent::UEnhancedInputComponent() = default;

void UEnhancedInputComponent::SetInputSystem(FEnhancedInputSystem* NewSystem)
{
    if (System == NewSystem)
    {
        return;
    }
    for (FBinding& B : Bindings)
    {
        if (System && B.Handle)
        {
            System->RemoveBinding(B.Handle);
        }
        // The handler is copied, not moved, so it can be bound again to a later system. Handle 0
        // marks a binding that no system holds.
        B.Handle = NewSystem ? NewSystem->BindAction(B.Action, B.Event, B.Handler) : 0;
    }
    System = NewSystem;
}

void UEnhancedInputComponent::BindAction(const TSharedPtr<const UInputAction>& Action, ETriggerEvent Event, FInputActionHandler Handler)
{
    if (!Action || !Handler)
    {
        return;
    }
    FBinding B{Action, Event, std::move(Handler), 0};
    if (System)
    {
        B.Handle = System->BindAction(B.Action, B.Event, B.Handler);
    }
    Bindings.push_back(std::move(B));
}

void UEnhancedInputComponent::ClearActionBindings()
{
    for (const FBinding& B : Bindings)
    {
        if (System && B.Handle)
        {
            System->RemoveBinding(B.Handle);
        }
    }
    Bindings.clear();
}

void UEnhancedInputComponent::OnUnregister()
{
    ClearActionBindings();
    Super::OnUnregister();
}

// Clearing again after OnUnregister is harmless, because the list is then empty.
void UEnhancedInputComponent::BeginDestroy()
{
    ClearActionBindings();
    Super::BeginDestroy();
}
