#pragma once
// The player's input: the active mapping contexts by priority, each action's state, and the
// bindings called when actions start, trigger and complete. Each tick reads the device state,
// runs every active mapping's modifiers and triggers (a key used by a consuming action of a
// higher-priority context is hidden from lower ones), combines values per action and fires
// trigger events. Game thread only.

#include "Engine/Input/InputDeviceState.h"
#include "Engine/Input/InputMappingContext.h"

enum class ETriggerEvent : uint8
{
    Started,   ///< the action left idle (this tick it became ongoing or triggered)
    Ongoing,   ///< still being evaluated (a hold not yet long enough)
    Triggered, ///< fired this tick
    Completed, ///< stopped firing after it had triggered
    Canceled,  ///< went idle from ongoing without triggering
};

/// "Started", "Ongoing", ...
const char* ToString(ETriggerEvent Event);

using FInputActionHandler = TFunction<void(const FInputActionValue& Value)>;

class FEnhancedInputSystem
{
public:
    /// Adds (or re-prioritises) a context; higher priorities are evaluated first. Contexts of
    /// equal priority run in the order they were added.
    void AddMappingContext(const TSharedPtr<const UInputMappingContext>& Context, int32 Priority);
    void RemoveMappingContext(const TSharedPtr<const UInputMappingContext>& Context);
    void ClearAllMappings();
    bool HasMappingContext(const TSharedPtr<const UInputMappingContext>& Context) const;

    /// Calls Handler whenever Action fires Event; returns a handle for RemoveBinding.
    uint32 BindAction(const TSharedPtr<const UInputAction>& Action, ETriggerEvent Event, FInputActionHandler Handler);
    void RemoveBinding(uint32 Handle);
    void ClearBindings() { Bindings.clear(); }

    /// Evaluates one tick of DeltaTime seconds from Device, fires the handlers, then ends the
    /// device's tick (its per-tick movement and pulses are cleared).
    void Tick(FInputDeviceState& Device, float DeltaTime);

    /// The action's value after the last tick (zero when idle or unknown).
    FInputActionValue GetActionValue(const TSharedPtr<const UInputAction>& Action) const;
    ETriggerState GetActionState(const TSharedPtr<const UInputAction>& Action) const;
    /// Seconds the action has been ongoing or triggered without a break.
    float GetActionElapsedSeconds(const TSharedPtr<const UInputAction>& Action) const;

private:
    struct FActiveContext
    {
        TSharedPtr<const UInputMappingContext> Context;
        int32 Priority = 0;
        uint64 Order = 0;
    };
    struct FActionState
    {
        TWeakPtr<const UInputAction> Action;
        FInputActionValue Value;
        ETriggerState State = ETriggerState::None;
        float ElapsedSeconds = 0;
    };
    struct FBinding
    {
        uint32 Handle;
        TWeakPtr<const UInputAction> Action;
        const UInputAction* ActionKey;
        ETriggerEvent Event;
        FInputActionHandler Handler;
    };

    TArray<FActiveContext> Contexts;
    TMap<const UInputAction*, FActionState> States;
    TArray<FBinding> Bindings;
    uint64 NextOrder = 0;
    uint32 NextHandle = 1;
};
