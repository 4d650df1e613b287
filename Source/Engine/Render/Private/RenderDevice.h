#pragma once
// The GL context and the frame it draws into: a window's back buffer or an offscreen
// framebuffer. Used on one thread at a time: the one that renders, which may take it over from
// the thread that made it once that thread let go of the context (ReleaseCurrent).

#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Render/RenderSettings.h"

class FRenderDevice
{
public:
    virtual ~FRenderDevice() = default;

    /// Opens the device the settings ask for (Window or Offscreen); null with OutError set when
    /// it cannot.
    static TUniquePtr<FRenderDevice> Create(const FRenderSettings& Settings, FString& OutError);
    /// Sets the process environment the GL libraries read for the mode (the software rasteriser
    /// offscreen, its thread count). Create does it too; a caller that goes on to create the
    /// device on another thread calls it first, on its own thread, so that no thread writes the
    /// environment while another reads it.
    static void PrepareEnvironment(ERenderMode Mode);
    /// Whether a window can be shown here (a display, and a video driver that shows windows);
    /// false with OutError saying why not. On true the windowing system is held open until
    /// ReleaseWindowSystem, so that a window opened meanwhile, on any thread, finds it started.
    /// Cheap next to opening the window: the GL driver is loaded only for the window.
    static bool HoldWindowSystem(FString& OutError);
    static void ReleaseWindowSystem();

    /// Makes this device's GL context current on the calling thread (cheap when it already is).
    /// Every renderer entry point calls it, so several renderers can live in one process.
    virtual void MakeCurrent() = 0;
    /// Lets go of the GL context on the calling thread (cheap when it is not current there), so
    /// that another thread's MakeCurrent can take it.
    virtual void ReleaseCurrent() = 0;
    virtual int32 GetWidth() const = 0;
    virtual int32 GetHeight() const = 0;
    /// The framebuffer the frame ends in (0 for a window's back buffer).
    virtual uint32 GetFrameFramebuffer() const = 0;
    /// Changes the frame size and window mode; false when refused. Borderless covers the
    /// desktop whatever size is asked.
    virtual bool Resize(int32 Width, int32 Height, EWindowMode Mode) = 0;
    virtual EWindowMode GetWindowMode() const = 0;
    /// The desktop's size; (0, 0) when unknown.
    virtual FIntPoint GetDesktopSize() const = 0;
    virtual void SetVSync(bool bEnabled) = 0;
    /// Shows the frame (swaps a window's buffers; nothing offscreen).
    virtual void Present() = 0;
    /// The SDL window, for input's relative mouse mode; null offscreen.
    virtual void* GetNativeWindow() const { return nullptr; }
    /// The GL renderer string, for the log ("llvmpipe (LLVM 15.0.6, 256 bits)").
    FString GetRendererName() const;
};

/// The two device kinds, defined beside their platform code.
TUniquePtr<FRenderDevice> CreateEglOffscreenDevice(const FRenderSettings& Settings, FString& OutError);
TUniquePtr<FRenderDevice> CreateSdlWindowDevice(const FRenderSettings& Settings, FString& OutError);

class IRenderer;
/// The renderer over a device opened already (IRenderer::Create once the device is there), on
/// the thread that goes on to draw with it; null with OutError set when its programs cannot be
/// built.
TUniquePtr<IRenderer> CreateRendererOnDevice(TUniquePtr<FRenderDevice> Device, const FRenderSettings& Settings, FString& OutError);
