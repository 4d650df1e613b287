#pragma once
// The input of one local player: its device state and its input system (mapping contexts,
// action states, bindings), found from the player's controller. Created on first use for a
// local player controller and dropped when the controller is destroyed. Game thread only.

#include "Engine/Input/EnhancedInputSystem.h"

class APlayerController;

class UEnhancedInputLocalPlayerSubsystem
{
public:
    /// The subsystem of a local player controller; null for null or a remote controller.
    static UEnhancedInputLocalPlayerSubsystem* Get(const APlayerController* Controller);
    /// Forgets the subsystems of destroyed controllers (the engine calls it each frame).
    static void CollectGarbage();

    void AddMappingContext(const TSharedPtr<const UInputMappingContext>& Context, int32 Priority)
    {
        Input.AddMappingContext(Context, Priority);
    }
    void RemoveMappingContext(const TSharedPtr<const UInputMappingContext>& Context) { Input.RemoveMappingContext(Context); }
    void ClearAllMappings() { Input.ClearAllMappings(); }
    bool HasMappingContext(const TSharedPtr<const UInputMappingContext>& Context) const { return Input.HasMappingContext(Context); }

    FEnhancedInputSystem& GetInputSystem() { return Input; }
    FInputDeviceState& GetDeviceState() { return Device; }
    /// One input tick: evaluates the mappings against the device state and fires bindings.
    void Tick(float DeltaSeconds) { Input.Tick(Device, DeltaSeconds); }

private:
    FEnhancedInputSystem Input;
    FInputDeviceState Device;
};
