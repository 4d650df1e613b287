/*
 * Keeps pointers to tests in a map keyed by lower-cased name, and runs the ones a filter selects
 * one after another. A command-line option leads to a run or a listing; for a run, the filter
 * becomes a list of names, each name is looked up again just before its turn, and the events of
 * its test are logged once it has finished. While a test runs, a log device hands it the lines
 * being logged, so an error in the log can count against it. The mutex guards the map alone and is
 * not held during a test, so a test may itself register or unregister others.
 */
#include "Engine/Automation/AutomationTestFramework.h"

#include "Engine/Core/StringUtil.h"

#include <chrono>
#include <cstdio>

DEFINE_LOG_CATEGORY(LogAutomation)

namespace
{
// Catches what the code under test logs while one test runs.
class FAutomationLogCapture final : public FOutputDevice
{
public:
    // The capture lives exactly as long as this object: lines reach the test from construction
    // until destruction. The test is held by reference and must outlive it.
    explicit FAutomationLogCapture(FAutomationTestBase& InTest) : Test(InTest) { FLog::AddOutputDevice(this); }
    ~FAutomationLogCapture() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override { Test.HandleLogLine(Line); }

private:
    FAutomationTestBase& Test;
};

} // namespace

FAutomationTestFramework& FAutomationTestFramework::Get()
{
    // Constructed on the first call, so a static initialiser in another source file can register a
    // test whatever the order in which those files are initialised.
    static FAutomationTestFramework Framework;
    return Framework;
}

bool FAutomationTestFramework::RegisterAutomationTest(const FString& Name, FAutomationTestBase* Test)
{
    if (!Test || Name.empty())
    {
        return false;
    }
    std::lock_guard Lock(Mutex);
    // emplace leaves an existing entry alone, so the first registration keeps the name.
    // "Core.Math" and "core.math" share one key and therefore collide.
    const auto [It, bAdded] = Tests.emplace(Str::ToLower(Name), Test);
    if (!bAdded)
    {
        UE_LOG(LogAutomation, Error, "Automation test %s is registered twice; the second one is ignored.", Name.c_str());
    }
    return bAdded;
}

void FAutomationTestFramework::UnregisterAutomationTest(FAutomationTestBase* Test)
{
    std::lock_guard Lock(Mutex);
    const auto It = Tests.find(Str::ToLower(Test->GetTestName()));
    // A test refused as a duplicate has the same key as the one that was accepted. Comparing the
    // pointers keeps its unregistration from removing the other test.
    if (It != Tests.end() && It->second == Test)
    {
        Tests.erase(It);
    }
}

TArray<FString> FAutomationTestFramework::GetTestNames() const
{
    std::lock_guard Lock(Mutex);
    TArray<FString> Names;
    Names.reserve(Tests.size());
    for (const auto& [Key, Test] : Tests)
    {
        // The names keep the case they were declared with, while their order follows the
        // lower-case keys.
        Names.push_back(Test->GetTestName());
    }
    return Names;
}

FAutomationTestBase* FAutomationTestFramework::FindTest(FStringView Name) const
{
    std::lock_guard Lock(Mutex);
    const auto It = Tests.find(Str::ToLower(Name));
    return It != Tests.end() ? It->second : nullptr;
}

TArray<FString> FAutomationTestFramework::FindMatchingTests(FStringView Filter) const
{
    TArray<FStringView> Prefixes;
    // An empty prefix list stands for "match everything" further down, which is why a filter made
    // only of separators has to return early.
    if (!Filter.empty() && !Str::EqualsIgnoreCase(Filter, "All"))
    {
        size_t Start = 0;
        // Start may equal the size: for "Core+" the second pass begins at 5, sees an empty part,
        // finds no further '+' and stops. "Core+Net" gives "Core" and "Net". The parts are views
        // into Filter, not copies.
        while (Start <= Filter.size())
        {
            const size_t Plus = Filter.find('+', Start);
            const FStringView Part = Filter.substr(Start, Plus == FStringView::npos ? FStringView::npos : Plus - Start);
            if (!Part.empty())
            {
                Prefixes.push_back(Part);
            }
            if (Plus == FStringView::npos)
            {
                break;
            }
            Start = Plus + 1;
        }
        if (Prefixes.empty())
        {
            return {}; // only separators: matches nothing rather than everything
        }
    }
    TArray<FString> Matches;
    for (const FString& Name : GetTestNames())
    {
        bool bMatch = Prefixes.empty();
        for (const FStringView Prefix : Prefixes)
        {
            // The prefixes are combined with "or" for each name, so a name that fits two of them
            // is still listed once.
            bMatch = bMatch || Str::StartsWith(Name, Prefix, ESearchCase::IgnoreCase);
        }
        if (bMatch)
        {
            Matches.push_back(Name);
        }
    }
    return Matches;
}

FAutomationTestResult FAutomationTestFramework::RunTest(FAutomationTestBase& Test, const FString& Parameters)
{
    FAutomationTestResult Result;
    Result.TestName = Test.GetTestName();
    Test.ClearExecutionInfo();
    const auto Start = std::chrono::steady_clock::now();
    // The inner scope removes the capture as soon as the test returns. Otherwise the error lines
    // that RunTests prints about this test would be delivered to the test again.
    bool bReturned = false;
    {
        FAutomationLogCapture Capture(Test);
        bReturned = Test.RunTest(Parameters);
    }
    Result.DurationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    if (!bReturned)
    {
        // A false return is turned into an error event, so success can be read from the errors
        // alone and the log shows a reason.
        Test.AddError("The test could not run to its end.");
    }
    // This must come before the events and the error state are read, so that an expected line that
    // never appeared still counts in the result.
    Test.FinishExpectations();
    Result.Events = Test.GetEvents();
    Result.bSuccess = !Test.HasAnyErrors();
    return Result;
}

FAutomationRunSummary FAutomationTestFramework::RunTests(FStringView Filter)
{
    FAutomationRunSummary Summary;
    // The filter is outside input that is echoed into the log, so control characters are taken out
    // first; matching uses the same cleaned text.
    const FString CleanFilter = Str::StripControlChars(Filter);
    const TArray<FString> Names = FindMatchingTests(CleanFilter);
    if (Names.empty())
    {
        UE_LOG(LogAutomation, Error, "Automation: no test matches '%s'.", CleanFilter.c_str());
        return Summary;
    }
    UE_LOG(LogAutomation, Display, "Automation: running %d test(s) matching '%s'.", static_cast<int>(Names.size()), CleanFilter.c_str());
    for (const FString& Name : Names)
    {
        FAutomationTestBase* Test = FindTest(Name);
        // A skipped test counts as neither passed nor failed, so the two totals can add up to less
        // than the number announced at the start.
        if (!Test)
        {
            continue; // unregistered by an earlier test
        }
        UE_LOG(LogAutomation, Display, "Automation: %s started.", Name.c_str());
        FAutomationTestResult Result = RunTest(*Test);
        for (const FAutomationEvent& Event : Result.Events)
        {
            switch (Event.Type)
            {
            case FAutomationEvent::EType::Info: UE_LOG(LogAutomation, Display, "  %s", Event.Message.c_str()); break;
            case FAutomationEvent::EType::Warning: UE_LOG(LogAutomation, Warning, "  %s", Event.Message.c_str()); break;
            case FAutomationEvent::EType::Error: UE_LOG(LogAutomation, Error, "  %s", Event.Message.c_str()); break;
            }
        }
        if (Result.bSuccess)
        {
            ++Summary.NumPassed;
            UE_LOG(LogAutomation, Display, "Automation: %s passed (%.1f ms).", Name.c_str(), Result.DurationMs);
        }
        else
        {
            ++Summary.NumFailed;
            UE_LOG(LogAutomation, Error, "Automation: %s FAILED (%.1f ms).", Name.c_str(), Result.DurationMs);
        }
        // The result is moved from here, so everything that reads it has to come before this line.
        Summary.Results.push_back(std::move(Result));
    }
    UE_LOG(LogAutomation, Display, "Automation: %d passed, %d failed", Summary.NumPassed, Summary.NumFailed);
    return Summary;
}

int32 RunAutomationTests(FStringView Filter)
{
    const FAutomationRunSummary Summary = FAutomationTestFramework::Get().RunTests(Filter);
    FLog::Flush();
    // A plain closing line, without the log prefix, so tools reading the output find it.
    std::printf("Automation: %d passed, %d failed\n", Summary.NumPassed, Summary.NumFailed);
    std::fflush(stdout);
    // At least one test must have passed: 5 passed and 0 failed gives 0, 5 and 1 gives 1, and a
    // filter without matches gives 0 and 0, hence 1.
    return Summary.NumFailed == 0 && Summary.NumPassed > 0 ? 0 : 1;
}

int32 ListAutomationTests()
{
    for (const FString& Name : FAutomationTestFramework::Get().GetTestNames())
    {
        std::printf("%s\n", Name.c_str());
    }
    std::fflush(stdout);
    return 0;
}

bool HandleAutomationCommandLine(int Argc, const char* const* Argv, int& OutExitCode)
{
    static constexpr FStringView RunOption = "-RunAutomationTests=";
    static constexpr FStringView ListOption = "-ListAutomationTests";
    for (int Index = 1; Index < Argc; ++Index)
    {
        // A null entry is treated as an empty argument, which matches neither option.
        const FStringView Arg = Argv[Index] ? FStringView(Argv[Index]) : FStringView();
        if (Str::StartsWith(Arg, RunOption, ESearchCase::IgnoreCase))
        {
            // With nothing after the '=', the filter is empty and every test runs. The first
            // recognised option decides; later arguments are not looked at.
            OutExitCode = RunAutomationTests(Arg.substr(RunOption.size()));
            return true;
        }
        if (Str::EqualsIgnoreCase(Arg, ListOption))
        {
            OutExitCode = ListAutomationTests();
            return true;
        }
    }
    return false;
}
