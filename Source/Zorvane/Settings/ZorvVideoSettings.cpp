/*
 * Holds the video choice being edited and runs the trial that follows when it is applied.
 * WindowMode and Resolution here are pending; the running and last confirmed pairs live in
 * FZorvEngineUserSettings. StepWindowMode and StepResolution change the pending pair, ApplyPending
 * pushes it and starts a countdown, and Keep confirms and saves it, while Revert, an expired
 * countdown or process exit goes back to the confirmed pair. A KeepDeadline of 0 means that no
 * trial is running. Frame cap and vertical sync have no trial and are applied and saved at once.
 */
#include "Zorvane/Settings/ZorvVideoSettings.h"

#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/CoreDelegates.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/RenderQuality.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr FIntPoint FallbackSize{1920, 1080};

struct FVideoSlot
{
    FZorvVideoSettings Record;
    bool bExitHooked = false;
    TOptional<double> TestTime;
};

FVideoSlot& Slot()
{
    static FVideoSlot Instance;
    return Instance;
}

FIntPoint EngineResolution()
{
    const FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    return Engine ? Engine->GetScreenResolution() : FallbackSize;
}

// The cycle BORDERLESS, FULLSCREEN, WINDOWED.
constexpr int32 ModeCycle[3] = {1, 0, 2};
} // namespace

FZorvVideoSettings& FZorvVideoSettings::Get()
{
    FVideoSlot& S = Slot();
    // One hook per process: ResetForTests replaces the record but leaves bExitHooked, so the
    // delegate is not registered twice.
    if (!S.bExitHooked)
    {
        S.bExitHooked = true;
        FCoreDelegates::OnPreExit.AddStatic(&FZorvVideoSettings::RevertUnconfirmedOnExit);
    }
    return S.Record;
}

void FZorvVideoSettings::ResetForTests()
{
    Slot().Record = FZorvVideoSettings{};
    Slot().TestTime.reset();
}

double FZorvVideoSettings::Now()
{
    const TOptional<double>& Test = Slot().TestTime;
    return Test ? *Test : FPlatformTime::Seconds();
}

void FZorvVideoSettings::SetTimeForTests(TOptional<double> Seconds) { Slot().TestTime = Seconds; }

void FZorvVideoSettings::EnsureConfigured()
{
    if (bFirstLaunchChecked)
    {
        return;
    }
    // Set before the wait below, so repeated calls while the renderer is being made do not queue
    // Configure twice.
    bFirstLaunchChecked = true;
    // The first launch's choice needs to know what draws (a software rasteriser or a GPU), and
    // either branch pushes a mode to the window: a renderer still being made beside the start
    // is not waited for, the setup runs as it is handed over, before the first frame.
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (Viewport && !Viewport->HasRenderer())
    {
        Viewport->WhenRendererReady([] { FZorvVideoSettings::Get().Configure(); });
        return;
    }
    Configure();
}

void FZorvVideoSettings::Configure()
{
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    // A run that may not write user files leaves here with neither a mode pushed nor the
    // first-launch mark stored.
    if (!Engine || !ZorvSettings::CanWriteUserConfig() || !GConfig)
    {
        return;
    }
    bool bConfigured = false;
    GConfig->GetBool(ZorvSettings::Section, "VideoConfigured", bConfigured, GGameUserSettingsIni);
    if (bConfigured)
    {
        // The window opened as the command line asked; the mode the player kept replaces it.
        Engine->ApplyResolutionSettings(true);
        Engine->ApplyNonResolutionSettings();
        CaptureCurrent();
        return;
    }
    bFirstLaunch = true;
    const FIntPoint Desktop = ZorvSettings::GetDesktopResolution();
    FZorvUserSettings& User = FZorvUserSettings::Get();
    // Without a GPU every lit pixel is paid on the CPU: a window on such a machine starts small
    // at the lowest quality, where the site still plays smoothly. Offscreen frames (the
    // self-tests, CI) always rasterise in software and keep the ordinary first launch.
    FGameViewport* Viewport = FGameViewport::GetActive();
    const bool bSoftware = Viewport && Viewport->IsWindow() &&
                           FRenderQuality::IsSoftwareRasteriser(Viewport->GetRenderer().GetDescription());
    const FIntPoint Start = bSoftware ? FRenderQuality::SoftwareStartSize(Desktop) : Desktop;
    Engine->SetFullscreenMode(bSoftware ? 2 : 1);
    Engine->SetScreenResolution(Start);
    if (bSoftware)
    {
        // Set in both places, so that the next FZorvUserSettings::Apply finds them equal and does
        // not treat the quality as changed.
        User.Quality = FRenderQuality::SoftwareStartLevel;
        Engine->SetOverallScalabilityLevel(FRenderQuality::SoftwareStartLevel);
    }
    // SaveSettings stores the confirmed pair, not the running one, so the start mode is confirmed
    // before the save further down.
    Engine->ConfirmVideoMode();
    Engine->ApplyResolutionSettings(true);
    // The render scale that suits the desktop, drawn through the upscaler.
    Engine->SetResolutionScale(float(User.RenderScale));
    Engine->ApplyNonResolutionSettings();
    // Goes in ahead of User.Save, whose flush also carries this key to disk.
    GConfig->SetBool(ZorvSettings::Section, "VideoConfigured", true, GGameUserSettingsIni);
    User.Save();
    Engine->SaveSettings();
    CaptureCurrent();
    if (bSoftware)
    {
        UE_LOG(LogZorvane, Display, "Video: first launch on a software rasteriser, windowed %dx%d at LOW (desktop %dx%d, render scale %d%%)",
               Start.X, Start.Y, Desktop.X, Desktop.Y, User.RenderScale);
        return;
    }
    UE_LOG(LogZorvane, Display, "Video: first launch, borderless at the desktop %dx%d (render scale %d%%)", Desktop.X, Desktop.Y,
           User.RenderScale);
}

void FZorvVideoSettings::CaptureCurrent()
{
    const FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    WindowMode = Engine ? Engine->GetFullscreenMode() : 1;
    // A borderless window covers the desktop, so its size is taken from there and not from the
    // stored resolution.
    Resolution = WindowMode == 1 ? ZorvSettings::GetDesktopResolution() : EngineResolution();
    bCaptured = true;
}

bool FZorvVideoSettings::HasUnappliedChanges() const
{
    if (!bCaptured)
    {
        return false;
    }
    if (GetWindowMode() != WindowMode)
    {
        return true;
    }
    return WindowMode != 1 && EngineResolution() != Resolution;
}

void FZorvVideoSettings::StepWindowMode(int32 Direction)
{
    if (!bCaptured)
    {
        CaptureCurrent();
    }
    int32 Index = WindowMode == 0 ? 1 : (WindowMode == 2 ? 2 : 0);
    // Adding 2 modulo 3 steps back without a negative index: from BORDERLESS at 0, back gives 2,
    // WINDOWED. A Direction of 0 counts as forward.
    Index = (Index + (Direction < 0 ? 2 : 1)) % 3;
    WindowMode = ModeCycle[Index];

    const FIntPoint Desktop = ZorvSettings::GetDesktopResolution();
    if (WindowMode == 1)
    {
        Resolution = Desktop;
        return;
    }
    const TArray<FIntPoint> Choices = ListResolutions(WindowMode);
    if (std::find(Choices.begin(), Choices.end(), Resolution) != Choices.end())
    {
        return;
    }
    // ListResolutions returns at least one entry, sorted ascending, so back() is valid and the
    // widest; it stays when no better match follows.
    Resolution = Choices.back();
    if (WindowMode == 0)
    {
        if (std::find(Choices.begin(), Choices.end(), Desktop) != Choices.end())
        {
            Resolution = Desktop;
        }
        return;
    }
    // Walks down from the widest to the first size strictly smaller than the desktop both ways.
    // With the fixed list on a 1920 x 1080 desktop, a pending 1024 x 768 becomes 1600 x 900.
    for (auto It = Choices.rbegin(); It != Choices.rend(); ++It)
    {
        if (It->X < Desktop.X && It->Y < Desktop.Y)
        {
            Resolution = *It;
            break;
        }
    }
}

void FZorvVideoSettings::StepResolution(int32 Direction)
{
    if (!bCaptured)
    {
        CaptureCurrent();
    }
    if (WindowMode == 1)
    {
        return;
    }
    const TArray<FIntPoint> Choices = ListResolutions(WindowMode);
    int32 Nearest = 0;
    int64 Best = -1;
    for (int32 I = 0; I < int32(Choices.size()); ++I)
    {
        const FIntPoint& C = Choices[I];
        // Compares pixel counts, with the width difference added to separate sizes of similar
        // area. A pending 1600 x 1000 is 160000 away from 1600 x 900 and 473920 from 1920 x 1080,
        // so between these two the step starts at 1600 x 900. The products are 64-bit to avoid
        // overflow.
        const int64 Distance = std::llabs(int64(C.X) * C.Y - int64(Resolution.X) * Resolution.Y) + std::llabs(int64(C.X) - Resolution.X);
        if (Best < 0 || Distance < Best)
        {
            Best = Distance;
            Nearest = I;
        }
    }
    const int32 Next = FMath::Clamp(Nearest + (Direction < 0 ? -1 : 1), 0, int32(Choices.size()) - 1);
    Resolution = Choices[Next];
}

void FZorvVideoSettings::ApplyPending()
{
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    if (!bCaptured || !Engine)
    {
        return;
    }
    // Applying the running mode again neither starts a trial nor extends one.
    if (Engine->GetFullscreenMode() == WindowMode && (WindowMode == 1 || Engine->GetScreenResolution() == Resolution))
    {
        return;
    }
    // Only the first trial in a row confirms what was running. Going from 1920 x 1080 to 2560 x
    // 1440 and, before the countdown ends, to 3440 x 1440 still leaves 1920 x 1080 to revert to.
    if (KeepDeadline <= 0)
    {
        Engine->ConfirmVideoMode();
    }
    Engine->SetFullscreenMode(WindowMode);
    Engine->SetScreenResolution(WindowMode == 1 ? ZorvSettings::GetDesktopResolution() : Resolution);
    // False, because "-resx=" and "-resy=" would otherwise replace the size under trial.
    Engine->ApplyResolutionSettings(false);
    KeepDeadline = Now() + KeepSeconds;
    const FIntPoint Size = Engine->GetScreenResolution();
    UE_LOG(LogZorvane, Display, "Video: %s %dx%d, keep within %.0f s", ZorvSettings::WindowModeText(WindowMode).c_str(), Size.X, Size.Y,
           KeepSeconds);
}

void FZorvVideoSettings::Keep()
{
    if (KeepDeadline <= 0)
    {
        return;
    }
    KeepDeadline = 0;
    if (FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get())
    {
        // Confirmed before the save, which writes the confirmed pair; in the other order the file
        // would keep the old mode.
        Engine->ConfirmVideoMode();
    }
    SaveEngineSettings();
    CaptureCurrent();
    const FIntPoint Size = GetResolution();
    UE_LOG(LogZorvane, Display, "Video: kept %s %dx%d", ZorvSettings::WindowModeText(GetWindowMode()).c_str(), Size.X, Size.Y);
}

void FZorvVideoSettings::Revert()
{
    if (KeepDeadline <= 0)
    {
        return;
    }
    KeepDeadline = 0;
    if (FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get())
    {
        // RevertVideoMode changes just the fields, so the mode has to be pushed to the screen as
        // well. No save is needed, since an unconfirmed pair is not written to the file.
        Engine->RevertVideoMode();
        Engine->ApplyResolutionSettings(false);
    }
    ++RevertCount;
    // Brings the pending pair back too, or HasUnappliedChanges would report the rejected mode.
    CaptureCurrent();
    const FIntPoint Size = GetResolution();
    UE_LOG(LogZorvane, Display, "Video: reverted to %s %dx%d", ZorvSettings::WindowModeText(GetWindowMode()).c_str(), Size.X, Size.Y);
}

void FZorvVideoSettings::Tick()
{
    // The countdown has no timer of its own: a trial runs out in the first Tick at or after the
    // deadline.
    if (KeepDeadline > 0 && Now() >= KeepDeadline)
    {
        Revert();
    }
}

float FZorvVideoSettings::KeepSecondsLeft() const
{
    if (KeepDeadline <= 0)
    {
        return 0.f;
    }
    return float(std::max(0.0, KeepDeadline - Now()));
}

int32 FZorvVideoSettings::GetWindowMode()
{
    const FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    return Engine ? Engine->GetFullscreenMode() : 1;
}

FIntPoint FZorvVideoSettings::GetResolution() { return EngineResolution(); }

FIntPoint FZorvVideoSettings::GetViewportSize()
{
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        const int32 W = Viewport->GetRenderer().GetWidth();
        const int32 H = Viewport->GetRenderer().GetHeight();
        if (W > 0 && H > 0)
        {
            return {W, H};
        }
    }
    return GetWindowMode() == 1 ? ZorvSettings::GetDesktopResolution() : EngineResolution();
}

TArray<FIntPoint> FZorvVideoSettings::ListResolutions(int32 Mode)
{
    static const FIntPoint Fixed[] = {{1280, 720},  {1600, 900},  {1920, 1080}, {2560, 1080},
                                      {2560, 1440}, {3440, 1440}, {3840, 2160}, {5120, 1440}};
    const FIntPoint Desktop = ZorvSettings::GetDesktopResolution();
    if (Mode == 1)
    {
        return {Desktop};
    }
    const FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    TArray<FIntPoint> List;
    if (Mode == 0)
    {
        if (Engine)
        {
            List = Engine->GetSupportedFullscreenResolutions();
        }
        List.push_back(Desktop);
    }
    else
    {
        if (Engine)
        {
            List = Engine->GetConvenientWindowedResolutions();
        }
        for (const FIntPoint& Size : Fixed)
        {
            if (Size.X <= Desktop.X && Size.Y <= Desktop.Y)
            {
                List.push_back(Size);
            }
        }
        if (Engine && Engine->GetFullscreenMode() == 2)
        {
            // Keeps a running window size that is in neither list selectable, such as 1500 x 850.
            const FIntPoint Current = Engine->GetScreenResolution();
            if (Current.X > 0 && Current.Y > 0)
            {
                List.push_back(Current);
            }
        }
    }
    List.erase(std::remove_if(List.begin(), List.end(), [](const FIntPoint& S) { return S.X < 640 || S.Y < 360; }), List.end());
    ZorvSettings::SortResolutions(List);
    // Checked after the size filter, which can empty the list on a small desktop. StepWindowMode
    // and StepResolution index the result without a check of their own.
    if (List.empty())
    {
        List.push_back(Desktop);
    }
    return List;
}

int32 FZorvVideoSettings::GetFrameCap()
{
    const FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    return Engine ? int32(std::lround(Engine->GetFrameRateLimit())) : 0;
}

const TArray<int32>& FZorvVideoSettings::GetFrameCapList()
{
    static const TArray<int32> Caps = {30, 60, 90, 120, 144, 165, 240, 0};
    return Caps;
}

void FZorvVideoSettings::StepFrameCap(int32 Direction)
{
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    if (!Engine)
    {
        return;
    }
    const TArray<int32>& Caps = GetFrameCapList();
    const int32 Last = int32(Caps.size()) - 1;
    const auto Found = std::find(Caps.begin(), Caps.end(), GetFrameCap());
    // A cap that is not in the list counts as the last entry, 0: from 75, a step down gives 240
    // and a step up stays at 0.
    const int32 Index = Found == Caps.end() ? Last : int32(Found - Caps.begin());
    const int32 Next = FMath::Clamp(Index + (Direction < 0 ? -1 : 1), 0, Last);
    Engine->SetFrameRateLimit(float(Caps[Next]));
    Engine->ApplyNonResolutionSettings();
    // Can run during a mode trial without storing the trial, as SaveSettings writes the confirmed
    // pair.
    SaveEngineSettings();
}

bool FZorvVideoSettings::IsVSync()
{
    const FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    return Engine && Engine->IsVSyncEnabled();
}

void FZorvVideoSettings::SetVSync(bool bOn)
{
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    if (!Engine)
    {
        return;
    }
    Engine->SetVSyncEnabled(bOn);
    Engine->ApplyNonResolutionSettings();
    SaveEngineSettings();
}

void FZorvVideoSettings::SaveEngineSettings()
{
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    // The permission is asked here because the engine object's SaveSettings checks GConfig alone.
    if (Engine && ZorvSettings::CanWriteUserConfig())
    {
        Engine->SaveSettings();
    }
}

void FZorvVideoSettings::RevertUnconfirmedOnExit()
{
    FZorvVideoSettings& Video = Slot().Record;
    if (Video.KeepDeadline <= 0)
    {
        return;
    }
    if (FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get())
    {
        // Neither pushed to the screen nor saved: the process is ending, and the file was not
        // given the trial mode.
        Engine->RevertVideoMode();
    }
    Video.KeepDeadline = 0;
}
