#pragma once
// Automation tests: checks built into the game's modules, registered by static objects and run
// by the automation framework (see AutomationTestFramework.h) on the game thread.
//
//   IMPLEMENT_SIMPLE_AUTOMATION_TEST(FMyTest, "Zorvane.Area.What",
//       EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)
//   bool FMyTest::RunTest(const FString& Parameters)
//   {
//       TestTrue(TEXT("Something holds"), bSomething);
//       return true;
//   }
//
// A test reports problems as errors; the framework decides the verdict from them. Error lines
// that the code under test logs while the test runs fail it too, unless the test declared them
// beforehand with AddExpectedError (and then they must appear).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Log.h"

#include <concepts>
#include <mutex>
#include <type_traits>
#include <utility>

/// Where a test may run and which group it belongs to; combine with |.
namespace EAutomationTestFlags
{
enum Type : uint32
{
    None = 0,
    EditorContext = 1u << 0,
    ClientContext = 1u << 1,
    ServerContext = 1u << 2,
    CommandletContext = 1u << 3,
    ApplicationContextMask = EditorContext | ClientContext | ServerContext | CommandletContext,

    NonNullRHI = 1u << 8, ///< needs real rendering
    RequiresUser = 1u << 9,

    SmokeFilter = 1u << 16,
    EngineFilter = 1u << 17,
    ProductFilter = 1u << 18,
    PerfFilter = 1u << 19,
    StressFilter = 1u << 20,
    NegativeFilter = 1u << 21,
    FilterMask = SmokeFilter | EngineFilter | ProductFilter | PerfFilter | StressFilter | NegativeFilter,
};
} // namespace EAutomationTestFlags

/// How an expected log line is matched (always without regard to case).
namespace EAutomationExpectedMessageFlags
{
enum MatchType : uint8
{
    Exact,    ///< the whole message equals the pattern
    Contains, ///< the message contains the pattern
};
} // namespace EAutomationExpectedMessageFlags

/// One report line of a test run.
struct FAutomationEvent
{
    enum class EType : uint8
    {
        Info,
        Warning,
        Error,
    };
    EType Type = EType::Info;
    FString Message;
};

/// Base of every automation test. Construction registers the test with the framework under
/// its name ("Zorvane.Terrain.SaveRoundTrip"); destruction unregisters it. The report functions
/// may be called from any thread while the test runs.
class FAutomationTestBase
{
public:
    FAutomationTestBase(const FString& InName, bool bInComplexTask);
    virtual ~FAutomationTestBase();
    FAutomationTestBase(const FAutomationTestBase&) = delete;
    FAutomationTestBase& operator=(const FAutomationTestBase&) = delete;

    const FString& GetTestName() const { return TestName; }
    virtual uint32 GetTestFlags() const = 0;
    bool IsComplexTask() const { return bComplexTask; }

    /// The test itself, on the game thread. Return false only when the test could not run.
    virtual bool RunTest(const FString& Parameters) = 0;

    // --- Reports ---
    void AddInfo(const FString& Message);
    void AddWarning(const FString& Message);
    void AddError(const FString& Message);
    void AddInfof(const char* Format, ...) ZORV_PRINTF_FORMAT(2, 3);
    void AddWarningf(const char* Format, ...) ZORV_PRINTF_FORMAT(2, 3);
    void AddErrorf(const char* Format, ...) ZORV_PRINTF_FORMAT(2, 3);

    // --- Expected log lines ---
    /// Declares that an error line matching Pattern will be logged. Occurrences 0 means "once
    /// or more", otherwise exactly that many. Matching lines do not fail the test; if the count
    /// is not met by the end of the test, the test fails.
    void AddExpectedError(const FString& Pattern,
                          EAutomationExpectedMessageFlags::MatchType MatchType = EAutomationExpectedMessageFlags::Contains,
                          int32 Occurrences = 1);
    /// As AddExpectedError, for warning lines.
    void AddExpectedWarning(const FString& Pattern,
                            EAutomationExpectedMessageFlags::MatchType MatchType = EAutomationExpectedMessageFlags::Contains,
                            int32 Occurrences = 1);
    /// As AddExpectedError, for lines of exactly Verbosity (All: any verbosity).
    void AddExpectedMessage(const FString& Pattern, ELogVerbosity Verbosity,
                            EAutomationExpectedMessageFlags::MatchType MatchType = EAutomationExpectedMessageFlags::Contains,
                            int32 Occurrences = 1);

    // --- Checks: each adds an error carrying What when it fails, and returns whether it held ---
    bool TestTrue(const FString& What, bool bValue);
    bool TestFalse(const FString& What, bool bValue);
    bool TestNotNull(const FString& What, const void* Pointer);
    bool TestNull(const FString& What, const void* Pointer);

    /// Numbers: integers compare exactly; when either side is floating point, within
    /// the default tolerance of 1e-4.
    template <typename A, typename B>
        requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>)
    bool TestEqual(const FString& What, A Actual, B Expected)
    {
        if constexpr (std::is_floating_point_v<A> || std::is_floating_point_v<B>)
        {
            return TestEqualFloat(What, static_cast<double>(Actual), static_cast<double>(Expected), DefaultTolerance);
        }
        else
        {
            return TestEqualInteger(What, std::cmp_equal(Widen(Actual), Widen(Expected)), ToText(Actual), ToText(Expected));
        }
    }
    /// Numbers within |Actual - Expected| <= Tolerance.
    template <typename A, typename B, typename T>
        requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && std::is_arithmetic_v<T>)
    bool TestEqual(const FString& What, A Actual, B Expected, T Tolerance)
    {
        return TestEqualFloat(What, static_cast<double>(Actual), static_cast<double>(Expected), static_cast<double>(Tolerance));
    }
    bool TestEqual(const FString& What, const FString& Actual, const FString& Expected);
    bool TestEqual(const FString& What, const char* Actual, const char* Expected);
    /// Any other comparable type (enums, vectors, hashes in structs).
    template <typename T>
        requires(!std::is_arithmetic_v<T> && !std::is_convertible_v<const T&, FStringView> && std::equality_comparable<T>)
    bool TestEqual(const FString& What, const T& Actual, const T& Expected)
    {
        if (Actual == Expected)
        {
            return true;
        }
        AddErrorf("%s: The two values are not equal.", What.c_str());
        return false;
    }

    template <typename A, typename B>
        requires(std::is_integral_v<A> && std::is_integral_v<B>)
    bool TestNotEqual(const FString& What, A Actual, B Expected)
    {
        if (!std::cmp_equal(Widen(Actual), Widen(Expected)))
        {
            return true;
        }
        AddErrorf("%s: expected a value other than %s.", What.c_str(), ToText(Expected).c_str());
        return false;
    }
    bool TestNotEqual(const FString& What, const FString& Actual, const FString& Expected);

    static constexpr double DefaultTolerance = 1.e-4;

    // --- Used by the framework ---
    /// Forgets the reports and expectations of an earlier run.
    void ClearExecutionInfo();
    /// Offers a log line logged during the run. Expected lines are counted; other errors and
    /// warnings are added as reports.
    void HandleLogLine(const FLogLine& Line);
    /// Adds an error for each expectation whose count was not met. Call once after the run.
    void FinishExpectations();
    bool HasAnyErrors() const;
    TArray<FAutomationEvent> GetEvents() const;

private:
    struct FExpectedMessage
    {
        FString Pattern;
        ELogVerbosity Verbosity = ELogVerbosity::Error;
        EAutomationExpectedMessageFlags::MatchType MatchType = EAutomationExpectedMessageFlags::Contains;
        int32 ExpectedCount = 1;
        int32 ActualCount = 0;
        bool Matches(const FLogLine& Line) const;
    };

    // std::cmp_equal takes no bool or character types: widen first, keeping the sign.
    template <typename V> static auto Widen(V Value)
    {
        if constexpr (std::is_signed_v<V>)
        {
            return static_cast<long long>(Value);
        }
        else
        {
            return static_cast<unsigned long long>(Value);
        }
    }
    template <typename V> static FString ToText(V Value)
    {
        if constexpr (std::is_signed_v<V>)
        {
            return std::to_string(static_cast<long long>(Value));
        }
        else
        {
            return std::to_string(static_cast<unsigned long long>(Value));
        }
    }
    bool TestEqualInteger(const FString& What, bool bEqual, const FString& Actual, const FString& Expected);
    bool TestEqualFloat(const FString& What, double Actual, double Expected, double Tolerance);
    void AddEvent(FAutomationEvent::EType Type, FString Message);

    FString TestName;
    bool bComplexTask;

    mutable std::mutex Mutex; // log lines may arrive from worker threads
    TArray<FAutomationEvent> Events;
    TArray<FExpectedMessage> ExpectedMessages;
};

/// Defines a test class TClass with one run function and its one static instance
/// (TClass##AutomationTestInstance), registered as PrettyName. The user then defines
/// bool TClass::RunTest(const FString& Parameters).
#define IMPLEMENT_SIMPLE_AUTOMATION_TEST(TClass, PrettyName, TFlags)                                      \
    class TClass : public FAutomationTestBase                                                             \
    {                                                                                                     \
    public:                                                                                               \
        explicit TClass(const FString& InName) : FAutomationTestBase(InName, false) {}                    \
        uint32 GetTestFlags() const override { return static_cast<uint32>(TFlags); }                      \
        bool RunTest(const FString& Parameters) override;                                                 \
    };                                                                                                    \
    namespace                                                                                             \
    {                                                                                                     \
    TClass TClass##AutomationTestInstance(TEXT(PrettyName));                                              \
    }
