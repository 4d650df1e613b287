#pragma once
// A renderer made on a thread of its own while the game thread goes on with the start: opening
// a window (which loads the GL driver), making a GL context, building its shader programs and
// warming the software rasteriser with a scratch picture (FRenderWarmUp) take about as long as
// loading the start map, and neither needs the other. For a window the game thread only checks
// that there is a display to show one on; the window is opened on the start's thread, and the
// game thread reads its events once it is open.

#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RenderWarmUp.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class FRenderDevice;

class FRendererStart
{
public:
    /// Starts making the renderer the settings ask for on a thread of its own. Offscreen the
    /// whole renderer is made there, falling back as IRenderer::CreateWithFallback does. Game
    /// thread.
    explicit FRendererStart(const FRenderSettings& Settings);
    /// Starts opening the window the settings ask for, and building its renderer, on a thread of
    /// its own; null with OutError set when there is no display to show a window on. A window
    /// that cannot be opened all the same is logged there, and no renderer is made.
    static TUniquePtr<FRendererStart> OpenWindow(const FRenderSettings& Settings, FString& OutError);
    /// Waits for the thread; a renderer never taken is freed.
    ~FRendererStart();
    FRendererStart(const FRendererStart&) = delete;
    FRendererStart& operator=(const FRendererStart&) = delete;

    /// Waits until the renderer is made and hands it to the calling thread, which makes every
    /// call on it from then on; a warm-up still under way stops after the picture it is
    /// drawing. The HUD's first glyph and text-run pages, made and uploaded beside the start,
    /// go to the font caches that have none yet (FFontCache::AdoptFirstAtlas,
    /// FTextRunCache::AdoptPage). Null after the first call, and for a window whose programs
    /// could not be built.
    TUniquePtr<IRenderer> Take();

    /// What is known before the renderer is: whether it draws into a window, the frame's size
    /// (the window's drawable, or the settings' offscreen size, which a fallback keeps), the
    /// desktop's (the window's display, or the offscreen frame's virtual one) and the window.
    /// A window's are waited for until it is open (null and the settings' sizes for one that
    /// could not be). Nothing changes them until the renderer is taken.
    bool IsWindow() const { return bWindow; }
    FIntPoint GetFrameSize() const;
    FIntPoint GetDesktopSize() const;
    void* GetNativeWindow() const;
    /// Whether the window's opening is over (at once offscreen): until then nothing else may
    /// call the windowing system, which the start's thread is using. Never waits.
    bool IsWindowOpened() const { return bWindowOpened.load(); }

private:
    FRendererStart() = default;
    /// Prepares the warm-up and starts the thread, which opens the window first when asked to
    /// (bWindow).
    void Begin(const FRenderSettings& Settings);
    /// Waits until the window's opening is over.
    void WaitForWindow() const;

    TUniquePtr<IRenderer> Renderer;
    /// What the thread draws to warm the renderer before handing it over (FRenderWarmUp), for
    /// as long as the game does not yet want the renderer.
    FRenderWarmUp WarmUp;
    std::atomic<bool> bWanted{false};
    /// The empty glyph atlas and text-run pages the first frame's HUD draws into: made on the
    /// game thread (so they take the same ids at every start), painted and uploaded on the
    /// start's, and handed to the caches by Take.
    TSharedPtr<FRenderTexture> GlyphPage, TextRunPage;
    bool bWindow = false;
    /// Written by the start's thread before bWindowOpened is set, and never after.
    FIntPoint FrameSize;
    FIntPoint DesktopSize;
    void* NativeWindow = nullptr;
    std::atomic<bool> bWindowOpened{false};
    mutable std::mutex WindowMutex;
    mutable std::condition_variable WindowOpenedChanged;
    std::thread Thread;
};
