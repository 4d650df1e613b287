#pragma once
// Binds input actions to handlers of the pawn that owns the component. The bindings live in
// the local player's input system (UEnhancedInputLocalPlayerSubsystem) and are removed when
// the component goes away, so a pawn that is left or destroyed hears nothing more.
// Game thread only.

#include "Engine/Input/EnhancedInputSystem.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Object/WeakObjectPtr.h"

class UEnhancedInputComponent : public UInputComponent
{
    ZCLASS(UEnhancedInputComponent, UInputComponent, Engine)
public:
    UEnhancedInputComponent();

    /// The input system the bindings go to (set by whoever makes the component, normally the
    /// local player's); bindings made before it is set are kept and applied when it is.
    void SetInputSystem(FEnhancedInputSystem* System);

    /// Calls Handler with the action's value whenever the action fires Event.
    void BindAction(const TSharedPtr<const UInputAction>& Action, ETriggerEvent Event, FInputActionHandler Handler);
    /// Calls Object->Method(Value); nothing once Object is destroyed.
    template <typename T>
    void BindAction(const TSharedPtr<const UInputAction>& Action, ETriggerEvent Event, T* Object, void (T::*Method)(const FInputActionValue&))
    {
        TWeakObjectPtr<T> Weak(Object);
        BindAction(Action, Event, [Weak, Method](const FInputActionValue& Value) {
            if (T* Live = Weak.Get())
            {
                (Live->*Method)(Value);
            }
        });
    }
    /// Calls Object->Method(); nothing once Object is destroyed.
    template <typename T>
    void BindAction(const TSharedPtr<const UInputAction>& Action, ETriggerEvent Event, T* Object, void (T::*Method)())
    {
        TWeakObjectPtr<T> Weak(Object);
        BindAction(Action, Event, [Weak, Method](const FInputActionValue&) {
            if (T* Live = Weak.Get())
            {
                (Live->*Method)();
            }
        });
    }
    /// Removes every binding this component made.
    void ClearActionBindings();
    int32 GetNumActionBindings() const { return int32(Bindings.size()); }

    void OnUnregister() override;
    void BeginDestroy() override;

private:
    struct FBinding
    {
        TSharedPtr<const UInputAction> Action;
        ETriggerEvent Event;
        FInputActionHandler Handler;
        uint32 Handle = 0;
    };
    FEnhancedInputSystem* System = nullptr;
    TArray<FBinding> Bindings;
};
