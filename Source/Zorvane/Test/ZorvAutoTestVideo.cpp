/*
 * Looks up the console, the settings file and the active viewport for the video self-tests, and
 * passes keys and shots on to the controller and the runner. Nothing is kept between calls: each
 * getter reads its source afresh and answers with -1, 0 x 0 or an empty string when that source is
 * absent, so a caller has to rule those out before comparing.
 */
#include "Zorvane/Test/ZorvAutoTestVideo.h"

#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/GameViewport.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/HUD/ZorvHUD.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTestVideo
{
float GetConsoleFloat(FStringView Name)
{
    const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(FString(Name));
    return Variable ? Variable->GetFloat() : -1.f;
}

FString GetSettingsFilePath() { return GConfig ? GConfig->GetPlayerFilePath(GGameUserSettingsIni) : FString(); }

FString ReadSettingsFile()
{
    if (!GConfig)
    {
        return FString();
    }
    GConfig->Flush(GGameUserSettingsIni);
    FString Text;
    const FString Path = GetSettingsFilePath();
    if (Path.empty() || !FFileManager::Get().LoadFileToString(Text, Path))
    {
        return FString();
    }
    return Text;
}

FIntPoint GetWindowSize()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    return Viewport ? FIntPoint(Viewport->GetRenderer().GetWidth(), Viewport->GetRenderer().GetHeight()) : FIntPoint(0, 0);
}

float GetHorizontalFov()
{
    const FGameViewport* Viewport = FGameViewport::GetActive();
    // A viewport whose field is 0 or less also answers -1, so such a value is not taken for an
    // angle.
    return Viewport && Viewport->FieldOfViewDeg > 0.f ? Viewport->FieldOfViewDeg : -1.f;
}

float ExpectedHorizontalFov(float SetDeg, float Aspect)
{
    // The first factor turns degrees into half the angle in radians (pi / 360), the last turns the
    // half angle back (360 / pi), and 0.5625 is 9 / 16. A set 90 stays 90 at 16:9; at 4:3 the
    // tangent is 0.75, which gives about 73.7.
    return float(std::atan(std::tan(double(SetDeg) * 0.00872665) * double(Aspect) * 0.5625) * 114.592);
}

float AspectOf(const FIntPoint& Size) { return float(Size.X) / float(std::max(Size.Y, 1)); }

FString SizeLabel(const FIntPoint& Size) { return Str::Printf("%dx%d", Size.X, Size.Y); }

void PressKey(AZorvPlayerController* Controller, FStringView KeyName)
{
    if (Controller)
    {
        Controller->HandleScreenKey(FString(KeyName));
    }
}

FString FocusedWidgetId(const AZorvPlayerController* Controller)
{
    const AZorvHUD* Hud = Controller ? Cast<AZorvHUD>(Controller->GetHUD()) : nullptr;
    return Hud && Hud->UIContext.bFocusVisible ? Hud->UIContext.FocusedId : FString();
}

void ShotPrefixed(AZorvAutoTest& Runner, FStringView Suffix)
{
    Runner.Shot(Str::Printf("%s_%s", SizeLabel(GetWindowSize()).c_str(), FString(Suffix).c_str()));
}
} // namespace ZorvAutoTestVideo
