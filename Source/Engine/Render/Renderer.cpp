#include "Engine/Render/Renderer.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/Private/BackgroundWriter.h"
#include "Engine/Render/Private/GL.h"
#include "Engine/Render/Private/GLCanvasRenderer.h"
#include "Engine/Render/Private/GLFrameCapture.h"
#include "Engine/Render/Private/GLSceneRenderer.h"
#include "Engine/Render/Private/RenderDevice.h"

DEFINE_LOG_CATEGORY(LogRender);

namespace
{
// --- The null renderer ---

class FNullRenderer final : public IRenderer
{
public:
    explicit FNullRenderer(const FRenderSettings& Settings)
        : Width(Settings.Width)
        , Height(Settings.Height)
    {
    }
    ERenderMode GetMode() const override { return ERenderMode::Null; }
    int32 GetWidth() const override { return Width; }
    int32 GetHeight() const override { return Height; }
    bool SetResolution(int32 W, int32 H, EWindowMode) override
    {
        if (W < 1 || H < 1)
        {
            return false;
        }
        Width = W;
        Height = H;
        return true;
    }
    void SetVSync(bool) override {}
    FString GetDescription() const override { return "null"; }
    void RenderFrame(const FRenderScene&, const FCanvas*) override {}
    void RequestScreenshot(const FString& Path) override
    {
        UE_LOG(LogRender, Log, "Screenshot %s skipped: nothing is rendered in this mode.", Path.c_str());
    }
    void RequestHalvedCapture(FFrameCaptureCallback, int32) override {}
    TOptional<FImage> ReadLastFrame() override { return {}; }
    void Flush() override {}
    const FRenderFrameStats& GetLastFrameStats() const override { return Stats; }
    void* GetNativeWindow() const override { return nullptr; }

private:
    int32 Width, Height;
    FRenderFrameStats Stats;
};

// --- The GL renderer ---

class FGLRenderer final : public IRenderer
{
public:
    FGLRenderer(TUniquePtr<FRenderDevice> InDevice, ERenderMode InMode)
        : Device(std::move(InDevice))
        , Mode(InMode)
        , Scene(Textures)
        , CanvasRenderer(Textures)
    {
    }

    ~FGLRenderer() override
    {
        Capture.FinishAll();
        Writer.Flush();
    }

    bool Init(FString& OutError) { return Scene.Init(OutError) && CanvasRenderer.Init(OutError); }

    ERenderMode GetMode() const override { return Mode; }
    int32 GetWidth() const override { return Device->GetWidth(); }
    int32 GetHeight() const override { return Device->GetHeight(); }
    bool SetResolution(int32 W, int32 H, EWindowMode WindowMode) override { return Device->Resize(W, H, WindowMode); }
    void SetVSync(bool bEnabled) override { Device->SetVSync(bEnabled); }
    FString GetDescription() const override { return Device->GetRendererName(); }

    void RenderFrame(const FRenderScene& InScene, const FCanvas* Canvas) override
    {
        Stats = {};
        const int32 W = Device->GetWidth(), H = Device->GetHeight();
        if (W <= 0 || H <= 0)
        {
            return;
        }
        const GLuint Frame = Device->GetFrameFramebuffer();
        Scene.Render(InScene, Frame, W, H, Stats);
        if (Canvas)
        {
            Stats.CanvasTriangles = CanvasRenderer.Render(*Canvas, Frame, W, H);
        }
        Capture.OnFrameComplete(Frame, W, H);
        if (++FramesSinceCollect >= 120)
        {
            FramesSinceCollect = 0;
            Textures.Collect();
        }
        Device->Present();
    }

    void RequestScreenshot(const FString& Path) override
    {
        Capture.Request(0, [this, Path](FImage&& Pixels) {
            Writer.Enqueue([Path, Image = std::move(Pixels)]() {
                if (FImageUtils::SavePngFile(Image, Path))
                {
                    UE_LOG(LogRender, Log, "Screenshot %s (%dx%d)", Path.c_str(), Image.Width, Image.Height);
                }
            });
        });
    }

    void RequestHalvedCapture(FFrameCaptureCallback Callback, int32 MaxWidthAfterHalving) override
    {
        Capture.Request(std::max(MaxWidthAfterHalving, 1), std::move(Callback));
    }

    TOptional<FImage> ReadLastFrame() override
    {
        const int32 W = Device->GetWidth(), H = Device->GetHeight();
        if (W <= 0 || H <= 0)
        {
            return {};
        }
        FImage Image(W, H);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Device->GetFrameFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, Image.Pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        Image.FlipVertical();
        return Image;
    }

    void Flush() override
    {
        Capture.FinishAll();
        Writer.Flush();
    }

    const FRenderFrameStats& GetLastFrameStats() const override { return Stats; }
    void* GetNativeWindow() const override { return Device->GetNativeWindow(); }

private:
    TUniquePtr<FRenderDevice> Device;
    ERenderMode Mode;
    FGLTextureCache Textures;
    FGLSceneRenderer Scene;
    FGLCanvasRenderer CanvasRenderer;
    FGLFrameCapture Capture;
    FRenderFrameStats Stats;
    int32 FramesSinceCollect = 0;
    // Declared last so it is destroyed first, after its last jobs ran.
    FBackgroundWriter Writer;
};
} // namespace

TUniquePtr<IRenderer> IRenderer::Create(const FRenderSettings& Settings, FString& OutError)
{
    if (Settings.Mode == ERenderMode::Null)
    {
        UE_LOG(LogRender, Log, "Renderer: null (no rendering).");
        return std::make_unique<FNullRenderer>(Settings);
    }
    TUniquePtr<FRenderDevice> Device = FRenderDevice::Create(Settings, OutError);
    if (!Device)
    {
        return nullptr;
    }
    auto Renderer = std::make_unique<FGLRenderer>(std::move(Device), Settings.Mode);
    if (!Renderer->Init(OutError))
    {
        return nullptr;
    }
    UE_LOG(LogRender, Log, "Renderer: %s, %dx%d on %s.", ToString(Settings.Mode), Renderer->GetWidth(), Renderer->GetHeight(),
           Renderer->GetDescription().c_str());
    return Renderer;
}
