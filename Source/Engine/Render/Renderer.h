#pragma once
// The renderer the engine loop talks to, chosen once at start by the render mode: a GL
// renderer over a window or an offscreen frame, or the null renderer that accepts every call
// and draws nothing. One renderer per process; all calls on one thread (the game thread: the
// renderer draws synchronously at the end of the frame). A renderer made on another thread is
// handed over once that thread let go of it (ReleaseContext; FRendererStart does both).

#include "Engine/Image/Image.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/RenderScene.h"
#include "Engine/Render/RenderSettings.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Math/IntPoint.h"

DECLARE_LOG_CATEGORY_EXTERN(LogRender, Log, All)

struct FRenderWarmUp;

/// Receives a captured frame: RGBA8, opaque, rows top to bottom. Called on the game thread from
/// a later RenderFrame (the read-back does not stall the frame that was captured).
using FFrameCaptureCallback = TFunction<void(FImage&& Pixels)>;

/// What the last frame drew, for benchmarks and the stats overlay.
struct FRenderFrameStats
{
    int32 PrimitivesDrawn = 0;
    int32 PrimitivesCulled = 0;
    /// Pieces in view but left out as hidden: ground batches the last frame showed fully hidden,
    /// and what lies outside the walls of a room the camera stands in (FRenderRoom).
    int32 PrimitivesOccluded = 0;
    int32 TrianglesDrawn = 0;
    int32 DrawCalls = 0;
    /// Pieces near enough to span a wide angle of the view, whose depth was drawn before the
    /// opaque pass shaded anything, so that what they hide is not shaded.
    int32 DepthLaidPieces = 0;
    /// Copies drawn by instanced draw calls (each call draws many; counted once per section).
    int32 InstancesDrawn = 0;
    int32 CanvasTriangles = 0;
    int32 LocalLightsUsed = 0;
    /// The lights handed to the frame's draws, summed over them: each draw loops over those
    /// whose reach touches its bounds, for every one of its pixels.
    int32 DrawLights = 0;
    /// Primitives drawn from their coarser stand-in mesh.
    int32 LodPrimitives = 0;
    /// Shadow cascades drawn this frame (an unchanged view and scene reuse the last ones).
    int32 ShadowMapsDrawn = 0;
    /// Triangles and draw calls of the shadow cascades drawn this frame.
    int32 ShadowTriangles = 0;
    int32 ShadowDrawCalls = 0;
    /// Casters the cascades took in: in a cascade's box with a shadow that can reach the view
    /// (drawn this frame or reused).
    int32 ShadowCasters = 0;
    /// Cascades whose still casters' layer was reused under moving casters drawn this frame.
    int32 ShadowLayersReused = 0;
    /// Of those, layers in which only the texels of casters that changed or left were drawn again.
    int32 ShadowLayersPatched = 0;
    /// Merged ground batches built or rebuilt this frame (a still scene rebuilds none).
    int32 BatchesBuilt = 0;
    /// Mesh sections (of meshes and ground batches) made this frame, and how many of them
    /// were placed in the renderer's shared buffers rather than buffers of their own.
    int32 SectionsMade = 0;
    int32 SectionsShared = 0;
    /// Times the drawing was handed to a software rasteriser's threads before its pass ended
    /// (IRenderer::SetHandOverTriangles); 0 on a GPU.
    int32 HandOvers = 0;
    /// The GPU copies the renderer holds after the frame: of meshes, of instanced groups and of
    /// textures. Copies of what is gone are let go after 60 to 120 frames of the game, drawn or
    /// skipped (IRenderer::SkipFrame), or sooner once they outgrow what is in use by a quarter,
    /// so a renderer drawing a frame only now and then holds about what it draws.
    int32 MeshesHeld = 0;
    int32 InstanceGroupsHeld = 0;
    int32 TexturesHeld = 0;
    /// The EV100 the frame was exposed for (the eye's adaptation, FAutoExposure).
    float ExposureEV100 = 0.0f;
    /// Where the frame's time went, when the renderer was asked to time its passes
    /// (SetPassTiming): the game thread's gathering and uploads (CPU ms), then the device's time
    /// (ms) for the shadow cascades, the opaque scene, the sky and translucent things, the post
    /// chain (resolve, metering, tone map, scaling up), the canvas and the present.
    float GatherCpuMs = 0.0f;
    float ShadowGpuMs = 0.0f;
    float OpaqueGpuMs = 0.0f;
    float SkyTranslucentGpuMs = 0.0f;
    float PostGpuMs = 0.0f;
    float CanvasGpuMs = 0.0f;
    float PresentMs = 0.0f;
    /// The whole process's processor time (ms) over each of those passes, the game thread's
    /// share of the pass with it: on a software rasteriser, the cores its threads kept busy.
    float ShadowProcessMs = 0.0f;
    float OpaqueProcessMs = 0.0f;
    float SkyTranslucentProcessMs = 0.0f;
    float PostProcessMs = 0.0f;
    float CanvasProcessMs = 0.0f;
};

class IRenderer
{
public:
    virtual ~IRenderer() = default;

    /// Makes the renderer the settings ask for. When a window or an offscreen context cannot
    /// be had, returns null and sets OutError; the caller decides whether to fall back to Null.
    static TUniquePtr<IRenderer> Create(const FRenderSettings& Settings, FString& OutError);
    /// Like Create, but never fails: a window that cannot be opened falls back to offscreen
    /// frames, and offscreen frames that cannot be had fall back to no rendering, each step
    /// with a warning in LogRender naming the reason.
    static TUniquePtr<IRenderer> CreateWithFallback(const FRenderSettings& Settings);

    virtual ERenderMode GetMode() const = 0;
    /// Frame size in pixels (a window's drawable size may follow the user's resizing).
    virtual int32 GetWidth() const = 0;
    virtual int32 GetHeight() const = 0;
    /// Changes resolution and window mode; false when refused (size kept). Borderless covers
    /// the desktop whatever size is asked.
    virtual bool SetResolution(int32 Width, int32 Height, EWindowMode Mode) = 0;
    /// The mode the frame is shown in. Offscreen and in Null the frame keeps the mode it was
    /// last given, as a window would.
    virtual EWindowMode GetWindowMode() const = 0;
    /// The desktop the frame is shown on: the display's for a window, (0, 0) when the display
    /// cannot tell. Offscreen and in Null a virtual desktop of the size the frame was made at.
    virtual FIntPoint GetDesktopSize() const = 0;
    virtual void SetVSync(bool bEnabled) = 0;
    /// The renderer's GL name ("llvmpipe (...)"), or "null".
    virtual FString GetDescription() const = 0;

    /// Draws the scene, then the canvas on top (when given), serves pending captures and
    /// screenshots, and presents. The canvas should have been Reset to GetWidth x GetHeight.
    virtual void RenderFrame(const FRenderScene& Scene, const UCanvas* Canvas) = 0;
    /// Times each pass of the frames that follow into their FRenderFrameStats (each pass then
    /// waits for the device, so this is for benches and frame-time logs). Nothing in Null.
    virtual void SetPassTiming(bool /*bEnabled*/) {}
    /// On a software rasteriser, which shades every vertex on the calling thread and lights the
    /// pixels on its own threads only once it is handed what was sent, each pass is handed over
    /// in parts of at least this many triangles (0: each pass whole). A software rasteriser
    /// starts with parts of about a millisecond of vertex work, a GPU with 0. The picture is the
    /// same either way. Nothing in Null.
    virtual void SetHandOverTriangles(int32 /*Triangles*/) {}

    /// Writes the next rendered frame (with its canvas) as a PNG file at Path; the encoding
    /// and the file write run on a background thread. A failed write logs a warning.
    virtual void RequestScreenshot(const FString& Path) = 0;

    /// Captures the next rendered frame shrunk by successive halvings on the GPU: halved at
    /// least once and then again while the width is above MaxWidthAfterHalving (1920 x 1080
    /// gives 960 x 540). The pixels come back without stalling, at the latest 60 frames later.
    /// Several requests before the next frame share one capture.
    virtual void RequestHalvedCapture(FFrameCaptureCallback Callback, int32 MaxWidthAfterHalving = 960) = 0;
    /// The next finished frame at its full size, read back as a halved capture is.
    virtual void RequestFullCapture(FFrameCaptureCallback Callback) = 0;

    /// Draws a scene (and a canvas over it, when given) into a render target made with
    /// FRenderTexture::CreateRenderTarget, at the target's size (previews, picture-in-picture).
    /// The frame is untouched; no capture or screenshot sees this drawing.
    virtual void RenderToTexture(const FRenderScene& Scene, const UCanvas* Canvas, const TSharedPtr<FRenderTexture>& Target) = 0;
    /// Reads a render target back at once (stalls). Empty for other textures and in Null.
    virtual TOptional<FImage> ReadTexturePixels(const TSharedPtr<FRenderTexture>& Target) = 0;

    /// Reads the last rendered frame back at once (stalls; for tests and tools). Empty in Null.
    virtual TOptional<FImage> ReadLastFrame() = 0;

    /// Blocks until every screenshot write started so far has finished, and delivers every
    /// capture still in flight. For shutdown and tests.
    virtual void Flush() = 0;

    /// True while a screenshot or capture waits for the next rendered frame.
    virtual bool HasPendingCaptureRequest() const = 0;
    /// True while a screenshot or capture has not yet been given its frame (one that only waits
    /// for its read-back needs no further frame drawn).
    virtual bool HasCaptureRequestToStart() const { return HasPendingCaptureRequest(); }
    /// The viewport drew nothing this frame (offscreen frames drawn only now and then): the
    /// frames the renderer waits out before it lets go of copies of what is gone count it too.
    virtual void SkipFrame() {}
    /// Delivers every capture still being read back at once, stalling until its frame is done.
    /// For a viewport that skips drawing frames, which would otherwise draw frames only to
    /// bring the read-back in.
    virtual void FinishCaptureReadBacks() {}

    virtual const FRenderFrameStats& GetLastFrameStats() const = 0;

    /// Real seconds spent drawing so far, a running total over this renderer's life: each
    /// RenderFrame's scene, canvas and present, and each RenderToTexture. The drawing runs on the
    /// calling thread, so whoever times a frame of the game's own work takes this out of it.
    /// Captures and screenshots are not drawing: the work they add to a frame stays out of the
    /// total (offscreen, a frame that serves one waits for its drawing to finish before the
    /// capture starts, so the two are timed apart; in a window only the capture's own calls are
    /// kept out, since waiting there would stall the frame). Null draws nothing: always 0.
    virtual double GetDrawSeconds() const = 0;

    /// The SDL window (for input's relative mouse mode); null offscreen and in Null.
    virtual void* GetNativeWindow() const = 0;

    /// Draws the warm-up's pictures and canvas into a corner of the frame, so the first frames
    /// find every program compiled for the states they draw under, then forgets them: the next
    /// frame draws the picture a renderer never warmed would, and the frame holds what it held
    /// before. ShouldStop is asked before each picture: once it answers true the rest is left
    /// for the frames that need it. The capture path is readied last (or, when there was no
    /// time for it, by the second frame drawn). Only a renderer that has drawn no frame yet is
    /// warmed. Nothing in Null.
    virtual void WarmUp(const FRenderWarmUp& /*Pictures*/, const TFunction<bool()>& /*ShouldStop*/) {}

    /// Lets go of the GL context on the calling thread, which makes no further call; the
    /// renderer's next call, on the thread that takes it over, makes the context current there.
    /// Nothing in Null.
    virtual void ReleaseContext() {}
};
