#include "Zorvane/Settings/ZorvEngineUserSettings.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/DisplayModes.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/Engine.h"
#include "Zorvane/ZorvLog.h"

namespace
{
constexpr const char* VideoSection = "Engine.Video";

struct FEngineSettingsSlot
{
    TUniquePtr<FZorvEngineUserSettings> Object;
    bool bMade = false;
};

FEngineSettingsSlot& Slot()
{
    static FEngineSettingsSlot Instance;
    return Instance;
}

EWindowMode ToRendererMode(int32 Mode)
{
    if (Mode == 0)
    {
        return EWindowMode::Fullscreen;
    }
    return Mode == 2 ? EWindowMode::Windowed : EWindowMode::Borderless;
}
} // namespace

FZorvEngineUserSettings* FZorvEngineUserSettings::Get()
{
    FEngineSettingsSlot& S = Slot();
    if (!S.bMade)
    {
        S.bMade = true;
        S.Object = std::make_unique<FZorvEngineUserSettings>();
        S.Object->LoadSettings();
    }
    return S.Object.get();
}

void FZorvEngineUserSettings::InstallForTests(TUniquePtr<FZorvEngineUserSettings> Settings)
{
    Slot().Object = std::move(Settings);
    Slot().bMade = true;
}

void FZorvEngineUserSettings::ResetForTests()
{
    Slot().Object.reset();
    Slot().bMade = false;
}

void FZorvEngineUserSettings::ConfirmVideoMode()
{
    ConfirmedMode = WindowMode;
    ConfirmedResolution = Resolution;
}

void FZorvEngineUserSettings::RevertVideoMode()
{
    WindowMode = ConfirmedMode;
    Resolution = ConfirmedResolution;
}

void FZorvEngineUserSettings::ApplyResolutionSettings(bool bCheckForCommandLineOverrides)
{
    FIntPoint Size = Resolution;
    if (WindowMode == 1)
    {
        const FIntPoint Desktop = GetDesktopResolution();
        if (Desktop.X > 0 && Desktop.Y > 0)
        {
            Size = Desktop;
        }
    }
    // Offscreen, "-resx=" and "-resy=" gave the virtual desktop the frame is shown on: they say
    // nothing about the window the player chose.
    FGameViewport* Viewport = FGameViewport::GetActive();
    const bool bRealWindow = Viewport && Viewport->IsWindow();
    if (bCheckForCommandLineOverrides && bRealWindow)
    {
        int32 Value = 0;
        if (FParse::Value(FCommandLine::Get(), "-resx=", Value) && Value >= 16)
        {
            Size.X = Value;
        }
        if (FParse::Value(FCommandLine::Get(), "-resy=", Value) && Value >= 16)
        {
            Size.Y = Value;
        }
    }
    PushVideoMode(WindowMode, Size);
}

void FZorvEngineUserSettings::ApplyNonResolutionSettings()
{
    PushVSync(bVSync);
    if (GEngine)
    {
        GEngine->MaxFramesPerSecond = FrameRateLimit;
    }
    // The renderer and the loop read these each frame; the game always draws through the
    // upscaler, at the player's resolution scale.
    SetConsoleValue("t.MaxFPS", Str::Printf("%g", FrameRateLimit));
    SetConsoleValue("r.ScreenPercentage", Str::Printf("%g", ResolutionScale));
    SetConsoleValue("r.AntiAliasingMethod", Str::Printf("%d", UpscalerMethod));
    SetConsoleValue("r.Quality", Str::Printf("%d", QualityLevel));
}

void FZorvEngineUserSettings::SetConsoleValue(const char* Name, const FString& Value)
{
    if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
    {
        Variable->Set(Value.c_str(), ECVF_SetByGameSetting);
    }
}

bool FZorvEngineUserSettings::SaveSettings()
{
    if (!GConfig)
    {
        return false;
    }
    GConfig->SetInt(VideoSection, "FullscreenMode", ConfirmedMode, GGameUserSettingsIni);
    GConfig->SetInt(VideoSection, "ResolutionSizeX", ConfirmedResolution.X, GGameUserSettingsIni);
    GConfig->SetInt(VideoSection, "ResolutionSizeY", ConfirmedResolution.Y, GGameUserSettingsIni);
    // The names earlier builds wrote go, so the file holds one answer.
    GConfig->RemoveKey(VideoSection, "WindowMode", GGameUserSettingsIni);
    GConfig->RemoveKey(VideoSection, "ResolutionX", GGameUserSettingsIni);
    GConfig->RemoveKey(VideoSection, "ResolutionY", GGameUserSettingsIni);
    GConfig->SetBool(VideoSection, "VSync", bVSync, GGameUserSettingsIni);
    GConfig->SetFloat(VideoSection, "FrameRateLimit", FrameRateLimit, GGameUserSettingsIni);
    GConfig->SetInt(VideoSection, "QualityLevel", QualityLevel, GGameUserSettingsIni);
    GConfig->SetFloat(VideoSection, "ResolutionScale", ResolutionScale, GGameUserSettingsIni);
    return GConfig->Flush(GGameUserSettingsIni);
}

void FZorvEngineUserSettings::LoadSettings()
{
    if (!GConfig)
    {
        return;
    }
    // Only the confirmed mode is stored: an unconfirmed one never outlives its run.
    // A file from an earlier build names them "WindowMode", "ResolutionX" and "ResolutionY".
    if (!GConfig->GetInt(VideoSection, "FullscreenMode", WindowMode, GGameUserSettingsIni))
    {
        GConfig->GetInt(VideoSection, "WindowMode", WindowMode, GGameUserSettingsIni);
    }
    if (WindowMode < 0 || WindowMode > 2)
    {
        WindowMode = 1;
    }
    int32 X = Resolution.X;
    int32 Y = Resolution.Y;
    if (!GConfig->GetInt(VideoSection, "ResolutionSizeX", X, GGameUserSettingsIni))
    {
        GConfig->GetInt(VideoSection, "ResolutionX", X, GGameUserSettingsIni);
    }
    if (!GConfig->GetInt(VideoSection, "ResolutionSizeY", Y, GGameUserSettingsIni))
    {
        GConfig->GetInt(VideoSection, "ResolutionY", Y, GGameUserSettingsIni);
    }
    if (X >= 16 && Y >= 16 && X <= 16384 && Y <= 16384)
    {
        Resolution = {X, Y};
    }
    GConfig->GetBool(VideoSection, "VSync", bVSync, GGameUserSettingsIni);
    GConfig->GetFloat(VideoSection, "FrameRateLimit", FrameRateLimit, GGameUserSettingsIni);
    if (!(FrameRateLimit >= 0.f && FrameRateLimit <= 1000.f))
    {
        FrameRateLimit = 0.f;
    }
    GConfig->GetInt(VideoSection, "QualityLevel", QualityLevel, GGameUserSettingsIni);
    QualityLevel = FMath::Clamp(QualityLevel, 0, 3);
    GConfig->GetFloat(VideoSection, "ResolutionScale", ResolutionScale, GGameUserSettingsIni);
    if (!(ResolutionScale >= 50.f && ResolutionScale <= 100.f))
    {
        ResolutionScale = 100.f;
    }
    ConfirmVideoMode();
}

FIntPoint FZorvEngineUserSettings::GetDesktopResolution() const
{
    // A window's display, or the virtual desktop of offscreen and null frames.
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport)
    {
        return {0, 0};
    }
    // Known before the renderer is handed over, which is not waited for here.
    const FIntPoint Desktop = Viewport->GetDesktopSize();
    if (Desktop.X > 0 && Desktop.Y > 0)
    {
        return Desktop;
    }
    // A borderless window covers the desktop, so its size tells it.
    IRenderer& Renderer = Viewport->GetRenderer();
    if (Renderer.GetWindowMode() == EWindowMode::Borderless)
    {
        return {Renderer.GetWidth(), Renderer.GetHeight()};
    }
    return {0, 0};
}

TArray<FIntPoint> FZorvEngineUserSettings::GetSupportedFullscreenResolutions() const
{
    // Only a real window's display has modes to offer; offscreen frames keep their size.
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport || !Viewport->IsWindow())
    {
        return {};
    }
    return FDisplayModes::GetFullscreenSizes();
}

TArray<FIntPoint> FZorvEngineUserSettings::GetConvenientWindowedResolutions() const { return {}; }

// A window, an offscreen frame and a null frame all take the player's mode and size.
void FZorvEngineUserSettings::PushVideoMode(int32 Mode, const FIntPoint& Size)
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport)
    {
        return;
    }
    if (!Viewport->GetRenderer().SetResolution(Size.X, Size.Y, ToRendererMode(Mode)))
    {
        UE_LOG(LogZorvane, Warning, "Video: the screen refused %dx%d", Size.X, Size.Y);
    }
}

// The console value drives the renderer (and reads back what the player chose).
void FZorvEngineUserSettings::PushVSync(bool bOn) { SetConsoleValue("r.VSync", bOn ? "1" : "0"); }
