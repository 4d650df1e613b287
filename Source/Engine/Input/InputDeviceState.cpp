/*
 * Collects raw input between ticks and answers queries about it until EndTick clears the per-tick
 * part. Buttons and axes persist, while mouse movement, wheel steps and the pressed and tapped
 * flags last one tick. Analog triggers and sticks also feed InputKey, so they act as buttons as
 * well. Key changes and text additionally go into bounded queues that several readers can follow
 * independently, each with its own mark.
 */
#include "Engine/Input/InputDeviceState.h"

void FInputDeviceState::InputKey(const FKey& Key, bool bPressed)
{
    if (!Key.IsValid())
    {
        return;
    }
    FButton& B = Buttons[Key];
    // A repeated press of a held key sets no flag and queues no event.
    if (bPressed && !B.bDown)
    {
        B.bPressedThisTick = true;
    }
    if (!bPressed && B.bDown && B.bPressedThisTick)
    {
        // Pressed and released within one tick: without this flag the key would already read as up
        // when the tick evaluates it.
        B.bTapped = true;
    }
    if (bPressed != B.bDown)
    {
        QueueKeyEvent(Key, bPressed);
    }
    B.bDown = bPressed;
}

void FInputDeviceState::QueueKeyEvent(const FKey& Key, bool bPressed)
{
    KeyEvents.push_back({Key, bPressed});
    ++KeyEventsEnd;
    if (KeyEvents.size() > size_t(MaxKeptKeyEvents))
    {
        KeyEvents.pop_front();
    }
}

TArray<FInputKeyEvent> FInputDeviceState::TakeKeyEventsSince(uint64& InOutMark) const
{
    // KeyEventsEnd counts every event ever queued, so this is the serial of the oldest one kept.
    // With 10 queued and 4 kept, First is 6; a reader with mark 3 gets serials 6 to 9, misses 3 to
    // 5, and leaves with mark 10.
    const uint64 First = KeyEventsEnd - KeyEvents.size();
    TArray<FInputKeyEvent> Out;
    for (uint64 Serial = InOutMark > First ? InOutMark : First; Serial < KeyEventsEnd; ++Serial)
    {
        Out.push_back(KeyEvents[size_t(Serial - First)]);
    }
    InOutMark = KeyEventsEnd;
    return Out;
}

void FInputDeviceState::InputAxis(const FKey& Key, float Value)
{
    if (!Key.IsValid())
    {
        return;
    }
    Axes[Key] = Value;
    if (Key == EKeys::Gamepad_LeftTriggerAxis)
    {
        InputKey(EKeys::Gamepad_LeftTrigger, Value > 0.5f);
    }
    else if (Key == EKeys::Gamepad_RightTriggerAxis)
    {
        InputKey(EKeys::Gamepad_RightTrigger, Value > 0.5f);
    }
    // A stick pushed past half way presses its direction button; it lets go again below a
    // third, so a stick resting near the line does not chatter.
    const auto Direction = [this, Value](const FKey& Negative, const FKey& Positive) {
        // A value of 0.6 presses, 0.4 then changes nothing, and 0.3 releases.
        const auto Press = [this](const FKey& Button, float Along) {
            if (Along > 0.5f)
            {
                InputKey(Button, true);
            }
            else if (Along < 0.35f && IsKeyDown(Button))
            {
                InputKey(Button, false);
            }
        };
        Press(Positive, Value);
        // The negated value lets the same thresholds serve the opposite button: at -0.6 the
        // positive button is released and the negative one pressed.
        Press(Negative, -Value);
    };
    if (Key == EKeys::Gamepad_LeftX)
    {
        Direction(EKeys::Gamepad_LeftStick_Left, EKeys::Gamepad_LeftStick_Right);
    }
    else if (Key == EKeys::Gamepad_LeftY)
    {
        Direction(EKeys::Gamepad_LeftStick_Down, EKeys::Gamepad_LeftStick_Up);
    }
    else if (Key == EKeys::Gamepad_RightX)
    {
        Direction(EKeys::Gamepad_RightStick_Left, EKeys::Gamepad_RightStick_Right);
    }
    else if (Key == EKeys::Gamepad_RightY)
    {
        Direction(EKeys::Gamepad_RightStick_Down, EKeys::Gamepad_RightStick_Up);
    }
}

void FInputDeviceState::InputMouseDelta(float DX, float DY)
{
    // Summed, because several mouse events can arrive in one tick.
    MouseDX += DX;
    MouseDY += DY;
}

void FInputDeviceState::InputMouseWheel(float Steps)
{
    WheelSteps += Steps;
}

void FInputDeviceState::SetMousePosition(float X, float Y)
{
    MouseX = X;
    MouseY = Y;
}

bool FInputDeviceState::GetMousePosition(float& OutX, float& OutY) const
{
    OutX = MouseX;
    OutY = MouseY;
    // A negative coordinate means there is no valid position; the outputs are written even then.
    return MouseX >= 0 && MouseY >= 0;
}

FInputActionValue FInputDeviceState::GetKeyValue(const FKey& Key) const
{
    auto AxisOf = [this](const FKey& K) {
        const auto It = Axes.find(K);
        return It == Axes.end() ? 0.0f : It->second;
    };
    // The mouse, wheel and 2D stick keys are handled first because their values do not come from a
    // single entry in Axes or Buttons. The vertical mouse delta is negated, so a DY of 5 reads as
    // -5.
    if (Key == EKeys::Mouse2D)
    {
        return {EInputActionValueType::Axis2D, MouseDX, -MouseDY};
    }
    if (Key == EKeys::MouseX)
    {
        return {EInputActionValueType::Axis1D, MouseDX};
    }
    if (Key == EKeys::MouseY)
    {
        return {EInputActionValueType::Axis1D, -MouseDY};
    }
    if (Key == EKeys::MouseWheelAxis)
    {
        return {EInputActionValueType::Axis1D, WheelSteps};
    }
    if (Key == EKeys::MouseScrollUp)
    {
        // Tests the net steps of the tick, so one step up and one down cancel and neither scroll
        // key fires.
        return {EInputActionValueType::Boolean, WheelSteps > 0 ? 1.0f : 0.0f};
    }
    if (Key == EKeys::MouseScrollDown)
    {
        return {EInputActionValueType::Boolean, WheelSteps < 0 ? 1.0f : 0.0f};
    }
    if (Key == EKeys::Gamepad_Left2D)
    {
        return {EInputActionValueType::Axis2D, AxisOf(EKeys::Gamepad_LeftX), AxisOf(EKeys::Gamepad_LeftY)};
    }
    if (Key == EKeys::Gamepad_Right2D)
    {
        return {EInputActionValueType::Axis2D, AxisOf(EKeys::Gamepad_RightX), AxisOf(EKeys::Gamepad_RightY)};
    }
    if (Key.GetValueKind() == EKeyValueKind::Axis1D)
    {
        return {EInputActionValueType::Axis1D, AxisOf(Key)};
    }
    const auto It = Buttons.find(Key);
    // A key that was never pressed has no entry and reads as up.
    const bool bDown = It != Buttons.end() && (It->second.bDown || It->second.bTapped);
    return {EInputActionValueType::Boolean, bDown ? 1.0f : 0.0f};
}

bool FInputDeviceState::IsKeyDown(const FKey& Key) const
{
    const auto It = Buttons.find(Key);
    return It != Buttons.end() && It->second.bDown;
}

bool FInputDeviceState::WasKeyPressedThisTick(const FKey& Key) const
{
    const auto It = Buttons.find(Key);
    return It != Buttons.end() && It->second.bPressedThisTick;
}

void FInputDeviceState::PressForOneTick(const FKey& Key)
{
    if (!Key.IsValid())
    {
        return;
    }
    InputKey(Key, true);
    // EndTick lowers this count: the first call makes it 1 and the second makes it 0 and releases
    // the key. Pressing again before then restarts it at 2.
    SyntheticHolds[Key] = 2;
}

void FInputDeviceState::EndTick()
{
    MouseDX = MouseDY = WheelSteps = 0;
    for (auto& [Key, B] : Buttons)
    {
        B.bPressedThisTick = false;
        B.bTapped = false;
    }
    // After the per-tick flags are cleared, so a synthetic release never reads as a tap.
    for (auto It = SyntheticHolds.begin(); It != SyntheticHolds.end();)
    {
        if (--It->second <= 0)
        {
            // InputKey changes Buttons and the event queue but not SyntheticHolds, so the iterator
            // stays valid until the erase.
            InputKey(It->first, false);
            It = SyntheticHolds.erase(It);
        }
        else
        {
            ++It;
        }
    }
}

void FInputDeviceState::ReleaseAll()
{
    // Releases are queued before the maps are cleared, so event readers see a matching release for
    // each key still down.
    for (const auto& [Key, B] : Buttons)
    {
        if (B.bDown)
        {
            QueueKeyEvent(Key, false);
        }
    }
    Buttons.clear();
    SyntheticHolds.clear();
    Axes.clear();
    MouseDX = MouseDY = WheelSteps = 0;
}

void FInputDeviceState::InputText(const FString& Text)
{
    TextEvents.push_back(Text);
    ++TextEventsEnd;
    while (TextEvents.size() > size_t(MaxKeptKeyEvents))
    {
        TextEvents.pop_front();
    }
}

TArray<FString> FInputDeviceState::TakeTextSince(uint64& InOutMark) const
{
    // Same serial scheme as the key events but with its own counter, so a mark from one queue has
    // no meaning in the other.
    const uint64 First = TextEventsEnd - TextEvents.size();
    TArray<FString> Out;
    for (uint64 I = InOutMark > First ? InOutMark : First; I < TextEventsEnd; ++I)
    {
        Out.push_back(TextEvents[size_t(I - First)]);
    }
    InOutMark = TextEventsEnd;
    return Out;
}
