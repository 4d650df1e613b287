#include "Engine/Render/DisplayModes.h"

#include <SDL.h>

#include <algorithm>

namespace
{
// The display of the first open window, or -1 when the video system is not running.
int WindowDisplay()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return -1;
    }
    const char* Driver = SDL_GetCurrentVideoDriver();
    if (!Driver || SDL_strcmp(Driver, "offscreen") == 0 || SDL_strcmp(Driver, "dummy") == 0)
    {
        return -1;
    }
    SDL_Window* Window = SDL_GL_GetCurrentWindow();
    const int Display = Window ? SDL_GetWindowDisplayIndex(Window) : 0;
    return Display >= 0 ? Display : 0;
}
} // namespace

FIntPoint FDisplayModes::GetDesktopSize()
{
    const int Display = WindowDisplay();
    SDL_DisplayMode Mode;
    if (Display < 0 || SDL_GetDesktopDisplayMode(Display, &Mode) != 0 || Mode.w < 1 || Mode.h < 1)
    {
        return {0, 0};
    }
    return {Mode.w, Mode.h};
}

TArray<FIntPoint> FDisplayModes::GetFullscreenSizes()
{
    TArray<FIntPoint> Sizes;
    const int Display = WindowDisplay();
    const int Count = Display < 0 ? 0 : SDL_GetNumDisplayModes(Display);
    for (int Index = 0; Index < Count; ++Index)
    {
        SDL_DisplayMode Mode;
        if (SDL_GetDisplayMode(Display, Index, &Mode) != 0 || Mode.w < 1 || Mode.h < 1)
        {
            continue;
        }
        // A size comes once per refresh rate and pixel format: keep the first.
        const FIntPoint Size(Mode.w, Mode.h);
        if (std::find(Sizes.begin(), Sizes.end(), Size) == Sizes.end())
        {
            Sizes.push_back(Size);
        }
    }
    return Sizes;
}
