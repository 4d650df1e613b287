#pragma once
// A renderer made on a thread of its own while the game thread goes on with the start: making
// a GL context, building its shader programs and warming the software rasteriser with a
// scratch picture (FRenderWarmUp) take about as long as loading the start map, and neither
// needs the other. A window is opened on the game thread first, which reads its events; its
// context then goes to the start's thread for the programs and the warm-up.

#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RenderWarmUp.h"

#include <atomic>
#include <thread>

class FRenderDevice;

class FRendererStart
{
public:
    /// Starts making the renderer the settings ask for on a thread of its own. Offscreen the
    /// whole renderer is made there, falling back as IRenderer::CreateWithFallback does. Game
    /// thread.
    explicit FRendererStart(const FRenderSettings& Settings);
    /// Opens the window the settings ask for here, on the game thread, and starts building its
    /// renderer on a thread of its own; null with OutError set when no window can be opened.
    static TUniquePtr<FRendererStart> OpenWindow(const FRenderSettings& Settings, FString& OutError);
    /// Waits for the thread; a renderer never taken is freed.
    ~FRendererStart();
    FRendererStart(const FRendererStart&) = delete;
    FRendererStart& operator=(const FRendererStart&) = delete;

    /// Waits until the renderer is made and hands it to the calling thread, which makes every
    /// call on it from then on; a warm-up still under way stops after the picture it is
    /// drawing. Null after the first call, and for a window whose programs could not be built.
    TUniquePtr<IRenderer> Take();

    /// What is known before the renderer is: whether it draws into a window, the frame's size
    /// (the window's drawable, or the settings' offscreen size, which a fallback keeps), the
    /// desktop's (the window's display, or the offscreen frame's virtual one) and the window.
    /// Nothing changes them until the renderer is taken.
    bool IsWindow() const { return bWindow; }
    FIntPoint GetFrameSize() const { return FrameSize; }
    FIntPoint GetDesktopSize() const { return DesktopSize; }
    void* GetNativeWindow() const { return NativeWindow; }

private:
    FRendererStart() = default;
    /// Prepares the warm-up and starts the thread; Opened is the window's device, or null to
    /// make everything there.
    void Begin(const FRenderSettings& Settings, TUniquePtr<FRenderDevice> Opened);

    TUniquePtr<IRenderer> Renderer;
    /// What the thread draws to warm the renderer before handing it over (FRenderWarmUp), for
    /// as long as the game does not yet want the renderer.
    FRenderWarmUp WarmUp;
    std::atomic<bool> bWanted{false};
    bool bWindow = false;
    FIntPoint FrameSize;
    FIntPoint DesktopSize;
    void* NativeWindow = nullptr;
    std::thread Thread;
};
