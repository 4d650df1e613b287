#include "Engine/Render/RendererStart.h"

#include "Engine/Core/StartTimes.h"
#include "Engine/Render/FontCache.h"
#include "Engine/Render/Private/RenderDevice.h"
#include "Engine/Render/TerrainDetailTexture.h"
#include "Engine/Render/TextRunCache.h"

#include <pthread.h>

FRendererStart::FRendererStart(const FRenderSettings& Settings)
{
    FrameSize = {Settings.Width, Settings.Height};
    DesktopSize = FrameSize;
    bWindowOpened = true;
    Begin(Settings);
}

TUniquePtr<FRendererStart> FRendererStart::OpenWindow(const FRenderSettings& Settings, FString& OutError)
{
    {
        FScopedStartSpan Span("window system checked");
        if (!FRenderDevice::HoldWindowSystem(OutError))
        {
            return nullptr;
        }
    }
    TUniquePtr<FRendererStart> Start(new FRendererStart());
    Start->bWindow = true;
    Start->FrameSize = {Settings.Width, Settings.Height};
    Start->DesktopSize = Start->FrameSize;
    Start->Begin(Settings);
    return Start;
}

void FRendererStart::Begin(const FRenderSettings& Settings)
{
    // The GL libraries read the environment while the game thread may read it too; it is
    // written here, before the thread starts, and never after.
    FRenderDevice::PrepareEnvironment(Settings.Mode);
    GlyphPage = std::make_shared<FRenderTexture>();
    TextRunPage = std::make_shared<FRenderTexture>();
    const int32 TextRunPageSize = FTextRunCache::Get().GetPageSize();
    Thread = std::thread([this, Settings, TextRunPageSize]() mutable {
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
        // And the HUD's first glyph and text-run pages, tens of megabytes of white a first
        // frame would otherwise fill and upload.
        std::thread Pages([this, TextRunPageSize] {
            pthread_setname_np(pthread_self(), "CoveragePages");
            GlyphPage->SetImage(FFontCache::MakeCoveragePage(FFontCache::AtlasSize));
            TextRunPage->SetImage(FFontCache::MakeCoveragePage(TextRunPageSize));
        });
        if (bWindow)
        {
            FString Error;
            TUniquePtr<FRenderDevice> Device;
            {
                FScopedStartSpan DeviceSpan("render device opened");
                Device = FRenderDevice::Create(Settings, Error);
            }
            // The window holds the windowing system itself from now on.
            FRenderDevice::ReleaseWindowSystem();
            {
                std::lock_guard Lock(WindowMutex);
                if (Device)
                {
                    FrameSize = {Device->GetWidth(), Device->GetHeight()};
                    DesktopSize = Device->GetDesktopSize();
                    NativeWindow = Device->GetNativeWindow();
                }
                bWindowOpened = true;
            }
            WindowOpenedChanged.notify_all();
            if (Device)
            {
                Renderer = CreateRendererOnDevice(std::move(Device), Settings, Error);
            }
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
        Pages.join();
        if (!Renderer)
        {
            return;
        }
        // The warm-up fills the time the map's load leaves: the renderer is never handed over
        // later for it than one picture's drawing. It warms the level the first frames will
        // likely draw at, since the player's settings are not read yet.
        WarmUp = FRenderWarmUp::Make(FRenderWarmUp::StartLevel(bWindow, Renderer->GetDescription()));
        WarmUp.Textures = {GlyphPage, TextRunPage};
        // A window's first frame is what its player waits for, and readying the capture path
        // takes a tenth of a second the warm-up cannot cut short: a map whose load ends inside
        // it would wait for it. The window's second frame readies it instead.
        WarmUp.bReadyCapture = !bWindow;
        Renderer->WarmUp(WarmUp, [this] { return bWanted.load(); });
        WarmUp = {};
        Renderer->ReleaseContext();
    });
}

void FRendererStart::WaitForWindow() const
{
    if (bWindowOpened.load())
    {
        return;
    }
    FScopedStartSpan Span("window waited for");
    std::unique_lock Lock(WindowMutex);
    WindowOpenedChanged.wait(Lock, [this] { return bWindowOpened.load(); });
}

FIntPoint FRendererStart::GetFrameSize() const
{
    WaitForWindow();
    return FrameSize;
}

FIntPoint FRendererStart::GetDesktopSize() const
{
    WaitForWindow();
    return DesktopSize;
}

void* FRendererStart::GetNativeWindow() const
{
    WaitForWindow();
    return NativeWindow;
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
    if (GlyphPage)
    {
        FFontCache::Get().AdoptFirstAtlas(GlyphPage);
        FTextRunCache::Get().AdoptPage(TextRunPage);
        GlyphPage.reset();
        TextRunPage.reset();
    }
    return std::move(Renderer);
}
