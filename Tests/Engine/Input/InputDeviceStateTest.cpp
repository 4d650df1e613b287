#include "Engine/Input/InputDeviceState.h"

#include "Engine/Input/InputKey.h"

#include <gtest/gtest.h>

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
