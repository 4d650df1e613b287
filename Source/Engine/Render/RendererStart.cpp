#include "Engine/Render/RendererStart.h"

#include "Engine/Core/StartTimes.h"
#include "Engine/Render/Private/RenderDevice.h"
#include "Engine/Render/TerrainDetailTexture.h"

FRendererStart::FRendererStart(const FRenderSettings& Settings)
{
    // The GL libraries read the environment while the game thread may read it too; it is
    // written here, before the thread starts, and never after.
    FRenderDevice::PrepareEnvironment(Settings.Mode);
    // The first frames draw at the scene's default quality unless the player's settings say
    // otherwise, which are not read yet.
    WarmUp = FRenderWarmUp::Make(FRenderScene{}.Quality);
    Thread = std::thread([this, Settings] {
        FScopedStartSpan Span("renderer made beside the start");
        // The ground's detail picture is painted on the processor, while this thread opens the
        // device and builds the programs; the renderer's start uploads it once it is there.
        std::thread Detail([] {
            FScopedStartSpan DetailSpan("ground detail painted");
            TerrainDetail::Image();
        });
        Renderer = IRenderer::CreateWithFallback(Settings);
        Detail.join();
        // The warm-up fills the time the map's load leaves: the renderer is never handed over
        // later for it than one picture's drawing.
        Renderer->WarmUp(WarmUp, [this] { return bWanted.load(); });
        WarmUp = {};
        Renderer->ReleaseContext();
    });
}

FRendererStart::~FRendererStart()
{
    bWanted = true;
    // A renderer never taken is freed after the join, on this thread, which its destructor
    // makes the context current on.
    if (Thread.joinable())
    {
        Thread.join();
    }
}

TUniquePtr<IRenderer> FRendererStart::Take()
{
    bWanted = true;
    if (Thread.joinable())
    {
        FScopedStartSpan Span("renderer waited for");
        Thread.join();
    }
    return std::move(Renderer);
}
