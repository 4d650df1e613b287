#pragma once
// ZorvSettings: the helpers shared by the user and video settings: whether this run may write
// the player's files, the render scale a desktop starts with, the captions of window modes and
// HUD widths, and the order of a resolution list.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"

struct FZorvRunMode;

namespace ZorvSettings
{
/// The section of the game user settings file that holds the player's preferences.
inline constexpr const char* Section = "/Script/Zorvane.Settings";

/// Writing is allowed unless the run mentions a self-test and has no saved folder of its own: a
/// self-test writes only into a saved folder of its own and never touches the player's files.
bool CanWriteUserConfigFor(const FZorvRunMode& RunMode);
/// CanWriteUserConfigFor of this process's run mode. Any thread.
bool CanWriteUserConfig();

/// 100 up to 8,460,288 pixels; above, floor(20 * sqrt(8,294,400 / pixels)) * 5 within 50..100,
/// so that about as many pixels are drawn as at 3840 x 2160.
int32 DefaultRenderScale(const FIntPoint& Resolution);
/// The desktop resolution the engine reports; 1920 x 1080 when it cannot tell.
FIntPoint GetDesktopResolution();

/// "FULLSCREEN" for 0, "WINDOWED" for 2, "BORDERLESS" otherwise.
FString WindowModeText(int32 Mode);
/// "FULL" for 0, "21:9" for 1, "16:9" otherwise.
FString HudWidthText(int32 Value);
/// "%d x %d".
FString SizeText(const FIntPoint& Size);

/// The horizontal field of view, degrees, that a field of view set for a 16:9 screen gives on a
/// screen of Size: the vertical view is kept, so wider screens see more to the sides (Hor+).
/// Size with no area answers FovDeg16x9.
float HorizontalFovFor(float FovDeg16x9, const FIntPoint& Size);

/// Sorts by width, then height, both ascending, and drops exact duplicates.
void SortResolutions(TArray<FIntPoint>& Resolutions);
} // namespace ZorvSettings
