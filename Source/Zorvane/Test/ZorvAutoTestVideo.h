#pragma once
// What the video-settings and screen-shape self-tests read of the screen and the settings: a
// console value, the game user settings file, the window's size and the horizontal field of view
// the player sees; and how they press a key, read the focus and name their shots. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"

class AZorvAutoTest;
class AZorvPlayerController;

namespace ZorvAutoTestVideo
{
/// The float value of an engine console variable; -1 when there is no such variable.
float GetConsoleFloat(FStringView Name);
/// The game user settings file of this run's saved folder.
FString GetSettingsFilePath();
/// Writes the game user settings to disk first, then reads the file; empty when unreadable.
FString ReadSettingsFile();
/// The game viewport's size; 0 x 0 without one.
FIntPoint GetWindowSize();
/// The horizontal field of view the game view is drawn with, degrees; -1 without a viewport.
float GetHorizontalFov();
/// What a field of view set for 16:9 should look like across a screen of this aspect, degrees:
/// 2 atan(tan(Set / 2) x Aspect x 9 / 16).
float ExpectedHorizontalFov(float SetDeg, float Aspect);
/// Width / max(height, 1).
float AspectOf(const FIntPoint& Size);
/// "<width>x<height>".
FString SizeLabel(const FIntPoint& Size);
/// One press of the engine key KeyName on the player controller's key handler.
void PressKey(AZorvPlayerController* Controller, FStringView KeyName);
/// The HUD's focused widget while its focus ring shows; empty otherwise.
FString FocusedWidgetId(const AZorvPlayerController* Controller);
/// Runner.Shot of "<size label>_<Suffix>".
void ShotPrefixed(AZorvAutoTest& Runner, FStringView Suffix);
} // namespace ZorvAutoTestVideo
