// The game executable's entry point.
#include "Engine/Automation/AutomationTestFramework.h"
#include "Engine/Core/Log.h"

#include <cstring>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    UE_LOG(LogInit, Log, "Zorvane starting.");
    int AutomationExitCode = 0;
    if (HandleAutomationCommandLine(argc, argv, AutomationExitCode))
    {
        FLog::Flush();
        return AutomationExitCode;
    }
    UE_LOG(LogInit, Log, "Zorvane exiting.");
    FLog::Flush();
    return 0;
}
