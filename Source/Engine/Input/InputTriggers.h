#pragma once
// Triggers decide, from an action's modified value each input tick, whether it is idle,
// ongoing or triggered. Made at run time by the game; each mapping needs its own instances
// because triggers keep state (hold time, last value).

#include "Engine/Input/InputActionValue.h"

enum class ETriggerState : uint8
{
    None,      ///< not actuated
    Ongoing,   ///< actuated, not yet (or no longer) firing
    Triggered, ///< firing this tick
};

class UInputTrigger
{
public:
    virtual ~UInputTrigger() = default;
    /// Values of magnitude at or above this count as actuated.
    float ActuationThreshold = 0.5f;
    /// Called once per input tick with the modified value; DeltaTime in seconds.
    virtual ETriggerState UpdateState(const FInputActionValue& Value, float DeltaTime) = 0;

protected:
    bool IsActuated(const FInputActionValue& Value) const { return Value.GetMagnitude() >= ActuationThreshold; }
};

/// Triggered every tick while actuated (the behaviour of a mapping without triggers).
class UInputTriggerDown : public UInputTrigger
{
public:
    ETriggerState UpdateState(const FInputActionValue& Value, float DeltaTime) override;
};

/// Triggered once, on the tick the value becomes actuated.
class UInputTriggerPressed : public UInputTrigger
{
public:
    ETriggerState UpdateState(const FInputActionValue& Value, float DeltaTime) override;

private:
    bool bWasActuated = false;
};

/// Ongoing while actuated; triggered once on the tick it is let go.
class UInputTriggerReleased : public UInputTrigger
{
public:
    ETriggerState UpdateState(const FInputActionValue& Value, float DeltaTime) override;

private:
    bool bWasActuated = false;
};

/// Ongoing while actuated for less than HoldTimeThreshold seconds, then triggered (every tick,
/// or once with bIsOneShot).
class UInputTriggerHold : public UInputTrigger
{
public:
    float HoldTimeThreshold = 0.5f;
    bool bIsOneShot = false;
    ETriggerState UpdateState(const FInputActionValue& Value, float DeltaTime) override;

    float GetHeldSeconds() const { return HeldSeconds; }

private:
    float HeldSeconds = 0;
    bool bFired = false;
};
