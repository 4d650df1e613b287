/*
 * Collects what happens during a test run as a list of events and judges logged lines against the
 * test's declared expectations. Checks and report functions funnel into AddEvent, while
 * HandleLogLine either counts a line toward an expectation or turns an error or warning into an
 * event. A run goes in the order ClearExecutionInfo, RunTest with its log lines,
 * FinishExpectations, then HasAnyErrors and GetEvents. Mutex guards both Events and
 * ExpectedMessages, as lines and reports may come from several threads.
 */
#include "Engine/Automation/AutomationTest.h"

#include "Engine/Automation/AutomationTestFramework.h"
#include "Engine/Core/StringUtil.h"

#include <cmath>
#include <cstdarg>

namespace
{
const char* VerbosityWord(ELogVerbosity Verbosity)
{
    switch (Verbosity)
    {
    case ELogVerbosity::Error: return "error";
    case ELogVerbosity::Warning: return "warning";
    // All as an expectation accepts lines of whatever verbosity, so the report uses a neutral
    // word.
    case ELogVerbosity::All: return "message";
    default: return ToString(Verbosity);
    }
}
} // namespace

FAutomationTestBase::FAutomationTestBase(const FString& InName, bool bInComplexTask)
    : TestName(InName), bComplexTask(bInComplexTask)
{
    // The derived class is not constructed yet at this point, so registration may store the
    // pointer but must not call virtual functions such as GetTestFlags through it.
    FAutomationTestFramework::Get().RegisterAutomationTest(TestName, this);
}

FAutomationTestBase::~FAutomationTestBase()
{
    // The derived part is already destroyed here, so the same limit on virtual calls applies to
    // unregistering.
    FAutomationTestFramework::Get().UnregisterAutomationTest(this);
}

void FAutomationTestBase::AddEvent(FAutomationEvent::EType Type, FString Message)
{
    // The mutex is not recursive: code that already holds it must push to Events directly instead
    // of calling this.
    std::lock_guard Lock(Mutex);
    Events.push_back(FAutomationEvent{Type, std::move(Message)});
}

void FAutomationTestBase::AddInfo(const FString& Message)
{
    AddEvent(FAutomationEvent::EType::Info, Message);
}

void FAutomationTestBase::AddWarning(const FString& Message)
{
    AddEvent(FAutomationEvent::EType::Warning, Message);
}

void FAutomationTestBase::AddError(const FString& Message)
{
    AddEvent(FAutomationEvent::EType::Error, Message);
}

void FAutomationTestBase::AddInfof(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    FString Message = Str::VPrintf(Format, Args);
    va_end(Args);
    AddEvent(FAutomationEvent::EType::Info, std::move(Message));
}

void FAutomationTestBase::AddWarningf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    FString Message = Str::VPrintf(Format, Args);
    va_end(Args);
    AddEvent(FAutomationEvent::EType::Warning, std::move(Message));
}

void FAutomationTestBase::AddErrorf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    FString Message = Str::VPrintf(Format, Args);
    va_end(Args);
    AddEvent(FAutomationEvent::EType::Error, std::move(Message));
}

void FAutomationTestBase::AddExpectedError(const FString& Pattern, EAutomationExpectedMessageFlags::MatchType MatchType, int32 Occurrences)
{
    AddExpectedMessage(Pattern, ELogVerbosity::Error, MatchType, Occurrences);
}

void FAutomationTestBase::AddExpectedWarning(const FString& Pattern, EAutomationExpectedMessageFlags::MatchType MatchType, int32 Occurrences)
{
    AddExpectedMessage(Pattern, ELogVerbosity::Warning, MatchType, Occurrences);
}

void FAutomationTestBase::AddExpectedMessage(const FString& Pattern, ELogVerbosity Verbosity,
                                             EAutomationExpectedMessageFlags::MatchType MatchType, int32 Occurrences)
{
    FExpectedMessage Expected;
    Expected.Pattern = Pattern;
    Expected.Verbosity = Verbosity;
    Expected.MatchType = MatchType;
    // 0 stands for "at least once", and negative counts are folded into it, so FinishExpectations
    // has a single special case.
    Expected.ExpectedCount = Occurrences < 0 ? 0 : Occurrences;
    std::lock_guard Lock(Mutex);
    ExpectedMessages.push_back(std::move(Expected));
}

bool FAutomationTestBase::FExpectedMessage::Matches(const FLogLine& Line) const
{
    // The verbosity must be equal, not merely as severe: an expectation for Error does not absorb
    // a Fatal line.
    if (Verbosity != ELogVerbosity::All && Line.Verbosity != Verbosity)
    {
        return false;
    }
    return MatchType == EAutomationExpectedMessageFlags::Exact ? Str::EqualsIgnoreCase(Line.Message, Pattern)
                                                              : Str::Contains(Line.Message, Pattern, ESearchCase::IgnoreCase);
}

bool FAutomationTestBase::TestTrue(const FString& What, bool bValue)
{
    if (!bValue)
    {
        AddErrorf("%s: expected to be true.", What.c_str());
    }
    return bValue;
}

bool FAutomationTestBase::TestFalse(const FString& What, bool bValue)
{
    if (bValue)
    {
        AddErrorf("%s: expected to be false.", What.c_str());
    }
    return !bValue;
}

bool FAutomationTestBase::TestNotNull(const FString& What, const void* Pointer)
{
    if (!Pointer)
    {
        AddErrorf("%s: expected a valid pointer, but it was null.", What.c_str());
    }
    return Pointer != nullptr;
}

bool FAutomationTestBase::TestNull(const FString& What, const void* Pointer)
{
    if (Pointer)
    {
        AddErrorf("%s: expected null, but the pointer was set.", What.c_str());
    }
    return Pointer == nullptr;
}

// The comparison is done by the TestEqual template in the header, which widens both sides first;
// this part only reports, using texts that were built even when the values match.
bool FAutomationTestBase::TestEqualInteger(const FString& What, bool bEqual, const FString& Actual, const FString& Expected)
{
    if (!bEqual)
    {
        AddErrorf("%s: expected %s, but it was %s.", What.c_str(), Expected.c_str(), Actual.c_str());
    }
    return bEqual;
}

// The limit is inclusive: with tolerance 0.5, the values 1.0 and 1.5 pass. TestEqual supplies
// DefaultTolerance when the caller names none.
bool FAutomationTestBase::TestEqualFloat(const FString& What, double Actual, double Expected, double Tolerance)
{
    // Written so that a NaN on either side fails.
    const bool bEqual = std::fabs(Actual - Expected) <= Tolerance;
    if (!bEqual)
    {
        AddErrorf("%s: expected %.9g, but it was %.9g (tolerance %g).", What.c_str(), Expected, Actual, Tolerance);
    }
    return bEqual;
}

bool FAutomationTestBase::TestEqual(const FString& What, const FString& Actual, const FString& Expected)
{
    if (Actual != Expected)
    {
        AddErrorf("%s: expected \"%s\", but it was \"%s\".", What.c_str(), Expected.c_str(), Actual.c_str());
        return false;
    }
    return true;
}

bool FAutomationTestBase::TestEqual(const FString& What, const char* Actual, const char* Expected)
{
    // Null pointers are replaced first because a string cannot be built from null. The explicit
    // FString arguments select the FString overload; passing the raw pointers on would call this
    // function again.
    return TestEqual(What, FString(Actual ? Actual : ""), FString(Expected ? Expected : ""));
}

bool FAutomationTestBase::TestNotEqual(const FString& What, const FString& Actual, const FString& Expected)
{
    if (Actual == Expected)
    {
        AddErrorf("%s: expected a value other than \"%s\".", What.c_str(), Expected.c_str());
        return false;
    }
    return true;
}

void FAutomationTestBase::ClearExecutionInfo()
{
    // Expectations go along with the events, since their ActualCount would otherwise carry over
    // into the next run.
    std::lock_guard Lock(Mutex);
    Events.clear();
    ExpectedMessages.clear();
}

void FAutomationTestBase::HandleLogLine(const FLogLine& Line)
{
    std::lock_guard Lock(Mutex);
    // The first matching expectation, in order of declaration, takes the line and the search
    // stops. Of two overlapping patterns, only the earlier one is counted.
    for (FExpectedMessage& Expected : ExpectedMessages)
    {
        if (Expected.Matches(Line))
        {
            ++Expected.ActualCount;
            // Leaving here keeps the line out of Events even when the expected count is already
            // passed; FinishExpectations reports the surplus.
            return;
        }
    }
    const char* Category = Line.Category ? Line.Category->GetName() : "Log";
    // Lines of other verbosities leave no event, though they can still satisfy an expectation
    // above.
    if (Line.Verbosity == ELogVerbosity::Error || Line.Verbosity == ELogVerbosity::Fatal)
    {
        Events.push_back({FAutomationEvent::EType::Error, Str::Printf("Unexpected error logged: %s: %s", Category, Line.Message.c_str())});
    }
    else if (Line.Verbosity == ELogVerbosity::Warning)
    {
        Events.push_back({FAutomationEvent::EType::Warning, Str::Printf("Warning logged: %s: %s", Category, Line.Message.c_str())});
    }
}

void FAutomationTestBase::FinishExpectations()
{
    std::lock_guard Lock(Mutex);
    for (const FExpectedMessage& Expected : ExpectedMessages)
    {
        // An expected count of 2 is met by exactly 2 lines, so 1 and 3 both fail; a count of 0 is
        // met by 1 or more.
        const bool bMet = Expected.ExpectedCount == 0 ? Expected.ActualCount > 0 : Expected.ActualCount == Expected.ExpectedCount;
        if (bMet)
        {
            continue;
        }
        const FString Wanted = Expected.ExpectedCount == 0 ? FString("at least once") : Str::Printf("%d time(s)", Expected.ExpectedCount);
        // Pushed directly because the lock is already held and AddEvent would try to take it
        // again. A second call would add the same errors twice.
        Events.push_back({FAutomationEvent::EType::Error,
                          Str::Printf("Expected %s %s \"%s\" %s, but it was logged %d time(s).", VerbosityWord(Expected.Verbosity),
                                      Expected.MatchType == EAutomationExpectedMessageFlags::Exact ? "equal to" : "containing",
                                      Expected.Pattern.c_str(), Wanted.c_str(), Expected.ActualCount)});
    }
}

bool FAutomationTestBase::HasAnyErrors() const
{
    // Unmet expectations show up here only after FinishExpectations has turned them into events.
    std::lock_guard Lock(Mutex);
    for (const FAutomationEvent& Event : Events)
    {
        if (Event.Type == FAutomationEvent::EType::Error)
        {
            return true;
        }
    }
    return false;
}

TArray<FAutomationEvent> FAutomationTestBase::GetEvents() const
{
    std::lock_guard Lock(Mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads still add
    // events.
    return Events;
}
