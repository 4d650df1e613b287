/*
 * Turns a value into a trigger state by comparing its magnitude with the threshold. Except for the
 * plain down trigger, the result depends on earlier ticks, so skipped or repeated updates change
 * it.
 */
#include "Engine/Input/InputTriggers.h"

ETriggerState UInputTriggerDown::UpdateState(const FInputActionValue& Value, float)
{
    return IsActuated(Value) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerPressed::UpdateState(const FInputActionValue& Value, float)
{
    const bool bActuated = IsActuated(Value);
    const bool bNewPress = bActuated && !bWasActuated;
    // Remembered for the next tick, so a held key doesn't count as a new press.
    bWasActuated = bActuated;
    return bNewPress ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerReleased::UpdateState(const FInputActionValue& Value, float)
{
    const bool bActuated = IsActuated(Value);
    const bool bLetGo = !bActuated && bWasActuated;
    bWasActuated = bActuated;
    return bActuated ? ETriggerState::Ongoing : (bLetGo ? ETriggerState::Triggered : ETriggerState::None);
}

ETriggerState UInputTriggerHold::UpdateState(const FInputActionValue& Value, float DeltaTime)
{
    if (!IsActuated(Value))
    {
        // Letting go restarts the count and rearms a one-shot.
        HeldSeconds = 0;
        bFired = false;
        return ETriggerState::None;
    }
    // Added before the test: with 0.25 s ticks, a 0.5 s hold triggers on the second.
    HeldSeconds += DeltaTime;
    if (HeldSeconds < HoldTimeThreshold)
    {
        return ETriggerState::Ongoing;
    }
    if (bIsOneShot && bFired)
    {
        return ETriggerState::None;
    }
    bFired = true;
    return ETriggerState::Triggered;
}
