// The game executable's entry point.
#include "Engine/Automation/AutomationTestFramework.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/LogFile.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/ProjectSettings.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Launch/EngineLoop.h"
#include "Engine/Net/NetSubsystem.h"

namespace
{
/// The game's names and places, which the engine reads from its project settings. The
/// interface's typefaces keep the list the settings start with.
FProjectSettings ZorvaneProject()
{
    FProjectSettings Project;
    Project.Name = "Zorvane";
    Project.DataFolder = "zorvane";
    Project.ContentFolder = "Zorvane";
    Project.DefaultMap = "/Game/Zorvane/Maps/L_Menu";
    Project.WindowTitle = "ZORVANE";
    return Project;
}

int Shutdown(int ExitCode)
{
    FConfigCache::ShutdownGlobal();
    UE_LOG(LogInit, Log, "Zorvane exiting.");
    FLog::Flush();
    FLog::CloseLogFile();
    return ExitCode;
}
} // namespace

int main(int argc, char** argv)
{
    FProjectSettings::Set(ZorvaneProject());
    FCommandLine::Set(argc, argv);
    FPaths::Initialize(FCommandLine::Get());
    FLogFile::Open();
    FConfigCache::InitializeGlobal();

    UE_LOG(LogInit, Log, "Zorvane starting.");
    // The command line itself is not logged: option values may hold service addresses or keys.
    UE_LOG(LogInit, Log, "Saved folder: %s", Str::StripControlChars(FPaths::ProjectSavedDir()).c_str());
    UE_LOG(LogInit, Log, "Content folder: %s", Str::StripControlChars(FPaths::ContentDir()).c_str());
    if (FParse::Param(FCommandLine::Get(), "nullrhi"))
    {
        UE_LOG(LogInit, Log, "Rendering is off (-nullrhi).");
    }

    int AutomationExitCode = 0;
    if (HandleAutomationCommandLine(argc, argv, AutomationExitCode))
    {
        return Shutdown(AutomationExitCode);
    }
    UNetSubsystem::SetEnabledForProcess(true);
    return Shutdown(FEngineLoop::Run(FEngineLoop::ParseCommandLine(FCommandLine::Get())));
}
