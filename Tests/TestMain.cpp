// Test entry point shared by every test executable: the log stays off the console so test
// output stays readable; tests that look at log lines attach a device.
#include "Engine/Core/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    FLog::SetConsoleEnabled(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
