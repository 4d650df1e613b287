#include "Zorvane/Settings/ZorvSettings.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// -1 unknown, 0 refused, 1 allowed.
std::atomic<int32> GWriteGuard{-1};
} // namespace

namespace ZorvSettings
{
bool CanWriteUserConfigLine(FStringView CommandLine)
{
    const bool bSelfTest = Str::Contains(CommandLine, "ZorvAutoTest=", ESearchCase::IgnoreCase);
    // A run with a saved folder of its own ("-saved=<folder>", or the player's folder with a
    // suffix) writes only there; the player's own files stay as they were.
    const bool bOwnFolder = Str::Contains(CommandLine, "-saveddirsuffix=", ESearchCase::IgnoreCase) ||
                            Str::Contains(CommandLine, "-saved=", ESearchCase::IgnoreCase);
    return !bSelfTest || bOwnFolder;
}

bool CanWriteUserConfig()
{
    int32 Known = GWriteGuard.load();
    if (Known < 0)
    {
        Known = CanWriteUserConfigLine(FCommandLine::Get()) ? 1 : 0;
        GWriteGuard.store(Known);
    }
    return Known == 1;
}

void ResetWriteGuardForTests() { GWriteGuard.store(-1); }

float HorizontalFovFor(float FovDeg16x9, const FIntPoint& Size)
{
    if (Size.X < 1 || Size.Y < 1)
    {
        return FovDeg16x9;
    }
    const double Aspect = double(Size.X) / double(Size.Y);
    const double HalfRad = double(FovDeg16x9) * 0.5 * UE_DOUBLE_PI / 180.0;
    return float(2.0 * std::atan(std::tan(HalfRad) * Aspect * 9.0 / 16.0) * 180.0 / UE_DOUBLE_PI);
}

int32 DefaultRenderScale(const FIntPoint& Resolution)
{
    const double Pixels = double(std::max(Resolution.X, 1)) * double(std::max(Resolution.Y, 1));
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
    Resolutions.erase(std::unique(Resolutions.begin(), Resolutions.end()), Resolutions.end());
}
} // namespace ZorvSettings
