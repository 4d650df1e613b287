#include "Engine/Render/RendererStart.h"

#include "Engine/Core/StartTimes.h"
#include "Engine/Render/Private/RenderDevice.h"
#include "Engine/Render/RenderQuality.h"
#include "Engine/Render/TerrainDetailTexture.h"

#include <pthread.h>

FRendererStart::FRendererStart(const FRenderSettings& Settings)
{
    FrameSize = {Settings.Width, Settings.Height};
    DesktopSize = FrameSize;
    Begin(Settings, nullptr);
}

TUniquePtr<FRendererStart> FRendererStart::OpenWindow(const FRenderSettings& Settings, FString& OutError)
{
    TUniquePtr<FRenderDevice> Device;
    {
        FScopedStartSpan Span("render device opened");
        Device = FRenderDevice::Create(Settings, OutError);
    }
    if (!Device)
    {
        return nullptr;
    }
    TUniquePtr<FRendererStart> Start(new FRendererStart());
    Start->bWindow = true;
    Start->FrameSize = {Device->GetWidth(), Device->GetHeight()};
    Start->DesktopSize = Device->GetDesktopSize();
    Start->NativeWindow = Device->GetNativeWindow();
    // The context was made current here; the start's thread takes it over.
    Device->ReleaseCurrent();
    Start->Begin(Settings, std::move(Device));
    return Start;
}

void FRendererStart::Begin(const FRenderSettings& Settings, TUniquePtr<FRenderDevice> Opened)
{
    // The GL libraries read the environment while the game thread may read it too; it is
    // written here, before the thread starts, and never after.
    FRenderDevice::PrepareEnvironment(Settings.Mode);
    Thread = std::thread([this, Settings, Device = std::move(Opened)]() mutable {
        pthread_setname_np(pthread_self(), "RendererStart");
        FScopedStartSpan Span("renderer made beside the start");
        // The ground's detail picture and its mip levels are painted on the processor while
        // this thread opens the device and builds the programs; the renderer's start uploads
        // them once they are there.
        std::thread Detail([] {
            pthread_setname_np(pthread_self(), "GroundDetail");
            FScopedStartSpan DetailSpan("ground detail painted");
            TerrainDetail::MipLevels();
        });
        if (Device)
        {
            FString Error;
            Renderer = CreateRendererOnDevice(std::move(Device), Settings, Error);
            if (!Renderer)
            {
                UE_LOG(LogRender, Error, "The window's renderer could not be built: %s", Error.c_str());
            }
        }
        else
        {
            Renderer = IRenderer::CreateWithFallback(Settings);
        }
        Detail.join();
        if (!Renderer)
        {
            return;
        }
        // The warm-up fills the time the map's load leaves: the renderer is never handed over
        // later for it than one picture's drawing. It warms the level the first frames will
        // likely draw at, since the player's settings are not read yet: a window on a software
        // rasteriser starts at the level a first launch there picks, anything else at the
        // scene's default.
        const bool bSoftwareWindow = bWindow && FRenderQuality::IsSoftwareRasteriser(Renderer->GetDescription());
        WarmUp = FRenderWarmUp::Make(bSoftwareWindow ? FRenderQuality::SoftwareStartLevel : FRenderScene{}.Quality);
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
