#include "Zorvane/Settings/ZorvEngineUserSettings.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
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
    if (bCheckForCommandLineOverrides)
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
}

bool FZorvEngineUserSettings::SaveSettings()
{
    if (!GConfig)
    {
        return false;
    }
    GConfig->SetInt(VideoSection, "WindowMode", ConfirmedMode, GGameUserSettingsIni);
    GConfig->SetInt(VideoSection, "ResolutionX", ConfirmedResolution.X, GGameUserSettingsIni);
    GConfig->SetInt(VideoSection, "ResolutionY", ConfirmedResolution.Y, GGameUserSettingsIni);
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
    GConfig->GetInt(VideoSection, "WindowMode", WindowMode, GGameUserSettingsIni);
    if (WindowMode < 0 || WindowMode > 2)
    {
        WindowMode = 1;
    }
    int32 X = Resolution.X;
    int32 Y = Resolution.Y;
    GConfig->GetInt(VideoSection, "ResolutionX", X, GGameUserSettingsIni);
    GConfig->GetInt(VideoSection, "ResolutionY", Y, GGameUserSettingsIni);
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
    // The renderer knows the desktop only while it covers it.
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport || Viewport->GetRenderer().GetMode() != ERenderMode::Window)
    {
        return {0, 0};
    }
    const FIntPoint Desktop = FDisplayModes::GetDesktopSize();
    if (Desktop.X > 0 && Desktop.Y > 0)
    {
        return Desktop;
    }
    if (WindowMode == 1)
    {
        return {Viewport->GetRenderer().GetWidth(), Viewport->GetRenderer().GetHeight()};
    }
    return {0, 0};
}

TArray<FIntPoint> FZorvEngineUserSettings::GetSupportedFullscreenResolutions() const
{
    // Only a real window's display has modes to offer; offscreen frames keep their size.
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport || Viewport->GetRenderer().GetMode() != ERenderMode::Window)
    {
        return {};
    }
    return FDisplayModes::GetFullscreenSizes();
}

TArray<FIntPoint> FZorvEngineUserSettings::GetConvenientWindowedResolutions() const { return {}; }

// Only a real window takes the player's mode: offscreen frames keep the size their run asked for.
static FGameViewport* WindowViewport()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    return Viewport && Viewport->GetRenderer().GetMode() == ERenderMode::Window ? Viewport : nullptr;
}

void FZorvEngineUserSettings::PushVideoMode(int32 Mode, const FIntPoint& Size)
{
    FGameViewport* Viewport = WindowViewport();
    if (!Viewport)
    {
        return;
    }
    if (!Viewport->GetRenderer().SetResolution(Size.X, Size.Y, ToRendererMode(Mode)))
    {
        UE_LOG(LogZorvane, Warning, "Video: the screen refused %dx%d", Size.X, Size.Y);
    }
}

void FZorvEngineUserSettings::PushVSync(bool bOn)
{
    if (FGameViewport* Viewport = WindowViewport())
    {
        Viewport->GetRenderer().SetVSync(bOn);
    }
}
