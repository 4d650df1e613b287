#pragma once
// Frame captures: the finished frame, optionally shrunk by successive halvings on the GPU,
// copied into a pixel buffer and read back on a later frame once the copy is done (or on the
// 60th frame that finds it still busy), so capturing never stalls the frame it captures.

#include "Engine/Render/Private/GL.h"
#include "Engine/Render/Renderer.h"

class FGLFrameCapture
{
public:
    ~FGLFrameCapture();

    /// MaxWidthAfterHalving 0 captures at full size.
    void Request(int32 MaxWidthAfterHalving, FFrameCaptureCallback Callback);
    /// Call after the frame (scene and canvas) is complete in FrameFramebuffer: delivers
    /// finished read-backs, then starts the captures requested for this frame.
    void OnFrameComplete(GLuint FrameFramebuffer, int32 Width, int32 Height);
    /// Delivers every read-back in flight at once.
    void FinishAll();
    /// Takes one shrunk picture of the frame and throws it away. The first capture makes the
    /// driver build its shrinking blit and read-back (on the software rasteriser that is a
    /// shader compiled on the spot, some 50 ms); done while the renderer starts, the first
    /// picture the game takes (a save's thumbnail) costs its frame no more than any later one.
    void Prepare(GLuint FrameFramebuffer, int32 Width, int32 Height);
    /// A capture asked for or still being read back: either needs frames drawn to finish, so a
    /// viewport that skips frames must not skip while one is pending.
    bool HasPending() const { return !Requests.empty() || !InFlight.empty(); }
    /// A capture asked for and not yet started: it needs the next frame drawn.
    bool HasRequests() const { return !Requests.empty(); }

    static constexpr int32 MaxPolls = 60;

private:
    struct FRequest
    {
        int32 MaxWidth = 0;
        TArray<FFrameCaptureCallback> Callbacks;
    };
    struct FInFlight
    {
        GLuint Buffer = 0;
        GLsync Fence = nullptr;
        int32 Width = 0, Height = 0;
        int32 Polls = 0;
        TArray<FFrameCaptureCallback> Callbacks;
    };

    void Deliver(FInFlight& Item);
    void Start(FRequest& Request, GLuint FrameFramebuffer, int32 Width, int32 Height);

    TArray<FRequest> Requests;
    TArray<FInFlight> InFlight;
};
