/*
 * Checks which command lines count as a test run, and that the crash command outside one logs a
 * message and returns.
 */
#include "Zorvane/Notes/ZorvFieldNotesTesters.h"

#include "Engine/Core/ConsoleManager.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"

#include <gtest/gtest.h>

TEST(ZorvFieldNotesTesters, ATestRunIsAnyLineWithTheSelfTestOption)
{
    struct FCase
    {
        const char* Line;
        bool bTestRun;
    };
    // The match ignores case and may start inside a longer option, so "-NotZorvAutoTest=x" counts.
    // Without the equals sign it does not.
    for (const FCase& Case : {FCase{"-ZorvAutoTest=core", true}, FCase{"-zorvautotest=nosuch -offscreen", true},
                              FCase{"-NotZorvAutoTest=x", true}, FCase{"-ZorvAutoTest", false}, FCase{"L_Site?listen", false}})
    {
        EXPECT_EQ(ZorvFieldNotesTesters::IsTestRunLine(Case.Line), Case.bTestRun) << Case.Line;
    }
}

// The unit tests are no test run of the game: the command only says so, and the process goes on.
TEST(ZorvFieldNotesTesters, OutsideATestRunTheCrashCommandOnlySaysSo)
{
    FZorvLogLines Log;
    ASSERT_NE(IConsoleManager::Get().FindConsoleCommand("ZorvTestCrash"), nullptr);
    // Reaching the next line already shows that the process did not crash.
    EXPECT_TRUE(IConsoleManager::Get().ProcessConsoleCommand("ZorvTestCrash"));
    EXPECT_EQ(Log.Matching("ZorvTestCrash is only for test runs.").size(), 1u);
    EXPECT_TRUE(Log.Matching("crashing on purpose").empty());
}
