// Test entry point shared by every test executable: the log stays off the console so test
// output stays readable; tests that look at log lines attach a device. The saved folder is a
// fresh temporary folder, so no test ever writes into the player's own files.
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

#include "Engine/Core/ScopedTempDir.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    FLog::SetConsoleEnabled(false);
    const FScopedTempDir SavedDir;
    FPaths::SetProjectSavedDir(SavedDir.Get() + "/Saved");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
