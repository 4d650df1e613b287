#pragma once
// How the process renders, chosen once at start from the command line and the video settings.

#include "Engine/Core/CoreTypes.h"

enum class ERenderMode : uint8
{
    Window,    ///< an SDL2 window with an OpenGL 3.3 core context
    Offscreen, ///< real frames without a display: EGL on Mesa's software rasteriser ("-offscreen")
    Null,      ///< no rendering at all ("-nullrhi"); frames, captures and screenshots do nothing
};

enum class EWindowMode : uint8
{
    Windowed,
    Borderless, ///< a borderless window covering the desktop
    Fullscreen, ///< exclusive fullscreen at the requested resolution
};

struct FRenderSettings
{
    ERenderMode Mode = ERenderMode::Window;
    int32 Width = 1280;  ///< frame size in pixels
    int32 Height = 720;
    EWindowMode WindowMode = EWindowMode::Windowed;
    bool bVSync = true;
    /// Four samples a pixel where the GL context offers them ("-nomsaa" turns them off: the
    /// tone map then smooths edges itself, at a fraction of the cost on a software rasteriser).
    bool bMultisample = true;
    FString Title = "ZORVANE";

    /// "-offscreen" gives Offscreen, "-nullrhi" Null (the later one wins), otherwise Window.
    /// "-resx=N" and "-resy=N" set the size when they hold a number from 16 to 16384;
    /// "-nomsaa" turns multisampling off.
    static FRenderSettings FromCommandLine(const TArray<FString>& Args);
};

/// "Window", "Offscreen" or "Null".
const char* ToString(ERenderMode Mode);
