#pragma once
// The state of the player's keyboard, mouse and gamepad, fed by the platform's events (or by
// tests) and read by the input system once per tick. Every press and release is also queued
// in the order it came, so a reader that looks once a frame still sees a tap shorter than the
// frame. Game thread only.

#include "Engine/Input/InputActionValue.h"
#include "Engine/Input/InputKey.h"

#include <deque>

/// One press or release of a button.
struct FInputKeyEvent
{
    FKey Key;
    bool bPressed = false;
};

class FInputDeviceState
{
public:
    /// A button went down or up.
    void InputKey(const FKey& Key, bool bPressed);
    /// An analog axis (gamepad stick axis in -1..1, trigger in 0..1) now reads Value. Sticks
    /// also feed their 2D keys; triggers also press their button keys above 0.5.
    void InputAxis(const FKey& Key, float Value);
    /// Relative mouse movement in pixels since the last event (x right, y down on screen;
    /// Mouse2D reports y up, as looking up is positive).
    void InputMouseDelta(float DX, float DY);
    /// Wheel steps: positive away from the player. Each step pulses MouseScrollUp or Down for
    /// one tick.
    void InputMouseWheel(float Steps);
    /// Cursor position in pixels of the frame; -1, -1 when unknown.
    void SetMousePosition(float X, float Y);
    bool GetMousePosition(float& OutX, float& OutY) const;

    /// The raw value of a key this tick: buttons 0/1 (a press and release inside one tick still
    /// reads 1), axes their value, 2D keys X and Y.
    FInputActionValue GetKeyValue(const FKey& Key) const;
    bool IsKeyDown(const FKey& Key) const;
    /// True on the tick a button went down.
    bool WasKeyPressedThisTick(const FKey& Key) const;

    /// A synthetic press (self-tests): the button goes down now and comes up by itself at the
    /// second EndTick from now, so every reader of the next full tick sees it held, whether it
    /// reads the press, the value or the held state.
    void PressForOneTick(const FKey& Key);

    /// The presses and releases since the reader's mark, oldest first; moves the mark past
    /// them. Each change of a button is one event (a press and release inside one tick are
    /// two; a button pressed again while down is none). A reader starts with a mark of 0; the
    /// device keeps the last MaxKeptKeyEvents, so a reader that falls further behind gets those.
    TArray<FInputKeyEvent> TakeKeyEventsSince(uint64& InOutMark) const;
    static constexpr int32 MaxKeptKeyEvents = 256;

    /// Typed text (UTF-8) from the platform, in the order it came, for text fields; readers
    /// keep a mark as with key events. The last MaxKeptKeyEvents pieces are kept.
    void InputText(const FString& Text);
    TArray<FString> TakeTextSince(uint64& InOutMark) const;

    /// Ends a tick: clears per-tick mouse movement, wheel pulses and tap memory.
    void EndTick();
    /// Releases everything (focus lost); each held button queues its release.
    void ReleaseAll();

private:
    void QueueKeyEvent(const FKey& Key, bool bPressed);

    struct FButton
    {
        bool bDown = false;
        bool bPressedThisTick = false;
        bool bTapped = false; ///< went down and up again since the last tick
    };
    TMap<FKey, FButton, FKeyHash> Buttons;
    TMap<FKey, float, FKeyHash> Axes;
    /// Synthetic presses still held: the EndTicks left before each comes up.
    TMap<FKey, int32, FKeyHash> SyntheticHolds;
    std::deque<FInputKeyEvent> KeyEvents;
    /// How many key events were ever queued (the mark just past the newest).
    uint64 KeyEventsEnd = 0;
    std::deque<FString> TextEvents;
    uint64 TextEventsEnd = 0;
    float MouseDX = 0, MouseDY = 0, WheelSteps = 0;
    float MouseX = -1, MouseY = -1;
};
