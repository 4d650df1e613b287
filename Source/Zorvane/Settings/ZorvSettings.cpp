/*
 * Small stateless helpers for the settings code: the permission to write user files, screen
 * arithmetic, captions and list sorting. Two of them reach outside their arguments:
 * CanWriteUserConfig asks the process's run mode, and GetDesktopResolution asks the engine
 * settings object.
 */
#include "Zorvane/Settings/ZorvSettings.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"

#include <algorithm>
#include <cmath>

namespace ZorvSettings
{
bool CanWriteUserConfigFor(const FZorvRunMode& RunMode)
{
    // A run with a saved folder of its own ("-saved=<folder>", or the player's folder with a
    // suffix) writes only there; the player's own files stay as they were.
    return !RunMode.bMentionsSelfTest || RunMode.bOwnSavedFolder;
}

bool CanWriteUserConfig() { return CanWriteUserConfigFor(FZorvRunMode::Get()); }

float HorizontalFovFor(float FovDeg16x9, const FIntPoint& Size)
{
    if (Size.X < 1 || Size.Y < 1)
    {
        return FovDeg16x9;
    }
    const double Aspect = double(Size.X) / double(Size.Y);
    const double HalfRad = double(FovDeg16x9) * 0.5 * UE_DOUBLE_PI / 180.0;
    // The tangent of half the angle scales with the width: 90 degrees on 2560 x 1080 gives 1 *
    // 2.370 * 9 / 16 = 1.333, so about 106.3 degrees.
    return float(2.0 * std::atan(std::tan(HalfRad) * Aspect * 9.0 / 16.0) * 180.0 / UE_DOUBLE_PI);
}

int32 DefaultRenderScale(const FIntPoint& Resolution)
{
    const double Pixels = double(std::max(Resolution.X, 1)) * double(std::max(Resolution.Y, 1));
    // The limit lies 2% above 3840 x 2160, because the floor below would drop to 95 just past that
    // size. 5120 x 2880 gives 20 * 0.75 = 15, so 75.
    if (Pixels <= 8460288.0)
    {
        return 100;
    }
    const int32 Scale = int32(std::floor(20.0 * std::sqrt(8294400.0 / Pixels))) * 5;
    return std::clamp(Scale, 50, 100);
}

FIntPoint GetDesktopResolution()
{
    const FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    if (!Engine)
    {
        return {1920, 1080};
    }
    const FIntPoint Desktop = Engine->GetDesktopResolution();
    if (Desktop.X < 1 || Desktop.Y < 1)
    {
        return {1920, 1080};
    }
    return Desktop;
}

FString WindowModeText(int32 Mode)
{
    if (Mode == 0)
    {
        return "FULLSCREEN";
    }
    return Mode == 2 ? "WINDOWED" : "BORDERLESS";
}

FString HudWidthText(int32 Value)
{
    if (Value == 0)
    {
        return "FULL";
    }
    return Value == 1 ? "21:9" : "16:9";
}

FString SizeText(const FIntPoint& Size) { return Str::Printf("%d x %d", Size.X, Size.Y); }

void SortResolutions(TArray<FIntPoint>& Resolutions)
{
    std::sort(Resolutions.begin(), Resolutions.end());
    // std::unique drops equal neighbours only, so the sort has to come first.
    Resolutions.erase(std::unique(Resolutions.begin(), Resolutions.end()), Resolutions.end());
}
} // namespace ZorvSettings
