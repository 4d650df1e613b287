#pragma once
// Test drivers of the crash report path. The console command "ZorvTestCrash" ends the game with
// a crash on purpose, but only in a test run (a command line holding "ZorvAutoTest="), so that
// a scripted run can check what the crash leaves behind; anywhere else it only says so.

#include "Engine/Core/CoreTypes.h"

namespace ZorvFieldNotesTesters
{
/// Whether CommandLine marks a test run: its run mode mentions a self-test (it holds
/// "ZorvAutoTest=" anywhere, in any letter case, inside another word too). Any thread.
bool IsTestRunLine(FStringView CommandLine);
/// Whether this process's run mode mentions a self-test.
bool IsTestRun();
/// The command's handler: outside a test run logs "ZorvTestCrash is only for test runs." and
/// returns; in a test run logs the warning, flushes the log and ends the process with a fatal
/// error. Game thread.
void TestCrash();
} // namespace ZorvFieldNotesTesters
