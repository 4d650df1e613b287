#include "Engine/Input/PlatformClipboard.h"

#include <SDL.h>

namespace
{
FString& OwnClipboard()
{
    static FString Text;
    return Text;
}

// The desktop's clipboard belongs to a window; without the video subsystem there is none.
bool HasDesktopClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentWindow() != nullptr; }
} // namespace

FString FPlatformClipboard::Get()
{
    if (HasDesktopClipboard())
    {
        if (char* Text = SDL_GetClipboardText())
        {
            FString Result = Text;
            SDL_free(Text);
            return Result;
        }
    }
    return OwnClipboard();
}

void FPlatformClipboard::Set(const FString& Text)
{
    OwnClipboard() = Text;
    if (HasDesktopClipboard())
    {
        SDL_SetClipboardText(Text.c_str());
    }
}
