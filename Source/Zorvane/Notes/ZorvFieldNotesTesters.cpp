/*
 * Registers a console command during static initialisation; its handler asks this process's run
 * mode for permission and then either logs a refusal or ends the process through a fatal log line.
 */
#include "Zorvane/Notes/ZorvFieldNotesTesters.h"

#include "Engine/Core/ConsoleManager.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/ZorvLog.h"

namespace ZorvFieldNotesTesters
{
FAutoConsoleCommand RegisterTestCrashCommand("ZorvTestCrash", "Test runs only (-ZorvAutoTest=...): crash on purpose to test the crash report path.",
                                             [](const TArray<FString>&) { TestCrash(); });
} // namespace ZorvFieldNotesTesters

namespace ZorvFieldNotesTesters
{
bool IsTestRunLine(FStringView CommandLine) { return FZorvRunMode::FromLine(CommandLine).bMentionsSelfTest; }

bool IsTestRun() { return FZorvRunMode::Get().bMentionsSelfTest; }

void TestCrash()
{
    if (!IsTestRun())
    {
        UE_LOG(LogZorvane, Display, "ZorvTestCrash is only for test runs.");
        return;
    }
    UE_LOG(LogZorvane, Warning, "FieldNotes: crashing on purpose (ZorvTestCrash) to test crash reports");
    // The fatal line below does not return, so buffered log lines are pushed out first; otherwise
    // the warning could be lost.
    FLog::Flush();
    UE_LOG(LogZorvane, Fatal, "ZorvTestCrash: the crash a test run asked for.");
}
} // namespace ZorvFieldNotesTesters
