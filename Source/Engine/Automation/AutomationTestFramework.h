#pragma once
// The registry of automation tests and the runner the game executable offers on its command
// line: "-RunAutomationTests=<filter>" and "-ListAutomationTests".

#include "Engine/Automation/AutomationTest.h"
#include "Engine/Core/CoreTypes.h"

#include <mutex>

DECLARE_LOG_CATEGORY_EXTERN(LogAutomation, Log, All)

/// The outcome of one test run.
struct FAutomationTestResult
{
    FString TestName;
    bool bSuccess = false;
    TArray<FAutomationEvent> Events;
    double DurationMs = 0.0;
};

/// The outcome of a run of many tests.
struct FAutomationRunSummary
{
    int32 NumPassed = 0;
    int32 NumFailed = 0;
    TArray<FAutomationTestResult> Results;
};

/// The process-wide registry. Tests register from static initialisers; running is for the
/// game thread.
class FAutomationTestFramework
{
public:
    static FAutomationTestFramework& Get();

    /// Adds a test under Name. A name already taken (compared without regard to case) is
    /// refused with an error and false.
    bool RegisterAutomationTest(const FString& Name, FAutomationTestBase* Test);
    void UnregisterAutomationTest(FAutomationTestBase* Test);

    /// Every registered test name, in name order.
    TArray<FString> GetTestNames() const;
    /// The test with that name (case-insensitive), or null.
    FAutomationTestBase* FindTest(FStringView Name) const;
    /// Names matching Filter, in name order: "All" (or empty) matches every test; otherwise
    /// Filter is one or more name prefixes separated by '+', compared without regard to case.
    TArray<FString> FindMatchingTests(FStringView Filter) const;

    /// Runs one test with Parameters, catching the log while it runs. The test passes when it
    /// returned true, reported no error, logged no error it did not expect, and every expected
    /// line appeared as often as declared.
    FAutomationTestResult RunTest(FAutomationTestBase& Test, const FString& Parameters = FString());

    /// Runs every test that Filter matches, in name order, logging each result.
    FAutomationRunSummary RunTests(FStringView Filter);

private:
    mutable std::mutex Mutex;
    TSortedMap<FString, FAutomationTestBase*> Tests; // by lower-case name
};

/// Runs the matching tests, logs each result and prints the closing line
/// "Automation: <passed> passed, <failed> failed" to standard output. Returns the process exit
/// code: 0 when every test passed, 1 when one failed or none matched.
int32 RunAutomationTests(FStringView Filter);

/// Prints every test name, one a line, to standard output. Returns 0.
int32 ListAutomationTests();

/// Handles "-RunAutomationTests=<filter>" and "-ListAutomationTests" (option names without
/// regard to case). Returns true when one was given, with the exit code the process should end
/// with in OutExitCode.
bool HandleAutomationCommandLine(int Argc, const char* const* Argv, int& OutExitCode);
