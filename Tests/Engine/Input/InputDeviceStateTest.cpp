#include "Engine/Input/InputDeviceState.h"

#include "Engine/Input/InputKey.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(InputDeviceState, ASyntheticPressIsHeldThroughTheNextFullTick)
{
    FInputDeviceState Device;
    Device.PressForOneTick(EKeys::M);
    EXPECT_TRUE(Device.WasKeyPressedThisTick(EKeys::M));
    // The end of the tick in which the press was sent: still down.
    Device.EndTick();
    EXPECT_TRUE(Device.IsKeyDown(EKeys::M));
    EXPECT_FALSE(Device.WasKeyPressedThisTick(EKeys::M));
    // The next full tick reads it held, then it comes up without reading as a tap.
    Device.EndTick();
    EXPECT_FALSE(Device.IsKeyDown(EKeys::M));
    EXPECT_FALSE(Device.GetKeyValue(EKeys::M).GetBool());
}

TEST(InputDeviceState, EveryPressAndReleaseIsQueuedInOrderForEachReader)
{
    FInputDeviceState Device;
    const auto Describe = [](const TArray<FInputKeyEvent>& Events) {
        FString Out;
        for (const FInputKeyEvent& E : Events)
        {
            Out += (Out.empty() ? "" : " ") + E.Key.Name + (E.bPressed ? "+" : "-");
        }
        return Out;
    };
    uint64 Menu = 0, Game = 0;
    // A tap inside one tick, a key pressed twice while down, a stick pushed past half way over
    // three axis events (one press of its direction button).
    Device.InputKey(EKeys::H, true);
    Device.InputKey(EKeys::H, false);
    Device.InputKey(EKeys::Tab, true);
    Device.InputKey(EKeys::Tab, true);
    Device.InputAxis(EKeys::Gamepad_LeftY, 0.6f);
    Device.InputAxis(EKeys::Gamepad_LeftY, 0.8f);
    Device.InputAxis(EKeys::Gamepad_LeftY, 0.9f);
    EXPECT_EQ(Describe(Device.TakeKeyEventsSince(Menu)), "H+ H- Tab+ Gamepad_LeftStick_Up+");
    EXPECT_EQ(Describe(Device.TakeKeyEventsSince(Menu)), "") << "a reader takes each event once";
    Device.EndTick();
    // Focus lost: each held button comes up.
    Device.ReleaseAll();
    TArray<FString> Released;
    for (const FInputKeyEvent& E : Device.TakeKeyEventsSince(Menu))
    {
        EXPECT_FALSE(E.bPressed);
        Released.push_back(E.Key.Name);
    }
    std::sort(Released.begin(), Released.end());
    EXPECT_EQ(Released, (TArray<FString>{"Gamepad_LeftStick_Up", "Tab"}));
    EXPECT_EQ(Device.TakeKeyEventsSince(Game).size(), 6u) << "another reader has a mark of its own";

    // A reader that fell behind gets the newest MaxKeptKeyEvents.
    for (int32 I = 0; I < FInputDeviceState::MaxKeptKeyEvents; ++I)
    {
        Device.InputKey(EKeys::J, I % 2 == 0);
    }
    uint64 Late = 0;
    const TArray<FInputKeyEvent> Kept = Device.TakeKeyEventsSince(Late);
    ASSERT_EQ(Kept.size(), size_t(FInputDeviceState::MaxKeptKeyEvents));
    EXPECT_EQ(Kept.front().Key, EKeys::J);
    EXPECT_TRUE(Kept.front().bPressed);
    EXPECT_FALSE(Kept.back().bPressed);
}
