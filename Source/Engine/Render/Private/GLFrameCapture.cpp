/*
 * Turns capture requests into pictures in two stages spread over frames. Request only queues;
 * OnFrameComplete hands the queue to Start, which shrinks the frame by blits, queues a copy into a
 * pixel buffer and sets a fence behind it. Later calls of OnFrameComplete poll that fence and pass
 * finished items to Deliver, which maps the buffer and runs the callbacks. The GL context must be
 * current for all of this except Request, the destructor included.
 */
#include "Engine/Render/Private/GLFrameCapture.h"

#include <algorithm>
#include <cstring>

FGLFrameCapture::~FGLFrameCapture()
{
    // Captures still in flight are dropped here without calling their receivers; FinishAll
    // beforehand delivers them.
    for (FInFlight& Item : InFlight)
    {
        glDeleteSync(Item.Fence);
        glDeleteBuffers(1, &Item.Buffer);
    }
}

void FGLFrameCapture::Request(int32 MaxWidthAfterHalving, FFrameCaptureCallback Callback)
{
    MaxWidthAfterHalving = std::max(MaxWidthAfterHalving, 0);
    for (FRequest& R : Requests)
    {
        // Requests for one width share a single read-back: two callers asking for 320 before the
        // next frame get the same picture.
        if (R.MaxWidth == MaxWidthAfterHalving)
        {
            R.Callbacks.push_back(std::move(Callback));
            return;
        }
    }
    FRequest R;
    R.MaxWidth = MaxWidthAfterHalving;
    R.Callbacks.push_back(std::move(Callback));
    Requests.push_back(std::move(R));
}

void FGLFrameCapture::Deliver(FInFlight& Item)
{
    FImage Image(Item.Width, Item.Height);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, Item.Buffer);
    // Mapping without the unsynchronized flag waits until the copy has landed, so Deliver may run
    // before the fence has signalled, as it can from FinishAll. The length comes from the image
    // and must match the W * H * 4 bytes Start reserved.
    const void* Mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(Image.Pixels.size()), GL_MAP_READ_BIT);
    const bool bHavePixels = Mapped != nullptr;
    if (bHavePixels)
    {
        std::memcpy(Image.Pixels.data(), Mapped, Image.Pixels.size());
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteSync(Item.Fence);
    glDeleteBuffers(1, &Item.Buffer);
    Item.Fence = nullptr;
    Item.Buffer = 0;
    if (!bHavePixels)
    {
        // A read-back that gives nothing is dropped quietly; the caller simply gets no picture.
        return;
    }
    // GL reads rows from the bottom up; the flip puts the top row first.
    Image.FlipVertical();
    Image.MakeOpaque();
    for (size_t I = 0; I < Item.Callbacks.size(); ++I)
    {
        // The last receiver takes the pixels; earlier ones get copies.
        Item.Callbacks[I](I + 1 == Item.Callbacks.size() ? std::move(Image) : FImage(Image));
    }
}

void FGLFrameCapture::Start(FRequest& Request, GLuint FrameFramebuffer, int32 Width, int32 Height)
{
    GLuint ReadFramebuffer = FrameFramebuffer;
    int32 W = Width, H = Height;
    TArray<GLuint> LevelFramebuffers, LevelTextures;
    if (Request.MaxWidth > 0)
    {
        // Each 2:1 blit with bilinear filtering samples exactly between four texels: a box filter.
        do
        {
            // At least one halving is done, then more while the width is above the limit: 1920 x
            // 1080 with a limit of 500 goes through 960 x 540 to 480 x 270. The floor of 1 keeps a
            // very flat picture from reaching a height of zero.
            const int32 NW = std::max(1, W / 2), NH = std::max(1, H / 2);
            GLuint Tex = 0, Fbo = 0;
            glGenTextures(1, &Tex);
            glBindTexture(GL_TEXTURE_2D, Tex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, NW, NH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glGenFramebuffers(1, &Fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Fbo);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Tex, 0);
            // Recorded before the check below, so a level that turns out incomplete is freed with
            // the others.
            LevelTextures.push_back(Tex);
            LevelFramebuffers.push_back(Fbo);
            if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                // W, H and ReadFramebuffer still describe the last good level, so a failure after
                // the first halving delivers a picture wider than asked rather than none.
                break;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFramebuffer);
            glBlitFramebuffer(0, 0, W, H, 0, 0, NW, NH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            ReadFramebuffer = Fbo;
            W = NW;
            H = NH;
        } while (W > Request.MaxWidth);
        // Not even the first level could be made: the request ends here and its callbacks never
        // run.
        if (ReadFramebuffer == FrameFramebuffer)
        {
            for (size_t I = 0; I < LevelFramebuffers.size(); ++I)
            {
                glDeleteFramebuffers(1, &LevelFramebuffers[I]);
                glDeleteTextures(1, &LevelTextures[I]);
            }
            return;
        }
    }
    FInFlight Item;
    Item.Width = W;
    Item.Height = H;
    Item.Callbacks = std::move(Request.Callbacks);
    glGenBuffers(1, &Item.Buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, Item.Buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size_t(W) * size_t(H) * 4), nullptr, GL_STREAM_READ);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFramebuffer);
    if (ReadFramebuffer == 0)
    {
        glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pixel pack buffer bound, the null pointer is an offset into it, so this queues a copy
    // instead of waiting for the pixels. The fence must come after it to stand for that copy.
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Item.Fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The copy is queued; GL keeps the shrunk pictures alive until it has run.
    for (size_t I = 0; I < LevelFramebuffers.size(); ++I)
    {
        glDeleteFramebuffers(1, &LevelFramebuffers[I]);
        glDeleteTextures(1, &LevelTextures[I]);
    }
    InFlight.push_back(std::move(Item));
}

void FGLFrameCapture::OnFrameComplete(GLuint FrameFramebuffer, int32 Width, int32 Height)
{
    // Walked from the end, so erasing an item leaves the indices of those not yet visited
    // unchanged.
    for (size_t I = InFlight.size(); I-- > 0;)
    {
        FInFlight& Item = InFlight[I];
        const GLenum State = glClientWaitSync(Item.Fence, 0, 0);
        const bool bReady = State == GL_ALREADY_SIGNALED || State == GL_CONDITION_SATISFIED;
        if (!bReady && ++Item.Polls < MaxPolls)
        {
            continue;
        }
        FInFlight Taken = std::move(Item);
        InFlight.erase(InFlight.begin() + ptrdiff_t(I));
        Deliver(Taken);
    }
    // Taken after the deliveries, so a capture requested from inside a callback starts on this
    // very frame.
    TArray<FRequest> Taken = std::move(Requests);
    Requests.clear();
    for (FRequest& R : Taken)
    {
        Start(R, FrameFramebuffer, Width, Height);
    }
}

void FGLFrameCapture::Prepare(GLuint FrameFramebuffer, int32 Width, int32 Height)
{
    if (Width <= 0 || Height <= 0)
    {
        return;
    }
    FRequest Warm;
    // Half the width makes Start do exactly one halving; with no callbacks, Deliver reads the
    // picture and drops it.
    Warm.MaxWidth = std::max(Width / 2, 1);
    Start(Warm, FrameFramebuffer, Width, Height);
    FinishAll();
}

void FGLFrameCapture::FinishAll()
{
    // Moved out first, so the loop runs over a list of its own. Requests not yet started stay
    // queued for the next frame.
    TArray<FInFlight> Items = std::move(InFlight);
    InFlight.clear();
    for (FInFlight& Item : Items)
    {
        Deliver(Item);
    }
}
