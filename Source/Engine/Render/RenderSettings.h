#pragma once
// How the process renders, chosen once at start from the command line and the video settings.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/ProjectSettings.h"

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

/// How the scene's edges are smoothed.
enum class EAntiAliasing : uint8
{
    /// Four samples a pixel on a GPU that offers them; on a software rasteriser, where they
    /// cost four to five times the frame, edge smoothing after the tone map.
    Auto,
    Multisample,   ///< four samples a pixel wherever the context offers them ("-msaa")
    EdgeSmoothing, ///< one sample, edges smoothed after the tone map ("-nomsaa")
};

struct FRenderSettings
{
    ERenderMode Mode = ERenderMode::Window;
    int32 Width = 1280;  ///< frame size in pixels
    int32 Height = 720;
    EWindowMode WindowMode = EWindowMode::Windowed;
    bool bVSync = true;
    EAntiAliasing AntiAliasing = EAntiAliasing::Auto;
    FString Title = FProjectSettings::Get().WindowTitle;

    /// "-offscreen" gives Offscreen, "-nullrhi" Null (the later one wins), otherwise Window.
    /// "-resx=N" and "-resy=N" set the size when they hold a number from 16 to 16384;
    /// "-msaa" and "-nomsaa" choose the anti-aliasing.
    static FRenderSettings FromCommandLine(const TArray<FString>& Args);
};

/// "Window", "Offscreen" or "Null".
const char* ToString(ERenderMode Mode);

/// True when the process was started with "-nullrhi": it draws nothing, so what only the
/// renderer reads (shading streams, stand-ins, grass, scenery) need not be made or kept. Any
/// thread, once the command line is set.
bool ProcessDrawsNothing();
