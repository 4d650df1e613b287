/*
 * Holds the two implementations behind the renderer interface, one that draws nothing and one that
 * draws with GL, and the factory functions that choose between them. In the GL one, a frame passes
 * through the scene renderer, the canvas renderer, the capture path and the texture sweep before
 * the device presents it. Both drawing halves share one texture cache, and offscreen targets go
 * through the same halves into framebuffers of their own. GL work needs the device's context, so
 * the methods that draw or read back make it current first. Screenshots leave as pixels from the
 * capture path and are encoded and written by the background writer.
 */
#include "Engine/Render/Renderer.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StartTimes.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/Private/BackgroundWriter.h"
#include "Engine/Render/Private/CollectPacer.h"
#include "Engine/Render/Private/GL.h"
#include "Engine/Render/Private/GLCanvasRenderer.h"
#include "Engine/Render/Private/GLPassTimer.h"
#include "Engine/Render/Private/GLFrameCapture.h"
#include "Engine/Render/Private/GLSceneRenderer.h"
#include "Engine/Render/Private/RenderDevice.h"
#include "Engine/Render/RenderQuality.h"
#include "Engine/Render/RenderWarmUp.h"

#include <algorithm>
#include <thread>

DEFINE_LOG_CATEGORY(LogRender);

namespace
{
// --- The null renderer ---

class FNullRenderer final : public IRenderer
{
public:
    // Desktop keeps the size given here for good, while Width and Height follow later
    // SetResolution calls.
    explicit FNullRenderer(const FRenderSettings& Settings)
        : Width(Settings.Width)
        , Height(Settings.Height)
        , Desktop(Settings.Width, Settings.Height)
        , WindowMode(Settings.WindowMode)
    {
    }
    ERenderMode GetMode() const override { return ERenderMode::Null; }
    int32 GetWidth() const override { return Width; }
    int32 GetHeight() const override { return Height; }
    // Borderless replaces the asked size before the range check: made at 1280 x 720 and asked for
    // 640 x 360 borderless, this ends at 1280 x 720. A refused size returns before anything is
    // stored, so size and mode stay as they were.
    bool SetResolution(int32 W, int32 H, EWindowMode Mode) override
    {
        if (Mode == EWindowMode::Borderless)
        {
            W = Desktop.X;
            H = Desktop.Y;
        }
        if (W < 1 || H < 1)
        {
            return false;
        }
        Width = W;
        Height = H;
        WindowMode = Mode;
        return true;
    }
    EWindowMode GetWindowMode() const override { return WindowMode; }
    FIntPoint GetDesktopSize() const override { return Desktop; }
    void SetVSync(bool) override {}
    FString GetDescription() const override { return "null"; }
    void RenderFrame(const FRenderScene&, const UCanvas*) override {}
    void RequestScreenshot(const FString& Path) override
    {
        UE_LOG(LogRender, Log, "Screenshot %s skipped: nothing is rendered in this mode.", Path.c_str());
    }
    // The callback is dropped without being called, and HasPendingCaptureRequest stays false, so
    // nothing should wait for pixels in this mode.
    void RequestHalvedCapture(FFrameCaptureCallback, int32) override {}
    void RequestFullCapture(FFrameCaptureCallback) override {}
    void RenderToTexture(const FRenderScene&, const UCanvas*, const TSharedPtr<FRenderTexture>&) override {}
    TOptional<FImage> ReadTexturePixels(const TSharedPtr<FRenderTexture>&) override { return {}; }
    TOptional<FImage> ReadLastFrame() override { return {}; }
    void Flush() override {}
    bool HasPendingCaptureRequest() const override { return false; }
    const FRenderFrameStats& GetLastFrameStats() const override { return Stats; }
    double GetDrawSeconds() const override { return 0.0; }
    void* GetNativeWindow() const override { return nullptr; }

private:
    int32 Width, Height;
    FIntPoint Desktop;
    EWindowMode WindowMode;
    FRenderFrameStats Stats;
};

// --- The GL renderer ---

class FGLRenderer final : public IRenderer
{
public:
    // The initialisers run in the order the members are declared, not the order written here.
    // Textures is declared before Scene and CanvasRenderer, so it is built by the time they are
    // given it.
    FGLRenderer(TUniquePtr<FRenderDevice> InDevice, ERenderMode InMode)
        : Device(std::move(InDevice))
        , Mode(InMode)
        , Scene(Textures)
        , CanvasRenderer(Textures)
    {
    }

    // The order matters. The GL calls need the context, and finishing the captures may hand
    // screenshots to Writer, so Writer is flushed after them. The screenshot callbacks hold this
    // renderer's pointer and must run while its members still exist.
    ~FGLRenderer() override
    {
        Device->MakeCurrent();
        Capture.FinishAll();
        Writer.Flush();
        for (auto& [Id, Entry] : TargetFramebuffers)
        {
            glDeleteFramebuffers(1, &Entry.Framebuffer);
        }
    }

    // Called between construction and Init. The parameter hides the member Mode, which is the
    // render mode.
    void SetAntiAliasing(EAntiAliasing Mode) { Scene.AntiAliasing = Mode; }

    // The renderer's name can be read only once the context is current, and the start level and
    // hand-over size both depend on that name, so they are set before Scene.Init. If the scene
    // fails, the canvas is not tried and OutError keeps the first reason.
    bool Init(FString& OutError)
    {
        FScopedStartSpan Span("renderer programs built");
        Device->MakeCurrent();
        Description = Device->GetRendererName();
        Scene.StartLevel = FRenderWarmUp::StartLevel(Mode == ERenderMode::Window, Description);
        Scene.HandOverTriangles = FRenderQuality::IsSoftwareRasteriser(Description) ? FGLSceneRenderer::SoftwareHandOverTriangles : 0;
        return Scene.Init(OutError) && CanvasRenderer.Init(OutError);
    }

    /// Readies the capture path once (FGLFrameCapture::Prepare).
    void PrepareCapture()
    {
        if (!bCapturePrepared)
        {
            FScopedStartSpan Span("capture path readied");
            bCapturePrepared = true;
            Capture.Prepare(Device->GetFrameFramebuffer(), Device->GetWidth(), Device->GetHeight());
        }
    }

    ERenderMode GetMode() const override { return Mode; }
    int32 GetWidth() const override { return Device->GetWidth(); }
    int32 GetHeight() const override { return Device->GetHeight(); }
    bool SetResolution(int32 W, int32 H, EWindowMode WindowMode) override
    {
        Device->MakeCurrent();
        return Device->Resize(W, H, WindowMode);
    }
    EWindowMode GetWindowMode() const override { return Device->GetWindowMode(); }
    FIntPoint GetDesktopSize() const override { return Device->GetDesktopSize(); }
    void SetVSync(bool bEnabled) override { Device->SetVSync(bEnabled); }
    /// Read while the context is current for the programs: later the renderer may be asked
    /// from a thread the context has not been made current on yet.
    FString GetDescription() const override { return Description; }

    void RenderFrame(const FRenderScene& InScene, const UCanvas* Canvas) override
    {
        Device->MakeCurrent();
        // A start with no time to ready the capture path leaves it to the second frame, so the
        // first is drawn as soon as it can be and the first picture the game takes (a save's
        // thumbnail) still costs its frame no more than any later one.
        if (bDrewFrame)
        {
            PrepareCapture();
        }
        const double Start = FPlatformTime::Seconds();
        // Set before the size check, so even a call that finds an empty frame closes the door on
        // WarmUp.
        bDrewFrame = true;
        Stats = {};
        const int32 W = Device->GetWidth(), H = Device->GetHeight();
        // With no area there is nothing to draw or present. Stats stay zeroed, and capture
        // requests are not given this frame but wait for one with a size.
        if (W <= 0 || H <= 0)
        {
            return;
        }
        const GLuint Frame = Device->GetFrameFramebuffer();
        {
            FScopedStartSpan Span("scene rendered");
            Scene.Render(InScene, Frame, W, H, Stats);
        }
        if (Canvas)
        {
            FScopedStartSpan Span("canvas rendered");
            // This timer covers the canvas alone; the scene renderer has its own for its passes,
            // and SetPassTiming switches both.
            PassTimer.Begin();
            Stats.CanvasTriangles = CanvasRenderer.Render(*Canvas, Frame, W, H);
            PassTimer.End(Stats.CanvasGpuMs, Stats.CanvasProcessMs);
        }
        // Offscreen the present waits for the whole frame anyway; when a capture is served,
        // waiting for the drawing first costs nothing more and leaves the capture's own blits
        // and read-back to the time after it, which is the capture's and not the drawing's.
        const bool bCapturing = Capture.HasPending();
        const bool bSplitCapture = bCapturing && Mode == ERenderMode::Offscreen;
        if (bSplitCapture)
        {
            glFinish();
        }
        const double CaptureStart = FPlatformTime::Seconds();
        // Comes after the canvas so that captures include it, and before Present, because a
        // window's back buffer has undefined content once it is swapped.
        Capture.OnFrameComplete(Frame, W, H);
        const double CaptureEnd = FPlatformTime::Seconds();
        // The pacer decides from the number of textures held, and is told the number left after a
        // sweep to pace the next one. TexturesHeld is read afterwards, so it reports what
        // survived.
        if (TextureCollect.IsDue(Textures.Num()))
        {
            Textures.Collect();
            TextureCollect.Swept(Textures.Num());
        }
        Stats.TexturesHeld = int32(Textures.Num());
        const double CollectEnd = FPlatformTime::Seconds();
        Device->Present();
        const double End = FPlatformTime::Seconds();
        FStartTimes::Note("frame presented", CollectEnd, End);
        if (PassTimer.bEnabled)
        {
            Stats.PresentMs = float((End - CollectEnd) * 1000.0);
        }
        // Leaves the capture's time out. With Start at 0 ms, CaptureStart at 10, CaptureEnd at 14,
        // CollectEnd at 15 and End at 20, a window frame adds 10 + 1 + 5 = 16 ms. An offscreen
        // frame serving a capture adds 11, since its present may also wait for the capture's work.
        DrawSeconds += (CaptureStart - Start) + (CollectEnd - CaptureEnd) + (bSplitCapture ? 0.0 : End - CollectEnd);
    }

    // Leaves bDrewFrame, Stats and DrawSeconds alone, so the next RenderFrame still counts as the
    // first. The stop question is asked again between steps, which run from most to least useful
    // to a first frame.
    void WarmUp(const FRenderWarmUp& Pictures, const TFunction<bool()>& ShouldStop) override
    {
        if (bDrewFrame)
        {
            return;
        }
        FScopedStartSpan Span("renderer warmed");
        Device->MakeCurrent();
        const GLuint Frame = Device->GetFrameFramebuffer();
        // The corner never exceeds the frame: 66 x 38 in a 1280 x 720 frame, but 50 x 30 in one of
        // that size.
        const int32 W = std::min(FRenderWarmUp::Width, Device->GetWidth()), H = std::min(FRenderWarmUp::Height, Device->GetHeight());
        if (W <= 0 || H <= 0)
        {
            return;
        }
        for (const TSharedPtr<FRenderTexture>& Texture : Pictures.Textures)
        {
            // Called for the upload it causes; the returned texture is not needed here.
            Textures.Get(Texture);
        }
        // An empty ShouldStop means the warm-up runs to its end.
        const auto Stop = [&ShouldStop] { return ShouldStop && ShouldStop(); };
        Scene.WarmUp(Pictures.Pictures, Frame, W, H, Stop);
        if (!Stop())
        {
            CanvasRenderer.Render(Pictures.Canvas, Frame, W, H);
        }
        // Then the buffers the first frame's new meshes go into, while there is time: the
        // software rasteriser clears a new buffer's memory as it makes it.
        if (!Stop())
        {
            Scene.MakeBufferPools();
        }
        // When this is passed over, bCapturePrepared stays false and RenderFrame does the work on
        // its second call.
        if (Pictures.bReadyCapture && !Stop())
        {
            PrepareCapture();
        }
        // The corner is cleared again, as a frame never drawn into reads.
        glBindFramebuffer(GL_FRAMEBUFFER, Frame);
        // glClear ignores the viewport, so only the scissor keeps the clear inside the corner. It
        // has to be switched off again, or later clears would be cut to the same rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, W, H);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Waits for the warm-up's queued work here, so that the first frame does not have to wait
        // for it.
        glFinish();
    }

    // Replaces the value Init chose. Negative counts become 0, which leaves each pass whole.
    void SetHandOverTriangles(int32 Triangles) override { Scene.HandOverTriangles = std::max(Triangles, 0); }

    void SetPassTiming(bool bEnabled) override
    {
        PassTimer.bEnabled = bEnabled;
        Scene.PassTimer.bEnabled = bEnabled;
    }

    void RequestScreenshot(const FString& Path) override
    {
        // A width of 0 asks for the full size. The pixels arrive during a later call on the
        // renderer's thread and are moved on to Writer, so encoding does not hold up a frame. Path
        // is copied into both lambdas because the caller's string may be gone by then.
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
        // Raised to at least 1, because 0 is the value that asks for a full-size capture.
        Capture.Request(std::max(MaxWidthAfterHalving, 1), std::move(Callback));
    }

    void RequestFullCapture(FFrameCaptureCallback Callback) override { Capture.Request(0, std::move(Callback)); }

    // Draws at once and never touches Capture or Present, so pending requests still wait for a
    // real frame. The time does count towards DrawSeconds.
    void RenderToTexture(const FRenderScene& InScene, const UCanvas* Canvas, const TSharedPtr<FRenderTexture>& Target) override
    {
        Device->MakeCurrent();
        const GLuint Framebuffer = TargetFramebuffer(Target);
        if (!Framebuffer)
        {
            return;
        }
        const double Start = FPlatformTime::Seconds();
        // A local copy, so GetLastFrameStats keeps describing the last frame and not this target.
        FRenderFrameStats TargetStats;
        Scene.Render(InScene, Framebuffer, Target->GetWidth(), Target->GetHeight(), TargetStats, true, 1);
        if (Canvas)
        {
            CanvasRenderer.Render(*Canvas, Framebuffer, Target->GetWidth(), Target->GetHeight(), true);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrawSeconds += FPlatformTime::Seconds() - Start;
    }

    // An empty result means the texture is null or not a render target. Rows stay in the order
    // glReadPixels gives them, without the flip ReadLastFrame makes.
    TOptional<FImage> ReadTexturePixels(const TSharedPtr<FRenderTexture>& Target) override
    {
        Device->MakeCurrent();
        const GLuint Framebuffer = TargetFramebuffer(Target);
        if (!Framebuffer)
        {
            return {};
        }
        FImage Image(Target->GetWidth(), Target->GetHeight());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer);
        // Rows are packed without padding, as the image stores them. An alignment of 8 would pad
        // odd widths: 3 pixels are 12 bytes and would take 16.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Image.Width, Image.Height, GL_RGBA, GL_UNSIGNED_BYTE, Image.Pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return Image;
    }

    TOptional<FImage> ReadLastFrame() override
    {
        Device->MakeCurrent();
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
        // GL returns the bottom row first, while images here run from top to bottom.
        Image.FlipVertical();
        return Image;
    }

    // Captures are finished first because a screenshot among them queues its file write only when
    // its pixels arrive; flushing Writer first would miss that write.
    void Flush() override
    {
        Device->MakeCurrent();
        Capture.FinishAll();
        Writer.Flush();
    }

    bool HasPendingCaptureRequest() const override { return Capture.HasPending(); }
    bool HasCaptureRequestToStart() const override { return Capture.HasRequests(); }
    // Both the texture pacer here and the scene renderer count skipped frames, so each has to be
    // told.
    void SkipFrame() override
    {
        TextureCollect.Skip();
        Scene.SkipFrame();
    }
    // Unlike Flush, this does not wait for the background writer, so screenshot files may still be
    // on their way to disk.
    void FinishCaptureReadBacks() override
    {
        Device->MakeCurrent();
        Capture.FinishAll();
    }
    const FRenderFrameStats& GetLastFrameStats() const override { return Stats; }
    double GetDrawSeconds() const override { return DrawSeconds; }
    void* GetNativeWindow() const override { return Device->GetNativeWindow(); }
    void ReleaseContext() override
    {
        // What this thread queued goes to the device before another thread takes the context.
        glFlush();
        Device->ReleaseCurrent();
    }

private:
    // The framebuffer drawing into a render target's texture, made on first use and freed
    // with the texture.
    GLuint TargetFramebuffer(const TSharedPtr<FRenderTexture>& Target)
    {
        // Returns 0 for a null texture or one not made as a render target; both callers take that
        // as nothing to do.
        if (!Target || !Target->IsRenderTarget())
        {
            return 0;
        }
        // Each call first sweeps out framebuffers whose texture is gone, so nothing else has to
        // report a target's end. Erasing yields the next iterator, which is why only the other
        // branch steps forward.
        for (auto It = TargetFramebuffers.begin(); It != TargetFramebuffers.end();)
        {
            if (It->second.Source.expired())
            {
                glDeleteFramebuffers(1, &It->second.Framebuffer);
                It = TargetFramebuffers.erase(It);
            }
            else
            {
                ++It;
            }
        }
        // Looking up an unknown id inserts an entry whose Framebuffer is 0, and that zero marks it
        // as still to be made.
        FTargetFramebuffer& Entry = TargetFramebuffers[Target->GetId()];
        if (!Entry.Framebuffer)
        {
            Entry.Source = Target;
            glGenFramebuffers(1, &Entry.Framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, Entry.Framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Textures.Get(Target), 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                UE_LOG(LogRender, Warning, "Render target of %dx%d could not be made.", Target->GetWidth(), Target->GetHeight());
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        return Entry.Framebuffer;
    }

    struct FTargetFramebuffer
    {
        // Weak, so the map does not keep a target alive; its expiry is what tells
        // TargetFramebuffer to free the framebuffer.
        TWeakPtr<FRenderTexture> Source;
        GLuint Framebuffer = 0;
    };
    TMap<uint64, FTargetFramebuffer> TargetFramebuffers;

    // Declared ahead of the GL members below, so it is destroyed after them and the device
    // outlives what was made on it.
    TUniquePtr<FRenderDevice> Device;
    ERenderMode Mode;
    FString Description;
    FGLTextureCache Textures;
    FGLSceneRenderer Scene;
    FGLCanvasRenderer CanvasRenderer;
    FGLPassTimer PassTimer;
    FGLFrameCapture Capture;
    FRenderFrameStats Stats;
    /// Copies of textures that are gone are freed every 120 frames, or sooner (FCollectPacer).
    FCollectPacer TextureCollect{120};
    double DrawSeconds = 0.0;
    /// A frame was drawn: warming up would now change what the next one shows.
    bool bDrewFrame = false;
    bool bCapturePrepared = false;
    // Declared last so it is destroyed first, after its last jobs ran.
    FBackgroundWriter Writer;
};
} // namespace

// The null mode returns before any device is opened and cannot fail for want of one. For the other
// modes a null result comes with the reason in OutError.
TUniquePtr<IRenderer> IRenderer::Create(const FRenderSettings& Settings, FString& OutError)
{
    if (Settings.Mode == ERenderMode::Null)
    {
        UE_LOG(LogRender, Log, "Renderer: null (no rendering).");
        return std::make_unique<FNullRenderer>(Settings);
    }
    TUniquePtr<FRenderDevice> Device;
    {
        FScopedStartSpan Span("render device opened");
        Device = FRenderDevice::Create(Settings, OutError);
    }
    if (!Device)
    {
        return nullptr;
    }
    return CreateRendererOnDevice(std::move(Device), Settings, OutError);
}

// Takes ownership of the device. If Init fails, the half-made renderer is destroyed on return and
// the device goes with it, so a caller trying another mode has to open a new one.
TUniquePtr<IRenderer> CreateRendererOnDevice(TUniquePtr<FRenderDevice> Device, const FRenderSettings& Settings, FString& OutError)
{
    auto Renderer = std::make_unique<FGLRenderer>(std::move(Device), Settings.Mode);
    Renderer->SetAntiAliasing(Settings.AntiAliasing);
    if (!Renderer->Init(OutError))
    {
        return nullptr;
    }
    UE_LOG(LogRender, Log, "Renderer: %s, %dx%d on %s.", ToString(Settings.Mode), Renderer->GetWidth(), Renderer->GetHeight(),
           Renderer->GetDescription().c_str());
    return Renderer;
}

// Works on a copy of the settings in which only the mode changes between tries. A window request
// goes Window, Offscreen, Null, so there are at most three tries, and the loop ends because Create
// always returns a renderer for Null. Callers should read the mode from GetMode, as it may differ
// from the one asked for.
TUniquePtr<IRenderer> IRenderer::CreateWithFallback(const FRenderSettings& Settings)
{
    FRenderSettings Attempt = Settings;
    for (;;)
    {
        // Fresh for each try, so a warning never carries the reason of an earlier one.
        FString Error;
        if (TUniquePtr<IRenderer> Renderer = Create(Attempt, Error))
        {
            return Renderer;
        }
        const ERenderMode Next = Attempt.Mode == ERenderMode::Window ? ERenderMode::Offscreen : ERenderMode::Null;
        UE_LOG(LogRender, Warning, "%s rendering unavailable (%s); using %s.", ToString(Attempt.Mode), Error.c_str(), ToString(Next));
        Attempt.Mode = Next;
    }
}
