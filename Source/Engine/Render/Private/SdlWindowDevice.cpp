// The game window: SDL2 with an OpenGL 3.3 core context; the frame is the back buffer.

#include "Engine/Render/Private/GL.h"
#include "Engine/Render/DisplayModes.h"
#include "Engine/Render/Private/RenderDevice.h"

#include <SDL.h>

namespace
{
// Owns the window, its GL context and one reference to SDL's video. Init takes them in the order
// video, window, context and just returns false when a step fails; the destructor then gives back
// whichever were taken, in reverse order.
class FSdlWindowDevice final : public FRenderDevice
{
public:
    ~FSdlWindowDevice() override
    {
        if (Context)
        {
            SDL_GL_DeleteContext(Context);
        }
        if (Window)
        {
            SDL_DestroyWindow(Window);
        }
        if (bVideoInit)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    /// Starts SDL's video for a window (a reference the caller gives back with
    /// SDL_QuitSubSystem); false with OutError set, and nothing held, where windows show nothing.
    static bool InitVideo(FString& OutError)
    {
        // SDL counts these starts, so a hold from HoldWindowSystem and a window's own reference
        // can overlap, and each needs its own SDL_QuitSubSystem.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            OutError = FString("SDL video: ") + SDL_GetError();
            return false;
        }
        // Without a display SDL may pick its offscreen or dummy driver; a window there shows
        // nothing, so no window is made.
        const char* Driver = SDL_GetCurrentVideoDriver();
        const FString DriverName = Driver ? Driver : "";
        if (DriverName == "offscreen" || DriverName == "dummy" || DriverName == "evdev")
        {
            OutError = "no display for a window (SDL video driver \"" + DriverName + "\")";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        return true;
    }

    bool Init(const FRenderSettings& Settings, FString& OutError)
    {
        if (!InitVideo(OutError))
        {
            return false;
        }
        // Set only after success: a failed InitVideo holds no reference, and the destructor must
        // not give back one that was never taken.
        bVideoInit = true;
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The back buffer asks for no depth bits, so depth-tested drawing needs a framebuffer with
        // its own depth.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        Window = SDL_CreateWindow(Settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Settings.Width,
                                  Settings.Height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | ModeFlags(Settings.WindowMode));
        if (!Window)
        {
            OutError = FString("SDL window: ") + SDL_GetError();
            return false;
        }
        // SDL also makes the new context current on this thread, which setting the swap interval
        // below depends on.
        Context = SDL_GL_CreateContext(Window);
        if (!Context)
        {
            OutError = FString("GL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        SetVSync(Settings.bVSync);
        WindowMode = Settings.WindowMode;
        return true;
    }

    void MakeCurrent() override
    {
        // SDL tracks the current context per thread, so this compares against the calling thread's
        // own.
        if (SDL_GL_GetCurrentContext() != Context)
        {
            SDL_GL_MakeCurrent(Window, Context);
        }
    }
    void ReleaseCurrent() override
    {
        // Another device's context that is current on this thread is left in place.
        if (SDL_GL_GetCurrentContext() == Context)
        {
            SDL_GL_MakeCurrent(Window, nullptr);
        }
    }
    int32 GetWidth() const override
    {
        int32 W = 0, H = 0;
        // Asked afresh on each call because the user can resize the window; the drawable size is
        // in pixels, the unit GL viewports use.
        SDL_GL_GetDrawableSize(Window, &W, &H);
        return W;
    }
    int32 GetHeight() const override
    {
        int32 W = 0, H = 0;
        SDL_GL_GetDrawableSize(Window, &W, &H);
        return H;
    }
    uint32 GetFrameFramebuffer() const override { return 0; }
    bool Resize(int32 Width, int32 Height, EWindowMode Mode) override
    {
        // Refused before the window is touched, so a size such as 15 x 600 changes nothing.
        if (Width < 16 || Height < 16)
        {
            return false;
        }
        // Fullscreen is left first so that the new size applies to the window itself, even when
        // the mode asked for is fullscreen again.
        SDL_SetWindowFullscreen(Window, 0);
        SDL_SetWindowSize(Window, Width, Height);
        if (Mode == EWindowMode::Fullscreen)
        {
            // Only the size is filled in; the zeroed format and refresh rate leave those choices
            // to SDL. The mode must be set before the switch to fullscreen, which uses it.
            SDL_DisplayMode Display{};
            Display.w = Width;
            Display.h = Height;
            SDL_SetWindowDisplayMode(Window, &Display);
        }
        if (SDL_SetWindowFullscreen(Window, ModeFlags(Mode)) != 0)
        {
            return false;
        }
        WindowMode = Mode;
        return true;
    }
    EWindowMode GetWindowMode() const override { return WindowMode; }
    FIntPoint GetDesktopSize() const override { return FDisplayModes::GetDesktopSize(); }
    // The swap interval applies to the context current on the calling thread, so MakeCurrent comes
    // first.
    void SetVSync(bool bEnabled) override { SDL_GL_SetSwapInterval(bEnabled ? 1 : 0); }
    void Present() override { SDL_GL_SwapWindow(Window); }
    void* GetNativeWindow() const override { return Window; }

private:
    // Windowed gives 0, which works in both uses: it adds no flag when the window is created, and
    // it tells SDL_SetWindowFullscreen to return to a plain window.
    static uint32 ModeFlags(EWindowMode Mode)
    {
        switch (Mode)
        {
        case EWindowMode::Borderless: return SDL_WINDOW_FULLSCREEN_DESKTOP;
        case EWindowMode::Fullscreen: return SDL_WINDOW_FULLSCREEN;
        case EWindowMode::Windowed: break;
        }
        return 0;
    }

    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    bool bVideoInit = false;
    EWindowMode WindowMode = EWindowMode::Windowed;
};
} // namespace

// On true the video reference InitVideo took stays held, and ReleaseWindowSystem gives back
// exactly one, so calls must pair up.
bool FRenderDevice::HoldWindowSystem(FString& OutError) { return FSdlWindowDevice::InitVideo(OutError); }

void FRenderDevice::ReleaseWindowSystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

TUniquePtr<FRenderDevice> CreateSdlWindowDevice(const FRenderSettings& Settings, FString& OutError)
{
    auto Device = std::make_unique<FSdlWindowDevice>();
    // Returning null destroys the half-opened device, which releases what Init had taken.
    if (!Device->Init(Settings, OutError))
    {
        return nullptr;
    }
    return Device;
}
