#pragma once
// The shipped site opened as a listen server by a bench of its own.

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

/// L_Site as "L_Site?listen?new?seed=42" opens it, in an engine of its own, on a free loopback
/// port, with the saved folder in a temporary folder of its own and the console log off unless
/// bConsoleLog. All of it, the folder included, goes when this does, and the process's settings
/// are put back.
class FBenchListenSite
{
public:
    explicit FBenchListenSite(const char* EngineName, bool bConsoleLog = false)
    {
        FString Template = "/tmp/zorv_listen_site_bench_XXXXXX";
        if (!::mkdtemp(Template.data()))
        {
            Error = "no temporary folder";
            return;
        }
        Folder = Template;
        PreviousSaved = FPaths::ProjectSavedDir();
        PreviousLine = FCommandLine::Get();
        FPaths::SetProjectSavedDir(Folder + "/Saved");
        FCommandLine::Set(Str::Printf("zorv_bench -NetBindAddress=127.0.0.1 -NetPort=%d", ZorvBench::FreeLoopbackPort()));
        FLog::SetConsoleEnabled(bConsoleLog);
        Engine = NewObject<UEngine>(nullptr, nullptr, FName(EngineName));
        Engine->Init();
        World = Engine->LoadMap("L_Site?listen?new?seed=42", Error) ? Engine->GetCurrentWorld() : nullptr;
    }
    ~FBenchListenSite()
    {
        if (Folder.empty())
        {
            return;
        }
        Engine->Shutdown();
        Engine->MarkAsGarbage();
        FObjectTable::Get().PurgeGarbage();
        FLog::SetConsoleEnabled(true);
        FCommandLine::Set(PreviousLine);
        FPaths::SetProjectSavedDir(PreviousSaved);
        std::filesystem::remove_all(Folder);
    }
    FBenchListenSite(const FBenchListenSite&) = delete;
    FBenchListenSite& operator=(const FBenchListenSite&) = delete;

    /// Runs Frames engine frames of 1/60 s.
    void Tick(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            Engine->Tick(1.f / 60.f);
        }
    }

    UEngine* Engine = nullptr;
    /// The site's world; null when it did not open (Error says why).
    UWorld* World = nullptr;
    FString Error;

private:
    FString Folder;
    FString PreviousSaved;
    FString PreviousLine;
};
