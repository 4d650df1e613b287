#pragma once
// A renderer made on a thread of its own while the game thread goes on with the start: making
// a GL context, building its shader programs and warming the software rasteriser with a
// scratch picture (FRenderWarmUp) take about as long as loading the start map, and neither
// needs the other.

#include "Engine/Render/Renderer.h"
#include "Engine/Render/RenderWarmUp.h"

#include <atomic>
#include <thread>

class FRendererStart
{
public:
    /// Starts making the renderer the settings ask for, falling back as
    /// IRenderer::CreateWithFallback does, on a thread of its own. Game thread.
    explicit FRendererStart(const FRenderSettings& Settings);
    /// Waits for the thread; a renderer never taken is freed.
    ~FRendererStart();
    FRendererStart(const FRendererStart&) = delete;
    FRendererStart& operator=(const FRendererStart&) = delete;

    /// Waits until the renderer is made and hands it to the calling thread, which makes every
    /// call on it from then on; a warm-up still under way stops after the picture it is
    /// drawing. Null after the first call.
    TUniquePtr<IRenderer> Take();

private:
    TUniquePtr<IRenderer> Renderer;
    /// What the thread draws to warm the renderer before handing it over (FRenderWarmUp), for
    /// as long as the game does not yet want the renderer.
    FRenderWarmUp WarmUp;
    std::atomic<bool> bWanted{false};
    std::thread Thread;
};
