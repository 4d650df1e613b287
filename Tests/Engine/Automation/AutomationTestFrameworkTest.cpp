/*
 * Tests the automation framework from within gtest by registering small tests whose bodies are
 * lambdas. Such a test is in the framework's registry only while its object lives, so each case
 * creates it, looks it up or runs it, and lets it go. The verdict of a run comes from the body's
 * return value, its checks and the lines logged meanwhile, weighed against the messages the body
 * said it expects. The remaining tests cover name filters, duplicates, run totals and the exit
 * code of the command line.
 */
#include "Engine/Automation/AutomationTestFramework.h"

#include "Engine/Core/Tasks/ParallelFor.h"

#include <gtest/gtest.h>

namespace
{
// A test whose body the case table supplies; it registers with the real framework under its
// own name for as long as it exists, like any static test object.
class FLambdaAutomationTest final : public FAutomationTestBase
{
public:
    // The base constructor receives the name under which the framework finds the test.
    FLambdaAutomationTest(const FString& InName, TFunction<bool(FAutomationTestBase&)> InBody)
        : FAutomationTestBase(InName, false), Body(std::move(InBody))
    {
    }
    uint32 GetTestFlags() const override { return EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter; }
    bool RunTest(const FString&) override { return Body(*this); }

private:
    TFunction<bool(FAutomationTestBase&)> Body;
};

// True when an event of the given type contains Text; the same text in an event of another type
// does not count.
bool AnyEventContains(const FAutomationTestResult& Result, FAutomationEvent::EType Type, const char* Text)
{
    for (const FAutomationEvent& Event : Result.Events)
    {
        if (Event.Type == Type && Event.Message.find(Text) != FString::npos)
        {
            return true;
        }
    }
    return false;
}

// One body with the verdict it must lead to. A null ErrorText means the events are not looked at,
// only the verdict.
struct FVerdictCase
{
    const char* Name;
    TFunction<bool(FAutomationTestBase&)> Body;
    bool bSuccess;
    const char* ErrorText; // an error event must contain this when set
};
} // namespace

TEST(AutomationTest, VerdictFollowsChecksAndLogLines)
{
    const FVerdictCase Cases[] = {
        {"Passes",
         [](FAutomationTestBase& T) {
             T.TestTrue("true holds", true);
             T.TestEqual("ints", 3, 3);
             // The two floats differ by about 0.00005, which the default tolerance accepts.
             T.TestEqual("floats within tolerance", 1.00005f, 1.0f);
             T.TestEqual("strings", FString("a"), "a");
             T.AddInfo("Report line");
             return true;
         },
         true, nullptr},
        {"ExpectedErrorSeen",
         [](FAutomationTestBase& T) {
             // A count of 0 accepts any number of matches from one up: two errors match here, and
             // the next case shows that none at all is a failure.
             T.AddExpectedError("Terrain blob failed validation", EAutomationExpectedMessageFlags::Contains, 0);
             T.AddExpectedWarning("appUncompressMemoryZLIB failed", EAutomationExpectedMessageFlags::Contains, 0);
             // Contains finds the expected text in the middle of the line, so prefixes and details
             // around it do no harm.
             UE_LOG(LogTemp, Error, "LoadBlob: Terrain blob failed validation (bad crc)");
             UE_LOG(LogTemp, Error, "Terrain blob failed validation again");
             UE_LOG(LogTemp, Warning, "appUncompressMemoryZLIB failed: -3");
             return true;
         },
         true, nullptr},
        {"ExpectedErrorMissing",
         [](FAutomationTestBase& T) {
             // Nothing is logged, so the expectation itself becomes the error, and that error
             // names the text that was missing.
             T.AddExpectedError("Failed to uncompress memory", EAutomationExpectedMessageFlags::Contains, 0);
             return true;
         },
         false, "Failed to uncompress memory"},
        {"UnexpectedError",
         [](FAutomationTestBase&) {
             // An error line fails the test although the body returns true.
             UE_LOG(LogTemp, Error, "Something broke");
             return true;
         },
         false, "Something broke"},
        {"ExpectedCountNotMet",
         [](FAutomationTestBase& T) {
             // A count above 0 must be met: two were announced and one is logged, so the run fails
             // even though the line itself was expected.
             T.AddExpectedError("twice", EAutomationExpectedMessageFlags::Contains, 2);
             UE_LOG(LogTemp, Error, "said twice");
             return true;
         },
         false, "twice"},
        {"ExactMatchNeedsTheWholeMessage",
         [](FAutomationTestBase& T) {
             T.AddExpectedError("exact line", EAutomationExpectedMessageFlags::Exact, 1);
             UE_LOG(LogTemp, Error, "EXACT LINE");
             // This line contains the expected text but goes on after it. Under Exact it is not
             // covered and is reported as an error of its own.
             UE_LOG(LogTemp, Error, "exact line and more");
             return true;
         },
         false, "exact line and more"},
        {"ExpectedErrorDoesNotCoverWarnings",
         [](FAutomationTestBase& T) {
             T.AddExpectedError("mixed", EAutomationExpectedMessageFlags::Contains, 1);
             // The text fits but the severity does not, so the expected error still counts as
             // missing.
             UE_LOG(LogTemp, Warning, "mixed");
             return true;
         },
         false, "mixed"},
        {"WarningsAloneDoNotFail",
         [](FAutomationTestBase&) {
             UE_LOG(LogTemp, Warning, "just a warning");
             return true;
         },
         true, nullptr},
        {"ErrorsFromWorkerThreadsAreCaught",
         [](FAutomationTestBase& T) {
             T.AddExpectedError("worker line", EAutomationExpectedMessageFlags::Contains, 40);
             // The lines are logged from parallel tasks, and the expected count of 40 makes the
             // case fail if even one of them is lost on the way to the framework.
             ParallelFor(40, [](int32 Index) { UE_LOG(LogTemp, Error, "worker line %d", Index); });
             return true;
         },
         true, nullptr},
        {"FailedIntCheck",
         [](FAutomationTestBase& T) {
             // The actual value comes first and the expected one second; swapping them would turn
             // the message around.
             T.TestEqual("Same modified chunk count", 41, 42);
             return true;
         },
         false, "Same modified chunk count: expected 42, but it was 41."},
        {"FailedFloatCheck",
         [](FAutomationTestBase& T) {
             // The values are 0.001 apart, ten times the tolerance of 0.0001.
             T.TestEqual("Same litres", 1.0, 1.001, 0.0001);
             return true;
         },
         false, "Same litres"},
        {"FailedStringCheck",
         [](FAutomationTestBase& T) {
             // String values appear in quotes in the message, unlike numbers.
             T.TestEqual("Name", FString("dig"), "fill");
             return true;
         },
         false, "Name: expected \"fill\", but it was \"dig\"."},
        {"FailedFalseAndNullChecks",
         [](FAutomationTestBase& T) {
             T.TestFalse("Corrupt blob rejected", true);
             return true;
         },
         false, "Corrupt blob rejected"},
        {"GenericValuesNotEqual",
         [](FAutomationTestBase& T) {
             // The local enum goes through the generic comparison, whose message says that the
             // values differ but does not print them.
             enum class EHash : uint32 { A = 1, B = 2 };
             T.TestEqual("Same hash after 500 ops", EHash::A, EHash::B);
             return true;
         },
         false, "Same hash after 500 ops: The two values are not equal."},
        {"ReturningFalseFails", [](FAutomationTestBase&) { return false; }, false, nullptr},
    };
    for (const FVerdictCase& Case : Cases)
    {
        // The object lives for one pass of the loop, so its name leaves the registry before the
        // next case is registered.
        FLambdaAutomationTest Test(FString("FrameworkCheck.") + Case.Name, Case.Body);
        // Comparing addresses proves that the lookup gives this very object; running is pointless
        // if registration failed.
        ASSERT_EQ(FAutomationTestFramework::Get().FindTest(Test.GetTestName()), &Test);
        const FAutomationTestResult Result = FAutomationTestFramework::Get().RunTest(Test);
        EXPECT_EQ(Result.bSuccess, Case.bSuccess) << Case.Name;
        if (Case.ErrorText)
        {
            EXPECT_TRUE(AnyEventContains(Result, FAutomationEvent::EType::Error, Case.ErrorText)) << Case.Name;
        }
    }
}

TEST(AutomationTest, ReportsAreKeptInOrderAndClearedBetweenRuns)
{
    int32 Run = 0;
    FLambdaAutomationTest Test("FrameworkCheck.Reports", [&Run](FAutomationTestBase& T) {
        T.AddInfof("Save: %d modified chunks -> %d bytes", 3, 1200);
        // The counter lives outside the test object, so only the first run adds the error.
        if (Run++ == 0)
        {
            T.AddError("first run only");
        }
        return true;
    });
    const FAutomationTestResult First = FAutomationTestFramework::Get().RunTest(Test);
    // The info line and the error, in the order they were added.
    ASSERT_EQ(First.Events.size(), 2u);
    EXPECT_EQ(First.Events[0].Message, "Save: 3 modified chunks -> 1200 bytes");
    EXPECT_FALSE(First.bSuccess);
    const FAutomationTestResult Second = FAutomationTestFramework::Get().RunTest(Test);
    EXPECT_TRUE(Second.bSuccess);
    // Just the info line again; an event left over from the first run would make it two and would
    // also spoil the verdict.
    EXPECT_EQ(Second.Events.size(), 1u);
}

TEST(AutomationFramework, RegistryFiltersByPrefixAndRefusesDuplicates)
{
    auto Pass = [](FAutomationTestBase&) { return true; };
    FLambdaAutomationTest A("FilterCheck.Terrain.A", Pass);
    FLambdaAutomationTest B("FilterCheck.Terrain.B", Pass);
    FLambdaAutomationTest C("FilterCheck.Save.C", Pass);
    {
        // Names are compared without regard to case, so this one collides with the first test and
        // the lookup still answers the original.
        FLambdaAutomationTest Duplicate("filtercheck.terrain.a", Pass);
        EXPECT_EQ(FAutomationTestFramework::Get().FindTest("FilterCheck.Terrain.A"), &A);
    }
    // The duplicate's destruction must not unregister the original.
    EXPECT_EQ(FAutomationTestFramework::Get().FindTest("FILTERCHECK.TERRAIN.A"), &A);

    const auto Matches = [](FStringView Filter) { return FAutomationTestFramework::Get().FindMatchingTests(Filter); };
    // A filter matches the start of a name, in any case.
    EXPECT_EQ(Matches("filtercheck.terrain."), (TArray<FString>{"FilterCheck.Terrain.A", "FilterCheck.Terrain.B"}));
    // A plus sign joins several filters. The Save test was registered last and still comes first,
    // so the result does not follow the order of registration.
    EXPECT_EQ(Matches("FilterCheck.Save+FilterCheck.Terrain.B"), (TArray<FString>{"FilterCheck.Save.C", "FilterCheck.Terrain.B"}));
    EXPECT_TRUE(Matches("NoSuchTest").empty());
    // Only empty parts are left around the plus; they must match nothing, although every name
    // starts with an empty prefix.
    EXPECT_TRUE(Matches("+").empty());
    const TArray<FString> All = Matches("All");
    // Searched rather than compared as a whole, since other tests may be registered in the same
    // program.
    EXPECT_NE(std::find(All.begin(), All.end(), "FilterCheck.Save.C"), All.end());
}

TEST(AutomationFramework, RunTestsCountsPassesAndFailures)
{
    FLambdaAutomationTest Good("RunCheck.Good", [](FAutomationTestBase&) { return true; });
    FLambdaAutomationTest Bad("RunCheck.Bad", [](FAutomationTestBase& T) { return T.TestTrue("never", false); });
    const FAutomationRunSummary Summary = FAutomationTestFramework::Get().RunTests("RunCheck.");
    EXPECT_EQ(Summary.NumPassed, 1);
    EXPECT_EQ(Summary.NumFailed, 1);
    ASSERT_EQ(Summary.Results.size(), 2u);
    // The failing test was registered second but comes first, as the results are in name order.
    EXPECT_EQ(Summary.Results[0].TestName, "RunCheck.Bad");
}

TEST(AutomationFramework, CommandLineGivesTheExitCode)
{
    FLambdaAutomationTest Good("ExitCheck.Good", [](FAutomationTestBase&) { return true; });
    FLambdaAutomationTest Bad("ExitCheck.Bad", [](FAutomationTestBase& T) { return T.TestTrue("never", false); });
    struct FCase
    {
        const char* Option;
        bool bHandled;
        int ExitCode;
    };
    // The code is 0 when all matched tests pass and 1 when one fails. A filter that matches
    // nothing also gives 1, so a mistyped name cannot pass as success.
    const FCase Cases[] = {
        {"-RunAutomationTests=ExitCheck.Good", true, 0},
        {"-runautomationtests=ExitCheck.", true, 1},
        {"-RunAutomationTests=ExitCheck.Nothing", true, 1},
        {"-nullrhi", false, -1},
    };
    for (const FCase& Case : Cases)
    {
        const char* Argv[] = {"zorvane", "-unattended", Case.Option};
        // Starts at -1 to show that a command line without the option leaves the exit code
        // untouched.
        int ExitCode = -1;
        EXPECT_EQ(HandleAutomationCommandLine(3, Argv, ExitCode), Case.bHandled) << Case.Option;
        EXPECT_EQ(ExitCode, Case.ExitCode) << Case.Option;
    }
}
