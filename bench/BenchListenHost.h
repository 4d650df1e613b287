#pragma once
// The shipped site opened as a listen server for one bench run: L_Site seed 42 in an engine of
// its own, its saves in a temporary folder, its host on a free loopback port, the game's log
// off unless asked for. The engine is shut down and the folder, the command line and the saved
// folder put back when it goes.

#include "BenchNet.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/Engine.h"
#include "Engine/World/World.h"

#include <cstdlib>
#include <filesystem>

class FBenchListenHost
{
public:
    /// FolderPrefix: the temporary folder's name up to its random end ("/tmp/zorv_x_bench_").
    /// bLog keeps the game's log on.
    FBenchListenHost(const char* EngineName, const FString& FolderPrefix, bool bLog)
        : Folder(FolderPrefix + "XXXXXX"), PreviousSaved(FPaths::ProjectSavedDir()), PreviousLine(FCommandLine::Get())
    {
        if (!::mkdtemp(Folder.data()))
        {
            Folder.clear();
            Error = "no temporary folder";
            return;
        }
        FPaths::SetProjectSavedDir(Folder + "/Saved");
        FCommandLine::Set(Str::Printf("zorv_bench -NetBindAddress=127.0.0.1 -NetPort=%d", ZorvBench::FreeLoopbackPort()));
        FLog::SetConsoleEnabled(bLog);
        Engine = NewObject<UEngine>(nullptr, nullptr, FName(EngineName));
        Engine->Init();
        World = Engine->LoadMap("L_Site?listen?new?seed=42", Error) ? Engine->GetCurrentWorld() : nullptr;
    }
    ~FBenchListenHost()
    {
        if (Engine)
        {
            Engine->Shutdown();
            Engine->MarkAsGarbage();
            FObjectTable::Get().PurgeGarbage();
        }
        FLog::SetConsoleEnabled(true);
        FCommandLine::Set(PreviousLine);
        FPaths::SetProjectSavedDir(PreviousSaved);
        if (!Folder.empty())
        {
            std::error_code Ignored;
            std::filesystem::remove_all(Folder, Ignored);
        }
    }
    FBenchListenHost(const FBenchListenHost&) = delete;
    FBenchListenHost& operator=(const FBenchListenHost&) = delete;

    UEngine* Engine = nullptr;
    /// Null when the site did not open (Error says why).
    UWorld* World = nullptr;
    FString Error;

private:
    FString Folder;
    FString PreviousSaved;
    FString PreviousLine;
};
