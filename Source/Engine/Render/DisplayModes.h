#pragma once
// FDisplayModes: what the screen of the game's window offers, while a window is open: its
// desktop size and the sizes it can run fullscreen at. Without a window (headless, offscreen)
// nothing is known and both answers are empty. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"

struct FDisplayModes
{
    /// The desktop size of the window's display; (0, 0) when unknown.
    static FIntPoint GetDesktopSize();
    /// The display's fullscreen sizes, each once, largest first as the display lists them.
    static TArray<FIntPoint> GetFullscreenSizes();
};
