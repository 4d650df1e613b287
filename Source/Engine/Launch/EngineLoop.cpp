#include "Engine/Launch/EngineLoop.h"


#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/DateTime.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformMemory.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StartTimes.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Ticker.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputDeviceState.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/RendererStart.h"
#include "Engine/World/Engine.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>


DEFINE_LOG_CATEGORY_STATIC(LogEngineLoop, Log, All)

namespace
{
std::atomic<bool> GSignalExit{false};

void OnSignal(int)
{
    GSignalExit.store(true);
}

void RunExecCommands(UEngine* Engine, const TArray<FString>& Commands)
{
    for (size_t Index = 0; Index < Commands.size(); ++Index)
    {
        const FString& Command = Commands[Index];
        // "wait SECONDS": the commands after it run that many seconds of game time later.
        if (Str::StartsWith(Command, "wait ", ESearchCase::IgnoreCase))
        {
            const float Seconds = std::max(0.f, float(std::atof(Command.c_str() + 5)));
            TArray<FString> Rest(Commands.begin() + Index + 1, Commands.end());
            FTSTicker::GetCoreTicker().AddTicker(
                [Engine, Rest](float) {
                    RunExecCommands(Engine, Rest);
                    return false;
                },
                Seconds);
            return;
        }
        UWorld* World = Engine->GetCurrentWorld();
        APlayerController* PC = World ? World->GetFirstPlayerController() : nullptr;
        if (PC)
        {
            PC->ConsoleCommand(Command);
        }
        else
        {
            Engine->Exec(World, Command);
        }
    }
}

// The game thread's own processor time: a frame's work without the time other processes of a
// busy machine held the processor.
double ThreadCpuSeconds() { return FPlatformTime::ThreadSeconds(); }

// The frame times of one reporting window: how many frames, their mean, median and the longest,
// on the clock and in the game thread's processor time, and the whole process's processor time
// a frame (on a machine without a GPU most of a frame is drawn on the rasteriser's threads).
struct FFrameTimes
{
    double WindowStart = -1.0;
    double ProcessCpuStart = 0.0;
    int64 Count = 0;
    double Sum = 0.0;
    double Longest = 0.0;
    double LongestCpu = 0.0;
    TArray<double> Frames;

    void Add(double Seconds, double CpuSeconds, double Now, double Window)
    {
        if (WindowStart < 0.0)
        {
            WindowStart = Now;
            ProcessCpuStart = FPlatformTime::ProcessSeconds();
        }
        ++Count;
        Sum += Seconds;
        Longest = std::max(Longest, Seconds);
        LongestCpu = std::max(LongestCpu, CpuSeconds);
        Frames.push_back(Seconds);
        if (Now - WindowStart >= Window)
        {
            const double ProcessCpu = FPlatformTime::ProcessSeconds();
            std::nth_element(Frames.begin(), Frames.begin() + std::ptrdiff_t(Frames.size() / 2), Frames.end());
            const double Median = Frames[Frames.size() / 2];
            UE_LOG(LogEngineLoop, Log,
                   "Frame times: %lld frames in %.1f s, mean %.2f ms, longest %.2f ms (%.2f ms of processor time); median %.2f ms, "
                   "the process %.2f ms of processor time a frame.",
                   static_cast<long long>(Count), Now - WindowStart, Sum / double(Count) * 1000.0, Longest * 1000.0, LongestCpu * 1000.0,
                   Median * 1000.0, (ProcessCpu - ProcessCpuStart) / double(Count) * 1000.0);
            *this = FFrameTimes();
            WindowStart = Now;
            ProcessCpuStart = ProcessCpu;
        }
    }
};

// A frame longer than this (a debugger stop, a swap storm) is simulated as this long, so
// timers and movement do not jump.
constexpr double MaxFrameSeconds = 0.25;
// "-Name=value" into Out when the value lies in Min..Max; otherwise a warning and Out as it was.
/// True when the option was given and in range (then Out holds it).
bool ReadRangedOption(FStringView CommandLine, const char* Name, double Min, double Max, const char* Unit, double& Out)
{
    double Value = 0.0;
    if (!FParse::Value(CommandLine, Str::Printf("%s=", Name).c_str(), Value))
    {
        return false;
    }
    if (Value >= Min && Value <= Max)
    {
        Out = Value;
        return true;
    }
    UE_LOG(LogEngineLoop, Warning, "Ignored -%s=%g (expected %g to %g%s).", Name, Value, Min, Max, Unit);
    return false;
}
} // namespace

double FEngineLoop::PacedFrameSeconds(const FEngineLoopOptions& Options, float MaxFramesPerSecond)
{
    const double Target = 1.0 / Options.TargetFramesPerSecond;
    if (!(MaxFramesPerSecond > 0.f))
    {
        return Target;
    }
    const double Cap = 1.0 / MaxFramesPerSecond;
    return Options.bTargetFromCommandLine ? std::max(Target, Cap) : Cap;
}

FEngineLoopOptions FEngineLoop::ParseCommandLine(FStringView CommandLine)
{
    FEngineLoopOptions Options;
    Options.StartURL = FParse::FirstFreeArgument(CommandLine);
    double Step = 0.0;
    if (FParse::Value(CommandLine, "fixedstep=", Step))
    {
        if (Step > 0.0 && Step <= 1.0)
        {
            Options.FixedStepSeconds = Step;
        }
        else
        {
            UE_LOG(LogEngineLoop, Warning, "Ignored -fixedstep=%g (expected 0 to 1 seconds).", Step);
        }
    }
    Options.bNoPacing = FParse::Param(CommandLine, "benchmark");
    Options.bTargetFromCommandLine = ReadRangedOption(CommandLine, "fps", 1.0, 1000.0, "", Options.TargetFramesPerSecond);
    int64 Frames = 0;
    if (FParse::Value(CommandLine, "ExitAfterFrames=", Frames))
    {
        if (Frames >= 0)
        {
            Options.ExitAfterFrames = Frames;
        }
        else
        {
            UE_LOG(LogEngineLoop, Warning, "Ignored a negative -ExitAfterFrames.");
        }
    }
    double Seconds = 0.0;
    if (FParse::Value(CommandLine, "ExitAfterSeconds=", Seconds) && Seconds >= 0.0)
    {
        Options.ExitAfterSeconds = Seconds;
    }
    ReadRangedOption(CommandLine, "LogFrameTimes", 0.1, 3600.0, " seconds", Options.LogFrameTimesSeconds);
    FString Commands;
    if (FParse::Value(CommandLine, "ExecCmds=", Commands))
    {
        for (const FString& Command : Str::SplitTrimmed(Commands, ";"))
        {
            Options.ExecCommands.push_back(Command);
        }
    }
    // A long script (a thousand digs) read from a file keeps the command line short enough for
    // tools that record it, such as a heap profiler.
    FString CommandsPath;
    if (FParse::Value(CommandLine, "ExecCmdsFile=", CommandsPath))
    {
        FString FileCommands;
        if (FFileManager::Get().LoadFileToString(FileCommands, CommandsPath))
        {
            for (FString& Line : Str::SplitTrimmed(FileCommands, "\n"))
            {
                for (const FString& Command : Str::SplitTrimmed(Line, ";"))
                {
                    Options.ExecCommands.push_back(Command);
                }
            }
        }
        else
        {
            UE_LOG(LogEngineLoop, Warning, "Could not read the -ExecCmdsFile '%s'; none of its commands run.", CommandsPath.c_str());
        }
    }
    Options.Render = FRenderSettings::FromCommandLine(FCommandLine::Tokenize(CommandLine));
    return Options;
}

int32 FEngineLoop::Run(const FEngineLoopOptions& Options)
{
    // How long a start takes to its first frame is what a player waits for; the log keeps it.
    const double RunStart = FPlatformTime::Seconds();
    FStartTimes::Begin();
    SetGameThreadToCurrent();
    GSignalExit.store(false);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // Sound: the speakers in a window; headless runs mix into the loopback output, heard by no one.
    // It starts before the renderer, which must find the environment it sets.
    FAudioDevice::Startup(Options.Render.Mode == ERenderMode::Window ? EAudioOutput::Speakers : EAudioOutput::Loopback);
    // The renderer is made beside the engine's start, the map's load and the first tick:
    // nothing in them draws, and the viewport only hands it over once the first frame is drawn
    // (or something asks for it sooner). A window is opened there too, but whether there is a
    // display for it is found here first: a run that asked for one and cannot have one stops
    // before the map loads, since an offscreen game in its place would read no input and run
    // until killed. Frames without a display are had by asking for them.
    TUniquePtr<FRendererStart> RendererStart;
    if (Options.Render.Mode == ERenderMode::Window)
    {
        FString WindowError;
        RendererStart = FRendererStart::OpenWindow(Options.Render, WindowError);
        if (!RendererStart)
        {
            UE_LOG(LogEngineLoop, Error,
                   "No window could be opened: %s. Run with -offscreen to render frames without a display (or -nullrhi for none).",
                   WindowError.c_str());
            FAudioDevice::Shutdown();
            return 1;
        }
    }
    else if (Options.Render.Mode == ERenderMode::Offscreen)
    {
        RendererStart = std::make_unique<FRendererStart>(Options.Render);
    }
    // The viewport stands before the map loads, so what the map's start asks of it (whether the
    // frames go to a window, the desktop's size) is answered by the display; what needs the
    // renderer waits for it (FGameViewport::WhenRendererReady). Headless runs never touch the
    // graphics stack.
    TUniquePtr<FGameViewport> Viewport;
    if (RendererStart)
    {
        Viewport = std::make_unique<FGameViewport>(std::move(RendererStart));
        FGameViewport::SetActive(Viewport.get());
    }
    UEngine* Engine = NewObject<UEngine>(nullptr, nullptr, FName("Engine"));
    Engine->Init();

    const FString StartURL = Options.StartURL.empty() ? Engine->DefaultMap : Options.StartURL;
    FString Error;
    bool bMapLoaded = false;
    {
        FScopedStartSpan Span("start map loaded");
        bMapLoaded = Engine->LoadStartMap(StartURL, Error);
    }
    if (!bMapLoaded)
    {
        UE_LOG(LogEngineLoop, Error, "Could not open the start map %s: %s", Str::StripControlChars(StartURL).c_str(), Error.c_str());
        Engine->Shutdown();
        Engine->MarkAsGarbage();
        FObjectTable::Get().PurgeGarbage();
        FGameViewport::SetActive(nullptr);
        FAudioDevice::Shutdown();
        return 1;
    }

    // "Screenshot [name]" writes the next frame to Saved/Screenshots/<name>.png. The name comes
    // from a console, so it must be a plain file name: it never chooses another folder.
    IConsoleCommand* ScreenshotCommand = nullptr;
    if (Viewport)
    {
        FGameViewport* ViewportPtr = Viewport.get();
        ScreenshotCommand = IConsoleManager::Get().RegisterConsoleCommand(
            "Screenshot", "Screenshot [name]: writes the next frame to Saved/Screenshots/<name>.png",
            [ViewportPtr](const TArray<FString>& Args)
            {
                const FString Name = Args.empty() ? "Screenshot-" + FDateTime::Now().ToString() : Args[0];
                if (!FPaths::IsSafeFileName(Name))
                {
                    UE_LOG(LogEngineLoop, Warning, "Screenshot refused: \"%s\" is not a plain file name.", Str::StripControlChars(Name).c_str());
                    return;
                }
                const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), "Screenshots");
                FFileManager::Get().MakeDirectory(Folder, true);
                const FString Path = FPaths::Combine(Folder, Name + ".png");
                ViewportPtr->GetRenderer().RequestScreenshot(Path);
                UE_LOG(LogEngineLoop, Log, "Screenshot requested: %s", Path.c_str());
            });
    }
    // Device state for frames without a local player to own it (menus before login, spectators).
    FInputDeviceState UnownedDevice;

    const bool bPaced = !Options.bNoPacing;
    double LastTime = FPlatformTime::Seconds();
    double GameSeconds = 0.0;
    int64 Frames = 0;
    FFrameTimes FrameTimes;
    // The heap keeps the pages of what it freed; after the site's start or a join's snapshot
    // that is tens of megabytes the process no longer uses. A worker hands them back now and
    // then, never the game thread, and never two at once.
    constexpr double ReleaseFreedMemorySeconds = 20.0;
    double LastReleaseFreedMemory = LastTime;
    FTask ReleaseFreedMemoryTask;
    UE_LOG(LogEngineLoop, Log, "Engine loop running (%s, %s).",
           Options.FixedStepSeconds > 0.0 ? Str::Printf("fixed step %.4f s", Options.FixedStepSeconds).c_str() : "real-time step",
           bPaced ? Str::Printf("paced at %.0f fps", Options.TargetFramesPerSecond).c_str() : "unpaced");
    while (!Engine->IsExitRequested())
    {
        if (GSignalExit.load())
        {
            Engine->RequestExit("signal");
            break;
        }
        if (Options.ExitAfterFrames >= 0 && Frames >= Options.ExitAfterFrames)
        {
            Engine->RequestExit("ExitAfterFrames");
            break;
        }
        if (Options.ExitAfterSeconds >= 0.0 && GameSeconds >= Options.ExitAfterSeconds)
        {
            Engine->RequestExit("ExitAfterSeconds");
            break;
        }
        const double FrameStart = FPlatformTime::Seconds();
        const double FrameCpuStart = Options.LogFrameTimesSeconds > 0.0 ? ThreadCpuSeconds() : 0.0;
        double Delta = Options.FixedStepSeconds > 0.0 ? Options.FixedStepSeconds : FrameStart - LastTime;
        if (Delta > MaxFrameSeconds)
        {
            Delta = MaxFrameSeconds;
        }
        LastTime = FrameStart;
        if (Viewport)
        {
            UWorld* World = Engine->GetCurrentWorld();
            APlayerController* LocalPlayer = World ? World->GetFirstPlayerController() : nullptr;
            UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(LocalPlayer);
            FInputDeviceState& Device = Input ? Input->GetDeviceState() : UnownedDevice;
            const FPlatformEvents Events = Viewport->PumpEvents(Device);
            if (Events.bQuitRequested)
            {
                Engine->RequestExit("window closed");
                break;
            }
            if (LocalPlayer && Events.bFocusLost)
            {
                LocalPlayer->OnWindowFocusChanged(false);
            }
            if (LocalPlayer && Events.bFocusGained)
            {
                LocalPlayer->OnWindowFocusChanged(true);
            }
            Viewport->RouteMouse(World, Device);
            if (Input)
            {
                Input->Tick(static_cast<float>(Delta));
            }
            else
            {
                UnownedDevice.EndTick();
            }
        }
        {
            FScopedStartSpan Span("game tick");
            Engine->Tick(static_cast<float>(Delta));
        }
        if (FAudioDevice* Audio = FAudioDevice::Get())
        {
            Audio->Tick(Engine->GetCurrentWorld(), static_cast<float>(Delta));
        }
        if (Viewport && Frames == 0)
        {
            // The first tick ran while the renderer was still being made (unless something in
            // it needed the renderer); it is taken now, for the first frame.
            Viewport->TakeRenderer();
            if (Options.Render.Mode == ERenderMode::Window && !Viewport->IsWindow())
            {
                UE_LOG(LogEngineLoop, Error, "No window could be drawn into: its renderer could not be built.");
                Engine->RequestExit("no window");
                break;
            }
        }
        if (Viewport)
        {
            FScopedStartSpan Span("frame drawn");
            Viewport->Draw(Engine->GetCurrentWorld());
        }
        RunPendingGameThreadTasks();
        if (FrameStart - LastReleaseFreedMemory >= ReleaseFreedMemorySeconds && ReleaseFreedMemoryTask.IsCompleted())
        {
            LastReleaseFreedMemory = FrameStart;
            ReleaseFreedMemoryTask = LaunchTask("ReleaseFreedMemory", [] { FPlatformMemory::ReleaseFreedMemory(); });
        }
        GameSeconds += Delta;
        ++Frames;
        GFrameCounter.fetch_add(1);
        if (Frames == 1)
        {
            UE_LOG(LogEngineLoop, Log, "First frame done %.0f ms after the engine started (map loaded and ticked once).",
                   (FPlatformTime::Seconds() - RunStart) * 1000.0);
            FStartTimes::LogAndStop(RunStart);
            // After the first frame, so that the map has ticked once before the commands run.
            RunExecCommands(Engine, Options.ExecCommands);
        }
        if (Options.LogFrameTimesSeconds > 0.0)
        {
            FrameTimes.Add(FPlatformTime::Seconds() - FrameStart, ThreadCpuSeconds() - FrameCpuStart, FrameStart, Options.LogFrameTimesSeconds);
        }
        if (bPaced)
        {
            const double Budget = PacedFrameSeconds(Options, Engine->MaxFramesPerSecond);
            const double Elapsed = FPlatformTime::Seconds() - FrameStart;
            if (Elapsed < Budget)
            {
                std::this_thread::sleep_for(std::chrono::duration<double>(Budget - Elapsed));
            }
        }
    }
    if (ScreenshotCommand)
    {
        IConsoleManager::Get().UnregisterConsoleObject(ScreenshotCommand);
    }
    ReleaseFreedMemoryTask.Wait();
    UE_LOG(LogEngineLoop, Log, "Engine loop ended after %lld frames and %.2f s of game time.", static_cast<long long>(Frames), GameSeconds);
    // Completions queued by the last frame still reach the game thread before shut-down.
    RunPendingGameThreadTasks();
    Engine->Shutdown();
    RunPendingGameThreadTasks();
    Engine->MarkAsGarbage();
    FObjectTable::Get().PurgeGarbage();
    FGameViewport::SetActive(nullptr);
    FAudioDevice::Shutdown();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}
