// The slapstick mode's names as the HUD shows them.

#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"

#include <gtest/gtest.h>

TEST(ZorvSlapstickSubsystem, ModeNames)
{
    const std::pair<uint8, const char*> Cases[] = {{0, "FULL"}, {1, "FRIENDLY"}, {2, "OFF"}, {3, "OFF"}, {255, "OFF"}};
    for (const auto& [Mode, Name] : Cases)
    {
        EXPECT_EQ(UZorvSlapstickSubsystem::GetModeName(Mode), Name) << int32(Mode);
    }
}
