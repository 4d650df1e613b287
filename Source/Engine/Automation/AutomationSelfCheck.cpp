// A check of the engine's own foundations that runs through the game's automation runner, so
// that a build whose tasks, delegates, console or test framework are broken fails its runs.

#include "Engine/Automation/AutomationTest.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/Delegate.h"
#include "Engine/Core/Tasks/Async.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Core/Tasks/ParallelFor.h"

#include <atomic>

// The macro also creates a static instance whose constructor registers the test, so nothing here
// has to call it.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FEngineAutomationSelfCheckTest, "Engine.Automation.SelfCheck",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ClientContext |
                                     EAutomationTestFlags::EngineFilter)

bool FEngineAutomationSelfCheckTest::RunTest(const FString& Parameters)
{
    (void)Parameters;
    TestTrue(TEXT("The runner runs on the game thread"), IsInGameThread());

    constexpr int32 Count = 1000;
    TArray<int32> Hits(Count, 0);
    // Each iteration touches only its own slot, so plain integers need no locking.
    ParallelFor(Count, [&Hits](int32 Index) { ++Hits[Index]; });
    int32 Wrong = 0;
    for (const int32 Hit : Hits)
    {
        // Counts a skipped index (0) and a repeated one (2) alike, which a plain sum of hits could
        // let cancel out.
        Wrong += Hit != 1 ? 1 : 0;
    }
    TestEqual(TEXT("Every parallel iteration ran once"), Wrong, 0);

    TFuture<int32> Answer = Async(EAsyncExecution::ThreadPool, [] { return 6 * 7; });
    TestEqual(TEXT("Async returns its result"), Answer.Get(), 42);

    std::atomic<bool> bRan{false};
    AsyncTask(ENamedThreads::GameThread, [&bRan] { bRan = true; });
    // The queued work captures bRan by reference, so it has to be drained before this function
    // returns.
    RunPendingGameThreadTasks();
    TestTrue(TEXT("Game-thread work runs when pumped"), bRan.load());

    TMulticastDelegate<void(int32)> OnValue;
    int32 Sum = 0;
    OnValue.AddLambda([&Sum](int32 Value) { Sum += Value; });
    OnValue.AddLambda([&Sum](int32 Value) { Sum += 10 * Value; });
    OnValue.Broadcast(2);
    // 2 from the first binding plus 10 * 2 from the second; a lost binding would leave 20 or 2.
    TestEqual(TEXT("Broadcast reaches every binding"), Sum, 22);

    TUniquePtr<IConsoleManager> Console = IConsoleManager::Create();
    IConsoleVariable* Variable = Console->RegisterConsoleVariable("engine.SelfCheck", 1.5f, "A value for the self-check.");
    TestNotNull(TEXT("Variable registered"), Variable);
    // TestNotNull only records an error and does not stop the test, so the pointer still needs its
    // own guard.
    if (Variable)
    {
        // The name was registered as "engine.SelfCheck", so this also requires a lookup that
        // ignores case. The new value differs from the initial 1.5, which shows that the text was
        // applied.
        TestTrue(TEXT("Console text reaches the variable"), Console->ProcessConsoleCommand("Engine.SelfCheck 0.25"));
        TestEqual(TEXT("Variable set from text"), Variable->GetFloat(), 0.25f);
    }

    // Must precede the log call: a line that matches no expectation yet is recorded as an
    // unexpected error.
    AddExpectedError(TEXT("self-check error line"), EAutomationExpectedMessageFlags::Contains, 1);
    UE_LOG(LogCore, Error, "This self-check error line is expected.");

    AddInfo(TEXT("Engine foundations answer."));
    return true;
}
